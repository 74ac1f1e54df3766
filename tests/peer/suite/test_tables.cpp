// The streamed tables at message level: batches at the 2560 and 3840 limits fetched the way
// the client continues them, the indexes, pushes and resets, compared with sorted vectors.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "store/digest.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

// One outage record as it travels: service, device, map, time, status (1 while active) and
// duration, each a 32-bit number. Six equal integers leave no padding, so memcmp compares exactly
// the values.
struct Row {
  uint32_t c[6];
  bool operator==(const Row& o) const { return std::memcmp(c, o.c, sizeof c) == 0; }
};

// Reads four bytes, highest first. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended, and the one to uint32_t keeps the shift by 24 out of the sign bit. There is no
// bounds check, so callers must make sure that at + 3 lies within the string.
uint32_t be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}

// Splits the raw block of a reply or push into 24-byte rows in the order they arrive. A message
// without the block gives an empty vector, so a caller that must tell "no records" from an error
// has to check isError or the count itself.
std::vector<Row> outages(const Msg& reply) {
  const Value* raw = reply.find(K_DB_RECORDS);
  std::vector<Row> rows;
  if (!raw) return rows;
  EXPECT_EQ(raw->bytes.size() % 24, 0u);
  // A length that is no multiple of 24 has already failed the check above; this bound then skips
  // the incomplete tail instead of reading past the end.
  for (size_t at = 0; at + 24 <= raw->bytes.size(); at += 24) {
    Row r;
    for (int i = 0; i < 6; ++i) r.c[i] = be32(raw->bytes, at + 4 * i);
    rows.push_back(r);
  }
  return rows;
}

// One chart record of 16 bytes: source and time as 32-bit numbers, then the value as a double.
struct Value16 {
  uint32_t source, time;
  double value;
};

std::vector<Value16> values(const Msg& reply) {
  const Value* raw = reply.find(K_DB_RECORDS);
  std::vector<Value16> out;
  if (!raw) return out;
  EXPECT_EQ(raw->bytes.size() % 16, 0u);
  for (size_t at = 0; at + 16 <= raw->bytes.size(); at += 16) {
    // The double's bit pattern is put together from its high and low words and then copied with
    // memcpy, which reinterprets the bits without breaking the aliasing rules.
    const uint64_t bits = uint64_t(be32(raw->bytes, at + 8)) << 32 | be32(raw->bytes, at + 12);
    double d;
    std::memcpy(&d, &bits, 8);
    out.push_back({be32(raw->bytes, at), be32(raw->bytes, at + 4), d});
  }
  return out;
}

// One getall of a table under [103, table], with an index name and a two-number filter. The first
// reply starts from a filter beyond every key; later ones start from the last record received. It
// goes through ask, which gives the message a fresh request id and takes the matching reply out of
// the captured messages.
Msg fetch(World& w, uint32_t table, const std::string& index, uint64_t f0, uint64_t f1, uint64_t conn = 1) {
  Msg m = request({103, table}, CMD_GETALL);
  m.setString(K_DB_INDEX, index);
  Value f;
  f.type = T_U64_ARRAY;
  f.nums = {f0, f1};
  m.setValue(K_DB_FILTER, f);
  return w.ask(m, conn);
}

// Request id 0 makes a message that expects no reply, hence onMessage here and not ask. The
// handler goes out in SYS_FROM and comes back in SYS_TO of each push, which is how the tests tell
// subscriptions of one connection apart. With CMD_UNSUBSCRIBE the same arguments end the
// subscription.
void subscribe(World& w, uint32_t table, uint32_t handler, const std::string& index, uint64_t f0, uint64_t f1,
               uint64_t conn = 1, uint32_t cmd = CMD_SUBSCRIBE) {
  Msg m = request({103, table}, cmd, 0);
  m.setU32Array(SYS_FROM, {handler});
  m.setString(K_DB_INDEX, index);
  Value f;
  f.type = T_U64_ARRAY;
  f.nums = {f0, f1};
  m.setValue(K_DB_FILTER, f);
  w.engine.onMessage(conn, m, w.out);
}

