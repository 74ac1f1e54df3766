// Look-ups and choice lists of a connection.
#include "model/types/connection_lookups.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/map.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/objecttype.h"
#include "model/session_services.h"
#include "model/snmp/snmp_types.h"
#include "model/types/types.h"
#include <strings.h>

namespace {

// Answers look-ups and builds choice lists from the lists that a session supplies: devices, tools,
// SNMP interfaces, MAC mappings, MIB nodes and panel contents. The choice lists are layers put
// over those source lists to filter, join, extend or rename their entries, while the look-ups walk
// a list and stop at the first match. The MAC functions and both tooltip texts share one visitor
// over the mappings, and deviceForMac goes on from there to the search by address. The state kept
// here is a default SNMP profile, made on demand and dropped by its release function, and the
// ListedPanes hook, which starts out unset.
const uint32_t TYPE_TOOL = 4;
const uint32_t TYPE_SNMP_INTERFACE = 27;
const uint32_t TYPE_MAC_MAPPING = 62;
const uint32_t TYPE_NETWORK_MAP = 10;
const uint32_t TYPE_CHART = 42;
const uint32_t TYPE_MIB_NODE = 53;
const uint32_t TYPE_PANEL = 59;
// The root list's entries of the element lists of maps, charts and panels.
const uint32_t LIST_MAP_ELEMENTS = 74;
const uint32_t LIST_CHART_LINES = 75;
const uint32_t LIST_PANEL_ELEMENTS = 77;

// The interface must be exactly this type, and null gives false. The static_casts below rely on
// this test having passed first.
bool isA(const BaseObject* o, ObjectInterface* type) { return o && const_cast<BaseObject*>(o)->getInterface() == type; }

// A local static is constructed at the first call, so other static objects can't meet it
// unconstructed. The reference lets callers both fill and clear the slot.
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
  // The id 0xFFFFFFFF stands for no particular device, so no device condition is made for it.
  Ptr<ICondition> condition(deviceId == 0xFFFFFFFFu ? nullptr : deviceSnmpCondition(session, deviceId));
  Ptr<IEnum> filtered(filterEnum(interfaces, condition));
  return otherIdEnum(filtered, ZELK_FIELD_OFFSET(SnmpInterface, ifIndex), ZELK_FIELD_OFFSET(SnmpInterface, name));
}

// Both the agent and the address must match. Unlike snmpInterfaceChoices, this asks the session
// for no refresh and works with the entries already in the list.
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
  // Without a usable device, just the tools whose deviceID is 0xFFFFFFFF are offered.
  if (!device || !isA(device, Device::typeInterface())) return filterEnum(tools, any);
  uint32_t offset = ZELK_FIELD_OFFSET(Tool, deviceID);
  // A tool's deviceID may hold a device's id, a device type's id or 0xFFFFFFFF. A device with id
  // 12 and typeID 3 therefore gets the tools that carry 12, 3 or 0xFFFFFFFF.
  Ptr<ICondition> condition(orCondition(
      orCondition(fieldEquals(offset, device->getId()), fieldEquals(offset, static_cast<Device*>(device)->typeID)), any));
  return filterEnum(tools, condition);
}

IEnum* routerChoices(ISessionServices* session, bool agentsOnly) {
  IEnum* devices = session ? session->getDeviceMirror() : nullptr;
  if (!devices) return nullptr;
  // The flag is captured by value because the condition outlives this call inside the returned
  // list.
  Ptr<ICondition> condition(newFunctionCondition([agentsOnly](const BaseObject* o) {
    if (!isA(o, Device::typeInterface())) return false;
    const Device* d = static_cast<const Device*>(o);
    return d->pallix && (!agentsOnly || d->zibAgent);
  }));
  return filterEnum(devices, condition);
}

