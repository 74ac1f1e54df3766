// The tab pane "Pallix" of one router (the device window's page): one tab per table of the
// router, each the table's list pane over its own mirror.
//
//   Ptr<ZibDeviceTabPane> router(new ZibDeviceTabPane(session, page, deviceId));
//
// Tabs in order: "Interface", "Ip", "Route", "Arp", "Package", "File", "Neighbor",
// "Registration Table", "Simple Queue", "Dhcp Lease". Only the shown tab refreshes.
// GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class Session;

class ZibDeviceTabPane : public TabPane {
public:
  ZibDeviceTabPane(Session* session, IBase* parent, uint32_t deviceId);
  ~ZibDeviceTabPane() override;
  string getTitle() override { return string("Pallix"); }
  uint32_t getDeviceId() const { return deviceId; }
  const vector<Ptr<IPane>>& getPanes() const { return panes; }

private:
  Ptr<Session> session;
  uint32_t deviceId;
  vector<Ptr<IPane>> panes;
};

// The tab captions, in order (null at the end).
extern const char* const ZIB_DEVICE_TAB_CAPTIONS[];
