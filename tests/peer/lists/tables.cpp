/*
 * Keeps the outage and chart tables in maps sorted newest first, and serves them in two ways:
 * batches on request and pushes on change. handle manages the subscriptions and passes fetches to
 * fetch, which finds the filter point in the map and reads on from there. The add, set and remove
 * methods change the map first and then push the one record to the subscriptions that match. The
 * generators and clear change the maps without a push, so subscribers hear of that only through
 * reset.
 */
#include "lists/tables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "store/digest.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// Appends the low `bytes` bytes of v, highest first: 0x0102 with 4 bytes gives 00 00 01 02.
void putBE(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Copies the bit pattern with memcpy, since reading a double through an integer pointer is
// undefined behaviour.
uint64_t bitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// Source in the high half, time in the low half: source 2 at time 5 is 0x0000000200000005. Keys
// therefore sort by source first, which keeps the values of one source together.
uint64_t chartKey(uint32_t source, uint32_t time) { return (uint64_t(source) << 32) | time; }

}  // namespace

std::string Outage::bytes() const {
  std::string out;
  // The order of this list is the record layout: six fields of 4 bytes make the 24.
  for (uint32_t v : {service, device, third, time, status, value}) putBE(out, v, 4);
  return out;
}

std::string chartRecord(uint64_t key, double value) {
  std::string out;
  putBE(out, key, 8);
  putBE(out, bitsOf(value), 8);
  return out;
}

TableService::TableService(Log& log) : log_(log) {}

bool TableService::isTable(const std::vector<uint32_t>& path) {
  return path.size() == 2 && path[0] == H_ZELK &&
         (path[1] == kOutageTable || (path[1] >= kChartTableFirst && path[1] <= kChartTableLast));
}

void TableService::onClosed(uint64_t conn) {
  // erase returns the following iterator, so the walk survives the removals.
  for (auto it = subs_.begin(); it != subs_.end();) it = it->conn == conn ? subs_.erase(it) : std::next(it);
}

size_t TableService::size(uint32_t table) const {
  if (table == kOutageTable) return outages_.size();
  auto it = values_.find(table);
  return it == values_.end() ? 0 : it->second.size();
}

std::string TableService::outageDigest() const {
  std::string lines;
  for (const auto& e : outages_) {
    const Outage& o = e.second;
    lines += std::to_string(o.service) + " " + std::to_string(o.device) + " " + std::to_string(o.third) + " " +
             std::to_string(o.time) + " " + std::to_string(o.status) + " " + std::to_string(o.value) + "\n";
  }
  return std::to_string(outages_.size()) + " " + fnv1a64Hex(lines);
}

size_t TableService::subscribers(uint32_t table) const {
  size_t n = 0;
  for (const Sub& s : subs_) n += s.table == table;
  return n;
}

uint64_t TableService::fetches(uint32_t table) const {
  auto it = fetches_.find(table);
  return it == fetches_.end() ? 0 : it->second;
}

std::optional<Msg> TableService::handle(const Request& r, Outbox& out) {
  // Reads the second path element unchecked; isTable has to hold for the path.
  const uint32_t table = r.path[1];
  switch (r.cmd) {
    case CMD_SUBSCRIBE:
    case CMD_UNSUBSCRIBE: {
      const std::vector<uint32_t> from = r.msg.getU32Array(SYS_FROM);
      if (from.empty()) return Engine::errorReply(r.msg, ERROR_MISSING, "subscription without SYS_FROM");
      // Runs for both commands. A repeated subscribe thus replaces the old entry of the same
      // connection, handler and table instead of doubling its pushes, and an unsubscribe that
      // finds nothing is still answered as a success.
      for (auto it = subs_.begin(); it != subs_.end();)
        it = it->conn == r.conn && it->handler == from[0] && it->table == table ? subs_.erase(it) : std::next(it);
      if (r.cmd == CMD_SUBSCRIBE) {
        Sub s{r.conn, from[0], table, r.msg.getString(K_DB_INDEX), {}};
        // Without a filter the vector stays empty, which pushValue and matches each handle in
        // their own way.
        if (const Value* f = r.msg.find(K_DB_FILTER)) s.filter = f->nums;
        log_.trace(r.conn, "table " + std::to_string(table) + " subscriber " + std::to_string(from[0]) + " index \"" +
                               s.index + "\"");
        subs_.push_back(s);
      }
      return Engine::reply(r.msg);
    }
    case CMD_GETALL:
      return fetch(r, table, out);
    case kCmdRemoveResolved:
      if (table != kOutageTable) return Engine::errorReply(r.msg, ERROR_NOTIMP);
      // Tests presence, not value, because mode 0 (a service) is valid.
      if (!r.msg.find(K_OUTAGE_MODE) || !r.msg.find(K_OUTAGE_ID))
        return Engine::errorReply(r.msg, ERROR_MISSING, "Remove Resolved needs 0x100406 and 0x100407");
      // The removal and its pushes happen while the argument of this log call is built, so the
      // call cannot be dropped on its own.
      log_.info(r.conn, "resolved outages removed: " +
                            std::to_string(removeResolved(r.msg.getU32(K_OUTAGE_MODE), r.msg.getU32(K_OUTAGE_ID), out)));
      return Engine::reply(r.msg);
    default:
      return Engine::errorReply(r.msg, ERROR_NOTIMP);
  }
}