// Random outages with distinct (service, time); times repeat across services.
std::vector<Row> randomOutages(World& w, size_t n, unsigned seed) {
  // A fixed seed gives the same rows on every run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<Row> rows;
  std::set<std::pair<uint32_t, uint32_t>> keys;
  // Rows whose key was drawn before are skipped and do not count towards n. There are 40 * 3000 =
  // 120000 possible keys, so n must stay below that, and well below it to finish quickly.
  while (rows.size() < n) {
    auto next = [&](uint32_t mod) { return static_cast<uint32_t>(rng() % mod); };
    Row r{{next(40) + 1, next(12) + 1, next(5), 1600000000u + next(3000), next(2), next(1000)}};
    if (!keys.insert({r.c[0], r.c[3]}).second) continue;
    rows.push_back(r);
    char line[160];
    std::snprintf(line, sizeof line, "outage %u %u %u %u %u %u", r.c[0], r.c[1], r.c[2], r.c[3], r.c[4], r.c[5]);
    EXPECT_EQ(w.control(line), "ok") << line;
  }
  return rows;
}

// Newest first: time descending, then service descending.
std::vector<Row> sorted(std::vector<Row> rows) {
  // The distinct (service, time) pairs leave no two rows equal under this comparison, so the
  // expected order is fully determined although std::sort is not stable.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.c[3], a.c[0]) > std::tie(b.c[3], b.c[0]);
  });
  return rows;
}

}  // namespace

TEST(PeerTables, OutagesInBatchesOfAtMost2560) {
  World w("");
  const std::vector<Row> rows = randomOutages(w, 5000, 1);
  // The client's all-outages mirror: [0xffffffff, 0x7fffffff], then [service, time] of the
  // last record; it fetches again while a batch holds exactly 2560.
  std::vector<Row> got;
  std::vector<size_t> batches;
  // The filter is [service, time] while the order is time first. Both start values lie above those
  // of the generated rows, so the first batch begins at the newest outage.
  uint64_t f0 = 0xFFFFFFFF, f1 = 0x7FFFFFFF;
  // The bound of 10 only stops a server that would keep sending full batches; the loop normally
  // ends at the first short one.
  for (int i = 0; i < 10; ++i) {
    const Msg r = fetch(w, 18, "byTime", f0, f1);
    ASSERT_FALSE(isError(r));
    const std::vector<Row> batch = outages(r);
    EXPECT_EQ(r.getU32(K_DB_COUNT), batch.size());
    EXPECT_LE(r.flatSize(), kMaxFlat);
    batches.push_back(batch.size());
    got.insert(got.end(), batch.begin(), batch.end());
    if (batch.size() != kOutageBatch) break;
    // The next batch starts strictly after this record. If the server included it again, the
    // comparison of got with the sorted rows would fail on a duplicate.
    f0 = batch.back().c[0];
    f1 = batch.back().c[3];
  }
  // 5000 rows make 2560 + 2440. The second batch is short, so no third fetch follows, which the
  // server's own fetch counter confirms below.
  EXPECT_EQ(batches, (std::vector<size_t>{2560, 2440}));
  EXPECT_EQ(got, sorted(rows));
  EXPECT_EQ(w.control("db-fetches 18"), "ok 2");
}

TEST(PeerTables, ExactlyOneFullBatchNeedsAnEmptyOne) {
  World w("");
  ASSERT_EQ(w.control("generate outages 2560 10 4 2000000 30"), "ok");
  Msg r = fetch(w, 18, "byTime", 0xFFFFFFFF, 0x7FFFFFFF);
  const std::vector<Row> first = outages(r);
  ASSERT_EQ(first.size(), 2560u);
  // A full batch does not tell whether more records follow, so the client has to ask once more;
  // here all 2560 outages were in the first batch and nothing remains.
  r = fetch(w, 18, "byTime", first.back().c[0], first.back().c[3]);
  EXPECT_EQ(r.getU32(K_DB_COUNT), 0u);
  EXPECT_TRUE(outages(r).empty());
}