// The extra entries use the ids 0 for "server" and 0xFFFFFFFF for "default", so callers must treat
// these two as special choices and not as device ids.
IEnum* agentChoices(ISessionServices* session, bool agentsOnly, bool withDefault) {
  IEnum* routers = routerChoices(session, agentsOnly);
  if (!routers) return nullptr;
  // Each view holds its source; the outermost goes back with count 0.
  IEnum* withServer = withExtraEntry(routers, 0, "server");
  return withDefault ? withExtraEntry(withServer, 0xFFFFFFFFu, "default") : withServer;
}

// Returns the mirror's own device if the address is its first one, otherwise a new copy that
// carries just this address. With addresses A and B, a search for A gives the shared object and a
// search for B a fresh copy at each call, so don't identify devices by comparing pointers, and
// don't expect changes to a copy to reach the mirror.
Device* findDeviceByAddress(ISessionServices* session, uint32_t address) {
  IEnum* devices = session ? session->getDeviceMirror() : nullptr;
  if (!devices) return nullptr;
  for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) {
    if (!isA(o, Device::typeInterface())) continue;
    Device* d = static_cast<Device*>(o);
    if (!d->addresses.contains(address)) continue;
    // contains() has succeeded, so the vector has at least one element and index 0 is valid.
    if (d->addresses[0] == address) return d;
    // Tools started from the copy use this address.
    Device* copy = static_cast<Device*>(Device::typeInterface()->factory());
    *copy = *d;
    // The address list is replaced on the copy, because *d is shared through the mirror and must
    // keep its full list.
    copy->addresses = vector<uint32_t>{address};
    return copy;
  }
  return nullptr;
}

// Falls back to a new device with nothing but the address filled in. That device isn't added to
// the mirror, so a later look-up won't find it there.
Device* deviceForAddress(ISessionServices* session, uint32_t address) {
  if (Device* d = findDeviceByAddress(session, address)) return d;
  Device* made = static_cast<Device*>(Device::typeInterface()->factory());
  made->addresses = vector<uint32_t>{address};
  return made;
}

Device* findDeviceByDnsName(ISessionServices* session, const string& name) {
  // An empty name is refused up front, as it would otherwise match a device that has an empty DNS
  // name.
  IEnum* devices = session && !name.empty() ? session->getDeviceMirror() : nullptr;
  if (!devices) return nullptr;
  for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) {
    if (!isA(o, Device::typeInterface())) continue;
    Device* d = static_cast<Device*>(o);
    for (const string& n : d->dnsNames)
      if (strcasecmp(n.c_str(), name.c_str()) == 0) return d;
  }
  return nullptr;
}

namespace {
// Each Mac Mapping of the connection in mirror order, until the visitor answers true.
template <class Visit>
void eachMacMapping(ISessionServices* session, Visit visit) {
  IEnum* mappings = session ? session->getTypeList(TYPE_MAC_MAPPING) : nullptr;
  if (!mappings) return;
  for (BaseObject* o = mappings->next(nullptr); o; o = mappings->next(o))
    if (isA(o, MacMapping::typeInterface()) && visit(static_cast<MacMapping*>(o))) return;
}
}  // namespace

// Returns the address of the first mapping with this MAC. The result 0 means no match, and a
// mapping that itself holds address 0 looks the same to the caller.
uint32_t addressOfMac(ISessionServices* session, const vector<uint8_t>& mac) {
  uint32_t address = 0;
  eachMacMapping(session, [&](MacMapping* m) {
    if (m->mac != mac) return false;
    address = m->address;
    return true;
  });
  return address;
}

Device* deviceForMac(ISessionServices* session, const vector<uint8_t>& mac) {
  Device* device = nullptr;
  eachMacMapping(session, [&](MacMapping* m) {
    // The visit goes on when a matching mapping's address belongs to no known device, so a later
    // mapping of the same MAC can still supply one.
    return m->mac == mac && (device = findDeviceByAddress(session, m->address)) != nullptr;
  });
  return device;
}

