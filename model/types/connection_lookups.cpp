// Look-ups and choice lists of a connection.
#include "model/types/connection_lookups.h"
#include "base/map.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/objecttype.h"
#include "model/session_services.h"
#include "model/snmp/snmp_types.h"
#include "model/types/types.h"

namespace {

const uint32_t TYPE_TOOL = 4;
const uint32_t TYPE_DEVICE = 15;
const uint32_t TYPE_SNMP_INTERFACE = 27;
const uint32_t TYPE_MAC_MAPPING = 62;

bool isA(const BaseObject* o, ObjectInterface* type) { return o && const_cast<BaseObject*>(o)->getInterface() == type; }

Ptr<SnmpProfile>& defaultProfileSlot() {
  static Ptr<SnmpProfile> profile;
  return profile;
}

// The condition "deviceID is -1" (the condition cache keeps one for everybody).
ICondition* anyDeviceCondition() { return fieldEquals(ZELK_FIELD_OFFSET(Tool, deviceID), 0xFFFFFFFFu); }

}  // namespace

IEnum* snmpInterfaceChoices(ISessionServices* session, uint32_t deviceId) {
  IEnum* interfaces = session ? session->getTypeList(TYPE_SNMP_INTERFACE) : nullptr;
  if (!interfaces) return nullptr;
  session->sendDeviceRefresh(interfaces, deviceId);
  Ptr<ICondition> condition(deviceId == 0xFFFFFFFFu ? nullptr : deviceSnmpCondition(session, deviceId));
  Ptr<IEnum> filtered(filterEnum(interfaces, condition));
  return otherIdEnum(filtered, ZELK_FIELD_OFFSET(SnmpInterface, ifIndex), ZELK_FIELD_OFFSET(SnmpInterface, name));
}

IEnum* snmpInterfaceChoicesAt(ISessionServices* session, uint32_t agentId, uint32_t address) {
  IEnum* interfaces = session ? session->getTypeList(TYPE_SNMP_INTERFACE) : nullptr;
  if (!interfaces) return nullptr;
  Ptr<ICondition> condition(andCondition(fieldEquals(ZELK_FIELD_OFFSET(SnmpInterface, agentID), agentId),
                                         fieldEquals(ZELK_FIELD_OFFSET(SnmpInterface, addr), address)));
  Ptr<IEnum> filtered(filterEnum(interfaces, condition));
  return otherIdEnum(filtered, ZELK_FIELD_OFFSET(SnmpInterface, ifIndex), ZELK_FIELD_OFFSET(SnmpInterface, name));
}

IEnum* toolsForDevice(ISessionServices* session, BaseObject* device) {
  IEnum* tools = session ? session->getTypeList(TYPE_TOOL) : nullptr;
  if (!tools) return nullptr;
  ICondition* any = anyDeviceCondition();
  if (!device || !isA(device, Device::typeInterface())) return filterEnum(tools, any);
  uint32_t offset = ZELK_FIELD_OFFSET(Tool, deviceID);
  Ptr<ICondition> condition(orCondition(
      orCondition(fieldEquals(offset, device->getId()), fieldEquals(offset, static_cast<Device*>(device)->typeID)), any));
  return filterEnum(tools, condition);
}

IEnum* agentChoices(ISessionServices* session, bool agentsOnly, bool withDefault) {
  IEnum* devices = session ? session->getDeviceMirror() : nullptr;
  if (!devices) return nullptr;
  Ptr<ICondition> condition(newFunctionCondition([agentsOnly](const BaseObject* o) {
    if (!isA(o, Device::typeInterface())) return false;
    const Device* d = static_cast<const Device*>(o);
    return d->pallix && (!agentsOnly || d->zibAgent);
  }));
  // Each view holds its source; the outermost goes back with count 0.
  IEnum* withServer = withExtraEntry(filterEnum(devices, condition), 0, "server");
  return withDefault ? withExtraEntry(withServer, 0xFFFFFFFFu, "default") : withServer;
}

Device* findDeviceByAddress(ISessionServices* session, uint32_t address) {
  IEnum* devices = session ? session->getDeviceMirror() : nullptr;
  if (!devices) return nullptr;
  for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) {
    if (!isA(o, Device::typeInterface())) continue;
    Device* d = static_cast<Device*>(o);
    if (!d->addresses.contains(address)) continue;
    if (d->addresses[0] == address) return d;
    // Tools started from the copy use this address.
    Device* copy = static_cast<Device*>(Device::typeInterface()->factory());
    *copy = *d;
    copy->addresses = vector<uint32_t>{address};
    return copy;
  }
  return nullptr;
}