TEST(PeerTables, OutageIndexes) {
  World w("");
  const std::vector<Row> rows = randomOutages(w, 3000, 2);
  struct Case {
    const char* index;
    int column;  // which column the key selects
  };
  for (const Case& c : {Case{"byServiceIDAndTime", 0}, Case{"byDeviceIDAndTime", 1}, Case{"byMapIDAndTime", 2}}) {
    // The key must occur in its column: services run from 1 to 40 and devices from 1 to 12, so 7
    // fits both, but maps run only from 0 to 4.
    const uint32_t key = c.column == 2 ? 3 : 7;
    std::vector<Row> want;
    for (const Row& r : sorted(rows))
      if (r.c[c.column] == key) want.push_back(r);
    std::vector<Row> got;
    // Within one service the time alone names a record, so a plain 32-bit time is enough. Outages
    // of one device or map can share a time across services, so there the position is a 64-bit
    // number, time * 2^32 + service, and the start value is the largest signed one.
    uint64_t f1 = c.column == 0 ? 0x7FFFFFFF : 0x7FFFFFFFFFFFFFFFull;
    for (int i = 0; i < 100; ++i) {
      const std::vector<Row> batch = outages(fetch(w, 18, c.index, key, f1));
      got.insert(got.end(), batch.begin(), batch.end());
      if (batch.size() != kOutageBatch) break;
      // For a last record at time 1600000100 of service 12 the position is (1600000100 << 32) +
      // 12. The widening to uint64_t has to come before the shift, or the time would be lost.
      f1 = c.column == 0 ? batch.back().c[3] : (uint64_t(batch.back().c[3]) << 32) + batch.back().c[0];
    }
    EXPECT_EQ(got, want) << c.index;
    // Guards against a key that selects nothing, for which two empty vectors would compare equal.
    EXPECT_FALSE(want.empty());
    // Continuing from the middle gives the rest.
    const Row& mid = want[want.size() / 2];
    const uint64_t point = c.column == 0 ? mid.c[3] : (uint64_t(mid.c[3]) << 32) + mid.c[0];
    const std::vector<Row> rest = outages(fetch(w, 18, c.index, key, point));
    // The rest begins one past the middle because the record named in the filter is itself left
    // out.
    EXPECT_EQ(rest, std::vector<Row>(want.begin() + static_cast<std::ptrdiff_t>(want.size() / 2 + 1), want.end()))
        << c.index;
  }
  // An index name the table does not have and a fetch without a filter are refused with different
  // errors. The second request is built by hand because fetch always sets a filter.
  const Msg bad = fetch(w, 18, "byColour", 1, 2);
  EXPECT_EQ(bad.getU32(SYS_ERRNO), ERROR_NOTIMP);
  Msg noFilter = request({103, 18}, CMD_GETALL);
  noFilter.setString(K_DB_INDEX, "byTime");
  EXPECT_EQ(w.ask(noFilter).getU32(SYS_ERRNO), ERROR_MISSING);
}

