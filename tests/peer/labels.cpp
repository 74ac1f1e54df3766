/*
 * Works out the label text of map elements and which elements a change concerns. LabelTemplates
 * chooses an element's template and the object it is expanded for, and fillLabel() uses this for
 * elements added without a label. After a change, addLabelSources() turns the records before and
 * after into sets of touched ids, addMasteredLinks() extends these from devices to links, and
 * labelShows() tests an element's ElementRef against them. The caller then expands only the
 * elements that match.
 */
#include "labels.h"

#include <initializer_list>

#include "demo_fills.h"
#include "fields.h"
#include "vocab.h"

namespace peer {

namespace {

uint32_t elementKey(const char* name) { return keyOf("Network Map Element", name); }

// The label settings of one kind of element: the map's switch and template, the
// configuration's template and its default.
struct Kind {
  // The first three are field names, use and own in "Network Map" and global in "Server
  // Configuration"; fallback is template text itself.
  const char* use;
  const char* own;
  const char* global;
  const char* fallback;
};
const Kind kDevice = {"useDeviceLabel", "deviceLabel", "mapDeviceLabel",
                      "[Device.Name]\r\n[device_performance()][Device.ServicesDown]"};
const Kind kNetwork = {"useNetworkLabel", "networkLabel", "mapNetworkLabel", "[Network.SubnetsColumn]"};
const Kind kSubmap = {"useSubmapLabel", "submapLabel", "mapSubmapLabel",
                      "[NetMap.Name]\r\n[NetMap.DevicesCount] / [NetMap.DevicesPartiallyDownCount] / "
                      "[NetMap.DevicesDownCount]"};
const Kind kLink = {"useLinkLabel", "linkLabel", "mapLinkLabel",
                    "[snmp_wireless_link_info()]Rx: [Interface.InBitRate][snmp_wireless_link_rx_rate()]\r\nTx: "
                    "[Interface.OutBitRate][snmp_wireless_link_tx_rate()]"};

// The master device of a link element's Link, or kNone; false when the element names no Link.
bool linkMaster(const Store& store, const Msg& element, uint32_t& master) {
  // A Link id that is absent or unknown ends in an empty record and false. A Link without a master
  // still returns true, with master set to kNone.
  const Msg link = store.recordOf(31, element.getU32(elementKey("linkID"), kNone));
  if (link.empty()) return false;
  master = link.getU32(keyOf("Link", "masterDevice"), kNone);
  return true;
}

}  // namespace

// Keeps each map after its first read, an empty result included. The cache does not notice later
// changes, so an object should serve one pass over the elements only. References stay valid while
// more maps are added, as std::map does not move its entries.
const Msg& LabelTemplates::map(uint32_t id) {
  auto it = maps_.find(id);
  if (it == maps_.end()) it = maps_.emplace(id, store_.recordOf(10, id)).first;
  return it->second;
}

const Msg& LabelTemplates::config() {
  if (!config_) config_ = store_.firstOf(3);
  return *config_;
}

// Builds a fresh cache for each call, so it sees the current templates; for many elements one
// shared LabelTemplates saves the repeated reads.
std::optional<std::string> elementLabel(const Store& store, const Msg& element) {
  LabelTemplates templates(store);
  return templates.labelOf(element);
}

// Finds the kind and object first, then the template, then expands it. No value means the label is
// not the server's and must be left alone, whereas an empty string is a real result that
// refreshLabels() stores.
std::optional<std::string> LabelTemplates::labelOf(const Msg& element) {
  const Store& store = store_;
  const uint32_t type = element.getU32(elementKey("type"));
  const Kind* kind = nullptr;
  uint32_t itemType = 0, object = kNone;
  if (type == 1) {
    // A link shows its master device's variables (itemType 0 to the expander).
    if (!linkMaster(store, element, object)) return std::nullopt;
    kind = &kLink;
  } else if (type == 0) {
    static const Kind* const items[] = {&kDevice, &kNetwork, &kSubmap};
    itemType = element.getU32(elementKey("itemType"));
    // Keeps the index within the three kinds; an item of type 3, such as generateMap() adds, ends
    // here.
    if (itemType > 2) return std::nullopt;
    kind = items[itemType];
    object = element.getU32(elementKey("itemID"), kNone);
  } else {
    return std::nullopt;
  }
  std::string text;
  if (element.getBool(elementKey("itemUseLabel"))) {
    // The name goes through expandLabel() below like any template.
    text = element.getString(STD_NAME);
  } else {
    const Msg& m = map(element.getU32(elementKey("mapID"), kNone));
    // Once the map's switch is on its own template wins, even an empty one. In the same way has()
    // lets an empty template in the configuration win over the fallback.
    if (m.getBool(keyOf("Network Map", kind->use))) text = m.getString(keyOf("Network Map", kind->own));
    else if (config().has(keyOf("Server Configuration", kind->global)))
      text = config().getString(keyOf("Server Configuration", kind->global));
    else text = kind->fallback;
  }
  return expandLabel(store, text, itemType, object);
}

void fillLabel(const Store& store, const List& list, Msg& fields) {
  if (list.type != "Network Map Element") return;
  const uint32_t kLabel = elementKey("label");
  // The test is for presence, so a label given as empty text is kept.
  if (fields.has(kLabel)) return;
  const std::optional<std::string> label = elementLabel(store, fields);
  if (label && !label->empty()) fields.setString(kLabel, *label);
}

bool touchesLabels(const List& list) {
  static const std::set<std::string> types = {"Device", "Network", "Network Map", "Link", "Server Configuration",
                                              "Network Map Element", "Service", "Probe"};
  // The path length matters as well as the type: a list nested deeper is ignored even when its
  // type is in the set.
  return list.path.size() == 2 && list.path[0] == H_ZELK && types.count(list.type) != 0;
}

namespace {

// Whether one of the named fields ("name" is STD_NAME) differs between the two records.
bool differs(const Msg& a, const Msg& b, const char* type, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const uint32_t k = keyOf(type, name);
    // A field present on one side only counts as a difference, while one absent from both does
    // not. Against an empty record, any named field that is present therefore differs.
    const Value *x = a.find(k), *y = b.find(k);
    if (!x != !y || (x && !(*x == *y))) return true;
  }
  return false;
}

}  // namespace

