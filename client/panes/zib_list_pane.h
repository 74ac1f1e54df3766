// The base of the panes of one router's tables (interfaces, addresses, routes ...): a list
// pane with "Add", open and "Remove" (no copy and paste) that reloads its list whenever
// the router connects again, since the server drops the router's tables while it is away.
//
//   class RouterRoutesPane : public ZibListPane {
//     RouterRoutesPane(IWindow* parent, Session* s, uint32_t device)
//         : ZibListPane(parent, s, newRoutesMirror(s, device), device) {
//       buildCommands();
//       addColumn(...);
//     }
//   };
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class ZibListPane : public ListPane {
public:
  static const uint32_t ZIB_FLAGS = ADD | OPEN | REMOVE | NOTES | NO_COPY;

  ZibListPane(IBase* parent, Session* session, AMirror* mirror, uint32_t deviceId);
  ~ZibListPane() override;
  uint32_t getFlags() override { return ZIB_FLAGS; }

  uint32_t getDeviceId() const { return deviceId; }
  // The router's connection as last seen.
  bool isRouterConnected() const { return connected; }

  // The device mirror's events (public for tests).
  void onDeviceEvent(uint32_t code, void* object);

private:
  uint32_t deviceId;
  bool connected;
  Ptr<IBase> deviceSubscription;
};