TEST(PeerTables, ChartValuesInBatchesOfAtMost3840) {
  World w("");
  ASSERT_EQ(w.control("generate values 69 7 8000 1700000000 10"), "ok");
  ASSERT_EQ(w.control("generate values 69 8 100 1700000000 10"), "ok");
  // Only the start of the answer is compared, so the wording of the error may change freely.
  ASSERT_EQ(w.control("generate values 6 100 1700000000 10").rfind("error", 0), 0u);
  ASSERT_EQ(w.control("chart 1 7 1700000000 2.5"), "ok");  // level 1 is table 70
  ASSERT_EQ(w.control("db-count 70"), "ok 1");
  std::vector<Value16> got;
  std::vector<size_t> batches;
  // 2^32 is one more than the largest 32-bit time, so a position that excludes itself still lets
  // every possible time through.
  uint64_t f1 = 0x100000000ull;
  for (int i = 0; i < 10; ++i) {
    const Msg r = fetch(w, 69, "bySourceID", 7, f1);
    ASSERT_FALSE(isError(r));
    EXPECT_LE(r.flatSize(), kMaxFlat);
    const std::vector<Value16> batch = values(r);
    EXPECT_EQ(r.getU32(K_DB_COUNT), batch.size());
    batches.push_back(batch.size());
    got.insert(got.end(), batch.begin(), batch.end());
    if (batch.size() != kChartBatch) break;
    // The source stays fixed in the filter and its times are all different, so the last time alone
    // is enough to continue.
    f1 = batch.back().time;
  }
  // 3840 + 3840 + 320 = 8000; the short third batch ends the loop.
  EXPECT_EQ(batches, (std::vector<size_t>{3840, 3840, 320}));
  ASSERT_EQ(got.size(), 8000u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].source, 7u);
    // The start time given to generate is that of the newest value and the others go back from it:
    // index 7999 lies at 1700000000 - 79990 = 1699920010.
    EXPECT_EQ(got[i].time, 1700000000u - 10u * i);  // newest first, one every 10 s
    if (i) EXPECT_LT(got[i].time, got[i - 1].time);
  }
  // Each source follows a wave of its own: source 7 swings by 14 around 50 every four hours,
  // with a half step on every other row; source 8 differs from it at the same times.
  EXPECT_NEAR(got[1].value, 50 + 14 * std::sin((1700000000.0 - 10) * 2 * 3.14159265358979 / 14400) + 0.5, 1e-9);
  const std::vector<Value16> other = values(fetch(w, 69, "bySourceID", 8, 0x100000000ull));
  ASSERT_EQ(other.size(), 100u);
  size_t differ = 0;
  // Both sources were generated from the same start time with the same step, so equal indexes mean
  // equal times and the two values can be compared directly.
  for (size_t i = 0; i < other.size(); ++i) differ += other[i].value != got[i].value;
  EXPECT_EQ(differ, other.size());
  EXPECT_EQ(fetch(w, 69, "byTime", 7, 0x100000000ull).getU32(SYS_ERRNO), ERROR_NOTIMP);
  EXPECT_TRUE(values(fetch(w, 71, "bySourceID", 7, 0x100000000ull)).empty());
}