SnmpProfile* defaultSnmpProfile() {
  Ptr<SnmpProfile>& slot = defaultProfileSlot();
  // The slot keeps a reference, so repeated calls share one profile until it is released. A caller
  // that needs it beyond that point must hold its own reference.
  if (!slot) slot = new SnmpProfile;
  return slot;
}

// Drops the slot's reference. A later defaultSnmpProfile() call makes a new profile, so release it
// after the last use.
void releaseDefaultSnmpProfile() { defaultProfileSlot() = nullptr; }

SnmpProfile* resolveSnmpProfile(IServerConfig* config, IEnum* profiles, uint32_t id) {
  // The ids 0 and 0xFFFFFFFF mean "use the configured profile". If the resulting id isn't found in
  // the list, the shared default profile is returned instead of null.
  if ((id == 0 || id == 0xFFFFFFFFu) && config) {
    BaseObject* c = config->configObject();
    if (isA(c, Config::typeInterface())) id = static_cast<Config*>(c)->snmpProfileID;
  }
  BaseObject* found = profiles ? profiles->find(id) : nullptr;
  if (isA(found, SnmpProfile::typeInterface())) return static_cast<SnmpProfile*>(found);
  return defaultSnmpProfile();
}

// Finds the node for one component of an OID. With a child list it tries those ids in order; with
// null it scans for top-level nodes, whose parentID is 0xFFFFFFFF. An empty child list is not the
// same as null: it finds nothing.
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
    // A node entered a second time means the child lists form a cycle, so the walk ends with the
    // result so far.
    if (!entered.insert(node->getId(), true).second) break;
    MibNode* m = static_cast<MibNode*>(node);
    if (m->access != 0 && m->access != 0xFFFFFFFFu) result = node;
    if (i + 1 >= path.size()) break;
    // The address of the child list is not null even when the list is empty, so a leaf ends the
    // walk instead of starting again at the top level.
    node = findMibNodeChild(nodes, &m->childrenIDs, path[i + 1]);
  }
  return result;
}

// ---- the texts of the address and MAC tooltips -----------------------------------------------

namespace {

// Lets byte vectors serve as map keys, so that equal MACs fall together and the tooltip lists them
// in byte order.
struct BytesOrder {
  bool operator()(const vector<uint8_t>& a, const vector<uint8_t>& b) const {
    return string::compareBytes(reinterpret_cast<const char*>(a.data()), a.size(), reinterpret_cast<const char*>(b.data()),
                                b.size()) < 0;
  }
};

// "MAC - manufacturer".
string macWithVendor(const vector<uint8_t>& mac) {
  string s = formatMac(mac);
  s.append(" - ");
  s.append(macVendorName(mac.data(), mac.size()));
  return s;
}

// Network order to host order, so that addresses sort as they read.
uint32_t hostOrder(uint32_t a) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
  return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}

}  // namespace

string addressInfoText(ISessionServices* session, uint32_t address) {
  if (!address) return string();
  string text = ipToText(address);
  map<vector<uint8_t>, bool, BytesOrder> macs;
  eachMacMapping(session, [&](MacMapping* m) {
    if (m->address == address) macs.insert(m->mac, true);
    // Answering false keeps the visit going, as several MACs may share the address. The map drops
    // repeated ones.
    return false;
  });
  if (macs.empty()) return text;
  text.append("\r\nMAC Addresses:");
  for (auto& e : macs) {
    text.append("\r\n");
    text.append(macWithVendor(e.key));
  }
  return text;
}

// The MAC line is returned even when no mapping is known. The address heading is added just when
// there is something to list below it.
string macInfoText(ISessionServices* session, const vector<uint8_t>& mac) {
  string text = macWithVendor(mac);
  map<uint32_t, uint32_t> addresses;  // host order -> the address
  eachMacMapping(session, [&](MacMapping* m) {
    if (m->mac == mac) addresses.insert(hostOrder(m->address), m->address);
    return false;
  });
  if (addresses.empty()) return text;
  text.append("\r\nIP Addresses:");
  for (auto& e : addresses) {
    text.append("\r\n");
    text.append(ipToText(e.value));
  }
  return text;
}

