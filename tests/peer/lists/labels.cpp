/*
 * Chooses the template of a map element's label, has expandLabel fill it for the object the
 * element shows, and works out which labels a changed record touches. For a change,
 * addLabelSources compares the record before and after and fills LabelSources, addMasteredLinks
 * adds the Links of the touched devices, and labelShows then tests each element's kept ElementRef
 * against the result. DownServices and MasteredLinks are indexes beside the store, right only
 * while follow is called for the changes of their lists. LabelTemplates keeps the maps and the
 * configuration it has read, so one instance serves one run and not a later change of them.
 */
#include "lists/labels.h"

#include <initializer_list>

#include "lists/label_expansion.h"
#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

namespace {

uint32_t elementKey(const char* name) { return keyOf("Network Map Element", name); }

// The label settings of one kind of element: the map's switch and template, the
// configuration's template and its default.
struct Kind {
  // A switch of the Network Map: when it is set, the map's own template applies.
  const char* use;
  // The map's template. An empty one counts too and gives an empty label, since sharedTemplate
  // tests the switch and not the text.
  const char* own;
  // The Server Configuration's template, asked for when the map's switch is off.
  const char* global;
  // Used when the configuration has no such field.
  const char* fallback;
};
// The order is fixed twice: the values index kKinds, and the first three equal the itemType values
// 0, 1 and 2 that kindOf casts.
enum { kDevice, kNetwork, kSubmap, kLink };
const Kind kKinds[] = {
    {"useDeviceLabel", "deviceLabel", "mapDeviceLabel", "[Device.Name]\r\n[device_performance()][Device.ServicesDown]"},
    {"useNetworkLabel", "networkLabel", "mapNetworkLabel", "[Network.SubnetsColumn]"},
    {"useSubmapLabel", "submapLabel", "mapSubmapLabel",
     "[NetMap.Name]\r\n[NetMap.DevicesCount] / [NetMap.DevicesPartiallyDownCount] / [NetMap.DevicesDownCount]"},
    {"useLinkLabel", "linkLabel", "mapLinkLabel",
     "[snmp_wireless_link_info()]Rx: [Interface.InBitRate][snmp_wireless_link_rx_rate()]\r\nTx: "
     "[Interface.OutBitRate][snmp_wireless_link_tx_rate()]"},
};

// The kind of an element's label (kKinds), or -1 when the element has none of the server's.
int kindOf(uint32_t type, uint32_t itemType) {
  // A link's itemType is not looked at. Type 0 with itemType 1 gives kNetwork, type 0 with
  // itemType 3 gives -1.
  if (type == 1) return kLink;
  if (type == 0 && itemType <= 2) return static_cast<int>(itemType);
  return -1;
}

// The master device of a link element's Link, or kNone; false when the element names no Link.
bool linkMaster(const Store& store, const Msg& element, uint32_t& master) {
  // A Link without a masterDevice still gives true, with kNone as the master: its label is
  // expanded, only for no device.
  const Msg link = store.recordOf(31, element.getU32(elementKey("linkID"), kNone));
  if (link.empty()) return false;
  master = link.getU32(keyOf("Link", "masterDevice"), kNone);
  return true;
}

}  // namespace

// Both maps must agree. Adding a record that is still filed under another key would leave its old
// pair in byKey_, so the follow methods drop it first.
void RecordsByKey::add(uint32_t id, uint32_t key) {
  keys_[id] = key;
  byKey_.insert({key, id});
}

// The key is looked up in keys_, so the caller need not know what the record was filed under
// before the change.
void RecordsByKey::drop(uint32_t id) {
  auto it = keys_.find(id);
  if (it == keys_.end()) return;
  byKey_.erase({it->second, id});
  keys_.erase(it);
}

// The pairs sort by key and then by id, so (key, 0) is the lowest that can match. With (5,9),
// (7,2), (7,4) and (8,1), key 7 starts at (7,2), stops at (8,1) and gives 2, 4.
std::vector<uint32_t> RecordsByKey::of(uint32_t key) const {
  std::vector<uint32_t> ids;
  for (auto it = byKey_.lower_bound({key, 0}); it != byKey_.end() && it->first == key; ++it) ids.push_back(it->second);
  return ids;
}

void DownServices::follow(uint32_t id, bool known, const Msg& service) {
  static const uint32_t kStatus = keyOf("Service", "status"), kDevice = keyOf("Service", "deviceID"),
                        kProbe = keyOf("Service", "probeID");
  // The old entry goes first, as the service may have changed its device or probe, or be down no
  // longer. A service already kept must come with known set, or its old pair stays.
  if (known) {
    byDevice_.drop(id);
    probes_.erase(id);
  }
  // An empty record is a removal; like a service with another status, it is dropped and not filed
  // again.
  if (service.empty() || service.getU32(kStatus) != 2) return;
  byDevice_.add(id, service.getU32(kDevice, kNone));
  probes_[id] = service.getU32(kProbe, kNone);
}