TEST(PeerTables, PushesGoToMatchingSubscribers) {
  World w("");
  // The first filter number selects the records a subscription hears of: service 5 for handler
  // 2001, device 9 for 2003 and source 7 for 2004. Handler 2002 watches the whole outage table.
  // Spreading them over three connections shows that each push reaches only its own.
  subscribe(w, 18, 2001, "byServiceIDAndTime", 5, 0x7FFFFFFF, 1);
  subscribe(w, 18, 2002, "byTime", 0xFFFFFFFF, 0x7FFFFFFF, 2);
  subscribe(w, 18, 2003, "byDeviceIDAndTime", 9, 0x7FFFFFFFFFFFFFFFull, 3);
  subscribe(w, 69, 2004, "bySourceID", 7, 0x100000000ull, 1);
  EXPECT_EQ(w.control("db-subscribers 18"), "ok 3");
  EXPECT_EQ(w.control("db-add 18 5 9 1 1000 1 60"), "ok");
  EXPECT_EQ(w.control("db-add 18 6 2 1 1000 1 60"), "ok");
  // An outage is identified by service and time, so a second one for service 6 at 1000 is refused.
  // Neither this nor the failed removal below may push anything, or the exact lists further down
  // would not match.
  EXPECT_EQ(w.control("db-add 18 6 2 1 1000 1 60"), "error: the key is taken");
  EXPECT_EQ(w.control("db-set 18 5 9 1 1000 0 90"), "ok");
  EXPECT_EQ(w.control("db-remove 18 5 1000"), "ok");
  EXPECT_EQ(w.control("db-remove 18 5 1000"), "error: no such record");
  EXPECT_EQ(w.control("db-add 69 7 500 3.25"), "ok");
  EXPECT_EQ(w.control("db-add 69 8 500 1"), "ok");
  // Reduces each push to its command and handler, so a whole sequence can be compared at once,
  // order included. The at(0) throws on a push without a handler instead of reading past the end.
  auto summary = [](const std::vector<Msg>& pushes) {
    std::vector<std::pair<uint32_t, uint32_t>> out;  // (command, handler)
    for (const Msg& p : pushes) out.emplace_back(p.getU32(SYS_CMD), p.getU32Array(SYS_TO).at(0));
    return out;
  };
  const std::vector<Msg> one = w.pushes(1);
  EXPECT_EQ(summary(one), (std::vector<std::pair<uint32_t, uint32_t>>{
                              {CMD_ADDOBJ, 2001}, {CMD_SETOBJ, 2001}, {CMD_REMOVEOBJ, 2001}, {CMD_ADDOBJ, 2004}}));
  // A change pushes the complete new record, not only the altered status and duration.
  const std::vector<Row> set = outages(one[1]);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0], (Row{{5, 9, 1, 1000, 0, 90}}));
  const std::vector<Value16> v = values(one[3]);
  ASSERT_EQ(v.size(), 1u);
  // 3.25 has an exact binary form, so plain equality is right here.
  EXPECT_EQ(v[0].value, 3.25);
  EXPECT_EQ(summary(w.pushes(2)), (std::vector<std::pair<uint32_t, uint32_t>>{
                                      {CMD_ADDOBJ, 2002}, {CMD_ADDOBJ, 2002}, {CMD_SETOBJ, 2002}, {CMD_REMOVEOBJ, 2002}}));
  // Device 9 belongs to the record of service 5 alone, so connection 3 sees its add, set and
  // remove but not the outage of service 6.
  EXPECT_EQ(w.pushes(3).size(), 3u);
  // Unsubscribing with the same name and filter, and closing, end the pushes.
  subscribe(w, 18, 2001, "byServiceIDAndTime", 5, 0x7FFFFFFF, 1, CMD_UNSUBSCRIBE);
  w.engine.onClosed(2);
  EXPECT_EQ(w.control("db-add 18 5 9 1 2000 1 60"), "ok");
  // The earlier calls of pushes took the old messages out, so whatever is found here was caused by
  // the last db-add. Only the subscription for device 9 on connection 3 is left to receive it.
  EXPECT_TRUE(w.pushes(1).empty());
  EXPECT_TRUE(w.pushes(2).empty());
  EXPECT_EQ(w.pushes(3).size(), 1u);
}