std::optional<Msg> TableService::fetch(const Request& r, uint32_t table, Outbox& out) {
  // Counted before any check, so refused fetches are included.
  ++fetches_[table];
  const std::string index = r.msg.getString(K_DB_INDEX);
  const Value* fv = r.msg.find(K_DB_FILTER);
  if (!fv || fv->nums.size() < 2) return Engine::errorReply(r.msg, ERROR_MISSING, "a fetch needs a filter of two u64");
  const uint64_t f0 = fv->nums[0], f1 = fv->nums[1];

  auto pending = resetOnFetch_.find(table);
  // The test for more than 0 matters: resetOnFetch may store 0, and decrementing that would wrap
  // to 4294967295. The reset is sent before the batch is built, and the records stay as they are.
  if (pending != resetOnFetch_.end() && pending->second > 0) {
    if (--pending->second == 0) resetOnFetch_.erase(pending);
    for (const Sub& s : subs_)
      if (s.conn == r.conn && s.table == table) out.send(s.conn, Engine::push(s.handler, CMD_DB_RESET));
    log_.info(r.conn, "reset of table " + std::to_string(table) + " pushed during a fetch");
  }

  std::string records;
  uint32_t count = 0;
  if (table == kOutageTable) {
    // The point: records strictly after it in (time, service) descending order. A time above
    // the u32 range starts at the newest record.
    uint64_t time, service;
    int select;  // 0 service, 1 device, 2 third id, 3 all
    if (index == "byServiceIDAndTime") {
      // Service 0 puts the point at the end of that second. No record of the service is lost, as a
      // service has at most one outage per time.
      select = 0, time = f1, service = 0;
    } else if (index == "byDeviceIDAndTime" || index == "byMapIDAndTime") {
      // f1 packs time and service, so that outages of one device in the same second can be split
      // between batches: (1000 << 32) | 7 continues with service 6 or lower at 1000, then with
      // earlier times.
      select = index == "byDeviceIDAndTime" ? 1 : 2, time = f1 >> 32, service = f1 & 0xFFFFFFFFu;
    } else if (index == "byTime") {
      // Here f0 is the service part of the point, not an id to select by.
      select = 3, service = f0, time = f1;
    } else {
      return Engine::errorReply(r.msg, ERROR_NOTIMP, "no index \"" + index + "\" on table 18");
    }
    auto it = outages_.begin();
    if (time <= 0xFFFFFFFFu) {
      // A plain cast would turn 0x100000000 into service 0 and skip the whole second.
      if (service > 0xFFFFFFFFu) service = 0xFFFFFFFFu;
      // In a descending map upper_bound gives the first key smaller than the point, so the record
      // at the point is not sent again.
      it = outages_.upper_bound({static_cast<uint32_t>(time), static_cast<uint32_t>(service)});
    }
    // Only records taken count towards the batch; the walk passes over the others, if need be to
    // the end of the table.
    for (; it != outages_.end() && count < kOutageBatch; ++it) {
      const Outage& o = it->second;
      const bool take = select == 3 || (select == 0 && o.service == f0) || (select == 1 && o.device == f0) ||
                        (select == 2 && o.third == f0);
      if (!take) continue;
      records += o.bytes();
      ++count;
    }
  } else {
    if (index != "bySourceID")
      return Engine::errorReply(r.msg, ERROR_NOTIMP, "no index \"" + index + "\" on table " + std::to_string(table));
    Values& values = values_[table];
    if (f0 <= 0xFFFFFFFFu) {
      // f1 may be one above the largest time, so that a fetch can start at the newest value:
      // source 5 with f1 = 0x100000000 gives 6 << 32, and the first smaller key is the newest of
      // source 5.
      const uint64_t point = (f0 << 32) + (f1 > 0x100000000ull ? 0x100000000ull : f1);
      for (auto it = values.upper_bound(point); it != values.end() && count < kChartBatch; ++it) {
        // Keys of one source are adjacent, so the first foreign key ends the batch.
        if ((it->first >> 32) != f0) break;
        records += chartRecord(it->first, it->second);
        ++count;
      }
    }
  }
  Msg reply = Engine::reply(r.msg);
  reply.setRaw(K_DB_RECORDS, toBytes(records));
  // An empty result is a normal reply with count 0, also for a source id above the u32 range.
  reply.setU32(K_DB_COUNT, count);
  log_.trace(r.conn, "batch of table " + std::to_string(table) + " (" + index + "): " + std::to_string(count) + " records");
  return reply;
}

