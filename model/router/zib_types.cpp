// The router row types: registration and the fix-ups after reading.
#include "model/router/zib_types.h"
#include "base/ostream.h"
#include "message/address.h"

// Each of these lines ties a class to its parent, its type name and the same field table that the
// class body expands in the header, so a field added to a table reaches both the members and the
// type.
ZELK_DEFINE_OBJECT_TYPE(ZibObject, BaseObject, -1, "Pallix Object", PALLIX_OBJECT_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibFile, ZibObject, -1, "Pallix File", PALLIX_FILE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibPackage, ZibObject, -1, "Pallix Package", PALLIX_PACKAGE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibInterface, ZibObject, -1, "Pallix Interface", PALLIX_INTERFACE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibTraffic, ZibObject, -1, "Pallix Traffic", PALLIX_TRAFFIC_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibIp, ZibObject, -1, "Pallix Ip", PALLIX_IP_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibResources, ZibObject, -1, "Pallix Resources", PALLIX_RESOURCES_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibTorch, ZibObject, -1, "Pallix Torch", PALLIX_TORCH_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibNeighbor, ZibObject, -1, "Pallix Neighbor", PALLIX_NEIGHBOR_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibWirelessRegistration, ZibObject, -1, "Pallix Wireless Registration",
                        PALLIX_WIRELESS_REGISTRATION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibSimpleQueue, ZibObject, -1, "Pallix Simple Queue", PALLIX_SIMPLE_QUEUE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibArp, ZibObject, -1, "Pallix Arp", PALLIX_ARP_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibRoute, ZibObject, -1, "Pallix Route", PALLIX_ROUTE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(ZibDhcpLease, ZibObject, -1, "Pallix Dhcp Lease", PALLIX_DHCP_LEASE_FIELDS)

void registerZibObjectTypes() {
  // The parent is registered before the 13 types that name it as their base.
  ZibObject::typeInterface();
  ZibFile::typeInterface();
  ZibPackage::typeInterface();
  ZibInterface::typeInterface();
  ZibTraffic::typeInterface();
  ZibIp::typeInterface();
  ZibResources::typeInterface();
  ZibTorch::typeInterface();
  ZibNeighbor::typeInterface();
  ZibWirelessRegistration::typeInterface();
  ZibSimpleQueue::typeInterface();
  ZibArp::typeInterface();
  ZibRoute::typeInterface();
  ZibDhcpLease::typeInterface();
}

void ZibFile::getFields(const nv::message& msg, uint32_t mask) {
  ZibObject::getFields(msg, mask);
  // "logs/2/boot.txt" has its last slash at 6, so substr(7) leaves "boot.txt". A name without a
  // slash stays whole, and one that ends in a slash becomes empty.
  int64_t slash = name.rfind('/');
  if (slash >= 0) name = name.substr((uint32_t)slash + 1);
}

void ZibInterface::getFields(const nv::message& msg, uint32_t mask) {
  ZibObject::getFields(msg, mask);
  // The base call has already read "rate" and "speedBps", so for these four codes the derived
  // speed replaces a received one.
  switch (rate) {
    case 1: speedBps = 10000000ull; break;
    case 2: speedBps = 100000000ull; break;
    case 3: speedBps = 1000000000ull; break;
    case 6: speedBps = 10000000000ull; break;
    default: break;
  }
}

void ZibIp::getFields(const nv::message& msg, uint32_t mask) {
  ZibObject::getFields(msg, mask);
  // An address byte of 77 under a netmask byte of 240 gives 77 & 240 = 64 here and 77 | 15 = 79
  // for the broadcast. Values other than 0 are kept.
  if (prefix == 0) prefix = address.first & address.second;
  if (broad == 0) broad = address.first | ~address.second;
}

void ZibTorch::getFields(const nv::message& msg, uint32_t mask) {
  ZibObject::getFields(msg, mask);
  // Must follow the base call, which fills the four counters.
  totalBytes = txBytes + rxBytes;
  totalPackets = txPackets + rxPackets;
  if (id == -1) {
    cout << objectLogPrefix(this) << "seconfig 0" << endl;
    id = 0;
  }
}

void ZibNeighbor::getFields(const nv::message& msg, uint32_t mask) {
  ZibObject::getFields(msg, mask);
  // Replaces any name the message carried.
  name = formatMac(mac);
}
