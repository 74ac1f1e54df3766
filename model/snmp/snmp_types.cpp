// The SNMP table types: registration and the display rows.
#include "model/snmp/snmp_types.h"
#include "model/marks.h"

// Turns each field list into the definition of its type, registers those types and gives ARP and
// route rows their colour and flags. The base is defined with -1 where its children give a number,
// and the children stand in registration order, not number order: 39 comes after 44. The display
// rows decide by "type" alone and add no fields.
ZELK_DEFINE_OBJECT_TYPE(SnmpObject, BaseObject, -1, "Snmp Object", SNMP_OBJECT_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpInterface, SnmpObject, 27, "Snmp Interface", SNMP_INTERFACE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpIp, SnmpObject, 28, "Snmp Ip", SNMP_IP_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpRoute, SnmpObject, 29, "Snmp Route", SNMP_ROUTE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpArp, SnmpObject, 30, "Snmp Arp", SNMP_ARP_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpBridgeFdbEntry, SnmpObject, 32, "Snmp Bridge Fdb Entry", SNMP_BRIDGE_FDB_ENTRY_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpStorage, SnmpObject, 35, "Snmp Storage", SNMP_STORAGE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpCpu, SnmpObject, 36, "Snmp Cpu", SNMP_CPU_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpWirelessStation, SnmpObject, 37, "Snmp Wireless Station", SNMP_WIRELESS_STATION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpRegistrationTableEntry, SnmpObject, 38, "Snmp Registration Table Entry", SNMP_REGISTRATION_TABLE_ENTRY_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpWifiStation, SnmpObject, 43, "Snmp Wifi Station", SNMP_WIFI_STATION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpWifiRegistrationTableEntry, SnmpObject, 44, "Snmp Wifi Registration Table Entry", SNMP_WIFI_REGISTRATION_TABLE_ENTRY_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpQueue, SnmpObject, 39, "Snmp Queue", SNMP_QUEUE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpDhcpLease, SnmpObject, 63, "Snmp Dhcp Lease", SNMP_DHCP_LEASE_FIELDS)

void registerSnmpTableTypes() {
  // Asking a type for its interface is what registers it, so the base comes first and its children
  // follow in the header's order; a new type needs its call here.
  SnmpObject::typeInterface();
  SnmpInterface::typeInterface();
  SnmpIp::typeInterface();
  SnmpRoute::typeInterface();
  SnmpArp::typeInterface();
  SnmpBridgeFdbEntry::typeInterface();
  SnmpStorage::typeInterface();
  SnmpCpu::typeInterface();
  SnmpWirelessStation::typeInterface();
  SnmpRegistrationTableEntry::typeInterface();
  SnmpWifiStation::typeInterface();
  SnmpWifiRegistrationTableEntry::typeInterface();
  SnmpQueue::typeInterface();
  SnmpDhcpLease::typeInterface();
}

namespace {
// A COLORREF holds red in its lowest byte: red 255, green 0, blue 0.
const uint32_t RED = 0x0000FF;
}

uint32_t SnmpArpRow::getTextColor() { return type == 2 ? RED : SnmpArp::getTextColor(); }

// Appends without clearing the list; "type" passes at most one test, so a row adds one flag or
// none.
void SnmpArpRow::getFlags(vector<Ptr<IMark>>& list) {
  if (type == 2) list.push_back(Ptr<IMark>(invalidFlag()));
  if (type == 3) list.push_back(Ptr<IMark>(dynamicFlag()));
}

uint32_t SnmpRouteRow::getTextColor() { return type == 2 ? RED : SnmpRoute::getTextColor(); }

// In the standard route table 3 means direct, not dynamic, so it adds no flag here.
void SnmpRouteRow::getFlags(vector<Ptr<IMark>>& list) {
  if (type == 2) list.push_back(Ptr<IMark>(invalidFlag()));
}