bool TableService::matches(const Sub& s, const Outage& o) const {
  if (s.table != kOutageTable) return false;
  // A subscription without a filter compares with 0xFFFFFFFF under the three id indexes, so it
  // does not receive every outage.
  const uint64_t key = s.filter.empty() ? 0xFFFFFFFFu : s.filter[0];
  if (s.index == "byServiceIDAndTime") return o.service == key;
  if (s.index == "byDeviceIDAndTime") return o.device == key;
  if (s.index == "byMapIDAndTime") return o.third == key;
  return true;  // "byTime" and any other index: every outage
}

void TableService::pushOutage(uint32_t cmd, const Outage& o, Outbox& out) {
  for (const Sub& s : subs_)
    if (matches(s, o)) {
      Msg m = Engine::push(s.handler, cmd);
      m.setRaw(K_DB_RECORDS, toBytes(o.bytes()));
      out.send(s.conn, m);
    }
}

void TableService::pushValue(uint32_t table, uint32_t cmd, uint64_t key, double value, Outbox& out) {
  // The high half of the key is the source. The index is not looked at, and a subscription without
  // a filter gets no values.
  for (const Sub& s : subs_)
    if (s.table == table && !s.filter.empty() && s.filter[0] == (key >> 32)) {
      Msg m = Engine::push(s.handler, cmd);
      m.setRaw(K_DB_RECORDS, toBytes(chartRecord(key, value)));
      out.send(s.conn, m);
    }
}

bool TableService::addOutage(const Outage& o, Outbox& out) {
  // emplace leaves a taken key untouched, so nothing is pushed unless the outage is really new.
  if (!outages_.emplace(OutageKey{o.time, o.service}, o).second) return false;
  pushOutage(CMD_ADDOBJ, o, out);
  return true;
}

bool TableService::setOutage(const Outage& o, Outbox& out) {
  // Time and service are the key and cannot be changed here: an outage with a different time is
  // looked up as another record.
  auto it = outages_.find({o.time, o.service});
  if (it == outages_.end()) return false;
  it->second = o;
  pushOutage(CMD_SETOBJ, o, out);
  return true;
}

bool TableService::removeOutage(uint32_t service, uint32_t time, Outbox& out) {
  auto it = outages_.find({time, service});
  if (it == outages_.end()) return false;
  // Copied because the push after the erase still needs the whole record, both to match the
  // filters and to send it.
  const Outage o = it->second;
  outages_.erase(it);
  pushOutage(CMD_REMOVEOBJ, o, out);
  return true;
}

bool TableService::addValue(uint32_t table, uint32_t source, uint32_t time, double value, Outbox& out) {
  // A first value also creates the table's map.
  if (!values_[table].emplace(chartKey(source, time), value).second) return false;
  pushValue(table, CMD_ADDOBJ, chartKey(source, time), value, out);
  return true;
}

bool TableService::setValue(uint32_t table, uint32_t source, uint32_t time, double value, Outbox& out) {
  auto& values = values_[table];
  auto it = values.find(chartKey(source, time));
  if (it == values.end()) return false;
  it->second = value;
  pushValue(table, CMD_SETOBJ, it->first, value, out);
  return true;
}

bool TableService::removeValue(uint32_t table, uint32_t source, uint32_t time, Outbox& out) {
  auto& values = values_[table];
  auto it = values.find(chartKey(source, time));
  if (it == values.end()) return false;
  // Saved before the erase, since the removal push carries the value too.
  const double v = it->second;
  values.erase(it);
  pushValue(table, CMD_REMOVEOBJ, chartKey(source, time), v, out);
  return true;
}

std::optional<uint32_t> TableService::newestValue(uint32_t table, uint32_t source) const {
  auto t = values_.find(table);
  if (t == values_.end()) return std::nullopt;
  // Keys descend: the first key at or below (source, 0xffffffff).
  auto it = t->second.lower_bound(chartKey(source, 0xFFFFFFFFu));
  // The key found may belong to a lower source: asked for source 5 with only source 3 stored, the
  // search lands on 3.
  if (it == t->second.end() || (it->first >> 32) != source) return std::nullopt;
  return static_cast<uint32_t>(it->first);
}

uint32_t TableService::appendValues(uint32_t table, uint32_t source, uint32_t n, uint32_t step, uint32_t start,
                                    const std::optional<double>& value, Outbox& out) {
  if (step == 0) step = 1;
  std::optional<uint32_t> newest = newestValue(table, source);
  // With the newest at 100, step 60 and n = 3, the values go to 160, 220 and 280, and 280 is
  // returned.
  uint32_t t = newest ? *newest + step : start;
  uint32_t last = t;
  for (uint32_t i = 0; i < n; ++i, t += step) {
    // A wave of six hours around 50, so that a live chart visibly moves.
    const double v = value ? *value : 50 + 40 * std::sin(t * (2 * 3.14159265358979 / 21600));
    // A time already taken is passed over and does not become the result.
    if (addValue(table, source, t, v, out)) last = t;
  }
  return last;
}

