// The device discovery (command 32 on the Discover Info list), played inside the server: no
// packet leaves the machine. Each scan range (a {first, last} pair of "scanNetworks") is one of
//   - a range on loopback (127.0.0.0/8) of at most 256 addresses (a /24): the first three host
//     addresses of it that no device holds yet are found ("127.0.0.N", the address in
//     "addresses") and placed on the map side by side;
//   - a range that meets the server's own networks (the Network list's subnets, demo_hosts.h):
//     only its parts on them are scanned. The devices there that the map does not show yet
//     are placed on it (the map joins their "netMapIDs"), and the made-up hosts there that are
//     no devices yet become devices (named by their address, up, on the map) with a service for
//     every probe they answer ("<probe> <address>", up), leaving out the probes of the
//     request's "probeIDs". What is found is placed on the map in rows below its items.
// Any other range is refused with ERROR_FAILED and the reason; a loopback range larger than a
// /24 too. An accepted scan keeps the request as the map's Discover Info record (the request's
// STD_ID, the map), marked scanning; then marks it done, with its next scan "interval" seconds
// on unless it runs once ("singleTime"). Subscribers see every step before the reply. Held
// (control "discovery-hold on"), the scan stays running at 50 % with its first range as its
// text ("127.0.9.0-127.0.9.255") until "discovery-end".
#include <algorithm>

#include "lists/demo_hosts.h"
#include "lists/lists.h"
#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

namespace {

constexpr uint32_t K_SCAN_NETWORKS = 0x88106590;  // u32 array of {first, last} pairs
constexpr uint32_t K_NET_MAP = 0x08106598;        // u32
constexpr uint32_t K_SINGLE_TIME = 0x00106597;    // bool
constexpr uint32_t K_INTERVAL = 0x0810659B;       // u32 seconds
constexpr uint32_t K_SKIPPED_PROBES = 0x881065A0;  // u32 array: the probes not to discover
constexpr uint32_t K_NEXT_SCAN = 0x081065A9;      // u32 time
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
// Where found devices go on a map: rows of this many, this far apart, below its items.
constexpr uint32_t PER_ROW = 6, ROW_STEP_X = 130, ROW_STEP_Y = 80;

bool ownedAddress(const List& devices, uint32_t wire) {
  for (const auto& [id, flat] : devices.records) {
    const std::vector<uint32_t> a = devices.message(id).getU32Array(K_DEVICE_ADDRESSES);
    if (std::find(a.begin(), a.end(), wire) != a.end()) return true;
  }
  return false;
}

std::string rangeText(uint32_t first, uint32_t last) { return dottedHost(first) + "-" + dottedHost(last); }

// What a scan over the server's networks finds and where it puts it (see the top of the file).
class NetworkScan {
 public:
  NetworkScan(ListService& lists, Store& store, uint32_t map, const Msg& request, uint32_t now, Outbox& out)
      : lists_(lists), store_(store), map_(map), request_(request), now_(now), out_(out) {}

  void run(const std::vector<HostRange>& ranges) {
    List* devices = store_.find({H_ZELK, 15});
    if (!devices) return;
    findRow();
    std::vector<uint32_t> existing;  // devices there, in id order
    for (const auto& [id, flat] : devices->records) {
      const std::vector<uint32_t> a = devices->message(id).getU32Array(K_DEVICE_ADDRESSES);
      for (uint32_t wire : a)
        if (within(ranges, hostOrder(wire))) {
          existing.push_back(id);
          break;
        }
    }
    for (uint32_t id : existing) placeExisting(*devices, id);
    const DemoNetworks networks(store_);
    for (const HostRange& r : ranges)
      for (uint32_t host : networks.madeUpHosts(r.first, r.last))
        if (!ownedAddress(*devices, wireOrder(host))) addHost(*devices, host);
  }

  uint32_t placed() const { return placed_; }
  uint32_t added() const { return added_; }

 private:
  static bool within(const std::vector<HostRange>& ranges, uint32_t host) {
    for (const HostRange& r : ranges)
      if (host >= r.first && host <= r.last) return true;
    return false;
  }