TEST(PeerTables, AppendedValuesFollowTheNewestAndArePushed) {
  World w("");
  ASSERT_EQ(w.control("generate values 69 7 10 1700000000 30"), "ok");
  // Subscribing after the ten values were generated leaves exactly the appended ones, 3 + 2, to be
  // pushed.
  subscribe(w, 69, 2004, "bySourceID", 7, 0x100000000ull, 1);
  // After the newest value (1700000000), 30 s apart; the answer is the last time.
  EXPECT_EQ(w.control("db-append 69 7 3"), "ok 1700000090");
  EXPECT_EQ(w.control("db-append 69 7 2 60 12.5"), "ok 1700000210");
  EXPECT_EQ(w.control("db-count 69"), "ok 15");
  const std::vector<Msg> pushed = w.pushes(1);
  ASSERT_EQ(pushed.size(), 5u);
  std::vector<uint32_t> times;
  for (const Msg& p : pushed) {
    EXPECT_EQ(p.getU32(SYS_CMD), CMD_ADDOBJ);
    const std::vector<Value16> v = values(p);
    ASSERT_EQ(v.size(), 1u);
    times.push_back(v[0].time);
    // The time has just been added, so a size above 3 means the fourth and fifth push, those of
    // the second append with its fixed value.
    if (times.size() > 3) EXPECT_EQ(v[0].value, 12.5);
  }
  // Three steps of 30 s lead to 1700000090, then two of 60 s to 1700000150 and 1700000210.
  EXPECT_EQ(times, (std::vector<uint32_t>{1700000030, 1700000060, 1700000090, 1700000150, 1700000210}));
  // A source without values starts at the server's clock (fixed here).
  EXPECT_EQ(w.control("db-append 70 9 1 600"), "ok 1700000000");
  // Each kind of bad input has its own answer: a table that holds no charts, a missing count and a
  // value that is no number.
  EXPECT_EQ(w.control("db-append 18 9 1"), "error: a chart table: 69 to 72");
  EXPECT_EQ(w.control("db-append 69 9"), "error: db-append TABLE SOURCE N [STEP [VALUE]]");
  EXPECT_EQ(w.control("db-append 69 9 1 30 x"), "error: bad value x");
}

TEST(PeerTables, ResetsOnDemandAndDuringAFetch) {
  World w("");
  ASSERT_EQ(w.control("generate outages 100"), "ok");
  subscribe(w, 18, 2001, "byTime", 0xFFFFFFFF, 0x7FFFFFFF, 1);
  subscribe(w, 18, 2002, "byTime", 0xFFFFFFFF, 0x7FFFFFFF, 2);
  // The number in the answer counts the subscriptions told of the reset. The push carries no
  // records.
  EXPECT_EQ(w.control("db-reset 18"), "ok 2");
  for (uint64_t conn : {1u, 2u}) {
    const std::vector<Msg> p = w.pushes(conn);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].getU32(SYS_CMD), CMD_DB_RESET);
    EXPECT_FALSE(p[0].has(K_DB_RECORDS));
  }
  // A reset during a fetch: pushed to the fetching connection before the batch.
  EXPECT_EQ(w.control("db-reset-on-fetch 18"), "ok");
  // Sent through onMessage and not fetch, because ask would take the reply out and the order of
  // the two messages could no longer be seen.
  w.engine.onMessage(1, [] {
    Msg m = request({103, 18}, CMD_GETALL, 41);
    m.setString(K_DB_INDEX, "byTime");
    Value f;
    f.type = T_U64_ARRAY;
    f.nums = {0xFFFFFFFF, 0x7FFFFFFF};
    m.setValue(K_DB_FILTER, f);
    return m;
  }(), w.out);
  // The pushes before were already taken out, so index 0 must be the reset and index 1 the reply
  // with request id 41.
  ASSERT_EQ(w.out.sent.size(), 2u);
  EXPECT_EQ(w.out.sent[0].msg.getU32(SYS_CMD), CMD_DB_RESET);
  EXPECT_EQ(w.out.sent[1].msg.getU32(SYS_REQID), 41u);
  EXPECT_EQ(outages(w.out.sent[1].msg).size(), 100u);
  // Drops the reset just examined; otherwise the check for a second one below would find it.
  w.out.sent.clear();
  EXPECT_EQ(outages(fetch(w, 18, "byTime", 0xFFFFFFFF, 0x7FFFFFFF)).size(), 100u);
  EXPECT_TRUE(w.pushes(1).empty());  // once only
  // An error reply to a fetch, through a rule.
  EXPECT_EQ(w.control("rule 18 getall error 0xfe0006 count=1"), "ok");
  // With count=1 the rule applies to a single getall, and the code it was given reaches the client
  // as ERROR_FAILED.
  EXPECT_EQ(fetch(w, 18, "byTime", 0xFFFFFFFF, 0x7FFFFFFF).getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(w.control("db-clear 18"), "ok");
  EXPECT_EQ(w.control("db-count 18"), "ok 0");
}

