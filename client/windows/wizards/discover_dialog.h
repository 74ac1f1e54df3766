// The "Device Discovery" window: a discovery of devices into one network map, filled from
// the server configuration's discovery defaults and edited on four pages ("General",
// "Services", "Device Types", "Advanced"), sent to the server with command 32 on the
// Discover Info list. "Discover" waits for the server's answer: an accepted discovery
// closes the window, a refused one shows the server's error in the window's status line
// and leaves it open. "Layout Map After Discovery Complete" is for the map editor that
// opened the dialog and keeps it: it follows the map's discovery in the Discover Info list
// and, when the scan has ended, opens the layout of the map.
//
//   Ptr<DiscoverDialog> d(openDiscoverDialog(session, editorWindow, mapId, newMap));
//   ... d->wasSent() && d->layoutAfterDiscovery()
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "message/message.h"
#include <cstdint>

class AMirror;
class ButtonBar;
class DiscoverInfo;
class Form;
class IWindow;
class PendingRequest;
class Session;
class StatusBar;
class TopWindow;

// The list command that starts a discovery.
const uint32_t LIST_CMD_DISCOVER = 32;

class DiscoverDialog : public IBase {
public:
  enum : int32_t { BUTTON_DISCOVER = 1, BUTTON_CANCEL = 2 };

  DiscoverDialog(Session* session, IWindow* parent, uint32_t mapId, bool newMap);
  ~DiscoverDialog() override;
  // 1: the window.
  void* queryInterface(int id) override;

  // "Discover": when the form accepts its values, command 32 with the discovery's fields;
  // false when nothing was sent.
  bool discover();
  void cancel();

  IWindow* getWindow() const;
  Form* getForm() const { return form.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }
  DiscoverInfo* getInfo() const { return info.get(); }
  uint32_t getMapId() const { return mapId; }
  bool layoutAfterDiscovery() const { return layoutAfter; }
  // Whether the server has taken the discovery.
  bool wasSent() const { return sent; }
  bool isClosed() const { return closed; }
  bool isRequestPending() const { return request.get() != nullptr; }
  // The status line's text ("" when none).
  string getStatusText() const { return statusText; }

private:
  void onButton(IEvent* event);
  void onDestroyed(IEvent* event);
  void onReply(nv::message& reply);
  void setStatus(const string& text);

  Ptr<Session> session;
  uint32_t mapId;
  bool newMap;
  bool layoutAfter;
  Ptr<DiscoverInfo> info;
  Ptr<TopWindow> top;
  Ptr<Form> form;
  Ptr<ButtonBar> buttons;
  Ptr<StatusBar> status;
  Ptr<IBase> subscriptions;
  Ptr<AMirror> blackListNames;
  Ptr<AMirror> discoveries;
  Ptr<PendingRequest> request;
  string statusText;
  bool closed;
  bool sent;
};

DiscoverDialog* newDiscoverDialog(Session* session, IWindow* parent, uint32_t mapId, bool newMap);
// Opens it in the session's window manager under "discover dialog" and the map's id (an
// open one comes to the front and is answered).
DiscoverDialog* openDiscoverDialog(Session* session, IWindow* parent, uint32_t mapId, bool newMap);