void addLabelSources(const Store& store, const List& list, const Msg& before, const Msg& after, LabelSources& sources) {
  if (!touchesLabels(list)) return;
  const std::string& type = list.type;
  // After a removal the record is empty, so the id has to come from the state before.
  const uint32_t id = (after.empty() ? before : after).getU32(STD_ID, kNone);
  // A service that comes, goes or changes its state counts for its devices (before and after).
  if (type == "Service") {
    if (!differs(before, after, "Service", {"deviceID", "probeID", "status"})) return;
    const uint32_t kDeviceId = keyOf("Service", "deviceID");
    // Both records count, so a service moved from device 5 to device 8 refreshes the labels of
    // both.
    for (const Msg* m : {&before, &after})
      if (!m->empty()) sources.devices.insert(m->getU32(kDeviceId, kNone));
    return;
  }
  // Nothing shows an object before it is there, and what is gone takes its elements with it;
  // an element added keeps the label it was added with.
  if (before.empty() || after.empty()) return;
  if (type == "Device") {
    if (differs(before, after, "Device", {"name", "addresses", "status"})) sources.devices.insert(id);
  } else if (type == "Network") {
    if (differs(before, after, "Network", {"name", "subnets"})) sources.networks.insert(id);
  } else if (type == "Link") {
    if (differs(before, after, "Link", {"masterDevice"})) sources.links.insert(id);
  } else if (type == "Probe") {
    // The probes' names stand for the services that are down in a device's label.
    const List* services = store.find(Path{H_ZELK, 17});
    if (!services || !differs(before, after, "Probe", {"name"})) return;
    const uint32_t kProbe = keyOf("Service", "probeID"), kDeviceId = keyOf("Service", "deviceID"),
                   kStatus = keyOf("Service", "status");
    for (const auto& [sid, flat] : services->records) {
      const Msg s = services->message(sid);
      // If probe 7 is renamed and a service with probeID 7, status 2 and deviceID 12 exists,
      // device 12 is touched; a service in another status adds nothing.
      if (s.getU32(kProbe, kNone) == id && s.getU32(kStatus) == 2) sources.devices.insert(s.getU32(kDeviceId, kNone));
    }
  } else if (type == "Network Map") {
    sources.maps.insert(id);
  } else if (type == "Network Map Element") {
    sources.elements.insert(id);
  } else if (type == "Server Configuration") {
    sources.all = true;
  }
}

// Absent ids become kNone rather than 0. refreshLabels() keeps these refs between calls, so a
// field that labelShows() is to test must be copied here too.
ElementRef elementRef(const Msg& element) {
  ElementRef r;
  r.type = element.getU32(elementKey("type"));
  r.itemType = element.getU32(elementKey("itemType"));
  r.itemID = element.getU32(elementKey("itemID"), kNone);
  r.mapID = element.getU32(elementKey("mapID"), kNone);
  r.linkID = element.getU32(elementKey("linkID"), kNone);
  return r;
}

// Must run before labelShows(), which compares a link element by its Link id alone; without this
// step a device's new status would not reach the links it is master of.
void addMasteredLinks(const Store& store, LabelSources& sources) {
  const List* links = store.find(Path{H_ZELK, 31});
  if (!links || sources.devices.empty()) return;
  const uint32_t kMaster = keyOf("Link", "masterDevice");
  for (const auto& [id, flat] : links->records)
    if (sources.devices.count(links->message(id).getU32(kMaster, kNone))) sources.links.insert(id);
}

// A match only makes the element a candidate: a static item on a changed map gives true here, and
// labelOf() then returns nothing for it.
bool labelShows(uint32_t id, const ElementRef& e, const LabelSources& sources) {
  if (sources.all || sources.elements.count(id)) return true;
  // The map's templates.
  if (sources.maps.count(e.mapID)) return true;
  if (e.type == 1) return sources.links.count(e.linkID) != 0;
  if (e.type != 0) return false;
  switch (e.itemType) {
    case 0: return sources.devices.count(e.itemID) != 0;
    case 1: return sources.networks.count(e.itemID) != 0;
    // A map counts in two ways. When map 5 changes, the elements on it match by mapID above, and a
    // submap item on map 2 that shows it matches here by itemID 5.
    case 2: return sources.maps.count(e.itemID) != 0;
    default: return false;
  }
}

}  // namespace peer
