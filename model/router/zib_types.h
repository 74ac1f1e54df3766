// The rows of the tables that the server reads from the routers it manages: files,
// packages, interfaces, traffic counters, addresses, resources, torch flows, neighbours,
// wireless registrations, simple queues, ARP entries, routes and DHCP leases. Each row is
// a "Pallix Object" ("deviceID", "oid") of one of 13 child types. None has a server list of
// its own (type id -1); the fields travel under the router's own message keys, except
// "deviceID" and "oid" (block 55 of the server namespace), "speedBps" (block 58) and the
// standard keys 0xFE0007 "dynamic" to 0xFE000A "disabled".
//
// Where a row has a field "name", it is a second field over the object's name under the
// router's key, so the name travels under STD_NAME and that key.
//
// Some rows fix themselves up after reading (getFields): a file keeps the last part of its
// path as its name, an interface derives "speedBps" from "rate", an address fills in its
// prefix and broadcast, a torch flow sums its totals, a neighbour is named after its MAC.
//
// registerZibObjectTypes registers "Pallix Object" and then its children in this file's
// order; the type table calls it last.
#pragma once
#include "model/objecttype.h"

// A field over the object's name (BaseObject::name) under another key: declares no member.
#define ZELK_FIELD_DECL_NameAlias(m, d)
// Registers an ordinary string property at the offset of BaseObject::name, so the router's key and
// STD_NAME both lead to one string. The declaring macro above expands to nothing for this kind; a
// real declaration would give the class a second "name" that hides the inherited one, and the two
// keys would then fill different strings.
template <class M>
ObjectProperty* zelkField_NameAlias(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                    IConvertor* c, uint32_t flags) {
  // Stops the build when a table puts NameAlias on a member of another type, because addString
  // would otherwise treat that member's memory as a string.
  static_assert(std::is_same<FieldMember<M>, string>::value, "a NameAlias field covers the object's name");
  return i->addString(n, off, key, kind, c, flags);
}

// Two IPv4 values of one field pair, such as an address and its netmask.
struct IpPair {
  // The pair has no message key of its own. ZibIp and ZibSimpleQueue map each half to a separate
  // key through an IpHalf entry, and both halves start at 0.
  uint32_t first = 0;
  uint32_t second = 0;
};

// Standard keys of router rows.
const uint32_t ZIB_KEY_DYNAMIC = 0xFE0007;
// Used by addresses, simple queues and ARP entries, the three row types whose display subclasses
// turn red on it.
const uint32_t ZIB_KEY_INVALID = 0xFE0008;
// Used by interfaces, addresses, wireless registrations, simple queues and DHCP leases.
const uint32_t ZIB_KEY_COMMENT = 0xFE0009;
// Used by the seven row types that also override isEnabled and setEnabled. The flag is kept in the
// router's sense, so true means switched off, and those two methods turn it round.
const uint32_t ZIB_KEY_DISABLED = 0xFE000A;

// Each F entry gives, in order, the storage kind, the field name, the member, the message key, a
// KIND_ value, a convertor, flags and the default. The class body expands the table to declare the
// members and zib_types.cpp uses it to define the type, so both follow from one list. The first
// key is 0x100000 + 55 * 1000 = 0x10D6D8, the start of block 55, and "oid" takes the next one.
// Both ids default to 0xFFFFFFFF, which keeps an id that was never filled distinct from a real 0.
#define PALLIX_OBJECT_FIELDS(F)                                                                 \
  F(U32, "deviceID", deviceID, 0x10D6D8, KIND_ID, nullptr, FIELD_USER, 0xFFFFFFFF)                \
  F(U32, "oid", oid, 0x10D6D9, KIND_ID, nullptr, FIELD_USER, 0xFFFFFFFF)

// The common part of every router row: the device it was read from and the row's id on
// the router. Copies carry id, name, "deviceID" and "oid" (never the count or shadow).
class ZibObject : public BaseObject {
  // Goes together with the ZELK_DEFINE_OBJECT_TYPE line for the same class in zib_types.cpp. A new
  // row type needs both, a field table, and a call in registerZibObjectTypes after the one for
  // ZibObject.
  ZELK_OBJECT_CLASS(ZibObject)
  PALLIX_OBJECT_FIELDS(ZELK_DECLARE_FIELD)
};

