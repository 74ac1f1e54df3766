// The SNMP tab pane of one device.
#include "client/panes/snmp/snmp_tab_pane.h"
#include "client/panes/snmp/snmp_table_panes.h"
#include "gui/tabbedpane.h"

// Builds one tab per SNMP table for a single device, pairing this list of captions with the panes
// made in the constructor. The pairing is by position alone, so captions and panes must be added,
// removed or moved together. Each pane gets the same session, tab control and device id.
const char* const SNMP_TAB_CAPTIONS[] = {"Interface",          "Ip",           "Route",
                                         "Arp",                "Bridge Fdb",   "Storage",
                                         "Cpu",                "Wireless Station", "Registration Table",
                                         "Wifi Station",       "Wifi Registration Table", "Simple Queue",
                                         "Dhcp Lease",         nullptr};

SnmpTabPane::SnmpTabPane(Session* s, IBase* parent, uint32_t device) : TabPane(parent), deviceId(device) {
  IBase* tabs = getTabControl();
  // Steps through the captions, one per addTab. The 13 calls use up the 13 captions and leave the
  // pointer on the closing null; a further tab without its own caption would be given that null.
  const char* const* caption = SNMP_TAB_CAPTIONS;
  addTab(*caption++, new SnmpInterfacesPane(s, tabs, device));
  addTab(*caption++, new SnmpIpsPane(s, tabs, device));
  addTab(*caption++, new SnmpRoutesPane(s, tabs, device));
  addTab(*caption++, new SnmpArpsPane(s, tabs, device));
  addTab(*caption++, new SnmpBridgesPane(s, tabs, device));
  addTab(*caption++, new SnmpStoragesPane(s, tabs, device));
  addTab(*caption++, new SnmpCpusPane(s, tabs, device));
  addTab(*caption++, new SnmpWirelessStationsPane(s, tabs, device));
  addTab(*caption++, new SnmpRegistrationsPane(s, tabs, device));
  addTab(*caption++, new SnmpWifiStationsPane(s, tabs, device));
  addTab(*caption++, new SnmpWifiRegistrationsPane(s, tabs, device));
  addTab(*caption++, new SnmpQueuesPane(s, tabs, device));
  addTab(*caption++, new SnmpDhcpLeasesPane(s, tabs, device));
}
