// The "Devices" pane: the devices as a list and as a tree, the device types and the MAC
// mappings, one tab each. Registered for lists of "Device" (listed among the contents
// choices).
//
//   Ptr<IPane> pane = new DevicesTabPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class PaneRegistry;
class Session;

class DevicesTabPane : public TabPane {
public:
  // The tabs, in this order: "List", "Tree", "Pallix", "Types", "Mac Mappings". The list object is
  // the one the host shows (the session's devices are shown whatever it is).
  DevicesTabPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Devices"); }

  // The pane of the tab "Pallix" (the routers), after "Tree": set by the program at
  // start-up from the routers' room above this one; without it the tab is left out.
  static IPane* (*newPallixPane)(Session* session, IBase* parent);
};

// Registers the pane for "Device" (listed).
void registerDevicesTabPane(PaneRegistry* registry);
