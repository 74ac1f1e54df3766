// The list panes of the SNMP tables that the server reads from its devices, one class per
// table: the rows of one device (every device for -1), read again with "Refresh" (F5, R),
// the hidden column "Updated Before" (the age of the row) and the table's own columns and
// filters. Every pane of one table uses the session's one mirror of that table (found by
// the table's type in the root list, made and kept by the session on first use), so that
// two devices' panes share one subscription; a server without the table leaves the pane
// empty. Property windows of the rows open by double click.
//
//   Ptr<IPane> routes(new SnmpRoutesPane(session, tabs, deviceId));
//
//   pane                         title                                   rows
//   SnmpInterfacesPane           "Snmp Interfaces"                       "Snmp Interface"
//   SnmpIpsPane                  "Snmp Ips"                              "Snmp Ip"
//   SnmpRoutesPane               "Snmp Routes"                           "Snmp Route"
//   SnmpArpsPane                 "Snmp Arps"                             "Snmp Arp"
//   SnmpBridgesPane              "Snmp Bridges"                          "Snmp Bridge Fdb Entry"
//   SnmpStoragesPane             "Snmp Storages"                         "Snmp Storage"
//   SnmpCpusPane                 "Snmp Cpus"                             "Snmp Cpu"
//   SnmpWirelessStationsPane     "Snmp Wireless Stations"                "Snmp Wireless Station"
//   SnmpRegistrationsPane        "Snmp Wireless Registration Table"      "Snmp Registration Table Entry"
//   SnmpWifiStationsPane         "Snmp Wifi Stations"                    "Snmp Wifi Station"
//   SnmpWifiRegistrationsPane    "Snmp Wifi Registration Table"          "Snmp Wifi Registration Table Entry"
//   SnmpQueuesPane               "Snmp Queues"                           "Snmp Queue"
//   SnmpDhcpLeasesPane           "Snmp Dhcp Leases"                      "Snmp Dhcp Lease"
//
// GUI thread only.
#pragma once
#include "client/panes/polled_list_pane.h"

// The common part: the title, the mirror of the table and the base's commands built.
class SnmpTablePane : public PolledListPane {
public:
  SnmpTablePane(Session* session, IBase* parent, AMirror* mirror, uint32_t deviceId, const char* title);
  string getTitle() override { return string(title); }

protected:
  // The device's SNMP interfaces by index (asks the server to read them again).
  IEnum* interfaceChoices();
  const char* title;
  Ptr<IEnum> interfaces;
};

#define ZELK_SNMP_TABLE_PANE(Name)                                 \
  class Name : public SnmpTablePane {                              \
  public:                                                          \
    Name(Session* session, IBase* parent, uint32_t deviceId);      \
  };
ZELK_SNMP_TABLE_PANE(SnmpInterfacesPane)
ZELK_SNMP_TABLE_PANE(SnmpIpsPane)
ZELK_SNMP_TABLE_PANE(SnmpRoutesPane)
ZELK_SNMP_TABLE_PANE(SnmpArpsPane)
ZELK_SNMP_TABLE_PANE(SnmpBridgesPane)
ZELK_SNMP_TABLE_PANE(SnmpStoragesPane)
ZELK_SNMP_TABLE_PANE(SnmpCpusPane)
ZELK_SNMP_TABLE_PANE(SnmpWirelessStationsPane)
ZELK_SNMP_TABLE_PANE(SnmpRegistrationsPane)
ZELK_SNMP_TABLE_PANE(SnmpWifiStationsPane)
ZELK_SNMP_TABLE_PANE(SnmpWifiRegistrationsPane)
ZELK_SNMP_TABLE_PANE(SnmpQueuesPane)
ZELK_SNMP_TABLE_PANE(SnmpDhcpLeasesPane)
#undef ZELK_SNMP_TABLE_PANE
