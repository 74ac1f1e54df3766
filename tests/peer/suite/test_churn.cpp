// The churn of endurance runs (random adds, changes, moves and removals from a seed) and the
// digest a client compares its mirror with (the control lines over TCP: test_server.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "generators/churn.h"
#include "store/digest.h"
#include "store/fields.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;

namespace {

const char* const kSeed =
    "list 15\n"
    "list 14\n"
    "list 13\n"
    "15 100 name=alpha customField1=one\n"
    "15 101 name=beta\n"
    "14 200 name=router\n"
    "14 201 name=switch\n"
    "14 202 name=server\n"
    "13 300 name=ping\n";

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string word;
  while (in >> word) w.push_back(word);
  return w;
}

// A subscriber's copy of one list, kept from the notifications alone: id -> name and
// field, and for an ordered list the order, each record put before the one it names.
struct Model {
  bool ordered = false;
  uint32_t fieldKey = 0;
  std::map<uint32_t, std::pair<std::string, std::string>> records;
  std::vector<uint32_t> order;

  void apply(const Msg& r) {
    const uint32_t id = r.getU32(STD_ID);
    order.erase(std::remove(order.begin(), order.end(), id), order.end());
    if (r.getU32(STD_DEAD)) {
      records.erase(id);
      return;
    }
    records[id] = {r.getString(STD_NAME), fieldKey ? r.getString(fieldKey) : std::string()};
    if (!ordered) return;
    auto at = std::find(order.begin(), order.end(), r.getU32(STD_NEXTID, kNone));
    order.insert(at, id);
  }
  // The digest as the control line tells it, from this copy.
  std::string digest() const {
    std::vector<uint32_t> ids = order;
    if (!ordered)
      for (const auto& r : records) ids.push_back(r.first);
    std::string text = std::to_string(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      std::string lines;
      if (ordered) lines += "next=" + std::to_string(i + 1 < ids.size() ? ids[i + 1] : kNone) + "\n";
      const auto& r = records.at(ids[i]);
      lines += r.first + "\n";
      if (fieldKey) lines += r.second + "\n";
      char hash[17];
      snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(lines)));
      text += " " + std::to_string(ids[i]) + ":" + hash;
    }
    return text;
  }
};

const uint32_t kCustomField1 = 0x20101F58;

}  // namespace

TEST(PeerChurn, DigestHashIsFnv1a64) {
  // The published FNV-1a 64 test vectors.
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
  World w(kSeed);
  List* devices = w.services.store.find({103, 15});
  ASSERT_TRUE(devices);
  char alpha[17], beta[17];
  snprintf(alpha, sizeof alpha, "%016llx", static_cast<unsigned long long>(fnv1a64("alpha\none\n")));
  snprintf(beta, sizeof beta, "%016llx", static_cast<unsigned long long>(fnv1a64("beta\n\n")));
  EXPECT_EQ(listDigest(*devices, {kCustomField1}), std::string("2 100:") + alpha + " 101:" + beta);
  // Ordered lists: the order, and each record's follower in its hash.
  List* types = w.services.store.find({103, 14});
  char last[17];
  snprintf(last, sizeof last, "%016llx", static_cast<unsigned long long>(fnv1a64("next=4294967295\nserver\n")));
  const std::string d = listDigest(*types, {});
  EXPECT_EQ(d.substr(0, 6), "3 200:");
  EXPECT_EQ(d.substr(d.size() - 20), std::string("202:") + last);
}

TEST(PeerChurn, ConfigureLines) {
  World w(kSeed);
  Churn c;
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"", "error: churn RATE [seed=N] [max=N] LIST[:FIELD]... or churn off"},
      {"fast 15", "error: churn needs a rate (changes a second)"},
      {"100", "error: churn needs at least one list"},
      {"100 99", "error: no list 99"},
      {"100 1", "error: no list 1"},
      {"100 15:status", "error: \"status\" is no string field of \"Device\""},
      {"100 15:nosuch", "error: \"nosuch\" is no string field of \"Device\""},
      {"100 seed=x 15", "error: bad seed seed=x"},
      {"100 15@5", "error: no map element list 15"},
      {"100 15@x", "error: bad map list 15@x"},
      {"100 15@0", "error: bad map list 15@0"},
      {"100 max=0 15", "error: bad max max=0"},
      {"100 seed=3 max=5 15:customField1 14", "ok"},
      {"0", "ok"},
      {"off", "ok"},
  };
  for (const auto& k : cases) EXPECT_EQ(c.configure(words(k.line), w.services.store, 0), k.answer) << k.line;
  EXPECT_FALSE(c.running());
  EXPECT_EQ(c.configure(words("250 15"), w.services.store, 0), "ok");
  EXPECT_TRUE(c.running());
  EXPECT_EQ(c.statsText(), "changes=0 adds=0 sets=0 moves=0 removes=0 rate=250 held-ms=0 serial=0");
}

