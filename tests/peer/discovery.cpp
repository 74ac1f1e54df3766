// The device discovery (command 32 on the Discover Info list), played on loopback only: the
// scan ranges must lie in 127.0.0.0/8 and hold at most 256 addresses each (a /24), else the
// request is refused with ERROR_FAILED and a reason. An accepted scan keeps the request as
// the map's Discover Info record (the request's STD_ID, the map), marked scanning; adds a
// device for each of the first three host addresses of each range that no device holds
// yet ("127.0.0.N", the address in "addresses"), each placed on the map (a Network Map
// Element when the list 74 exists); then marks the scan done. Subscribers see every step
// before the reply. Held (control "discovery-hold on"), the scan stays running at 50 % with
// its first range as its text ("127.0.9.0-127.0.9.255") until "discovery-end".
#include <algorithm>

#include "lists.h"
#include "vocab.h"

namespace peer {

namespace {

constexpr uint32_t K_SCAN_NETWORKS = 0x88106590;  // u32 array of {first, last} pairs
constexpr uint32_t K_NET_MAP = 0x08106598;        // u32
constexpr uint32_t K_SCANNING = 0x001065AA;       // bool
constexpr uint32_t K_SCAN_STRING = 0x201065AB;    // string
constexpr uint32_t K_SCAN_PROGRESS = 0x081065AC;  // u32
constexpr uint32_t K_DEVICE_ADDRESSES = 0x88101F40;
constexpr uint32_t K_DEVICE_LOOKUP = 0x08101F42;
constexpr uint32_t K_ELEMENT_MAP = 0x08105DC0;
constexpr uint32_t K_ELEMENT_ITEM_TYPE = 0x08105DC3;
constexpr uint32_t K_ELEMENT_ITEM = 0x08105DC4;
constexpr uint32_t K_ELEMENT_X = 0x08105DC5;
constexpr uint32_t K_ELEMENT_Y = 0x08105DC6;
constexpr uint32_t HOSTS_PER_RANGE = 3;

// The protocol's u32 address (first byte lowest) in host order and back.
uint32_t hostOrder(uint32_t a) {
  return (a & 0xFF) << 24 | ((a >> 8) & 0xFF) << 16 | ((a >> 16) & 0xFF) << 8 | (a >> 24);
}
uint32_t wireOrder(uint32_t h) { return hostOrder(h); }

std::string dotted(uint32_t h) {
  return std::to_string(h >> 24) + "." + std::to_string((h >> 16) & 0xFF) + "." + std::to_string((h >> 8) & 0xFF) +
         "." + std::to_string(h & 0xFF);
}

bool ownedAddress(const List& devices, uint32_t wire) {
  for (const auto& [id, flat] : devices.records) {
    const std::vector<uint32_t> a = devices.message(id).getU32Array(K_DEVICE_ADDRESSES);
    if (std::find(a.begin(), a.end(), wire) != a.end()) return true;
  }
  return false;
}

}  // namespace

std::optional<Msg> ListService::discoverCommand(const Request& r, List& discoveries, Outbox& out) {
  const std::vector<uint32_t> ranges = r.msg.getU32Array(K_SCAN_NETWORKS);
  if (ranges.empty() || ranges.size() % 2) return Engine::errorReply(r.msg, ERROR_FAILED, "no scan networks");
  for (size_t i = 0; i < ranges.size(); i += 2) {
    const uint32_t first = hostOrder(ranges[i]), last = hostOrder(ranges[i + 1]);
    if ((first >> 24) != 127 || (last >> 24) != 127)
      return Engine::errorReply(r.msg, ERROR_FAILED, "scan network " + dotted(first) + "-" + dotted(last) +
                                                         " is outside 127.0.0.0/8");
    if (last < first || last - first > 255)
      return Engine::errorReply(r.msg, ERROR_FAILED, "scan network " + dotted(first) + "-" + dotted(last) +
                                                         " is larger than a /24");
  }
  const uint32_t map = r.msg.getU32(STD_ID, kNone);
  Msg job = recordFields(r.msg);
  job.remove(STD_ID);
  job.setU32(K_NET_MAP, map);
  job.setBool(K_SCANNING, true);
  job.setString(K_SCAN_STRING, "scanning");
  job.setU32(K_SCAN_PROGRESS, 0);
  uint32_t jobId = kNone;
  for (const auto& [id, flat] : discoveries.records)
    if (discoveries.message(id).getU32(K_NET_MAP, kNone) == map) jobId = id;
  if (jobId != kNone)
    set(discoveries, jobId, job, out);
  else
    jobId = add(discoveries, job, kNone, out).id;

  List* devices = store_.find({H_ZELK, 15});
  List* elements = store_.find({H_ZELK, 74});
  uint32_t placed = 0;
  for (size_t i = 0; devices && i < ranges.size(); i += 2) {
    const uint32_t first = hostOrder(ranges[i]), last = hostOrder(ranges[i + 1]);
    uint32_t added = 0;
    for (uint32_t h = first + 1; h < last && added < HOSTS_PER_RANGE; ++h) {
      if (ownedAddress(*devices, wireOrder(h))) continue;
      Msg device;
      device.setString(STD_NAME, dotted(h));
      device.setU32Array(K_DEVICE_ADDRESSES, {wireOrder(h)});
      device.setU32(K_DEVICE_LOOKUP, 1);
      const Outcome o = add(*devices, device, kNone, out);
      if (!o.ok()) continue;
      ++added;
      if (!elements || map == kNone) continue;
      Msg element;
      element.setU32(K_ELEMENT_MAP, map);
      element.setU32(K_ELEMENT_ITEM_TYPE, 0);
      element.setU32(K_ELEMENT_ITEM, o.id);
      element.setU32(K_ELEMENT_X, 100 + 80 * placed);
      element.setU32(K_ELEMENT_Y, 100);
      add(*elements, element, kNone, out);
      ++placed;
    }
  }
  if (holdDiscoveries_ && jobId != kNone && discoveries.has(jobId)) {
    Msg running;
    running.setString(K_SCAN_STRING, dotted(hostOrder(ranges[0])) + "-" + dotted(hostOrder(ranges[1])));
    running.setU32(K_SCAN_PROGRESS, 50);
    set(discoveries, jobId, running, out);
    if (std::find(heldDiscoveries_.begin(), heldDiscoveries_.end(), jobId) == heldDiscoveries_.end())
      heldDiscoveries_.push_back(jobId);
    log_.info(r.conn, "discovery into map " + std::to_string(map) + " held running: " + std::to_string(placed) +
                          " devices placed");
    return Engine::reply(r.msg);
  }
  Msg end;
  end.setBool(K_SCANNING, false);
  end.setString(K_SCAN_STRING, "done");
  end.setU32(K_SCAN_PROGRESS, 100);
  if (jobId != kNone && discoveries.has(jobId)) set(discoveries, jobId, end, out);
  log_.info(r.conn, "discovery into map " + std::to_string(map) + ": " + std::to_string(placed) + " devices placed");
  return Engine::reply(r.msg);
}

size_t ListService::endDiscoveries(Outbox& out) {
  List* discoveries = store_.find({H_ZELK, 11});
  size_t ended = 0;
  for (uint32_t id : heldDiscoveries_) {
    if (!discoveries || !discoveries->has(id)) continue;
    Msg end;
    end.setBool(K_SCANNING, false);
    end.setString(K_SCAN_STRING, "done");
    end.setU32(K_SCAN_PROGRESS, 100);
    set(*discoveries, id, end, out);
    ++ended;
  }
  heldDiscoveries_.clear();
  return ended;
}

}  // namespace peer
