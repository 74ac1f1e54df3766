// The tab pane of one router's tables.
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/routers/router_table_panes.h"
#include "client/session/session.h"
#include "gui/tabbedpane.h"

// Puts one router's tables on tabs, pairing this list with the array of panes in the constructor
// purely by position. The panes are also held in a vector for getPanes, next to the tab control
// that is their parent.
const char* const ZIB_DEVICE_TAB_CAPTIONS[] = {"Interface", "Ip",       "Route",
                                               "Arp",       "Package",  "File",
                                               "Neighbor",  "Registration Table", "Simple Queue",
                                               "Dhcp Lease", nullptr};

ZibDeviceTabPane::ZibDeviceTabPane(Session* s, IBase* parent, uint32_t device)
    : TabPane(parent), session(s), deviceId(device) {
  IBase* tabs = getTabControl();
  // Adding or moving a pane needs the same change in the captions: the loop runs over the panes
  // and does not check for the closing null.
  IPane* made[] = {new ZibInterfacesPane(s, tabs, device), new ZibIpsPane(s, tabs, device),
                   new ZibRoutesPane(s, tabs, device),     new ZibArpsPane(s, tabs, device),
                   new ZibPackagesPane(s, tabs, device),   new ZibFilesPane(s, tabs, device),
                   new ZibNeighborsPane(s, tabs, device),  new ZibRegistrationsPane(s, tabs, device),
                   new ZibSimpleQueuePane(s, tabs, device), new ZibDhcpLeasesPane(s, tabs, device)};
  const char* const* caption = ZIB_DEVICE_TAB_CAPTIONS;
  for (IPane* pane : made) {
    Ptr<IPane> held(pane);
    panes.push_back(held);
    addTab(*caption++, pane);
  }
}

ZibDeviceTabPane::~ZibDeviceTabPane() {
  // The panes are let go before the session they were built with.
  panes.clear();
  session = nullptr;
}
