// The generated network map (see map_generator.h).
#include "generators/map_generator.h"

#include <cstdio>
#include <set>
#include <utility>

#include "store/fields.h"
#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// Elements count up from here, so their ids stay below the first link id for up to 200000
// elements.
constexpr uint32_t kFirstElement = 100001;
constexpr uint32_t kFirstLink = 300001;

// Its own generator (the C runtime's recurrence), so that a map never depends on anything
// else the server draws.
class MapRandom {
 public:
  // Joins two 15-bit draws into one number below 2^30 before the remainder, so that n may exceed
  // 32768. The state moves two steps on each call, even when n is 0.
  uint32_t below(uint32_t n) {
    state_ = state_ * 214013u + 2531011u;
    uint32_t a = (state_ >> 16) & 0x7FFF;
    state_ = state_ * 214013u + 2531011u;
    uint32_t b = (state_ >> 16) & 0x7FFF;
    return n ? ((a << 15) | b) % n : 0;
  }

 private:
  // Each generateMap() call builds a new generator from this fixed state, which is what makes its
  // maps repeatable.
  uint32_t state_ = 34;
};

}  // namespace

// Adds the elements first, as the links name their ids, then a tree that connects them all, then
// extra links up to the count. Records added before a failure stay in the list.
bool generateMap(Store& store, ListService& lists, uint32_t mapId, size_t elements, size_t links, Outbox& out,
                 std::string* why) {
  List* maps = store.find({H_ZELK, 10});
  List* list = store.find({H_ZELK, 74});
  if (!maps || !maps->records.count(mapId)) return fail(why, "generate map: no such map " + std::to_string(mapId));
  if (!list) return fail(why, "generate map: the Network Map Element list is not declared");
  if (!elements || links + 1 < elements || links > elements * 4)
    return fail(why, "generate map: ELEMENTS above 0 and LINKS from ELEMENTS - 1 to 4 x ELEMENTS");
  auto key = [](const char* name) { return findField("Network Map Element", name)->key; };
  const uint32_t kMap = key("mapID"), kLabel = key("label"), kType = key("type"), kItemType = key("itemType");
  const uint32_t kX = key("itemX"), kY = key("itemY"), kFrom = key("linkFrom"), kTo = key("linkTo");
  // The grid fills row by row: element 40, counted from 0, starts the second row at x 100, y 200.
  const uint32_t columns = 40;
  for (size_t i = 0; i < elements; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "node-%05zu", i + 1);
    Msg f;
    f.setString(STD_NAME, name);
    f.setString(kLabel, name);
    f.setU32(kMap, mapId);
    f.setU32(kType, 0);
    f.setU32(kItemType, 3);
    f.setU32(kX, 100 + 100 * uint32_t(i % columns));
    f.setU32(kY, 100 + 100 * uint32_t(i / columns));
    Outcome o = lists.add(*list, f, kNone, out, kFirstElement + uint32_t(i));
    if (!o.ok()) return fail(why, "generate map: " + o.text);
  }
  std::set<std::pair<uint32_t, uint32_t>> made;
  MapRandom rnd;
  uint32_t nextLink = kFirstLink;
  auto link = [&](uint32_t a, uint32_t b) {
    // A self link or a pair already joined in either direction counts as success but adds nothing,
    // so false means only that the list refused the link. Callers compare made.size() to see
    // progress.
    if (a == b || made.count({a, b}) || made.count({b, a})) return true;
    made.insert({a, b});
    char name[32];
    std::snprintf(name, sizeof name, "link-%05u", nextLink - kFirstLink + 1);
    Msg f;
    f.setString(STD_NAME, name);
    f.setU32(kMap, mapId);
    f.setU32(kType, 1);
    f.setU32(kFrom, kFirstElement + a);
    f.setU32(kTo, kFirstElement + b);
    return lists.add(*list, f, kNone, out, nextLink++).ok();
  };
  // The tree: sites of 25, each element below one of the 8 before it in its site, the
  // first of a site below an element of the site before.
  const uint32_t n = uint32_t(elements);
  // The parent always has a lower index, so this makes exactly n - 1 different links. For i = 30
  // the site starts at 25 and the parent is one of 25 to 29; for i = 40 it is one of 32 to 39; for
  // i = 25, a first of its site, one of 0 to 3.
  for (uint32_t i = 1; i < n; ++i) {
    uint32_t site = i / 25 * 25;
    uint32_t parent = i == site ? (site >= 25 ? site - 25 + rnd.below(4) : 0)
                                : (i - site <= 8 ? site + rnd.below(i - site) : i - 1 - rnd.below(8));
    if (!link(i, parent)) return fail(why, "generate map: a link was refused");
  }
  // Rings and meshes between near elements until the count is reached.
  for (size_t guard = 0; made.size() < links && guard < links * 50; ++guard) {
    uint32_t a = rnd.below(n), b = a + 1 + rnd.below(12);
    if (b >= n) continue;
    if (!link(a, b)) return fail(why, "generate map: a link was refused");
  }
  return made.size() == links || fail(why, "generate map: too few near pairs for the links");
}

}  // namespace peer
