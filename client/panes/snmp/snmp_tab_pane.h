// The "Snmp" tab pane of one device (the device window's page): one tab per SNMP table
// the server polls, each the table's list pane for that device (every device for -1).
//
//   Ptr<SnmpTabPane> snmp(new SnmpTabPane(session, page, deviceId));
//
// Tabs in order: "Interface", "Ip", "Route", "Arp", "Bridge Fdb", "Storage", "Cpu",
// "Wireless Station", "Registration Table", "Wifi Station", "Wifi Registration Table",
// "Simple Queue", "Dhcp Lease". GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class Session;

class SnmpTabPane : public TabPane {
public:
  SnmpTabPane(Session* session, IBase* parent, uint32_t deviceId);
  string getTitle() override { return string("Snmp"); }
  uint32_t getDeviceId() const { return deviceId; }

private:
  uint32_t deviceId;
};

// The tab captions, in order (null at the end).
extern const char* const SNMP_TAB_CAPTIONS[];