TEST(PeerChurn, SameSeedSameChangesAndSubscribersKeepEqualCopies) {
  auto run = [](const std::string& seedWord, std::vector<std::string>& seen, std::string& digests) {
    World w(kSeed);
    w.subscribe({103, 15}, 2015);
    w.subscribe({103, 14}, 2014);
    w.subscribe({103, 13}, 2013);
    Churn c;
    EXPECT_EQ(c.configure(words("1000 " + seedWord + " max=20 15:customField1 14 13"), w.services.store, 0), "ok");
    std::map<uint32_t, Model> models;
    models[2015].fieldKey = kCustomField1;
    models[2014].ordered = true;
    // The subscriber's copies start from the lists as loaded.
    for (uint32_t list : {15u, 14u, 13u})
      for (const Msg& r : w.readAll({103, list})) models[2000 + list].apply(r);
    for (int i = 0; i < 3000; ++i) c.once(w.services.store, w.services.lists, w.out);
    for (const Msg& p : w.pushes()) {
      std::vector<Msg> objs;
      EXPECT_TRUE(p.getMessageArray(STD_OBJS, objs));
      for (const Msg& r : objs) {
        models[p.getU32Array(SYS_TO).at(0)].apply(r);
        seen.push_back(std::to_string(r.getU32(STD_ID)) + (r.getU32(STD_DEAD) ? " dead" : " " + r.getString(STD_NAME)));
      }
    }
    const Churn::Counts& n = c.counts();
    EXPECT_EQ(n.total(), 3000u);
    EXPECT_GT(n.adds, 0u);
    EXPECT_GT(n.sets, 0u);
    EXPECT_GT(n.moves, 0u);
    EXPECT_GT(n.removes, 0u);
    EXPECT_EQ(seen.size(), 3000u);
    // The seed's records are still there (only added ones go), and each list holds max
    // added records once full, or one less right after a removal.
    for (uint32_t id : {100u, 101u, 200u, 201u, 202u, 300u}) EXPECT_TRUE(w.services.store.owner(id)) << id;
    const struct {
      uint32_t list;
      size_t seeded;
    } sizes[] = {{15, 2}, {14, 3}, {13, 1}};
    for (const auto& z : sizes) {
      const size_t n = w.services.store.find({103, z.list})->records.size();
      EXPECT_TRUE(n == z.seeded + 20 || n == z.seeded + 19) << z.list << ": " << n;
    }
    // Moves only in the ordered list: the unordered ones are in id order on both sides.
    EXPECT_EQ(models[2015].digest(), listDigest(*w.services.store.find({103, 15}), {kCustomField1}));
    EXPECT_EQ(models[2014].digest(), listDigest(*w.services.store.find({103, 14}), {}));
    EXPECT_EQ(models[2013].digest(), listDigest(*w.services.store.find({103, 13}), {}));
    digests = listDigest(*w.services.store.find({103, 15}), {kCustomField1}) + "|" +
              listDigest(*w.services.store.find({103, 14}), {});
  };
  std::vector<std::string> first, second, other;
  std::string d1, d2, d3;
  run("seed=7", first, d1);
  run("seed=7", second, d2);
  run("seed=8", other, d3);
  EXPECT_EQ(first, second);
  EXPECT_EQ(d1, d2);
  EXPECT_NE(first, other);
  EXPECT_NE(d1, d3);
}

TEST(PeerChurn, StepKeepsTheRateAndCatchesUpSlowly) {
  World w(kSeed);
  Churn c;
  ASSERT_EQ(c.configure(words("100 15 13"), w.services.store, 1000000), "ok");
  EXPECT_EQ(c.nextDueUs(), 1000000 + Churn::kStepUs);
  c.step(1500000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 50u);
  c.step(2000000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 100u);
  // Ten seconds late: one second's worth now, the rest is not made up in one burst.
  c.step(12000000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 200u);
  c.step(12010000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 201u);
  // Held back for half a second (a client that does not read): those changes are not due.
  c.hold(12510000);
  EXPECT_EQ(c.heldUs(), 500000u);
  c.step(12610000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 211u);
  // Paused by a client and resumed: the pause is not made up.
  ASSERT_EQ(c.configure(words("hold"), w.services.store, 0), "ok");
  c.step(12710000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 211u);
  ASSERT_EQ(c.configure(words("go"), w.services.store, 0), "ok");
  c.step(12720000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 212u);
  EXPECT_EQ(c.heldUs(), 600000u);
  // Stopped: nothing more.
  ASSERT_EQ(c.configure(words("off"), w.services.store, 0), "ok");
  c.step(20000000, w.services.store, w.services.lists, w.out);
  EXPECT_EQ(c.counts().total(), 212u);
}

