// The streamed tables: outages [103, 18] (24-byte records of six big-endian u32) and chart
// values [103, 69..72] (16-byte records: big-endian key = source << 32 | time, then the
// value's 64-bit pattern). Fetches answer batches of at most 61440 bytes of records, newest
// first after the filter point; subscribers get single-record pushes and resets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lists/engine.h"
#include "wire/log.h"

namespace peer {

constexpr uint32_t kOutageTable = 18;
constexpr uint32_t kChartTableFirst = 69;  // 69 raw, 70 10 min, 71 2 hours, 72 1 day
constexpr uint32_t kChartTableLast = 72;
constexpr size_t kOutageBatch = 2560;      // 61440 / 24
constexpr size_t kChartBatch = 3840;       // 61440 / 16

struct Outage {
  uint32_t service = 0, device = 0, third = 0, time = 0, status = 0, value = 0;
  std::string bytes() const;  // the 24-byte record
};

class TableService {
 public:
  explicit TableService(Log& log);

  static bool isTable(const std::vector<uint32_t>& path);
  std::optional<Msg> handle(const Request& r, Outbox& out);
  void onClosed(uint64_t conn);

  // Outages, keyed by (service, time). add fails on a taken key, set and remove on a missing one.
  bool addOutage(const Outage& o, Outbox& out);
  bool setOutage(const Outage& o, Outbox& out);
  bool removeOutage(uint32_t service, uint32_t time, Outbox& out);
  // Chart values of one table (69..72), keyed by (source, time).
  bool addValue(uint32_t table, uint32_t source, uint32_t time, double value, Outbox& out);
  bool setValue(uint32_t table, uint32_t source, uint32_t time, double value, Outbox& out);
  bool removeValue(uint32_t table, uint32_t source, uint32_t time, Outbox& out);
  // n new values of a source after its newest one in the table (the first at `start` when it
  // has none), `step` seconds apart, each pushed as it is added; the values follow a slow
  // wave unless one is given. The time of the last one.
  uint32_t appendValues(uint32_t table, uint32_t source, uint32_t n, uint32_t step, uint32_t start,
                        const std::optional<double>& value, Outbox& out);
  // The newest time of a source in the table, if it has values there.
  std::optional<uint32_t> newestValue(uint32_t table, uint32_t source) const;
  // Command 19 to every subscriber of the table; the records stay.
  size_t reset(uint32_t table, Outbox& out);
  void clear(uint32_t table);

  // Seeds without pushes: n outages of services 1..services over devices 1..devices, one
  // every `step` seconds back from `newest`; n values of a source, `step` seconds apart.
  void generateOutages(size_t n, uint32_t services, uint32_t devices, uint32_t newest, uint32_t step);
  // One outage without a push (a seed's), replacing one of the same (service, time).
  void putOutage(const Outage& o) { outages_[{o.time, o.service}] = o; }
  // Every outage, newest first.
  std::vector<Outage> allOutages() const {
    std::vector<Outage> all;
    for (const auto& entry : outages_) all.push_back(entry.second);
    return all;
  }
  // Command 1 of [103, 18], "Remove Resolved": the resolved outages of the scope (u32
  // 0x100406: 0 a service, 1 a device, 2 a map (the third id), 3 all; u32 0x100407 the id)
  // go, each pushed as removed to the matching subscribers. The number removed.
  size_t removeResolved(uint32_t mode, uint32_t id, Outbox& out);
  // n new active outages after the newest one (services 1..50, devices 1..20), each pushed
  // as added; the number added.
  size_t burstOutages(size_t n, Outbox& out);
  // Removes the n newest outages (what a burst added), their removal pushed: how many went.
  size_t dropNewestOutages(size_t n, Outbox& out);
  void generateValues(uint32_t table, uint32_t source, size_t n, uint32_t newest, uint32_t step);

  size_t size(uint32_t table) const;
  // "N HASH": the outages newest first, FNV-1a 64 (16 hex digits) over one line each,
  // "SERVICE DEVICE THIRD TIME STATUS VALUE" in decimal, ended by "\n" (a client compares
  // what it shows).
  std::string outageDigest() const;
  size_t subscribers(uint32_t table) const;
  uint64_t fetches(uint32_t table) const;

  // The next n fetches of the table get a reset pushed to the asking connection first.
  void resetOnFetch(uint32_t table, uint32_t n) { resetOnFetch_[table] = n; }

 private:
  struct Sub {
    uint64_t conn;
    uint32_t handler;
    uint32_t table;
    std::string index;
    std::vector<uint64_t> filter;
  };
  // Outages newest first: (time, service) descending.
  using OutageKey = std::pair<uint32_t, uint32_t>;
  using Values = std::map<uint64_t, double, std::greater<uint64_t>>;

  std::optional<Msg> fetch(const Request& r, uint32_t table, Outbox& out);
  bool matches(const Sub& s, const Outage& o) const;
  void pushOutage(uint32_t cmd, const Outage& o, Outbox& out);
  void pushValue(uint32_t table, uint32_t cmd, uint64_t key, double value, Outbox& out);

  Log& log_;
  std::map<OutageKey, Outage, std::greater<OutageKey>> outages_;
  std::map<uint32_t, Values> values_;
  std::vector<Sub> subs_;
  std::map<uint32_t, uint32_t> resetOnFetch_;
  std::map<uint32_t, uint64_t> fetches_;
};

std::string chartRecord(uint64_t key, double value);

}  // namespace peer