// Goes through every service that is down, and the set merges several of one device. The at()
// needs an entry in probes_ for each id in byDevice_, which holds because follow fills and empties
// both together.
std::set<uint32_t> DownServices::devicesOfProbe(uint32_t probe) const {
  std::set<uint32_t> devices;
  for (const auto& [id, device] : byDevice_.keys())
    if (probes_.at(id) == probe) devices.insert(device);
  return devices;
}

// Every Link present is kept, one without a master under kNone, so that a later change finds its
// entry to drop.
void MasteredLinks::follow(uint32_t id, bool known, const Msg& link) {
  static const uint32_t kMaster = keyOf("Link", "masterDevice");
  if (known) byMaster_.drop(id);
  if (!link.empty()) byMaster_.add(id, link.getU32(kMaster, kNone));
}

// An id without a record is kept as well and not looked up again. The reference stays good while
// other maps are added, as a std::map does not move its entries.
const Msg& LabelTemplates::map(uint32_t id) {
  auto it = maps_.find(id);
  if (it == maps_.end()) it = maps_.emplace(id, store_.recordOf(10, id)).first;
  return it->second;
}

const Msg& LabelTemplates::config() {
  if (!config_) config_ = store_.firstOf(3);
  return *config_;
}

std::optional<std::string> elementLabel(const Store& store, const DownServices& down, const Msg& element) {
  LabelTemplates templates(store, down);
  return templates.labelOf(element);
}

std::string LabelTemplates::sharedTemplate(int kind, uint32_t mapId) {
  const Kind& k = kKinds[kind];
  const Msg& m = map(mapId);
  if (m.getBool(keyOf("Network Map", k.use))) return m.getString(keyOf("Network Map", k.own));
  // Presence decides, not content: a template that is set but empty gives an empty label and not
  // the default.
  if (config().has(keyOf("Server Configuration", k.global)))
    return config().getString(keyOf("Server Configuration", k.global));
  return k.fallback;
}

std::optional<std::string> LabelTemplates::labelOf(const Msg& element) {
  const uint32_t type = element.getU32(elementKey("type"));
  const uint32_t itemType = type == 1 ? 0 : element.getU32(elementKey("itemType"));
  const int kind = kindOf(type, itemType);
  if (kind < 0) return std::nullopt;
  uint32_t object = kNone;
  // A link shows its master device's variables (itemType 0 to the expander).
  if (kind == kLink) {
    if (!linkMaster(store_, element, object)) return std::nullopt;
  } else {
    object = element.getU32(elementKey("itemID"), kNone);
  }
  // An element's own name is a template like the others, so bracketed variables in it are expanded
  // too.
  const std::string text = element.getBool(elementKey("itemUseLabel"))
                               ? element.getString(STD_NAME)
                               : sharedTemplate(kind, element.getU32(elementKey("mapID"), kNone));
  return expandLabel(store_, down_, text, itemType, object);
}

bool LabelTemplates::changesWithTime(const ElementRef& e) {
  const int kind = kindOf(e.type, e.itemType);
  if (kind < 0) return false;
  // Own templates differ from element to element, so their answer comes with the ElementRef; the
  // shared ones are worked out once for each map and kind.
  if (e.ownLabel) return e.ownTimed;
  auto it = timed_.find({e.mapID, kind});
  if (it == timed_.end())
    it = timed_.emplace(std::make_pair(e.mapID, kind), labelChangesWithTime(sharedTemplate(kind, e.mapID))).first;
  return it->second;
}

void fillLabel(const Store& store, const DownServices& down, const List& list, Msg& fields) {
  if (list.type != "Network Map Element") return;
  const uint32_t kLabel = elementKey("label");
  // A label already among the fields is kept, even an empty one.
  if (fields.has(kLabel)) return;
  const std::optional<std::string> label = elementLabel(store, down, fields);
  if (label && !label->empty()) fields.setString(kLabel, *label);
}

bool touchesLabels(const List& list) {
  static const std::set<std::string> types = {"Device", "Network", "Network Map", "Link", "Server Configuration",
                                              "Network Map Element", "Service", "Probe"};
  return list.path.size() == 2 && list.path[0] == H_ZELK && types.count(list.type) != 0;
}

