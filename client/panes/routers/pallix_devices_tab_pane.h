// The tab pane "Pallix Devices", the Devices tab "Pallix": the routers, the device groups,
// and the wireless registrations and simple queues of every router.
//
//   Ptr<PallixDevicesTabPane> p(new PallixDevicesTabPane(session, tabs));
//
// Tabs in order: "Device", "Group", "Wireless Registration", "Simple Queue". GUI thread
// only.
#pragma once
#include "client/panes/tab_pane.h"

class Session;

class PallixDevicesTabPane : public TabPane {
public:
  PallixDevicesTabPane(Session* session, IBase* parent);
  string getTitle() override { return string("Pallix Devices"); }
};

// The factory the Devices tab pane calls for its tab "Pallix" (set by the program at
// start-up: DevicesTabPane::newPallixPane).
IPane* newPallixDevicesTabPane(Session* session, IBase* parent);
