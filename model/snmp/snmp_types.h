// The rows of the SNMP tables that the server reads from the devices it monitors:
// interfaces, addresses, routes, ARP entries, bridge forwarding entries, storage,
// processors, wireless stations and registrations, queues and DHCP leases. Each derives
// from "Snmp Object" (the agent and address that were asked, the row's object identifier
// and the time of the reading). Only the server writes them: none is editable.
//
// Copies (SnmpObject::operator=, used by the mirrors) carry id, name and every member; the
// count and the shadow stay with the target.
//
// registerSnmpTableTypes registers "Snmp Object" and its children in this file's order;
// the type table calls it at their place (after "Tool", before "Mib Node").
#pragma once
#include "model/objecttype.h"

// Describes each SNMP table once, as a list whose entries give a field's kind, name, member,
// number and default. The class body expands the list with ZELK_DECLARE_FIELD to make the members,
// and the source file hands the same list to ZELK_DEFINE_OBJECT_TYPE, so the members and the
// type's description stay in step and a new field is added in one place. Numbers run without a gap
// inside a list and the lists start at multiples of 1000 from each other: 0x1080E8 here, 0x1084D0
// for interfaces. The row classes at the end change only how ARP and route entries are shown.
#define SNMP_OBJECT_FIELDS(F)                                                        \
  F(Id, "agentID", agentID, 0x1080E8, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(Ip, "addr", addr, 0x1080E9, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32List, "oid", oid, 0x1080EA, KIND_DEFAULT, nullptr, FIELD_USER, {})            \
  F(U32, "updateTime", updateTime, 0x1080EB, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Common base of the table rows. "agentID" starts at 0xFFFFFFFF, the value that stands for no
// agent in the server configuration too, so a row not yet filled does not seem to belong to a
// device with id 0. The children below inherit the answer of isEditable and none overrides it.
class SnmpObject : public BaseObject {
  ZELK_OBJECT_CLASS(SnmpObject)
  SNMP_OBJECT_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
  // A hook of the SNMP rows that no row uses.
  virtual void onRowRead() {}
};

// "speed" and the octet rates are 64 bits wide because a 10 Gbit/s link, 10000000000, does not fit
// in 32. The octet and packet totals are U32 and can hold no more than 4294967295, so a busy
// link's total starts again from 0; a difference of two readings must allow for that.
#define SNMP_INTERFACE_FIELDS(F)                                                                               \
  F(U32, "ifIndex", ifIndex, 0x1084D0, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)                          \
  F(U32, "type", type, 0x1084D1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                         \
  F(U32, "mtu", mtu, 0x1084D2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                           \
  F(U64, "speed", speed, 0x1084D3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                       \
  F(String, "physAddress", physAddress, 0x1084D4, KIND_DEFAULT, nullptr, FIELD_USER, "")                       \
  F(U32, "adminStatus", adminStatus, 0x1084D5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "operStatus", operStatus, 0x1084D6, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "lastChange", lastChange, 0x1084D7, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "inOctets", inOctets, 0x1084D8, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                 \
  F(U32, "inUnicastPackets", inUnicastPackets, 0x1084D9, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "inNonUnicastPackets", inNonUnicastPackets, 0x1084DA, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "inDiscards", inDiscards, 0x1084DB, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "inErrors", inErrors, 0x1084DC, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                 \
  F(U32, "inUnknownProtos", inUnknownProtos, 0x1084DD, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U32, "outOctets", outOctets, 0x1084DE, KIND_DEFAULT, nullptr, FIELD_USER, 0)                               \
  F(U32, "outUnicastPackets", outUnicastPackets, 0x1084DF, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U32, "outNonUnicastPackets", outNonUnicastPackets, 0x1084E0, KIND_DEFAULT, nullptr, FIELD_USER, 0)         \
  F(U32, "outDiscards", outDiscards, 0x1084E1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "outErrors", outErrors, 0x1084E2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                               \
  F(U32, "outQueueLen", outQueueLen, 0x1084E3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32List, "mediaOid", mediaOid, 0x1084E4, KIND_DEFAULT, nullptr, FIELD_USER, {})                            \
  F(U64, "inOctetsRate", inOctetsRate, 0x1084E5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                         \
  F(U32, "inUnicastPacketsRate", inUnicastPacketsRate, 0x1084E6, KIND_DEFAULT, nullptr, FIELD_USER, 0)         \
  F(U32, "inNonUnicastPacketsRate", inNonUnicastPacketsRate, 0x1084E7, KIND_DEFAULT, nullptr, FIELD_USER, 0)   \
  F(U32, "inDiscardsRate", inDiscardsRate, 0x1084E8, KIND_DEFAULT, nullptr, FIELD_USER, 0)                     \
  F(U32, "inErrorsRate", inErrorsRate, 0x1084E9, KIND_DEFAULT, nullptr, FIELD_USER, 0)                         \
  F(U32, "inUnknownProtosRate", inUnknownProtosRate, 0x1084EA, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U64, "outOctetsRate", outOctetsRate, 0x1084EB, KIND_DEFAULT, nullptr, FIELD_USER, 0)                       \
  F(U32, "outUnicastPacketsRate", outUnicastPacketsRate, 0x1084EC, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U32, "outNonUnicastPacketsRate", outNonUnicastPacketsRate, 0x1084ED, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U32, "outDiscardsRate", outDiscardsRate, 0x1084EE, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U32, "outErrorsRate", outErrorsRate, 0x1084EF, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// In the standard interface table "adminStatus" is the wanted state and "operStatus" the actual
// one. isEnabled looks at the first alone, so an interface that is switched on but has no link
// still counts as enabled, while a row not yet filled (0) does not.
class SnmpInterface : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpInterface)
  // Enabled when "adminStatus" is 1 (up).
  bool isEnabled() override { return adminStatus == 1; }
  // isEnabled can use "adminStatus" above its declaration because the body of a member function is
  // compiled as if it stood after the whole class.
  SNMP_INTERFACE_FIELDS(ZELK_DECLARE_FIELD)
};

// "ifIndex" is the number of the interface that carries the address, to be matched with "ifIndex"
// of an SnmpInterface row of the same agent. It starts at 0xFFFFFFFF, so a row not yet filled is
// not taken for one of interface 0.
#define SNMP_IP_FIELDS(F)                                                              \
  F(Ip, "address", address, 0x1088B8, KIND_DEFAULT, nullptr, FIELD_USER, 0)            \
  F(Ip, "netmask", netmask, 0x1088B9, KIND_DEFAULT, nullptr, FIELD_USER, 0)            \
  F(U32, "ifIndex", ifIndex, 0x1088BA, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)  \
  F(Ip, "broadcast", broadcast, 0x1088BB, KIND_DEFAULT, nullptr, FIELD_USER, 0)        \
  F(U32, "reasmMaxSize", reasmMaxSize, 0x1088BC, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Do not confuse the inherited "addr", the address that was asked, with "address", the one the
// entry describes: a device with several addresses answers on one of them for all its entries.
class SnmpIp : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpIp)
  SNMP_IP_FIELDS(ZELK_DECLARE_FIELD)
};

// "metric5" follows "age" instead of "metric4", as in the standard table, and has the number of
// that place. The standard writes an unused metric as -1, which a U32 holds as 4294967295, so a
// large value here can mean no metric at all.
#define SNMP_ROUTE_FIELDS(F)                                                          \
  F(Ip, "dest", dest, 0x108CA0, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(Ip, "mask", mask, 0x108CA1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "ifIndex", ifIndex, 0x108CA2, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32, "metric1", metric1, 0x108CA3, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32, "metric2", metric2, 0x108CA4, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32, "metric3", metric3, 0x108CA5, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32, "metric4", metric4, 0x108CA6, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(Ip, "nextHop", nextHop, 0x108CA7, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "type", type, 0x108CA8, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32, "proto", proto, 0x108CA9, KIND_DEFAULT, nullptr, FIELD_USER, 0)              \
  F(U32, "age", age, 0x108CAA, KIND_DEFAULT, nullptr, FIELD_USER, 0)                  \
  F(U32, "metric5", metric5, 0x108CAB, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32List, "info", info, 0x108CAC, KIND_DEFAULT, nullptr, FIELD_USER, {})

// Only the value 2 of "type" changes the display (see SnmpRouteRow). The default 0 is not 2, so a
// row not yet filled looks like a valid route.
class SnmpRoute : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpRoute)
  SNMP_ROUTE_FIELDS(ZELK_DECLARE_FIELD)
};

// The standard table identifies an entry by "ifIndex" and "address" together, so the same address
// may occur once for each interface; "address" alone is not a unique key.
#define SNMP_ARP_FIELDS(F)                                                               \
  F(U32, "ifIndex", ifIndex, 0x109088, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)    \
  F(String, "physAddress", physAddress, 0x109089, KIND_DEFAULT, nullptr, FIELD_USER, "") \
  F(Ip, "address", address, 0x10908A, KIND_DEFAULT, nullptr, FIELD_USER, 0)              \
  F(U32, "type", type, 0x10908B, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Holds the data of an ARP entry; SnmpArpRow derives from it and adds behaviour but no member, so
// a field added to the list above reaches both.
class SnmpArp : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpArp)
  SNMP_ARP_FIELDS(ZELK_DECLARE_FIELD)
};

// "address" is a String here, the MAC address of the entry, though SnmpIp and SnmpArp use the same
// field name for an Ip. A "port" of 0, also the default, means in the standard table that the port
// is not known.
#define SNMP_BRIDGE_FDB_ENTRY_FIELDS(F)                                          \
  F(String, "address", address, 0x109470, KIND_DEFAULT, nullptr, FIELD_USER, "") \
  F(U32, "port", port, 0x109471, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "status", status, 0x109472, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// "port" is a bridge port number, which need not equal the "ifIndex" of an interface, so these
// rows cannot be matched with SnmpInterface rows by that number directly.
class SnmpBridgeFdbEntry : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpBridgeFdbEntry)
  SNMP_BRIDGE_FDB_ENTRY_FIELDS(ZELK_DECLARE_FIELD)
};

// In the standard storage table "size" and "used" count allocation units, not bytes. With units of
// 4096 bytes, a size of 2000000 is 8192000000 bytes, more than 32 bits can hold, which is why
// "sizeBytes" and "usedBytes" are U64.
#define SNMP_STORAGE_FIELDS(F)                                                                     \
  F(U32, "idx", idx, 0x109858, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)                      \
  F(U32List, "type", type, 0x109859, KIND_DEFAULT, nullptr, FIELD_USER, {})                        \
  F(U32, "allocationUnits", allocationUnits, 0x10985A, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U32, "size", size, 0x10985B, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "used", used, 0x10985C, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "allocationFailures", allocationFailures, 0x10985D, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U64, "sizeBytes", sizeBytes, 0x10985E, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U64, "usedBytes", usedBytes, 0x10985F, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// "type" is a list of numbers here, an object identifier, so a comparison such as type == 2, which
// suits ARP and route rows, does not apply.
class SnmpStorage : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpStorage)
  SNMP_STORAGE_FIELDS(ZELK_DECLARE_FIELD)
};

// The default {} passes as one macro argument because it holds no comma. The preprocessor does not
// group by braces, so a default such as {1, 3} would be split into two arguments and break the
// expansion.
#define SNMP_CPU_FIELDS(F)                                                  \
  F(U32List, "type", type, 0x109C40, KIND_DEFAULT, nullptr, FIELD_USER, {}) \
  F(U32, "load", load, 0x109C41, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// A "load" of 0 is both the default and a real reading of an idle processor; the inherited
// "updateTime", 0 until a reading is stored, tells the two apart.
class SnmpCpu : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpCpu)
  SNMP_CPU_FIELDS(ZELK_DECLARE_FIELD)
};

// "strength" is unsigned. A negative level stored in it, say -65, reads as 4294967231 and has to
// be converted to a signed 32-bit value before it is shown or compared.
#define SNMP_WIRELESS_STATION_FIELDS(F)                                        \
  F(U32, "idx", idx, 0x10A028, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)  \
  F(U32, "txRate", txRate, 0x10A029, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U32, "rxRate", rxRate, 0x10A02A, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U32, "strength", strength, 0x10A02B, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(String, "ssid", ssid, 0x10A02C, KIND_DEFAULT, nullptr, FIELD_USER, "")     \
  F(String, "bssid", bssid, 0x10A02D, KIND_DEFAULT, nullptr, FIELD_USER, "")   \
  F(U32, "freq", freq, 0x10A02E, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// "freq" is a number here but a String in SnmpWifiStation, so code that handles both kinds of
// station must treat the field separately for each.
class SnmpWirelessStation : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpWirelessStation)
  SNMP_WIRELESS_STATION_FIELDS(ZELK_DECLARE_FIELD)
};

// "iface" starts at 0, not at 0xFFFFFFFF as "idx" and "ifIndex" do in other lists, so a test for
// 0xFFFFFFFF does not find a row that was never filled.
#define SNMP_REGISTRATION_TABLE_ENTRY_FIELDS(F)                                  \
  F(String, "mac", mac, 0x10A410, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(U32, "iface", iface, 0x10A411, KIND_DEFAULT, nullptr, FIELD_USER, 0)         \
  F(U32, "strength", strength, 0x10A412, KIND_DEFAULT, nullptr, FIELD_USER, 0)   \
  F(U32, "txBytes", txBytes, 0x10A413, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U32, "rxBytes", rxBytes, 0x10A414, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U32, "txPackets", txPackets, 0x10A415, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U32, "rxPackets", rxPackets, 0x10A416, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U32, "txRate", txRate, 0x10A417, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U32, "rxRate", rxRate, 0x10A418, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// The byte and packet counts are U32: a true total of 5000000000 bytes would be left as 705032704
// after passing 4294967296 once.
class SnmpRegistrationTableEntry : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpRegistrationTableEntry)
  SNMP_REGISTRATION_TABLE_ENTRY_FIELDS(ZELK_DECLARE_FIELD)
};

// The field is called "name" but its member is stationName, because a member called name would
// hide the one inherited from BaseObject, and code using the object's name through this class
// would get the station's instead.
#define SNMP_WIFI_STATION_FIELDS(F)                                               \
  F(U32, "idx", idx, 0x10E678, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)     \
  F(String, "name", stationName, 0x10E679, KIND_DEFAULT, nullptr, FIELD_USER, "") \
  F(String, "ssid", ssid, 0x10E67A, KIND_DEFAULT, nullptr, FIELD_USER, "")        \
  F(String, "freq", freq, 0x10E67B, KIND_DEFAULT, nullptr, FIELD_USER, "")

// Shares "idx", "ssid" and "freq" with SnmpWirelessStation by name only: the field numbers are its
// own, and it has no "bssid", rates or strength.
class SnmpWifiStation : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpWifiStation)
  // The member of the field "name" (the station's own name, not the object's).
  SNMP_WIFI_STATION_FIELDS(ZELK_DECLARE_FIELD)
};

// Has the field names and order of SnmpRegistrationTableEntry under its own numbers, but the byte
// and packet counts are of the kind U64As32 instead of U32, so one list cannot stand in for the
// other.
#define SNMP_WIFI_REGISTRATION_TABLE_ENTRY_FIELDS(F)                                 \
  F(String, "mac", mac, 0x10EA60, KIND_DEFAULT, nullptr, FIELD_USER, "")             \
  F(U32, "iface", iface, 0x10EA61, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U32, "strength", strength, 0x10EA62, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U64As32, "txBytes", txBytes, 0x10EA63, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U64As32, "rxBytes", rxBytes, 0x10EA64, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U64As32, "txPackets", txPackets, 0x10EA65, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U64As32, "rxPackets", rxPackets, 0x10EA66, KIND_DEFAULT, nullptr, FIELD_USER, 0) \
  F(U32, "txRate", txRate, 0x10EA67, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "rxRate", rxRate, 0x10EA68, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Derives from SnmpObject and not from SnmpRegistrationTableEntry, so despite the matching names a
// pointer to one must not be cast to the other.
class SnmpWifiRegistrationTableEntry : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpWifiRegistrationTableEntry)
  SNMP_WIFI_REGISTRATION_TABLE_ENTRY_FIELDS(ZELK_DECLARE_FIELD)
};