// One map's elements churned: only that map's elements change, its links always join two
// items of the map that exist (an item goes with the added links that end at it), items
// move, and the digest of the map (u32 fields in decimal, the records of the map only)
// equals a subscriber's copy made from the notifications.
TEST(PeerChurn, AMapsElementsChurnedKeepItsLinksWhole) {
  const char* const seed =
      "list 10\n"
      "list 74\n"
      "10 50 name=churned type=\"Network Map Element\"\n"
      "10 51 name=other type=\"Network Map Element\"\n"
      "74 500 name=a mapID=50 type=0 itemType=3 itemX=10 itemY=10 label=a\n"
      "74 501 name=b mapID=50 type=0 itemType=3 itemX=90 itemY=10 label=b\n"
      "74 502 name=ab mapID=50 type=1 linkFrom=500 linkTo=501\n"
      "74 600 name=elsewhere mapID=51 type=0 itemType=3 itemX=5 itemY=5 label=elsewhere\n";
  World w(seed);
  w.subscribe({103, 74}, 2074);
  auto key = [](const char* name) { return findField("Network Map Element", name)->key; };
  const uint32_t kMap = key("mapID"), kType = key("type"), kX = key("itemX"), kY = key("itemY"),
                 kFrom = key("linkFrom"), kTo = key("linkTo");
  std::map<uint32_t, Msg> copy;
  for (const Msg& r : w.readAll({103, 74})) copy[r.getU32(STD_ID)] = r;
  Churn c;
  ASSERT_EQ(c.configure(words("1000 seed=3 max=20 74@50"), w.services.store, 0), "ok");
  List* list = w.services.store.find({103, 74});
  size_t linksSeen = 0, moved = 0;
  for (int i = 0; i < 1500; ++i) {
    c.once(w.services.store, w.services.lists, w.out);
    for (const Msg& p : w.pushes()) {
      std::vector<Msg> objs;
      ASSERT_TRUE(p.getMessageArray(STD_OBJS, objs));
      for (const Msg& r : objs) {
        const uint32_t id = r.getU32(STD_ID);
        if (r.getU32(STD_DEAD)) {
          copy.erase(id);
          continue;
        }
        if (copy.count(id) && r.getU32(kType) == 0 &&
            (copy[id].getU32(kX) != r.getU32(kX) || copy[id].getU32(kY) != r.getU32(kY)))
          ++moved;
        copy[id] = r;
      }
    }
    // After every change: each link of the map joins two items of the map.
    for (const auto& r : list->records) {
      const Msg m = list->message(r.first);
      if (m.getU32(kMap) != 50 || m.getU32(kType) != 1) continue;
      ++linksSeen;
      for (uint32_t end : {m.getU32(kFrom), m.getU32(kTo)}) {
        ASSERT_TRUE(list->has(end)) << "link " << r.first << " names " << end << ", gone (change " << i << ")";
        EXPECT_EQ(list->message(end).getU32(kMap), 50u);
        EXPECT_EQ(list->message(end).getU32(kType), 0u);
      }
    }
  }
  const Churn::Counts& n = c.counts();
  EXPECT_GT(n.adds, 0u);
  EXPECT_GT(n.sets, 0u);
  EXPECT_GT(n.removes, 0u);
  EXPECT_EQ(n.moves, 0u);
  EXPECT_GT(moved, 0u);
  EXPECT_GT(linksSeen, 1500u) << "links are added";
  // The other map's element and the map's own are still there; the other one unchanged.
  for (uint32_t id : {500u, 501u, 502u, 600u}) EXPECT_TRUE(list->has(id)) << id;
  EXPECT_EQ(list->message(600).getString(STD_NAME), "elsewhere");
  // The map's digest: its records only, u32 fields in decimal, absent ones empty.
  std::string expected;
  size_t onMap = 0;
  for (const auto& r : copy) {
    if (r.second.getU32(kMap) != 50) continue;
    ++onMap;
    std::string lines = r.second.getString(STD_NAME) + "\n";
    for (uint32_t k : {kType, kX, kY, kFrom, kTo})
      lines += (r.second.has(k) ? std::to_string(r.second.getU32(k)) : std::string()) + "\n";
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(lines)));
    expected += " " + std::to_string(r.first) + ":" + hash;
  }
  EXPECT_EQ(listDigest(*list, {kType, kX, kY, kFrom, kTo}, {{kMap, 50}}), std::to_string(onMap) + expected);
}