namespace {

TEST(PeerTables, RemoveResolvedDropsTheScopesResolvedOutages) {
  World w("");
  // In the db-add lines the fifth number after the table is the status. Device 9 has two resolved
  // outages and one active, device 8 one of each.
  for (const char* line : {"db-add 18 5 9 1 1000 0 60", "db-add 18 5 9 1 2000 1 0", "db-add 18 6 9 2 3000 0 30",
                           "db-add 18 7 8 2 4000 0 30", "db-add 18 7 8 2 5000 1 0"})
    ASSERT_EQ(w.control(line), "ok") << line;
  subscribe(w, 18, 2001, "byTime", 0xFFFFFFFF, 0x7FFFFFFF, 1);
  // The scope is a mode and an id: mode 1 with a device id, or mode 3 for everything. The reply
  // stays in out.sent, but pushes skips replies, so only the removals are counted.
  auto removeResolved = [&](uint32_t mode, uint32_t id) {
    Msg m = request({103, 18}, kCmdRemoveResolved, 51);
    m.setU32(K_OUTAGE_MODE, mode);
    m.setU32(K_OUTAGE_ID, id);
    w.engine.onMessage(1, m, w.out);
  };
  // One device: its resolved outages go, pushed as removed; the active one stays.
  removeResolved(1, 9);
  // 5 - 2 = 3: the outages at 1000 and 3000 are gone, while the active one at 2000 and both of
  // device 8 remain.
  EXPECT_EQ(w.control("db-count 18"), "ok 3");
  std::vector<Msg> pushes = w.pushes(1);
  ASSERT_EQ(pushes.size(), 2u);
  for (const Msg& p : pushes) {
    EXPECT_EQ(p.getU32(SYS_CMD), CMD_REMOVEOBJ);
    EXPECT_EQ(outages(p).at(0).c[1], 9u);
    EXPECT_EQ(outages(p).at(0).c[4], 0u);
  }
  // Everything: the last resolved one.
  removeResolved(3, 0xFFFFFFFF);
  EXPECT_EQ(w.control("db-count 18"), "ok 2");
  // Without the scope: an error, nothing removed.
  w.out.sent.clear();
  // The request carries neither mode nor id, so it has to fail. Clearing the captured messages
  // first makes sure that the last one belongs to this request.
  w.engine.onMessage(1, request({103, 18}, kCmdRemoveResolved, 52), w.out);
  ASSERT_FALSE(w.out.sent.empty());
  EXPECT_TRUE(isError(w.out.sent.back().msg));
  EXPECT_EQ(w.out.sent.back().msg.getU32(SYS_ERRNO), ERROR_MISSING);
}

TEST(PeerTables, ServiceOutagesAndBursts) {
  World w("");
  ASSERT_EQ(w.control("list 15"), "ok");
  ASSERT_EQ(w.control("list 17"), "ok");
  ASSERT_EQ(w.control("list 74"), "ok");
  ASSERT_EQ(w.control("15 20 name=a"), "ok");
  ASSERT_EQ(w.control("74 40 name=a mapID=700 type=0 itemType=0 itemID=20"), "ok");  // its first map
  ASSERT_EQ(w.control("17 30 name=s deviceID=20 status=2"), "ok");
  // Service 31 names device 21, which has no element on any map; its outages must therefore carry
  // map 0.
  ASSERT_EQ(w.control("17 31 name=t deviceID=21 status=1"), "ok");
  ASSERT_EQ(w.control("generate service-outages 14 10000 100"), "ok");
  const std::vector<Row> rows = outages(fetch(w, 18, "byTime", 0xFFFFFFFF, 0x7FFFFFFF));
  ASSERT_EQ(rows.size(), 14u);
  size_t active = 0;
  for (const Row& r : rows) {
    EXPECT_TRUE(r.c[0] == 30 || r.c[0] == 31);
    EXPECT_EQ(r.c[1], r.c[0] == 30 ? 20u : 21u) << "the service's device";
    EXPECT_EQ(r.c[2], r.c[0] == 30 ? 700u : 0u) << "the device's first map";
    // Compares two conditions, so it fails both for an active outage with a duration and for an
    // ended one without.
    EXPECT_EQ(r.c[5] == 0, r.c[4] == 1) << "active ones have no duration yet";
    active += r.c[4];
  }
  // Only the down service's newest outage is still active; the up service has none.
  EXPECT_EQ(active, 1u);
  EXPECT_EQ(rows[0].c[3], 10000u);
  EXPECT_EQ(rows[0].c[0], 30u);
  EXPECT_EQ(rows[0].c[4], 1u) << "the down service's newest is active";
  EXPECT_EQ(rows[1].c[4], 0u) << "the up service's outages ended";
  subscribe(w, 18, 2001, "byTime", 0xFFFFFFFF, 0x7FFFFFFF, 1);
  EXPECT_EQ(w.control("db-burst 18 25"), "ok 25");
  EXPECT_EQ(w.pushes(1).size(), 25u);
  const std::vector<Row> after = outages(fetch(w, 18, "byTime", 0xFFFFFFFF, 0x7FFFFFFF));
  // 14 + 25 = 39. The burst puts its outages after the newest at 10000, so the last of them is at
  // 10025.
  ASSERT_EQ(after.size(), 39u);
  EXPECT_EQ(after[0].c[3], 10025u) << "each newer than the newest";
  // The burst dropped again: the table it came to, and the removals pushed.
  EXPECT_EQ(w.control("db-drop-newest 18 25"), "ok 25");
  EXPECT_EQ(w.pushes(1).size(), 25u);
  const std::vector<Row> dropped = outages(fetch(w, 18, "byTime", 0xFFFFFFFF, 0x7FFFFFFF));
  ASSERT_EQ(dropped.size(), 14u);
  EXPECT_EQ(dropped[0].c[3], 10000u);
  // Asking for more than the table holds is no error: the answer gives the number really removed,
  // here the 14 left.
  EXPECT_EQ(w.control("db-drop-newest 18 99"), "ok 14");
  EXPECT_EQ(w.control("db-drop-newest 69 1"), "error: db-drop-newest 18 N");
}

}  // namespace

