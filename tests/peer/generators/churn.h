// Endless random changes for endurance runs: at a given rate, adds, changes, moves and
// removals spread over chosen lists, made as the server's own changes (subscribers are
// notified, nothing enters the history), and a digest of a list that a client can compute
// from its mirror to prove it holds the same records.
//
//   churn 1000 seed=7 max=200 15:customField1 16 13 14:url   (control line)
//
// The operations come from a generator seeded with `seed`, one draw after another and never
// from the clock, so the same seed over the same data makes the same sequence of changes
// (only how they interleave with a client's requests depends on timing). A change renames
// a record ("churn-N") and, where a list names a string field, sets that too ("value-N");
// any record of a list can change or move (moves in ordered lists only), but only records
// the churn added itself are removed, so that what the seed's other records name stays.
// Each list fills up to `max` added records and then stays at that size (an add follows
// each removal).
//
// A list of map elements can be churned as one map: "74@MAP" adds, changes and removes the
// elements of that map only. An add is an element (a static item, name and label
// "churn-N", at a place of its own) or, one in three once the map has two items, a link
// between two of its items; a change renames an element and moves an item to a new place;
// an added item goes with the added links that end at it (each removal notified), so that
// no link of the map names an element that is gone.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lists/lists.h"
#include "store/store.h"

namespace peer {

class Churn {
 public:
  struct Target {
    Path path;
    uint32_t fieldKey = 0;  // a string field changed with the name; 0: the name only
    uint32_t mapId = 0;     // map elements: the map churned (0: a plain list)
    // The map's elements: id -> the ends of a link, or (kNone, kNone) for an item; read from
    // the list once and then kept with each change (the churn never changes an element's map).
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> onMap;
    std::vector<uint32_t> added;  // ids the churn added and has not removed
  };
  struct Counts {
    uint64_t adds = 0, sets = 0, moves = 0, removes = 0;
    uint64_t total() const { return adds + sets + moves + removes; }
  };

  // The control line "churn ..." (the words after "churn"): "off" or RATE 0 stops, "hold"
  // and "go" pause and resume it (a client that paces the churn by what it has applied),
  // else RATE [seed=N] [max=N] LIST[:FIELD]...; the answer line ("ok" or "error: why").
  std::string configure(const std::vector<std::string>& words, Store& store, uint64_t nowUs);
  bool running() const { return rate_ > 0; }
  // When step() next has work: every 10 ms while running.
  uint64_t nextDueUs() const { return lastStepUs_ + kStepUs; }
  // Makes the operations due by now (at most one second's worth at once).
  void step(uint64_t nowUs, Store& store, ListService& lists, Outbox& out);
  // Holds the churn back for the time since the last step: a client that cannot keep up
  // gets no new changes until it has read what waits for it, so that the server's queue,
  // and with it the time until a client sees a drop, stay bounded. The time held does not
  // count towards the changes due.
  void hold(uint64_t nowUs);
  uint64_t heldUs() const { return heldUs_; }
  // One operation, as step() makes them.
  void once(Store& store, ListService& lists, Outbox& out);
  const Counts& counts() const { return counts_; }
  // "changes=N adds=N sets=N moves=N removes=N rate=N held-ms=N serial=N": serial is the
  // number in the newest name given ("churn-N").
  std::string statsText() const;

  static constexpr uint64_t kStepUs = 10000;

 private:
  uint32_t rate_ = 0;
  uint32_t max_ = 200;
  uint64_t seed_ = 1;
  std::mt19937_64 random_;
  std::vector<Target> targets_;
  uint64_t startUs_ = 0, lastStepUs_ = 0, done_ = 0;
  uint64_t serial_ = 0;
  uint64_t heldUs_ = 0;
  bool holding_ = false;
  Counts counts_;

  uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(random_() % n) : 0; }
  uint32_t anyRecord(const List& list);
  // A record of the target: any of a plain list, an element of the map (items only when
  // asked), kNone when there is none.
  uint32_t anyOf(const List& list, Target& t, bool itemsOnly);
  void onceOnMap(Target& t, List& list, ListService& lists, Outbox& out, uint32_t roll, uint64_t n);
};

}  // namespace peer
