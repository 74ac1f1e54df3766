// The tab pane of the routers and their shared tables.
#include "client/panes/routers/pallix_devices_tab_pane.h"
#include "client/panes/device_groups_pane.h"
#include "client/panes/routers/pallix_devices_pane.h"
#include "client/panes/routers/router_table_panes.h"
#include "gui/tabbedpane.h"

// Gives one tab control to four panes as their parent; the addTab calls set the tab order.
PallixDevicesTabPane::PallixDevicesTabPane(Session* s, IBase* parent) : TabPane(parent) {
  IBase* tabs = getTabControl();
  addTab("Device", new PallixDevicesPane(s, tabs));
  addTab("Group", new DeviceGroupsPane(s, tabs, nullptr));
  // The all-ones id stands for every router, so this pane's path is [103, 79, 88, 1] and it gains
  // a Device column.
  addTab("Wireless Registration", new ZibRegistrationsPane(s, tabs, 0xFFFFFFFFu));
  addTab("Simple Queue", new ZibSimpleQueuePane(s, tabs, 0xFFFFFFFFu));
}

IPane* newPallixDevicesTabPane(Session* session, IBase* parent) { return new PallixDevicesTabPane(session, parent); }