// The small keys have a meaning only within one row type: 1 is the name here but the uptime in
// PALLIX_RESOURCES_FIELDS. A number may therefore be used again in another table, but not for a
// second field of the same one.
#define PALLIX_FILE_FIELDS(F)                                                           \
  F(NameAlias, "name", name, 1, KIND_DEFAULT, nullptr, FIELD_USER, "")                   \
  F(U32, "size", size, 2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "type", type, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "time", time, 4, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "container", container, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Once getFields has cut the directory part off the name, "container" is what still tells where
// the file belongs, and files from different directories can end up with equal names. Code that
// needs to tell two files apart has to use their ids rather than their names.
class ZibFile : public ZibObject {
  ZELK_OBJECT_CLASS(ZibFile)
  PALLIX_FILE_FIELDS(ZELK_DECLARE_FIELD)
  // The name keeps only the part after its last "/".
  void getFields(const nv::message& msg, uint32_t mask) override;
};

// The name, version and numbers use the package table's own small keys, while "disabled" uses the
// standard key shared with other row types. Key 4 has no entry here. "version" is text, whereas
// "build" and "verID" are numbers.
#define PALLIX_PACKAGE_FIELDS(F)                                                             \
  F(NameAlias, "name", name, 1, KIND_DEFAULT, nullptr, FIELD_USER, "")                        \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(String, "version", version, 2, KIND_DEFAULT, nullptr, FIELD_USER, "")                     \
  F(U32, "build", build, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "verID", verID, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "bundle", bundle, 6, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "scheduled", scheduled, 7, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// A package whose "disabled" was never filled counts as enabled, since the field defaults to
// false.
class ZibPackage : public ZibObject {
  ZELK_OBJECT_CLASS(ZibPackage)
  PALLIX_PACKAGE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // Both methods work on the one member "disabled", so setEnabled(false) stores true. The call
  // changes this row in memory and does nothing more; passing the change on to the router is up to
  // the caller.
  void setEnabled(bool e) override { disabled = !e; }
};

// The packet, octet, discard and error counters are those of PALLIX_TRAFFIC_FIELDS with 0x100C8
// added to the key: "inOctets" is 52 there and 0x100C8 + 52 = 0x100FC here. "answRxP" and
// "answTxP" follow the same step (3 gives 0x100CB), but "answRxB" and "answTxB" do not: they have
// keys of their own and are 64 bits wide here against 32 there. "speedBps" is 0x100000 + 58 * 1000
// + 7 = 0x10E297, in the server's block 58.
#define PALLIX_INTERFACE_FIELDS(F)                                                           \
  F(NameAlias, "name", name, 0x10006, KIND_DEFAULT, nullptr, FIELD_USER, "")                  \
  F(U32, "type", type, 0x10001, KIND_DEFAULT, nullptr, FIELD_USER, 0)                         \
  F(U32, "mtu", mtu, 0x10064, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(Bool, "running", running, 0x1000E, KIND_DEFAULT, nullptr, FIELD_USER, false)              \
  F(Bool, "dynamic", dynamic, ZIB_KEY_DYNAMIC, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(String, "comment", comment, ZIB_KEY_COMMENT, KIND_DEFAULT, nullptr, FIELD_USER, "")       \
  F(U32, "rate", rate, 1102, KIND_DEFAULT, nullptr, FIELD_USER, 0)                            \
  F(U64, "speedBps", speedBps, 0x10E297, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(Raw, "hwaddr", hwaddr, 1001, KIND_DEFAULT, nullptr, FIELD_USER, {})                       \
  F(U64, "inOctets", inOctets, 0x100FC, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U64, "outOctets", outOctets, 0x100FD, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U64, "inPackets", inPackets, 0x100FE, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U64, "outPackets", outPackets, 0x100FF, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U32, "inDiscards", inDiscards, 0x100F8, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U32, "outDiscards", outDiscards, 0x100F9, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "inErrors", inErrors, 0x100FA, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "outErrors", outErrors, 0x100FB, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U32, "answRxP", answRxP, 0x100CB, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U32, "answTxP", answTxP, 0x100CD, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U64, "answRxB", answRxB, 0x100D3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U64, "answTxB", answTxB, 0x100D4, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// "speedBps" has to be 64 bits wide, as the 10000000000 of rate code 6 does not fit into 32.
// "rate" itself stays as received, so both the code and the derived speed can be read from the
// row. A rate of 0, the default, is one of the codes that leave the speed alone.
class ZibInterface : public ZibObject {
  ZELK_OBJECT_CLASS(ZibInterface)
  PALLIX_INTERFACE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // Touches "disabled" but not "running", which holds what the router last reported. After a call
  // the two can disagree until the row is read again.
  void setEnabled(bool e) override { disabled = !e; }
  // "speedBps" from "rate": 1 10 Mbit/s, 2 100 Mbit/s, 3 1 Gbit/s, 6 10 Gbit/s; other
  // rates keep what the message gave.
  void getFields(const nv::message& msg, uint32_t mask) override;
};

// The octet and packet counters are 64 bits wide, the discards, errors and "answ" figures 32. The
// same counters appear in PALLIX_INTERFACE_FIELDS under shifted keys, so a change to one of them
// usually concerns both tables. "answTime" exists only here.
#define PALLIX_TRAFFIC_FIELDS(F)                                                      \
  F(U64, "inOctets", inOctets, 52, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U64, "outOctets", outOctets, 53, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U64, "inPackets", inPackets, 54, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U64, "outPackets", outPackets, 55, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "inDiscards", inDiscards, 48, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "outDiscards", outDiscards, 49, KIND_DEFAULT, nullptr, FIELD_USER, 0)         \
  F(U32, "inErrors", inErrors, 50, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U32, "outErrors", outErrors, 51, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U32, "answTime", answTime, 2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32, "answRxP", answRxP, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                  \
  F(U32, "answRxB", answRxB, 4, KIND_DEFAULT, nullptr, FIELD_USER, 0)                  \
  F(U32, "answTxP", answTxP, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                  \
  F(U32, "answTxB", answTxB, 6, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Carries counters alone: there is no NameAlias field, no "disabled" flag and no fix-up after
// reading, so the members hold the values as the message gave them.
class ZibTraffic : public ZibObject {
  ZELK_OBJECT_CLASS(ZibTraffic)
  PALLIX_TRAFFIC_FIELDS(ZELK_DECLARE_FIELD)
};

// The keys do not follow the order of the entries: 1 is the address, 2 the prefix, 3 the netmask
// and 4 the broadcast. The netmask travels as a full 32-bit mask, not as a length, which is what
// lets getFields combine it with the address bit by bit.
#define PALLIX_IP_FIELDS(F)                                                                  \
  F(IpHalf, "address.first", address.first, 1, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(IpHalf, "address.second", address.second, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)        \
  F(Ip, "prefix", prefix, 2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                            \
  F(Ip, "broad", broad, 4, KIND_DEFAULT, nullptr, FIELD_USER, 0)                              \
  F(U32, "device", device, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "configuredDevice", configuredDevice, 10, KIND_DEFAULT, nullptr, FIELD_USER, 0)      \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(Bool, "dynamic", dynamic, ZIB_KEY_DYNAMIC, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(Bool, "invalid", invalid, ZIB_KEY_INVALID, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(String, "comment", comment, ZIB_KEY_COMMENT, KIND_DEFAULT, nullptr, FIELD_USER, "")

// Prefix and broadcast are derived only where they are 0, so 0 works as the mark for "not given".
// With a netmask of all ones both become the address itself; with a netmask of 0 the prefix stays
// 0 and the broadcast becomes all ones.
class ZibIp : public ZibObject {
  ZELK_OBJECT_CLASS(ZibIp)
  IpPair address;  // "address.first" the address, "address.second" its netmask
  // The pair is declared by hand above because the table names its halves "address.first" and
  // "address.second", and a dotted name cannot declare a member. The table declares the other
  // members.
  PALLIX_IP_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // Leaves "invalid" and "dynamic" as they are. The display row checks "disabled" before
  // "invalid", so switching an invalid address off turns it from red to grey.
  void setEnabled(bool e) override { disabled = !e; }
  // A prefix of 0 becomes address AND netmask; a broadcast of 0 becomes address OR the
  // complement of the netmask.
  void getFields(const nv::message& msg, uint32_t mask) override;
};

// Text and numbers are mixed here, and "cpuType", "version", "boardName" and "archName" are plain
// strings that nothing in this class parses. The memory and disk figures come as pairs of total
// and free, so the used part has to be worked out as total minus free.
#define PALLIX_RESOURCES_FIELDS(F)                                                          \
  F(U32, "uptime", uptime, 1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "memTotal", memTotal, 2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(U32, "memFree", memFree, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(String, "cpuType", cpuType, 4, KIND_DEFAULT, nullptr, FIELD_USER, "")                    \
  F(U32, "cpuFreq", cpuFreq, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "cpuLoad", cpuLoad, 9, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "hddSpaceTotal", hddSpaceTotal, 10, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "hddSpaceFree", hddSpaceFree, 11, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(String, "version", version, 22, KIND_DEFAULT, nullptr, FIELD_USER, "")                   \
  F(String, "boardName", boardName, 25, KIND_DEFAULT, nullptr, FIELD_USER, "")               \
  F(String, "archName", archName, 26, KIND_DEFAULT, nullptr, FIELD_USER, "")

// The table has no NameAlias entry, so the inherited name travels only under STD_NAME. "deviceID"
// tells which router the figures belong to.
class ZibResources : public ZibObject {
  ZELK_OBJECT_CLASS(ZibResources)
  PALLIX_RESOURCES_FIELDS(ZELK_DECLARE_FIELD)
};

// A flow is described by its protocol numbers, VLAN, addresses and ports, followed by the DSCP and
// CPU values and four counters. The totals are missing on purpose of the layout: they are sums of
// these counters and have no key. An entry for "vlan", "dscp" or a port that was never filled
// reads as 0, the same as a received 0.
#define PALLIX_TORCH_FIELDS(F)                                                  \
  F(U32, "ethProto", ethProto, 8, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32, "ipProto", ipProto, 9, KIND_DEFAULT, nullptr, FIELD_USER, 0)            \
  F(U32, "vlan", vlan, 12, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(Ip, "src", src, 2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                     \
  F(Ip, "dst", dst, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                     \
  F(U32, "sport", sport, 10, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U32, "dport", dport, 11, KIND_DEFAULT, nullptr, FIELD_USER, 0)               \
  F(U32, "dscp", dscp, 22, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "cpu", cpu, 23, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U32, "txBytes", txBytes, 14, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "rxBytes", rxBytes, 15, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U32, "txPackets", txPackets, 16, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U32, "rxPackets", rxPackets, 17, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// An id of -1 means that the message brought none. It is replaced by 0, so several such flows
// share that id, and code that looks rows up by id cannot tell them apart.
class ZibTorch : public ZibObject {
  ZELK_OBJECT_CLASS(ZibTorch)
  PALLIX_TORCH_FIELDS(ZELK_DECLARE_FIELD)
  // Sums the totals; a row without an id gets id 0 (and a log line).
  void getFields(const nv::message& msg, uint32_t mask) override;
  // Derived after reading: "txBytes" + "rxBytes", "txPackets" + "rxPackets".
  uint32_t totalBytes = 0;
  // As the totals are outside the field table, they are right only after getFields has run; code
  // that sets the counters by hand has to set the totals too. The sums are 32 bits wide like their
  // parts and wrap past 4294967295.
  uint32_t totalPackets = 0;
};

// There is no entry for the name, because getFields builds it from "mac". The name that the
// neighbour gives itself is kept apart in "identity". "mac" holds raw bytes, not text.
#define PALLIX_NEIGHBOR_FIELDS(F)                                                  \
  F(Ip, "ip", ip, 1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(Raw, "mac", mac, 2, KIND_DEFAULT, nullptr, FIELD_USER, {})                      \
  F(U32, "age", age, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)                       \
  F(U32, "dev", dev, 4, KIND_DEFAULT, nullptr, FIELD_USER, 0)                       \
  F(U32, "unpack", unpack, 5, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(String, "identity", identity, 6, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(String, "version", version, 7, KIND_DEFAULT, nullptr, FIELD_USER, "")           \
  F(String, "platform", platform, 8, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(U32, "maxAgr", maxAgr, 9, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "uptime", uptime, 10, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// The name is rebuilt at each read, so a name set by hand lasts only until the next one.
// Neighbours whose "mac" is not 6 bytes long all get the same placeholder name and must be told
// apart by another field.
class ZibNeighbor : public ZibObject {
  ZELK_OBJECT_CLASS(ZibNeighbor)
  PALLIX_NEIGHBOR_FIELDS(ZELK_DECLARE_FIELD)
  // The name becomes the MAC as "XX:XX:XX:XX:XX:XX" (upper-case hex; those very letters
  // when "mac" is not 6 bytes long).
  void getFields(const nv::message& msg, uint32_t mask) override;
};

// The traffic counters come in two parallel runs, tx at 50 to 55 and rx at 60 to 65, so an rx key
// is its tx partner plus 10: "txFrames" is 52 and "rxFrames" 62. The packed counters break the
// pattern, with the byte count before the frame count: 15 and 16 for tx, 17 and 18 for rx.
// "txRate" and "rxRate" are text, so they cannot be compared or summed as numbers.
#define PALLIX_WIRELESS_REGISTRATION_FIELDS(F)                                                 \
  F(Raw, "addr", addr, 1, KIND_DEFAULT, nullptr, FIELD_USER, {})                                \
  F(U32, "iface", iface, 2, KIND_DEFAULT, nullptr, FIELD_USER, 0)                               \
  F(String, "radioName", radioName, 33, KIND_DEFAULT, nullptr, FIELD_USER, "")                  \
  F(Bool, "ap", ap, 110, KIND_DEFAULT, nullptr, FIELD_USER, false)                              \
  F(Bool, "wds", wds, 111, KIND_DEFAULT, nullptr, FIELD_USER, false)                            \
  F(U32, "rxLimit", rxLimit, 75, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "txLimit", txLimit, 76, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(String, "txRate", txRate, 9, KIND_DEFAULT, nullptr, FIELD_USER, "")                         \
  F(String, "rxRate", rxRate, 8, KIND_DEFAULT, nullptr, FIELD_USER, "")                         \
  F(U32, "rxBytes", rxBytes, 61, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "rxPackets", rxPackets, 60, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(U32, "txBytes", txBytes, 51, KIND_DEFAULT, nullptr, FIELD_USER, 0)                          \
  F(U32, "txPackets", txPackets, 50, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(U32, "rxFrames", rxFrames, 62, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "rxFrameBytes", rxFrameBytes, 63, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32, "txFrames", txFrames, 52, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "txFrameBytes", txFrameBytes, 53, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32, "rxHwFrames", rxHwFrames, 64, KIND_DEFAULT, nullptr, FIELD_USER, 0)                    \
  F(U32, "rxHwFrameBytes", rxHwFrameBytes, 65, KIND_DEFAULT, nullptr, FIELD_USER, 0)            \
  F(U32, "txHwFrames", txHwFrames, 54, KIND_DEFAULT, nullptr, FIELD_USER, 0)                    \
  F(U32, "txHwFrameBytes", txHwFrameBytes, 55, KIND_DEFAULT, nullptr, FIELD_USER, 0)            \
  F(U32, "rxPacked", rxPacked, 18, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "rxPackedBytes", rxPackedBytes, 17, KIND_DEFAULT, nullptr, FIELD_USER, 0)              \
  F(U32, "txPacked", txPacked, 16, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "txPackedBytes", txPackedBytes, 15, KIND_DEFAULT, nullptr, FIELD_USER, 0)              \
  F(U32, "uptime", uptime, 10, KIND_DEFAULT, nullptr, FIELD_USER, 0)                            \
  F(U32, "lastActivity", lastActivity, 12, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32, "signal", signal, 7, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(U32, "signalToNoise", signalToNoise, 78, KIND_DEFAULT, nullptr, FIELD_USER, 0)              \
  F(U32, "txSignal", txSignal, 40, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "ackTimeout", ackTimeout, 13, KIND_DEFAULT, nullptr, FIELD_USER, 0)                    \
  F(U32, "distance", distance, 14, KIND_DEFAULT, nullptr, FIELD_USER, 0)                        \
  F(U32, "txCCQ", txCCQ, 70, KIND_DEFAULT, nullptr, FIELD_USER, 0)                              \
  F(U32, "rxCCQ", rxCCQ, 71, KIND_DEFAULT, nullptr, FIELD_USER, 0)                              \
  F(U32List, "signalStrengths", signalStrengths, 74, KIND_DEFAULT, nullptr, FIELD_USER, {})     \
  F(Bool, "compression", compression, 112, KIND_DEFAULT, nullptr, FIELD_USER, false)            \
  F(Bool, "streamlink", streamlink, 31, KIND_DEFAULT, nullptr, FIELD_USER, false)               \
  F(U32, "framingMode", framingMode, 42, KIND_DEFAULT, nullptr, FIELD_USER, 0)                  \
  F(U32, "framingLimit", framingLimit, 43, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(U32, "frameSize", frameSize, 72, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(String, "pallixVersion", pallixVersion, 34, KIND_DEFAULT, nullptr, FIELD_USER, "")          \
  F(Ip, "lastIP", lastIP, 41, KIND_DEFAULT, nullptr, FIELD_USER, 0)                             \
  F(String, "comment", comment, ZIB_KEY_COMMENT, KIND_DEFAULT, nullptr, FIELD_USER, "")

// The station is identified by the raw bytes in "addr"; "radioName" is just text and may be empty.
// The type has no "disabled" flag and overrides nothing, so whether a row counts as enabled is
// left to the base class.
class ZibWirelessRegistration : public ZibObject {
  ZELK_OBJECT_CLASS(ZibWirelessRegistration)
  PALLIX_WIRELESS_REGISTRATION_FIELDS(ZELK_DECLARE_FIELD)
};

// The hundreds of a key give the direction and the rest the figure: 2xx is out, 3xx in, 4xx total,
// with 00 bytes, 01 packets, 04 bits per second, 05 packets per second, 15 the limit and 16 its
// maximum. So "bpsIn" is 304 and "limitTotalMax" 416. "priority" defaults to 8, the only default
// in the child tables that is not zero, false or empty. "srcs" names KIND_U32_LIST outright where
// the other entries leave the kind to the default.
#define PALLIX_SIMPLE_QUEUE_FIELDS(F)                                                        \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(Bool, "invalid", invalid, ZIB_KEY_INVALID, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(Bool, "dynamic", dynamic, ZIB_KEY_DYNAMIC, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(String, "comment", comment, ZIB_KEY_COMMENT, KIND_DEFAULT, nullptr, FIELD_USER, "")       \
  F(NameAlias, "name", name, 2, KIND_DEFAULT, nullptr, FIELD_USER, "")                        \
  F(U32, "parentID", parentID, 1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                       \
  F(StringList, "flows", flows, 12, KIND_DEFAULT, nullptr, FIELD_USER, {})                    \
  F(U32, "direction", direction, 13, KIND_DEFAULT, nullptr, FIELD_USER, 0)                    \
  F(U32, "priority", priority, 54, KIND_DEFAULT, nullptr, FIELD_USER, 8)                      \
  F(IpHalf, "dst.first", dst.first, 101, KIND_DEFAULT, nullptr, FIELD_USER, 0)                \
  F(IpHalf, "dst.second", dst.second, 103, KIND_DEFAULT, nullptr, FIELD_USER, 0)              \
  F(IpList, "srcs", srcs, 105, KIND_U32_LIST, nullptr, FIELD_USER, {})                        \
  F(U32, "dev", dev, 104, KIND_DEFAULT, nullptr, FIELD_USER, 0)                               \
  F(U64As32, "limitOut", limitOut, 215, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U64As32, "limitOutMax", limitOutMax, 216, KIND_DEFAULT, nullptr, FIELD_USER, 0)           \
  F(U64As32, "limitIn", limitIn, 315, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U64As32, "limitInMax", limitInMax, 316, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U64As32, "limitTotal", limitTotal, 415, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U64As32, "limitTotalMax", limitTotalMax, 416, KIND_DEFAULT, nullptr, FIELD_USER, 0)       \
  F(U64, "bytesOut", bytesOut, 200, KIND_DEFAULT, nullptr, FIELD_USER, 0)                     \
  F(U64, "bytesIn", bytesIn, 300, KIND_DEFAULT, nullptr, FIELD_USER, 0)                       \
  F(U64, "bytesTotal", bytesTotal, 400, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "packetsOut", packetsOut, 201, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "packetsIn", packetsIn, 301, KIND_DEFAULT, nullptr, FIELD_USER, 0)                   \
  F(U32, "packetsTotal", packetsTotal, 401, KIND_DEFAULT, nullptr, FIELD_USER, 0)             \
  F(U32, "bpsOut", bpsOut, 204, KIND_DEFAULT, nullptr, FIELD_USER, 0)                         \
  F(U32, "bpsIn", bpsIn, 304, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "bpsTotal", bpsTotal, 404, KIND_DEFAULT, nullptr, FIELD_USER, 0)                     \
  F(U32, "ppsOut", ppsOut, 205, KIND_DEFAULT, nullptr, FIELD_USER, 0)                         \
  F(U32, "ppsIn", ppsIn, 305, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(U32, "ppsTotal", ppsTotal, 405, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// The totals are fields of their own with their own keys, not sums made here, so they need not
// equal out plus in. "parentID" refers to another queue, while "flows" and "srcs" are lists and
// may be empty.
class ZibSimpleQueue : public ZibObject {
  ZELK_OBJECT_CLASS(ZibSimpleQueue)
  IpPair dst;  // "dst.first" the address, "dst.second" its netmask
  // As with ZibIp, the dotted entries "dst.first" and "dst.second" rely on the pair declared just
  // above. Unlike there, no prefix or broadcast is derived from it.
  PALLIX_SIMPLE_QUEUE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // The limits, counters and "invalid" keep their values, so a queue that is switched off still
  // shows its last figures.
  void setEnabled(bool e) override { disabled = !e; }
};

// An entry links an IP address to a hardware address on the interface "dev". "mac" is a byte
// string that may be empty, so its length has to be checked before it is read as six bytes.
#define PALLIX_ARP_FIELDS(F)                                                                 \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(Bool, "invalid", invalid, ZIB_KEY_INVALID, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(Bool, "dynamic", dynamic, ZIB_KEY_DYNAMIC, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(Ip, "ip", ip, 1, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                    \
  F(Raw, "mac", mac, 2, KIND_DEFAULT, nullptr, FIELD_USER, {})                                \
  F(U32, "dev", dev, 3, KIND_DEFAULT, nullptr, FIELD_USER, 0)

// Unlike ZibNeighbor, this row does not derive a name from its MAC; the inherited name keeps what
// was read under STD_NAME.
class ZibArp : public ZibObject {
  ZELK_OBJECT_CLASS(ZibArp)
  PALLIX_ARP_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // The text colour of the display row depends on "invalid" alone, so an invalid entry stays red
  // after it has been switched off. Addresses differ here: they turn grey.
  void setEnabled(bool e) override { disabled = !e; }
};

// Only the two state flags come through the field table. Destination, gateway and the like have no
// entry, and the members declared in the class below are not read from a message by it.
#define PALLIX_ROUTE_FIELDS(F)                                                               \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(Bool, "dynamic", dynamic, ZIB_KEY_DYNAMIC, KIND_DEFAULT, nullptr, FIELD_USER, false)

// A row that has just been read still has the defaults in "source", "active", "weight" and
// "reach". With source 0 the display row adds no letter for the source, so a missing letter means
// that the details were not set or that the source has no letter.
class ZibRoute : public ZibObject {
  ZELK_OBJECT_CLASS(ZibRoute)
  PALLIX_ROUTE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // "active" is a separate member and is not cleared here, so a route can be disabled and still
  // marked active until its details are set again.
  void setEnabled(bool e) override { disabled = !e; }

  // Members that no field of the type fills (whoever reads the route's details sets them);
  // the display row shows the source and the active mark.
  uint32_t source = 0;  // 2 connected, 3 static, 4 rip, 6 ospf, 8 bgp
  // Adds the 'A' mark, which the display row puts after 'D' and before the letter of the source.
  bool active = false;
  // Weight and reach start at 30 and 10 rather than 0, so a route without details still has usable
  // numbers in both.
  uint32_t weight = 30;
  uint32_t reach = 10;
};

// The fields with "active" in their name form a second set beside "hwaddr" and "ip", so the
// configured and the current values can differ and neither replaces the other. "server" is stored
// as a U32 but carries KIND_IP, so code that goes by kind treats it as an address. Hardware
// addresses are raw bytes under Raw entries, and "activeClientID" is text.
#define PALLIX_DHCP_LEASE_FIELDS(F)                                                          \
  F(Bool, "disabled", disabled, ZIB_KEY_DISABLED, KIND_DEFAULT, nullptr, FIELD_USER, false)   \
  F(Bool, "dynamic", dynamic, ZIB_KEY_DYNAMIC, KIND_DEFAULT, nullptr, FIELD_USER, false)      \
  F(String, "comment", comment, ZIB_KEY_COMMENT, KIND_DEFAULT, nullptr, FIELD_USER, "")       \
  F(Raw, "hwaddr", hwaddr, 100, KIND_DEFAULT, nullptr, FIELD_USER, {})                        \
  F(Ip, "ip", ip, 101, KIND_DEFAULT, nullptr, FIELD_USER, 0)                                  \
  F(U32, "server", server, 121, KIND_IP, nullptr, FIELD_USER, 0)                              \
  F(U32, "expireTime", expireTime, 103, KIND_DEFAULT, nullptr, FIELD_USER, 0)                 \
  F(U32, "state", state, 104, KIND_DEFAULT, nullptr, FIELD_USER, 0)                           \
  F(String, "activeClientID", activeClientID, 108, KIND_DEFAULT, nullptr, FIELD_USER, "")     \
  F(Ip, "activeIp", activeIp, 111, KIND_DEFAULT, nullptr, FIELD_USER, 0)                      \
  F(Raw, "activeHwaddr", activeHwaddr, 112, KIND_DEFAULT, nullptr, FIELD_USER, {})            \
  F(String, "activeHostName", activeHostName, 115, KIND_DEFAULT, nullptr, FIELD_USER, "")     \
  F(Raw, "activeSrcMac", activeSrcMac, 116, KIND_DEFAULT, nullptr, FIELD_USER, {})

// An address of 0 in "ip" or "activeIp" is the default and cannot be told from a field that was
// never filled. "state" and "expireTime" are kept as plain numbers, and this class neither
// interprets them nor counts the time down.
class ZibDhcpLease : public ZibObject {
  ZELK_OBJECT_CLASS(ZibDhcpLease)
  PALLIX_DHCP_LEASE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return !disabled; }
  // Changes the flag alone; "state", "expireTime" and the active fields stay as last read.
  void setEnabled(bool e) override { disabled = !e; }
};

// Registers "Pallix Object" and its 13 children in the order of this file. Called last by
// the type table's registration; later calls change nothing.
void registerZibObjectTypes();
// The same, under the name the type table's registration uses for this step.
inline void registerRouterObjectTypes() { registerZibObjectTypes(); }
