// The devices tab pane.
#include "client/panes/devices_tab_pane.h"
#include "client/panes/device_types_pane.h"
#include "client/panes/devices_pane.h"
#include "client/panes/mac_mappings_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/tabbedpane.h"

namespace {

// Gathers the device lists as tabs of one pane, made by the factory that the registry keeps for
// "Device". Each inner pane gets the tab control as its parent, so without that control no tab is
// made. newPallixPane is read only in the constructor: setting it later does not change a pane
// already built.
IPane* makeDevicesTabPane(Session* session, IWindow* parent, BaseObject* list) {
  return new DevicesTabPane(session, parent, list);
}

}  // namespace

IPane* (*DevicesTabPane::newPallixPane)(Session* session, IBase* parent) = nullptr;

DevicesTabPane::DevicesTabPane(Session* session, IBase* parent, BaseObject* list) : TabPane(parent) {
  TabbedPane* tabs = getTabControl();
  if (!tabs) return;
  // "List" and "Tree" are two separate panes over the same device mirror, differing only in the
  // last argument.
  addTab("List", new DevicesPane(session, tabs, nullptr, false));
  addTab("Tree", new DevicesPane(session, tabs, nullptr, true));
  if (newPallixPane) addTab("Pallix", newPallixPane(session, tabs));
  addTab("Types", new DeviceTypesPane(session, tabs, nullptr));
  addTab("Mac Mappings", new MacMappingsPane(session, tabs, nullptr));
}

void registerDevicesTabPane(PaneRegistry* registry) {
  registry->registerPane(string("Device"), &makeDevicesTabPane, true);
}
