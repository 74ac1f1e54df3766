/*
 * Fills the store with devices, services and outages whose fields are computed from a running
 * number, so the same counts over the same data give the same records. The three steps build on
 * each other: services are spread over existing devices, and outages are derived from existing
 * services and their status. Devices and services are added through the list service, which gets
 * the outbox, while outages go straight into the table service. A missing Device or Service list
 * is declared and announced before its first record is added.
 */
#include "generators/bulk_objects.h"

#include <cstdio>
#include <set>

#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

void generateDevices(Store& store, ListService& lists, size_t n, Outbox& out) {
  List* devices = store.find({H_ZELK, 15});
  if (!devices) {
    store.declare(15, "Device", false, "", false);
    // The list is looked up again because the pointer from before the declaration is null.
    devices = store.find({H_ZELK, 15});
    lists.announce(store.root(), 15, out);
  }
  // Devices take the first type in id order, or kNone when there is no type list or it is empty.
  uint32_t type = kNone;
  if (const List* types = store.find({H_ZELK, 14}); types && !types->records.empty()) type = types->records.begin()->first;
  const uint32_t kAddresses = findField("Device", "addresses")->key;
  const uint32_t kType = findField("Device", "typeID")->key;
  const uint32_t kStatus = findField("Device", "status")->key;
  const uint32_t kProbe = findField("Device", "probeEnabled")->key;
  const uint32_t kUser = findField("Device", "user")->key;
  const uint32_t kCount = findField("Device", "servicesCount")->key;
  const uint32_t kUp = findField("Device", "servicesUp")->key;
  for (uint32_t k : {kStatus, kCount, kUp}) devices->statusKeys.insert(k);
  // Numbering goes on from the records already there: with 5 devices in the list, the first new
  // one is "device-000006".
  const size_t first = devices->records.size() + 1;
  for (size_t i = first; i < first + n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "device-%06zu", i);
    const uint32_t status = i % 17 == 0 ? 3 : 1;
    Msg f;
    f.setString(STD_NAME, name);
    const uint32_t ip = 10u | uint32_t((i >> 16) & 255) << 8 | uint32_t((i >> 8) & 255) << 16 | uint32_t(i & 255) << 24;
    f.setU32Array(kAddresses, {ip});
    f.setU32(kType, type);
    f.setU32(kStatus, status);
    f.setBool(kProbe, true);
    f.setString(kUser, "admin");
    f.setU32(kCount, 1);
    // The count of services up has to agree with the status, so device 17, with status 3, shows 0
    // of 1.
    f.setU32(kUp, status == 1 ? 1 : 0);
    lists.add(*devices, f, kNone, out);
  }
}

bool generateServices(Store& store, ListService& lists, size_t n, Outbox& out) {
  const List* devices = store.find({H_ZELK, 15});
  // This check comes before the Service list is declared, so a failed call leaves the store as it
  // was.
  if (!devices || devices->records.empty()) return false;
  List* services = store.find({H_ZELK, 17});
  if (!services) {
    store.declare(17, "Service", false, "", false);
    services = store.find({H_ZELK, 17});
    lists.announce(store.root(), 17, out);
  }
  uint32_t probe = kNone;
  if (const List* probes = store.find({H_ZELK, 13}); probes && !probes->records.empty()) probe = probes->records.begin()->first;
  const uint32_t kDevice = findField("Service", "deviceID")->key;
  const uint32_t kProbe = findField("Service", "probeID")->key;
  const uint32_t kStatus = findField("Service", "status")->key;
  const uint32_t kEnabled = findField("Service", "enabled")->key;
  const uint32_t kSince = findField("Service", "timeSinceChanged")->key;
  services->statusKeys.insert(kStatus);
  // The device ids first: adding to the lists may not move the map under the iterator, but
  // a copy keeps that plain.
  std::vector<uint32_t> deviceIds;
  deviceIds.reserve(devices->records.size());
  for (const auto& record : devices->records) deviceIds.push_back(record.first);
  const size_t first = services->records.size() + 1;
  for (size_t i = first; i < first + n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "service-%07zu", i);
    Msg f;
    f.setString(STD_NAME, name);
    // Counting from the first new service starts each call at the first device: with 3 devices,
    // the fourth new service is back on the first.
    f.setU32(kDevice, deviceIds[(i - first) % deviceIds.size()]);
    f.setU32(kProbe, probe);
    f.setU32(kStatus, i % 17 == 0 ? 2 : 1);
    f.setBool(kEnabled, true);
    // A fixed time rather than the clock keeps repeated runs identical.
    f.setU32(kSince, 1700000000);
    lists.add(*services, f, kNone, out);
  }
  return true;
}

bool generateServiceOutages(const Store& store, TableService& tables, size_t n, uint32_t newest, uint32_t step) {
  const List* services = store.find({H_ZELK, 17});
  if (!services || services->records.empty()) return false;
  const List* devices = store.find({H_ZELK, 15});
  const uint32_t kDevice = findField("Service", "deviceID")->key;
  const uint32_t kMaps = findField("Device", "netMapIDs")->key;
  const uint32_t kStatus = findField("Service", "status")->key;
  std::set<uint32_t> seen;  // services whose newest outage is made
  std::vector<uint32_t> ids;
  for (const auto& record : services->records) ids.push_back(record.first);
  // A step of 0 would give all outages the same time.
  if (step == 0) step = 1;
  for (size_t i = 0; i < n; ++i) {
    Outage o;
    o.service = ids[i % ids.size()];
    o.device = services->message(o.service).getU32(kDevice, kNone);
    const std::vector<uint32_t> maps = devices && devices->has(o.device) ? devices->message(o.device).getU32Array(kMaps)
                                                                        : std::vector<uint32_t>();
    o.third = maps.empty() ? 0 : maps[0];
    // Times run backwards, so a service's first turn in this loop is its newest outage: with
    // newest 1000 and step 10, i = 3 gives 970. The value is unsigned, so newest should be at
    // least (n - 1) * step.
    o.time = newest - static_cast<uint32_t>(i) * step;
    // The newest outage of a service that is down (or down and acknowledged) is still active
    // (no duration yet); every other one lasted a minute or more.
    const uint32_t status = services->message(o.service).getU32(kStatus, 1);
    // The set is touched only for services that are down, and insert() reports true just the first
    // time, so later turns of the same service become ended outages.
    o.status = (status == 2 || status == 3) && seen.insert(o.service).second ? 1 : 0;
    // Ended outages last from 60 to 3599 seconds, varied by i: for i = 100, 3700 % 3540 is 160,
    // which gives 220.
    o.value = o.status ? 0 : 60 + static_cast<uint32_t>((i * 37) % 3540);
    tables.putOutage(o);
  }
  return true;
}

}  // namespace peer
