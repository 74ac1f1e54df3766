// The pane registry and the table of the program's panes.
#include "client/panes/pane_registry.h"
#include "client/panes/chart_pane.h"
#include "client/panes/charts_tab_pane.h"
#include "client/panes/data_sources_pane.h"
#include "client/panes/device_groups_pane.h"
#include "client/panes/device_types_pane.h"
#include "client/panes/devices_tab_pane.h"
#include "client/panes/functions_pane.h"
#include "client/panes/history_actions_pane.h"
#include "client/panes/ipane.h"
#include "client/panes/link_types_pane.h"
#include "client/panes/links_tab_pane.h"
#include "client/panes/log_pane.h"
#include "client/panes/network_maps_pane.h"
#include "client/panes/networks_pane.h"
#include "client/panes/notifications_pane.h"
#include "client/panes/panel_view.h"
#include "client/panes/panels_list_pane.h"
#include "client/panes/probes_pane.h"
#include "client/panes/tools_pane.h"
#include "client/panes/type_panel.h"
#include "model/baseobject.h"
#include "model/types/connection_lookups.h"

namespace {

Ptr<PaneRegistry>& processRegistry() {
  static Ptr<PaneRegistry> registry;
  return registry;
}

bool registryListed(const string& typeName) { return getPaneRegistry()->isListed(typeName); }

// The contents choices of the object model ask the registry which lists are offered.
struct ListedPanesHook {
  ListedPanesHook() { ListedPanes::isListed = &registryListed; }
} listedPanesHook;

}  // namespace

PaneRegistry::PaneRegistry() {}

PaneRegistry::~PaneRegistry() {}

void PaneRegistry::registerPane(const string& typeName, PaneFactory factory, bool isListedName) {
  factories[typeName] = factory;
  if (isListedName) listed[typeName] = true;
}

void PaneRegistry::unregisterPane(const string& typeName) {
  factories.erase(typeName);
  listed.erase(typeName);
}

bool PaneRegistry::isListed(const string& typeName) { return listed.contains(typeName); }

PaneFactory PaneRegistry::factoryOf(const string& typeName) const {
  auto it = factories.find(typeName);
  return it == factories.end() ? nullptr : it->value;
}

IPane* PaneRegistry::createPane(Session* session, IWindow* parent, BaseObject* object) {
  const ObjectList* list = dynamic_cast<const ObjectList*>(object);
  if (!list) return nullptr;
  PaneFactory factory = factoryOf(list->type);
  return factory ? factory(session, parent, object) : nullptr;
}

PaneRegistry* getPaneRegistry() {
  Ptr<PaneRegistry>& registry = processRegistry();
  if (!registry) {
    registry = new PaneRegistry;
    ListedPanes::isListed = &registryListed;
    registerStandardPanes(registry);
  }
  return registry;
}

void releasePaneRegistry() { processRegistry() = nullptr; }

// The program's panes by the element type of the list they show (each pane class adds its
// line here).
void registerStandardPanes(PaneRegistry* registry) {
  registerTypePanel(registry);          // "Object List": Contents
  registerPanelsListPane(registry);     // "Panel": the panels list
  registerPanelView(registry);          // "Panel Element": a panel's dashboard
  registerNotificationsPane(registry);  // "Notification": the notifications list
  registerFunctionsPane(registry);      // "Function": the functions list
  registerDevicesTabPane(registry);     // "Device": the devices tab pane
  registerDeviceGroupsPane(registry);   // "Device Group": the device groups list
  registerDeviceTypesPane(registry);    // "Device Type": the device types list
  registerToolsPane(registry);          // "Tool": the tools list
  registerLinksTabPane(registry);       // "Link": the links and link types
  registerLinkTypesPane(registry);      // "Link Type": the link types list
  registerNetworksPane(registry);       // "Network": the networks list
  registerNetworkMapsPane(registry);    // "Network Map": the network maps list
  registerProbesPane(registry);         // "Probe": the probes list
  registerLogPane(registry);            // "Log Entry": the server's log
  registerHistoryActionsPane(registry); // "History Action": the history of changes
  registerChartsTabPane(registry);      // "Chart": the charts and data sources
  registerDataSourcesPane(registry);    // "Data Source": the data sources list
  registerChartPane(registry);          // "Chart Line": one chart's lines drawn
}