  // The first free place: a new row below the map's lowest item, from its leftmost one.
  void findRow() {
    const List* elements = store_.find({H_ZELK, 74});
    uint32_t left = 60, bottom = 0;
    bool any = false;
    if (elements)
      for (const auto& [id, flat] : elements->records) {
        const Msg e = elements->message(id);
        if (e.getU32(K_ELEMENT_MAP, kNone) != map_ || e.getU32(keyOf("Network Map Element", "type")) != 0) continue;
        left = any ? std::min(left, e.getU32(K_ELEMENT_X)) : e.getU32(K_ELEMENT_X);
        bottom = std::max(bottom, e.getU32(K_ELEMENT_Y));
        any = true;
      }
    left_ = left;
    top_ = any ? bottom + ROW_STEP_Y : 100;
  }

  bool shownOnMap(uint32_t device) const {
    const List* elements = store_.find({H_ZELK, 74});
    if (!elements) return false;
    for (const auto& [id, flat] : elements->records) {
      const Msg e = elements->message(id);
      if (e.getU32(K_ELEMENT_MAP, kNone) == map_ && e.getU32(K_ELEMENT_ITEM_TYPE, kNone) == 0 &&
          e.getU32(K_ELEMENT_ITEM, kNone) == device && e.getU32(keyOf("Network Map Element", "type")) == 0)
        return true;
    }
    return false;
  }

  // An element of the device on the map, its label from the map's templates (the device's
  // maps follow the element).
  void place(List& devices, uint32_t device) {
    List* elements = store_.find({H_ZELK, 74});
    if (!elements || map_ == kNone) return;
    Msg element;
    element.setString(STD_NAME, devices.message(device).getString(STD_NAME));
    element.setU32(K_ELEMENT_MAP, map_);
    element.setU32(keyOf("Network Map Element", "type"), 0);
    element.setU32(K_ELEMENT_ITEM_TYPE, 0);
    element.setU32(K_ELEMENT_ITEM, device);
    element.setU32(K_ELEMENT_X, left_ + ROW_STEP_X * (placed_ % PER_ROW));
    element.setU32(K_ELEMENT_Y, top_ + ROW_STEP_Y * (placed_ / PER_ROW));
    ListService::markStatus(*elements, element);
    const Outcome o = lists_.add(*elements, element, kNone, out_);  // with its label
    if (!o.ok()) return;
    ++placed_;
    // The map counts the device it shows from now on (its submaps' labels follow).
    lists_.mapCountsNewDevice(map_, device, out_);
  }

  void placeExisting(List& devices, uint32_t device) {
    if (!shownOnMap(device)) place(devices, device);
  }

  // A made-up host becomes a device with the services it answers, on the map.
  void addHost(List& devices, uint32_t host) {
    const std::string name = dottedHost(host);
    std::vector<std::pair<uint32_t, std::string>> answered;  // probe id, probe name
    const std::vector<uint32_t> skipped = request_.getU32Array(K_SKIPPED_PROBES);
    if (const List* probes = store_.find({H_ZELK, 13}))
      for (const auto& [id, flat] : probes->records) {
        const Msg p = probes->message(id);
        if (std::find(skipped.begin(), skipped.end(), id) == skipped.end() && hostAnswers(host, p))
          answered.push_back({id, p.getString(STD_NAME)});
      }
    Msg device;
    device.setString(STD_NAME, name);
    device.setU32Array(K_DEVICE_ADDRESSES, {wireOrder(host)});
    device.setU32(K_DEVICE_LOOKUP, 1);
    device.setU32(keyOf("Device", "status"), 1);
    device.setU32(keyOf("Device", "servicesCount"), static_cast<uint32_t>(answered.size()));
    device.setU32(keyOf("Device", "servicesUp"), static_cast<uint32_t>(answered.size()));
    ListService::markStatus(devices, device);
    const Outcome o = lists_.add(devices, device, kNone, out_);
    if (!o.ok()) return;
    ++added_;
    if (List* services = store_.find({H_ZELK, 17}))
      for (const auto& [probe, probeName] : answered) {
        Msg s;
        s.setString(STD_NAME, probeName + " " + name);
        s.setU32(keyOf("Service", "deviceID"), o.id);
        s.setU32(keyOf("Service", "probeID"), probe);
        s.setBool(keyOf("Service", "enabled"), true);
        s.setU32(keyOf("Service", "status"), 1);
        s.setU32(keyOf("Service", "timeSinceChanged"), now_);
        lists_.add(*services, s, kNone, out_);
      }
    place(devices, o.id);
  }