size_t TableService::reset(uint32_t table, Outbox& out) {
  size_t n = 0;
  for (const Sub& s : subs_)
    if (s.table == table) {
      out.send(s.conn, Engine::push(s.handler, CMD_DB_RESET));
      // Counts subscriptions, not connections: one connection with two handlers adds 2.
      ++n;
    }
  return n;
}

// Subscriptions and fetch counts stay.
void TableService::clear(uint32_t table) {
  if (table == kOutageTable)
    outages_.clear();
  else
    values_.erase(table);
}

size_t TableService::removeResolved(uint32_t mode, uint32_t id, Outbox& out) {
  // Collected first, because removeOutage erases from the map this loop walks.
  std::vector<Outage> gone;
  for (const auto& [key, o] : outages_) {
    // Status 0 is resolved; other outages stay whatever the scope. A mode above 3 selects nothing.
    if (o.status != 0) continue;
    const bool inScope = mode == 3 || (mode == 0 && o.service == id) || (mode == 1 && o.device == id) ||
                         (mode == 2 && o.third == id);
    if (inScope) gone.push_back(o);
  }
  for (const Outage& o : gone) removeOutage(o.service, o.time, out);
  return gone.size();
}

size_t TableService::burstOutages(size_t n, Outbox& out) {
  // The map descends, so its first entry is the newest. In an empty table the first new outage
  // gets time 2.
  uint32_t newest = outages_.empty() ? 1 : outages_.begin()->first.first;
  for (size_t i = 0; i < n; ++i) {
    Outage o;
    o.service = static_cast<uint32_t>(i % 50) + 1;
    o.device = static_cast<uint32_t>(i % 20) + 1;
    o.third = static_cast<uint32_t>(i % 7);
    // Each outage has a later time than the one before, so no key is taken: after 1000 come 1001,
    // 1002 and so on.
    o.time = newest + 1 + static_cast<uint32_t>(i);
    o.status = 1;
    addOutage(o, out);
  }
  return n;
}

size_t TableService::dropNewestOutages(size_t n, Outbox& out) {
  size_t gone = 0;
  // Stops early on an empty table, so the result can be below n. Each turn removes the first
  // entry, which makes the next newest the first.
  while (gone < n && !outages_.empty()) {
    const Outage o = outages_.begin()->second;
    removeOutage(o.service, o.time, out);
    ++gone;
  }
  return gone;
}

void TableService::generateOutages(size_t n, uint32_t services, uint32_t devices, uint32_t newest, uint32_t step) {
  // Zero counts would make the % below undefined, and a zero step would put every outage at one
  // time.
  if (services == 0) services = 1;
  if (devices == 0) devices = 1;
  if (step == 0) step = 1;
  for (size_t i = 0; i < n; ++i) {
    Outage o;
    // With 3 services and 2 devices the pairs run 1/1, 2/2, 3/1, 1/2.
    o.service = static_cast<uint32_t>(i % services) + 1;
    o.device = static_cast<uint32_t>(i % devices) + 1;
    o.third = static_cast<uint32_t>(i % 7);
    // u32 arithmetic: newest has to be at least (n - 1) * step, or the times wrap round to huge
    // ones.
    o.time = newest - static_cast<uint32_t>(i) * step;
    // Every fifth outage is active, beginning with the newest; the others are resolved.
    o.status = i % 5 == 0 ? 1 : 0;
    o.value = static_cast<uint32_t>(i % 3600);
    outages_[{o.time, o.service}] = o;
  }
}

void TableService::generateValues(uint32_t table, uint32_t source, size_t n, uint32_t newest, uint32_t step) {
  if (step == 0) step = 1;
  auto& values = values_[table];
  for (size_t i = 0; i < n; ++i) {
    const uint32_t t = newest - static_cast<uint32_t>(i) * step;
    // A wave of its own for each source (its level, swing and period follow the source id), so
    // that the lines of one chart differ; the half steps make neighbours differ too.
    const double level = 20 + 15 * static_cast<double>(source % 5), swing = 5 + 3 * static_cast<double>(source % 4);
    const double period = 3600.0 * (4 + source % 7);
    // Assignment replaces a value already at that key, so seeding the same range again does not
    // fail.
    values[chartKey(source, t)] =
        level + swing * std::sin(t * (2 * 3.14159265358979 / period)) + 0.5 * static_cast<double>(i % 2);
  }
}

}  // namespace peer