Device* deviceForAddress(ISessionServices* session, uint32_t address) {
  if (Device* d = findDeviceByAddress(session, address)) return d;
  Device* made = static_cast<Device*>(Device::typeInterface()->factory());
  made->addresses = vector<uint32_t>{address};
  return made;
}

uint32_t addressOfMac(ISessionServices* session, const vector<uint8_t>& mac) {
  IEnum* mappings = session ? session->getTypeList(TYPE_MAC_MAPPING) : nullptr;
  if (!mappings) return 0;
  for (BaseObject* o = mappings->next(nullptr); o; o = mappings->next(o))
    if (isA(o, MacMapping::typeInterface()) && static_cast<MacMapping*>(o)->mac == mac) return static_cast<MacMapping*>(o)->address;
  return 0;
}

Device* deviceForMac(ISessionServices* session, const vector<uint8_t>& mac) {
  IEnum* mappings = session ? session->getTypeList(TYPE_MAC_MAPPING) : nullptr;
  if (!mappings) return nullptr;
  for (BaseObject* o = mappings->next(nullptr); o; o = mappings->next(o)) {
    if (!isA(o, MacMapping::typeInterface()) || static_cast<MacMapping*>(o)->mac != mac) continue;
    if (Device* d = findDeviceByAddress(session, static_cast<MacMapping*>(o)->address)) return d;
  }
  return nullptr;
}

SnmpProfile* defaultSnmpProfile() {
  Ptr<SnmpProfile>& slot = defaultProfileSlot();
  if (!slot) slot = new SnmpProfile;
  return slot;
}

void releaseDefaultSnmpProfile() { defaultProfileSlot() = nullptr; }

SnmpProfile* resolveSnmpProfile(IServerConfig* config, IEnum* profiles, uint32_t id) {
  if ((id == 0 || id == 0xFFFFFFFFu) && config) {
    BaseObject* c = config->configObject();
    if (isA(c, Config::typeInterface())) id = static_cast<Config*>(c)->snmpProfileID;
  }
  BaseObject* found = profiles ? profiles->find(id) : nullptr;
  if (isA(found, SnmpProfile::typeInterface())) return static_cast<SnmpProfile*>(found);
  return defaultSnmpProfile();
}

BaseObject* findMibNodeChild(IEnum* nodes, const vector<uint32_t>* children, uint32_t component) {
  if (!nodes) return nullptr;
  if (children) {
    for (uint32_t child : *children) {
      BaseObject* n = nodes->find(child);
      if (isA(n, MibNode::typeInterface()) && static_cast<MibNode*>(n)->oid == component) return n;
    }
    return nullptr;
  }
  for (BaseObject* n = nodes->next(nullptr); n; n = nodes->next(n)) {
    if (!isA(n, MibNode::typeInterface())) continue;
    MibNode* node = static_cast<MibNode*>(n);
    if (node->parentID == 0xFFFFFFFFu && node->oid == component) return n;
  }
  return nullptr;
}

BaseObject* findMibNodeByOid(IEnum* nodes, const vector<uint32_t>& path) {
  if (path.empty()) return nullptr;
  BaseObject* result = nullptr;
  BaseObject* node = findMibNodeChild(nodes, nullptr, path[0]);
  map<uint32_t, bool> entered;
  for (uint32_t i = 0; node; ++i) {
    if (!entered.insert(node->getId(), true).second) break;
    MibNode* m = static_cast<MibNode*>(node);
    if (m->access != 0 && m->access != 0xFFFFFFFFu) result = node;
    if (i + 1 >= path.size()) break;
    node = findMibNodeChild(nodes, &m->childrenIDs, path[i + 1]);
  }
  return result;
}

string nameOfId(IEnum* enumeration, uint32_t id) { return IEnum::nameOf(enumeration, id); }

const uint32_t* lowerBoundByName(const uint32_t* first, const uint32_t* last, uint32_t id, IEnum* enumeration) {
  string name = IEnum::nameOf(enumeration, id);
  while (first < last) {
    const uint32_t* middle = first + (last - first) / 2;
    if (IEnum::nameOf(enumeration, *middle).compare(name) < 0)
      first = middle + 1;
    else
      last = middle;
  }
  return first;
}