  ListService& lists_;
  Store& store_;
  uint32_t map_;
  const Msg& request_;
  uint32_t now_;
  Outbox& out_;
  uint32_t left_ = 60, top_ = 100;
  uint32_t placed_ = 0, added_ = 0;
};

}  // namespace

std::optional<Msg> ListService::discoverCommand(const Request& r, List& discoveries, Outbox& out) {
  const std::vector<uint32_t> ranges = r.msg.getU32Array(K_SCAN_NETWORKS);
  if (ranges.empty() || ranges.size() % 2) return Engine::errorReply(r.msg, ERROR_FAILED, "no scan networks");
  const DemoNetworks networks(store_);
  std::vector<HostRange> loopback, onNetworks;
  for (size_t i = 0; i < ranges.size(); i += 2) {
    const uint32_t first = hostOrder(ranges[i]), last = hostOrder(ranges[i + 1]);
    if ((first >> 24) == 127 && (last >> 24) == 127) {
      if (last < first || last - first > 255)
        return Engine::errorReply(r.msg, ERROR_FAILED, "scan network " + rangeText(first, last) + " is larger than a /24");
      loopback.push_back({first, last});
      continue;
    }
    const std::vector<HostRange> parts = networks.clip(first, last);
    if (parts.empty())
      return Engine::errorReply(r.msg, ERROR_FAILED,
                                "scan network " + rangeText(first, last) + " is outside 127.0.0.0/8" +
                                    (networks.empty() ? "" : " and the server's networks (" + networks.text() + ")"));
    onNetworks.insert(onNetworks.end(), parts.begin(), parts.end());
  }
  const uint32_t map = r.msg.getU32(STD_ID, kNone);
  const uint32_t now = clock_.seconds();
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
  for (const HostRange& range : loopback) {
    uint32_t added = 0;
    for (uint32_t h = range.first + 1; devices && h < range.last && added < HOSTS_PER_RANGE; ++h) {
      if (ownedAddress(*devices, wireOrder(h))) continue;
      Msg device;
      device.setString(STD_NAME, dottedHost(h));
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
  if (!onNetworks.empty()) {
    NetworkScan scan(*this, store_, map, r.msg, now, out);
    scan.run(onNetworks);
    placed += scan.placed();
    log_.info(r.conn, "discovery over the server's networks: " + std::to_string(scan.added()) + " hosts found");
  }
  const uint32_t first = hostOrder(ranges[0]), last = hostOrder(ranges[1]);
  if (holdDiscoveries_ && jobId != kNone && discoveries.has(jobId)) {
    Msg running;
    running.setString(K_SCAN_STRING, rangeText(first, last));
    running.setU32(K_SCAN_PROGRESS, 50);
    set(discoveries, jobId, running, out);
    if (std::find(heldDiscoveries_.begin(), heldDiscoveries_.end(), jobId) == heldDiscoveries_.end())
      heldDiscoveries_.push_back(jobId);
    log_.info(r.conn, "discovery into map " + std::to_string(map) + " held running: " + std::to_string(placed) +
                          " devices placed");
    return Engine::reply(r.msg);
  }
  if (jobId != kNone && discoveries.has(jobId)) {
    setServerFields(discoveries, jobId, scanEnd(discoveries.message(jobId), now), out);
  }
  log_.info(r.conn, "discovery into map " + std::to_string(map) + ": " + std::to_string(placed) + " devices placed");
  return Engine::reply(r.msg);
}

Msg ListService::scanEnd(const Msg& job, uint32_t now) {
  Msg end;
  end.setBool(K_SCANNING, false);
  end.setString(K_SCAN_STRING, "done");
  end.setU32(K_SCAN_PROGRESS, 100);
  const uint32_t interval = job.getU32(K_INTERVAL, 0);
  end.setU32(K_NEXT_SCAN, job.getBool(K_SINGLE_TIME) || interval == 0 ? kNone : now + interval);
  return end;
}

size_t ListService::endDiscoveries(Outbox& out) {
  List* discoveries = store_.find({H_ZELK, 11});
  size_t ended = 0;
  for (uint32_t id : heldDiscoveries_) {
    if (!discoveries || !discoveries->has(id)) continue;
    setServerFields(*discoveries, id, scanEnd(discoveries->message(id), clock_.seconds()), out);
    ++ended;
  }
  heldDiscoveries_.clear();
  return ended;
}

}  // namespace peer