bool addressOfText(const string& text, uint32_t& address) {
  // Parsing goes into a local, so the caller's address stays untouched when the text isn't valid.
  uint32_t a = 0;
  if (!parseIpv4(text, a)) return false;
  address = a;
  return true;
}

// ---- choice lists of panel contents and of MIB nodes ------------------------------------------

bool (*ListedPanes::isListed)(const string&) = nullptr;

namespace {

// The rows of the contents choices: each panel, map and chart under the root entry of its
// list, and the icon of the element type.
class ContentsRowProxy : public EnumProxy {
public:
  ContentsRowProxy(IEnum* source, IEnum* root) : EnumProxy(source), root(root) {}
  // Puts a list of elements below the root entry for its owner's type: an item of type "Chart
  // Line" goes under the root entry of type "Chart". The result 0xFFFFFFFF means no parent, which
  // also covers the root entries offered themselves, items of another class and a missing owner
  // entry.
  uint32_t parentId(BaseObject* item) override {
    const ObjectList* list = dynamic_cast<const ObjectList*>(item);
    if (!list) return 0xFFFFFFFFu;
    const char* owner = list->type == "Panel Element"         ? "Panel"
                        : list->type == "Network Map Element" ? "Network Map"
                        : list->type == "Chart Line"          ? "Chart"
                                                              : nullptr;
    if (!owner || !root) return 0xFFFFFFFFu;
    for (BaseObject* o = root->next(nullptr); o; o = root->next(o)) {
      const ObjectList* entry = dynamic_cast<const ObjectList*>(o);
      if (entry && entry->type == owner) return o->getId();
    }
    return 0xFFFFFFFFu;
  }
  HICON itemIcon(BaseObject* item) override {
    // The picture hooks may be unset, in which case the row simply has no icon.
    return ResourcePictures::icon ? ResourcePictures::icon(pictureOf(item)) : nullptr;
  }
  IImage* itemImage(BaseObject* item) override {
    return ResourcePictures::image ? ResourcePictures::image(pictureOf(item)) : nullptr;
  }

  static uint32_t pictureOf(BaseObject* item) {
    const ObjectList* list = dynamic_cast<const ObjectList*>(item);
    if (list && list->type == "Log Entry") return 2047;
    if (list && list->type == "File") return 2046;
    if (list && list->type == "Service") return 2049;
    return 2116;
  }

private:
  // Held for the proxy's lifetime, since parentId() searches it at each call.
  Ptr<IEnum> root;
};

// The MIB nodes with a dense name, as a tree by their dense parents.
class DenseMibNodeEnum : public EnumProxy {
public:
  // Takes two lists: the filtered one supplies the rows, the full one the ancestors. Nodes between
  // a row and its dense parent may have no dense name and would be missing from the filtered list.
  DenseMibNodeEnum(IEnum* dense, IEnum* nodes) : EnumProxy(dense), nodes(nodes) {}
  uint32_t parentId(BaseObject* item) override {
    return isA(item, MibNode::typeInterface()) ? static_cast<MibNode*>(item)->denseParentID : 0xFFFFFFFFu;
  }
  // Builds the dense name followed by the numbers below the dense parent. A node with oid 5 whose
  // parent has oid 2, and whose grandparent is the dense parent, reads "name - 2.5". If an
  // ancestor isn't found, the numbers collected so far are used.
  string itemName(BaseObject* item) override {
    if (!isA(item, MibNode::typeInterface())) return source->itemName(item);
    const MibNode* node = static_cast<MibNode*>(item);
    // The components from the node up to (not including) its dense parent; each node is
    // entered once, so a cycle in the server's data ends.
    vector<uint32_t> components;
    map<uint32_t, bool> entered;
    for (const MibNode* n = node; n; ) {
      if (!entered.insert((uint32_t)n->id, true).second) break;
      components.push_back(n->oid);
      uint32_t up = n->parentID;
      if (up == 0xFFFFFFFFu || up == node->denseParentID) break;
      BaseObject* parent = nodes->find(up);
      n = isA(parent, MibNode::typeInterface()) ? static_cast<const MibNode*>(parent) : nullptr;
    }
    string name = node->denseName;
    name.append(" - ");
    // The components were collected from the node upwards, so they are written from the back.
    // Testing before the decrement lets the unsigned index stop after 0 without wrapping, and the
    // last number gets no dot.
    for (uint32_t i = components.size(); i-- > 0;) {
      name.append(formatBase(components[i], 10));
      if (i) name.append(".");
    }
    return name;
  }
  HICON itemIcon(BaseObject* item) override { return MibNodePictures::icon ? MibNodePictures::icon(item) : nullptr; }
  IImage* itemImage(BaseObject* item) override {
    return MibNodePictures::image ? MibNodePictures::image(item) : nullptr;
  }

private:
  Ptr<IEnum> nodes;
};

}  // namespace

