// Commands 4 ("Ack") and 5 ("Unack") on the Device and Service lists, as the device and
// service lists, windows and the map send them: the object's fields (STD_ID its id) and the
// flag 0x1003EA set.
//
// Ack of a service that is down (status 2) acknowledges it: status 3 and "acked". Ack of a
// device acknowledges each of its services that is down. Unack puts back what the probes say:
// an acknowledged service is down again and "acked" is cleared (of a device: each of its
// services). A device's status and service counts follow its services: down (3) when every
// one is down or acknowledged and one is down, partially down (2) when one is down or
// unstable, else acked (4) when one is acknowledged, up (1) when one is up, else unknown (0).
// The maps that show a device whose status changed count it anew (their device counts and
// status). Every record that changed is notified, and the labels that show it follow
// (label_refresh.cpp); nothing enters the history. ERROR_MISSING without STD_ID,
// ERROR_UNKNOWNID for an id the list does not hold.
#include <set>

#include "lists/lists.h"
#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// The device counts of a map by status (0 unknown .. 4 acked).
const char* const kMapCounts[] = {"devicesUnknown", "devicesUp", "devicesPartiallyDown", "devicesDown", "devicesAcked"};

}  // namespace

void ListService::markStatus(List& list, const Msg& fields) {
  for (const auto& [k, v] : fields.fields())
    if (isStatusField(list.type, k)) list.statusKeys.insert(k);
}

void ListService::setServerFields(List& list, uint32_t id, const Msg& fields, Outbox& out) {
  markStatus(list, fields);
  doSet(list, id, fields, nullptr, out);
}

std::optional<Msg> ListService::acknowledge(const Request& r, List& list, Outbox& out) {
  if (!r.msg.has(STD_ID)) return Engine::errorReply(r.msg, ERROR_MISSING, "no STD_ID");
  const uint32_t id = r.msg.getU32(STD_ID);
  if (!list.has(id)) return Engine::errorReply(r.msg, ERROR_UNKNOWNID);
  const bool ack = r.cmd == CMD_ACK;
  List* services = list.type == "Service" ? &list : store_.find({H_ZELK, 17});
  const uint32_t kDevice = keyOf("Service", "deviceID"), kStatus = keyOf("Service", "status"),
                 kAcked = keyOf("Service", "acked");
  std::vector<uint32_t> chosen;
  if (list.type == "Service") {
    chosen.push_back(id);
  } else if (services) {
    for (const auto& [sid, flat] : services->records)
      if (services->message(sid).getU32(kDevice, kNone) == id) chosen.push_back(sid);
  }
  std::set<uint32_t> devices;
  size_t changed = 0;
  for (uint32_t sid : chosen) {
    const Msg s = services->message(sid);
    const uint32_t status = s.getU32(kStatus);
    Msg f;
    if (ack && status == 2) {
      f.setU32(kStatus, 3);
      f.setBool(kAcked, true);
    } else if (!ack && (status == 3 || s.getBool(kAcked))) {
      f.setU32(kStatus, status == 3 ? 2 : status);
      f.setBool(kAcked, false);
    } else {
      continue;
    }
    setServerFields(*services, sid, f, out);
    devices.insert(s.getU32(kDevice, kNone));
    ++changed;
  }
  for (uint32_t device : devices) deviceFollowsServices(device, out);
  log_.info(r.conn, std::string(ack ? "ack " : "unack ") + list.type + " " + std::to_string(id) + ": " +
                        std::to_string(changed) + " service(s) changed");
  return Engine::reply(r.msg);
}

void ListService::deviceFollowsServices(uint32_t device, Outbox& out) {
  List* devices = store_.find({H_ZELK, 15});
  const List* services = store_.find({H_ZELK, 17});
  if (!devices || !services || !devices->has(device)) return;
  const uint32_t kDevice = keyOf("Service", "deviceID"), kStatus = keyOf("Service", "status");
  uint32_t count[5] = {0, 0, 0, 0, 0}, total = 0;  // by service status: unknown, up, down, acked, unstable
  for (const auto& [sid, flat] : services->records) {
    const Msg s = services->message(sid);
    if (s.getU32(kDevice, kNone) != device) continue;
    const uint32_t status = s.getU32(kStatus);
    ++count[status <= 4 ? status : 0];
    ++total;
  }
  if (total == 0) return;
  const uint32_t down = count[2], acked = count[3], unstable = count[4];
  const uint32_t status = down ? (down + acked == total ? 3 : 2) : unstable ? 2 : acked ? 4 : count[1] ? 1 : 0;
  Msg f;
  f.setU32(keyOf("Device", "servicesCount"), total);
  f.setU32(keyOf("Device", "servicesUnknown"), count[0]);
  f.setU32(keyOf("Device", "servicesUp"), count[1]);
  f.setU32(keyOf("Device", "servicesDown"), down);
  f.setU32(keyOf("Device", "servicesAcked"), acked);
  f.setU32(keyOf("Device", "servicesUnstable"), unstable);
  f.setU32(keyOf("Device", "status"), status);
  const uint32_t was = devices->message(device).getU32(keyOf("Device", "status"));
  setServerFields(*devices, device, f, out);
  if (was != status) mapsRecount(device, was, status, out);
}

void ListService::mapsRecount(uint32_t device, uint32_t from, uint32_t to, Outbox& out) {
  List* maps = store_.find({H_ZELK, 10});
  const List* elements = store_.find({H_ZELK, 74});
  if (!maps || !elements) return;
  const uint32_t kType = keyOf("Network Map Element", "type"), kItemType = keyOf("Network Map Element", "itemType"),
                 kItem = keyOf("Network Map Element", "itemID"), kMap = keyOf("Network Map Element", "mapID");
  std::set<uint32_t> shownOn;
  for (const auto& [eid, flat] : elements->records) {
    const Msg e = elements->message(eid);
    if (e.getU32(kType) == 0 && e.getU32(kItemType) == 0 && e.getU32(kItem, kNone) == device)
      shownOn.insert(e.getU32(kMap, kNone));
  }
  for (uint32_t map : shownOn) mapCount(map, from, to, out);
}

void ListService::mapCountsNewDevice(uint32_t map, uint32_t device, Outbox& out) {
  const List* devices = store_.find({H_ZELK, 15});
  if (!devices || !devices->has(device)) return;
  mapCount(map, kNone, devices->message(device).getU32(keyOf("Device", "status")), out);
}

void ListService::mapCount(uint32_t map, uint32_t from, uint32_t to, Outbox& out) {
  List* maps = store_.find({H_ZELK, 10});
  if (!maps || !maps->has(map)) return;
  const Msg m = maps->message(map);
  uint32_t counts[5];
  for (uint32_t s = 0; s < 5; ++s) counts[s] = m.getU32(keyOf("Network Map", kMapCounts[s]));
  if (from < 5 && counts[from] > 0) --counts[from];
  if (to < 5) ++counts[to];
  uint32_t all = m.getU32(keyOf("Network Map", "devicesCount"));
  if (from == kNone) ++all;
  const uint32_t status = counts[3] && counts[3] == all ? 3
                          : counts[3] || counts[2]      ? 2
                          : counts[4]                   ? 4
                          : counts[1]                   ? 1
                                                        : 0;
  Msg f;
  for (uint32_t s = 0; s < 5; ++s) f.setU32(keyOf("Network Map", kMapCounts[s]), counts[s]);
  if (from == kNone) f.setU32(keyOf("Network Map", "devicesCount"), all);
  f.setU32(keyOf("Network Map", "status"), status);
  setServerFields(*maps, map, f, out);
}

}  // namespace peer
