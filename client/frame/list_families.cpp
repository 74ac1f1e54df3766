// The list families in the program's tables.
#include "client/frame/list_families.h"
#include "client/frame/client_session.h"
#include "client/panes/files/files_by_kind_pane.h"
#include "client/panes/files/files_tab_pane.h"
#include "client/panes/devices_tab_pane.h"
#include "client/panes/pane_openers.h"
#include "client/panes/routers/pallix_devices_tab_pane.h"
#include "client/panes/table_view.h"
#include "client/panes/rules/rule_panes.h"
#include "client/panes/services/services_tab_pane.h"
#include "client/panes/snmp/mib_panes.h"
#include "client/panes/snmp/snmp_profiles_pane.h"
#include "client/widgets/view_openers.h"
#include "client/windows/config/server_config_window.h"
#include "client/windows/files/file_window.h"
#include "client/windows/maps/map_windows.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "client/windows/nested_session.h"
#include "client/windows/routers/router_row_windows.h"
#include "client/windows/rules/rule_windows.h"
#include "client/windows/services/service_window.h"
#include "client/windows/snmp/snmp_windows.h"

void registerListFamilyPanes(PaneRegistry* registry) {
  if (!registry) return;
  registerServicesTabPane(registry);   // "Service": services and outages
  registerFilesTabPane(registry);      // "File": all files and packages
  registerMibPanes(registry);          // "Mib Node": the MIB; "Mib Module": the modules
  registerSnmpProfilesPane(registry);  // "Snmp Profile"
  registerRulePanes(registry);         // "Syslog Rule", "Snmp Trap Rule"
  registerNetMapEditorPane(registry);  // "Network Map Element": a map's editor
}

void registerListFamilyWindows() {
  registerServiceWindows();
  registerFileWindows();
  registerSnmpWindows();
  registerRuleWindows();
  registerMapWindows();
  registerRouterWindows();
  DevicesTabPane::newPallixPane = &newPallixDevicesTabPane;
  PaneOpeners::newConfigWindow = &newServerConfigWindow;
  ViewOpeners::newFilesByKindPane = &newFilesByKindPane;
  TableViewOpeners::showObjectOnMap = &showObjectOnMap;
  setNestedSessionFactory(&newNestedClientSession);  // the device window's "Zelk" page
}

void releaseListFamilyHooks() {
  PaneOpeners::newConfigWindow = nullptr;
  DevicesTabPane::newPallixPane = nullptr;
  ViewOpeners::newFilesByKindPane = nullptr;
  TableViewOpeners::showObjectOnMap = nullptr;
  setNestedSessionFactory(nullptr);
}
