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
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lists.h"
#include "store.h"

namespace peer {

class Churn {
 public:
  struct Target {
    Path path;
    uint32_t fieldKey = 0;  // a string field changed with the name; 0: the name only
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
};

// The digest of a list for comparison with a client's mirror: "N id:hash id:hash ...", the
// records in the list's order (ids ascending in unordered lists). The hash is FNV-1a 64 (16
// hex digits) over the lines, each ended by "\n": in ordered lists "next=" and the id of the
// following record (4294967295 for the last), then the name, then each of the string fields
// given by key (an absent field is an empty line).
std::string listDigest(const List& list, const std::vector<uint32_t>& fieldKeys);
uint64_t fnv1a64(const std::string& bytes);

}  // namespace peer