namespace {

// Whether one of the named fields ("name" is STD_NAME) differs between the two records.
bool differs(const Msg& a, const Msg& b, const char* type, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const uint32_t k = keyOf(type, name);
    const Value *x = a.find(k), *y = b.find(k);
    // A field that only one record has is a difference, one that neither has is not; otherwise the
    // values are compared.
    if (!x != !y || (x && !(*x == *y))) return true;
  }
  return false;
}

}  // namespace

bool addOrRemovalTouchesLabels(const List& list) { return list.type == "Service"; }

void addLabelSources(const DownServices& down, const List& list, const Msg& before, const Msg& after,
                     LabelSources& sources) {
  if (!touchesLabels(list)) return;
  const std::string& type = list.type;
  // After a removal only the record before still holds the id.
  const uint32_t id = (after.empty() ? before : after).getU32(STD_ID, kNone);
  // A service that is down (before or after) and comes, goes or changes its state counts for
  // its devices (before and after); labels name no other service.
  if (type == "Service") {
    const uint32_t kStatus = keyOf("Service", "status");
    auto isDown = [&](const Msg& m) { return !m.empty() && m.getU32(kStatus) == 2; };
    // A service going from status 2 to 1 touches its device, one going from 1 to 3 does not. One
    // that stays down counts only if its device or probe changed.
    if (!(isDown(before) || isDown(after)) || !differs(before, after, "Service", {"deviceID", "probeID", "status"}))
      return;
    const uint32_t kDeviceId = keyOf("Service", "deviceID");
    // A service moved from device 4 to device 9 changes both labels: one loses the name, the other
    // gains it.
    for (const Msg* m : {&before, &after})
      if (!m->empty()) sources.devices.insert(m->getU32(kDeviceId, kNone));
    return;
  }
  // Nothing shows an object before it is there, and what is gone takes its elements with it;
  // an element added keeps the label it was added with (addOrRemovalTouchesLabels).
  if (before.empty() || after.empty()) return;
  if (type == "Device") {
    if (differs(before, after, "Device", {"name", "addresses", "status"})) sources.devices.insert(id);
  } else if (type == "Network") {
    if (differs(before, after, "Network", {"name", "subnets"})) sources.networks.insert(id);
  } else if (type == "Link") {
    if (differs(before, after, "Link", {"masterDevice"})) sources.links.insert(id);
  } else if (type == "Probe") {
    // The probes' names stand for the services that are down in a device's label.
    if (!differs(before, after, "Probe", {"name"})) return;
    const std::set<uint32_t> devices = down.devicesOfProbe(id);
    sources.devices.insert(devices.begin(), devices.end());
  } else if (type == "Network Map") {
    // No fields are compared here, since a map's templates and switches count as well as its name
    // and device counts.
    sources.maps.insert(id);
  } else if (type == "Network Map Element") {
    sources.elements.insert(id);
  } else if (type == "Server Configuration") {
    sources.all = true;
  }
}

ElementRef elementRef(const Msg& element) {
  ElementRef r;
  r.type = element.getU32(elementKey("type"));
  r.itemType = element.getU32(elementKey("itemType"));
  r.itemID = element.getU32(elementKey("itemID"), kNone);
  r.mapID = element.getU32(elementKey("mapID"), kNone);
  r.linkID = element.getU32(elementKey("linkID"), kNone);
  r.ownLabel = element.getBool(elementKey("itemUseLabel"));
  // The template is scanned here once, so the timed refresh need not read the element. The
  // ElementRef must be made anew when the element changes.
  r.ownTimed = r.ownLabel && labelChangesWithTime(element.getString(STD_NAME));
  return r;
}

// Must run once the devices are complete and before labelShows, which tests a link element by its
// Link and never by a device.
void addMasteredLinks(const MasteredLinks& links, LabelSources& sources) {
  for (uint32_t device : sources.devices)
    for (uint32_t link : links.of(device)) sources.links.insert(link);
}

bool labelShows(uint32_t id, const ElementRef& e, const LabelSources& sources) {
  if (kindOf(e.type, e.itemType) < 0) return false;  // no label of the server's
  if (sources.all || sources.elements.count(id)) return true;
  // The map's templates.
  if (sources.maps.count(e.mapID)) return true;
  if (e.type == 1) return sources.links.count(e.linkID) != 0;
  if (e.type != 0) return false;
  switch (e.itemType) {
    case 0: return sources.devices.count(e.itemID) != 0;
    case 1: return sources.networks.count(e.itemID) != 0;
    // A submap element depends on two maps: the one it stands on, tested above by mapID, and the
    // one it shows.
    case 2: return sources.maps.count(e.itemID) != 0;
    default: return false;
  }
}

}  // namespace peer
