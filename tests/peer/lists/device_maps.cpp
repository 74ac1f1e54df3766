// The maps of a device, as the server keeps them: "netMapIDs" names the maps that show the
// device and the parallel "netMapElementIDs" its element on each, one entry an element (a
// device shown twice on one map names that map twice), in element id order. They follow the
// map elements, whatever a record was given: an element that shows a device is an item (type
// 0) of the device kind (itemType 0) with its "itemID" and "mapID".
//
// The server keeps the device elements of all maps by device (deviceElements_), with every
// change of the element list: one added, changed (its kind, object or map), removed or put
// back (a client's request, a transaction, an undo or redo, a discovery, a control or seed
// line). Such a change touches only the devices the element showed before and shows after:
// each of them whose maps changed is stored and notified, outside the history. A device
// record that is stored (added, changed, put back) takes the maps its elements give, so that
// a device added after its elements (a seed's order) or put back by an undo shows them too.
#include "lists/labels.h"
#include "lists/lists.h"
#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

namespace {

const Path kDevices = {H_ZELK, 15};
const Path kElements = {H_ZELK, 74};

// The device an element shows and the map it shows it on; false for any other element.
bool showsDevice(const Msg& element, uint32_t& device, uint32_t& map) {
  if (element.empty()) return false;
  const ElementRef r = elementRef(element);
  if (r.type != 0 || r.itemType != 0 || r.itemID == kNone || r.mapID == kNone) return false;
  device = r.itemID;
  map = r.mapID;
  return true;
}

}  // namespace

bool ListService::keepDeviceMaps(List& devices, uint32_t device, Msg& record) const {
  static const uint32_t kMaps = keyOf("Device", "netMapIDs"), kShown = keyOf("Device", "netMapElementIDs");
  std::vector<uint32_t> maps, shown;
  if (auto it = deviceElements_.find(device); it != deviceElements_.end())
    for (const auto& [element, map] : it->second) {
      shown.push_back(element);
      maps.push_back(map);
    }
  // A device that no map shows and that names none carries neither (a benchmark's million).
  if (maps.empty() && !record.has(kMaps) && !record.has(kShown)) return false;
  if (record.has(kMaps) && record.has(kShown) && record.getU32Array(kMaps) == maps &&
      record.getU32Array(kShown) == shown)
    return false;
  record.setU32Array(kMaps, maps);
  record.setU32Array(kShown, shown);
  devices.statusKeys.insert(kMaps);
  devices.statusKeys.insert(kShown);
  return true;
}

void ListService::devicesFollowElement(const List& elements, uint32_t id, const Image& before, Outbox& out) {
  if (elements.path != kElements) return;
  Msg was;
  if (before.present) was.parse(reinterpret_cast<const uint8_t*>(before.flat.data()), before.flat.size());
  uint32_t wasDevice = kNone, wasMap = kNone, device = kNone, map = kNone;
  const bool showed = showsDevice(was, wasDevice, wasMap);
  const bool shows = elements.has(id) && showsDevice(elements.message(id), device, map);
  if (showed == shows && wasDevice == device && wasMap == map) return;
  if (showed) {
    auto it = deviceElements_.find(wasDevice);
    if (it != deviceElements_.end()) {
      it->second.erase(id);
      if (it->second.empty()) deviceElements_.erase(it);
    }
  }
  if (shows) deviceElements_[device][id] = map;
  List* devices = store_.find(kDevices);
  if (!devices) return;
  for (uint32_t d : {wasDevice, device}) {
    if (d == kNone || !devices->has(d)) continue;
    Msg record = devices->message(d);
    if (!keepDeviceMaps(*devices, d, record)) continue;  // the same device before and after: once
    store_.put(*devices, d, record, devices->ordered ? devices->nextOf(d) : kNone);
    notifyRecord(*devices, d, out);
  }
}

}  // namespace peer