// The outages' digest a client compares what it shows with: the outages newest first, one
// line each; any change of a field changes it.
TEST(PeerTables, OutageDigestFollowsEveryChange) {
  World w("");
  EXPECT_EQ(w.control("db-digest 69"), "error: db-digest 18");
  // Room for 16 hex digits and the terminating zero; the format pads with zeros, so the digest
  // text has a fixed length.
  char empty[17];
  snprintf(empty, sizeof empty, "%016llx", static_cast<unsigned long long>(fnv1a64("")));
  EXPECT_EQ(w.control("db-digest 18"), std::string("ok 0 ") + empty);
  ASSERT_EQ(w.control("db-add 18 5 9 1 2000 1 0"), "ok");
  ASSERT_EQ(w.control("db-add 18 6 9 1 3000 0 60"), "ok");
  char two[17];
  snprintf(two, sizeof two, "%016llx",
           static_cast<unsigned long long>(fnv1a64("6 9 1 3000 0 60\n5 9 1 2000 1 0\n")));
  // Service 6 was added second but comes first in the hashed text, because 3000 is newer than
  // 2000. The count in front is the number of outages.
  EXPECT_EQ(w.control("db-digest 18"), std::string("ok 2 ") + two);
  ASSERT_EQ(w.control("db-set 18 5 9 1 2000 0 30"), "ok");
  // The number of outages is unchanged, so the answers can only differ in the digest.
  EXPECT_NE(w.control("db-digest 18"), std::string("ok 2 ") + two);
  ASSERT_EQ(w.control("db-remove 18 5 2000"), "ok");
  EXPECT_EQ(w.control("db-digest 18").substr(0, 5), "ok 1 ");
}