IEnum* panelContentChoices(ISessionServices* session) {
  if (!session) return nullptr;
  IEnum* root = session->getRootList();
  // A missing list becomes an empty one, so that one absent type doesn't cost the user the other
  // choices.
  auto listOr = [](IEnum* e) { return e ? e : emptyEnum(); };
  Ptr<IEnum> roots(listOr(root));
  // Only the root list's entries are filtered: a panel, map or chart whose id happens to be
  // 74, 75 or 77 is still offered.
  Ptr<ICondition> listed(newFunctionCondition([roots](const BaseObject* o) {
    BaseObject* item = const_cast<BaseObject*>(o);
    // Compares the object and not just its id, because ids of different lists can coincide.
    // Whatever isn't the root list's own entry passes here.
    if (roots->find(item->getId()) != item) return true;
    uint32_t id = item->getId();
    if (id == LIST_MAP_ELEMENTS || id == LIST_CHART_LINES || id == LIST_PANEL_ELEMENTS) return false;
    const ObjectList* entry = dynamic_cast<const ObjectList*>(o);
    // Until the isListed hook is set, no root entry passes and the panels, maps and charts have no
    // parent row.
    return entry && ListedPanes::isListed && ListedPanes::isListed(entry->type);
  }));
  Ptr<IEnum> objects(joinEnums(listOr(session->getTypeList(TYPE_PANEL)),
                               joinEnums(listOr(session->getTypeList(TYPE_NETWORK_MAP)),
                                         listOr(session->getTypeList(TYPE_CHART)))));
  Ptr<IEnum> all(filterEnum(joinEnums(roots, objects), listed));
  return new ContentsRowProxy(all, roots);
}

IEnum* denseMibNodeChoices(ISessionServices* session) {
  IEnum* nodes = session ? session->getTypeList(TYPE_MIB_NODE) : nullptr;
  if (!nodes) return nullptr;
  Ptr<ICondition> named(newFunctionCondition([](const BaseObject* o) {
    return isA(o, MibNode::typeInterface()) && static_cast<const MibNode*>(o)->denseName.length() > 0;
  }));
  // The full list goes along with the filtered one so that names can be built through unnamed
  // ancestors.
  return new DenseMibNodeEnum(filterEnum(nodes, named), nodes);
}

string nameOfId(IEnum* enumeration, uint32_t id) { return IEnum::nameOf(enumeration, id); }

// Binary search over the half-open range [first, last), which must already be sorted by these
// names with the same compare(). Returns the first position whose name is not less than that of
// id, or last if there is none. For ids named a, c, e and an id named c, it probes c, then a, and
// returns position 1; among equal names it gives the first.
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