// A mask of 0 compares no bits, so the defaults of address and mask together read as any address,
// not as a particular host. The numbers run on from 0x10A7FF to 0x10A800 for "packetsOut".
#define SNMP_QUEUE_FIELDS(F)                                                       \
  F(Ip, "src", src, 0x10A7F8, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(Ip, "srcMask", srcMask, 0x10A7F9, KIND_DEFAULT, nullptr, FIELD_USER, 0)        \
  F(Ip, "dst", dst, 0x10A7FA, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(Ip, "dstMask", dstMask, 0x10A7FB, KIND_DEFAULT, nullptr, FIELD_USER, 0)        \
  F(U32, "iface", iface, 0x10A7FC, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "bytesIn", bytesIn, 0x10A7FD, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U32, "bytesOut", bytesOut, 0x10A7FE, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U32, "packetsIn", packetsIn, 0x10A7FF, KIND_DEFAULT, nullptr, FIELD_USER, 0)   \
  F(U32, "packetsOut", packetsOut, 0x10A800, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Source and destination each need their mask to be read properly; the address alone does not tell
// a single host from a network.
class SnmpQueue : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpQueue)
  SNMP_QUEUE_FIELDS(ZELK_DECLARE_FIELD)
};

// "timeRemaining" is the time left when the row was read, so it grows stale and has to be judged
// against the inherited "updateTime". The hardware address is called "physicalAddress" here but
// "physAddress" in the interface and ARP lists, which matters to a lookup by field name.
#define SNMP_DHCP_LEASE_FIELDS(F)                                                                \
  F(Ip, "address", address, 0x10ABE0, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(Ip, "subnet", subnet, 0x10ABE1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "range", range, 0x10ABE2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                         \
  F(U32, "type", type, 0x10ABE3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "timeRemaining", timeRemaining, 0x10ABE4, KIND_DEFAULT, nullptr, FIELD_USER, 0)         \
  F(U32, "allowedProtocol", allowedProtocol, 0x10ABE5, KIND_DEFAULT, nullptr, FIELD_USER, 0)     \
  F(U32, "servedProtocol", servedProtocol, 0x10ABE6, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(String, "physicalAddress", physicalAddress, 0x10ABE7, KIND_DEFAULT, nullptr, FIELD_USER, "") \
  F(String, "clientID", clientID, 0x10ABE8, KIND_DEFAULT, nullptr, FIELD_USER, "")               \
  F(String, "hostName", hostName, 0x10ABE9, KIND_DEFAULT, nullptr, FIELD_USER, "")               \
  F(String, "domainName", domainName, 0x10ABEA, KIND_DEFAULT, nullptr, FIELD_USER, "")

// No display row is derived from it here, so its "type" has no part in colour or flags, unlike
// that of ARP and route entries.
class SnmpDhcpLease : public SnmpObject {
  ZELK_OBJECT_CLASS(SnmpDhcpLease)
  SNMP_DHCP_LEASE_FIELDS(ZELK_DECLARE_FIELD)
};

// The row of an SNMP ARP table as the ARP mirror shows it: red with the flag 'I' when
// "type" is 2 (invalid), the flag 'D' when it is 3 (dynamic).
class SnmpArpRow : public SnmpArp {
public:
  // Worked out from "type" at each call and not stored, so the colour follows when the row's data
  // is updated. Values other than 2 get the colour of SnmpArp.
  uint32_t getTextColor() override;
  // Adds to the caller's list and leaves what it already holds; types other than 2 and 3 add
  // nothing.
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// The row of an SNMP route table as the route mirror shows it: red with the flag 'I' when
// "type" is 2 (invalid).
class SnmpRouteRow : public SnmpRoute {
public:
  // Tests the same value as getFlags, so the red colour and the flag appear together; change both
  // if the test changes.
  uint32_t getTextColor() override;
  // Has no case for 3, unlike the ARP row, so a route never gets the flag 'D' from here.
  void getFlags(vector<Ptr<IMark>>& list) override;
};

// Registers "Snmp Object" and its 13 children; later calls change nothing.
void registerSnmpTableTypes();
