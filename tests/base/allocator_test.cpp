// The id range allocator: the examples of its rules, a model (the set of free ids) under
// random operation sequences, and misuse reports in a child process.
#include "base/allocator.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <set>
#include <utility>
#include <vector>

namespace {

// Checks an allocator that keeps its free ids as inclusive ranges. The fixed tests trace single
// rules on small spaces: rotation, splitting, merging and search order. The random test applies
// each operation to the allocator and to Model, a plain set of free ids, and checkAgainst compares
// the two after every step, so a difference shows up at the step that caused it. Misuse ends the
// process, so those tests run a child and search its error output. rangesOf copies the free ranges
// into pairs that can be compared with literals.
std::vector<std::pair<uint32_t, uint32_t>> rangesOf(const Allocator& a) {
  std::vector<std::pair<uint32_t, uint32_t>> r;
  for (const Allocator::Range* x = a.ranges().first(); x; x = a.ranges().next(x)) r.push_back({x->from, x->to});
  return r;
}

typedef std::vector<std::pair<uint32_t, uint32_t>> Ranges;

TEST(Allocator, SingleIdSpace) {
  Allocator a;
  // Both bounds belong to the space, so this one holds a single id.
  a.init(5, 5);
  EXPECT_EQ(a.alloc(), 5u);
  EXPECT_EQ(a.getFreeCount(), 0u);
  EXPECT_TRUE(rangesOf(a).empty());
  EXPECT_EQ(a.getCurrent(), nullptr);
}

TEST(Allocator, RotationDoesNotHandOutAFreedIdAtOnce) {
  Allocator a;
  a.init(1, 10);
  EXPECT_EQ(a.alloc(), 1u);
  EXPECT_EQ(a.alloc(), 2u);
  EXPECT_EQ(a.alloc(), 3u);
  // Id 2 is now the lowest free one, but the current range is still [4,10], so the next alloc
  // gives 4.
  a.free(2);
  EXPECT_EQ(a.alloc(), 4u);
  EXPECT_EQ(rangesOf(a), (Ranges{{2, 2}, {5, 10}}));
}

TEST(Allocator, RotationWrapsToTheLowestRange) {
  Allocator a;
  a.init(1, 4);
  for (uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(a.alloc(), i);
  // The free ranges are now [1,1] and [4,4], with the second one current.
  a.free(1);
  EXPECT_EQ(a.alloc(), 4u);
  EXPECT_EQ(a.alloc(), 1u);  // the current range was used up: the lowest one follows
  EXPECT_EQ(a.getFreeCount(), 0u);
}

TEST(Allocator, MessageNumbersStartAtTheBottom) {
  Allocator a;
  a.init(0x8014, 0xBFFF);
  EXPECT_EQ(a.alloc(), 0x8014u);
  EXPECT_EQ(a.alloc(), 0x8015u);
  EXPECT_EQ(a.alloc(), 0x8016u);
  // The space holds 16364 ids, of which 16361 are left.
  EXPECT_EQ(a.getFreeCount(), 0xBFFFu - 0x8014u + 1 - 3);
}

TEST(Allocator, AllocIdSplitsAndMovesCurrentToTheLargerPart) {
  Allocator a;
  a.init(1, 10);
  EXPECT_EQ(a.allocId(5), 5u);
  EXPECT_EQ(rangesOf(a), (Ranges{{1, 4}, {6, 10}}));
  // Taking 5 leaves four ids below and five above, so current moves up.
  EXPECT_EQ(a.getCurrent()->from, 6u);
  EXPECT_EQ(a.getNext(), 6u);
  // The smaller upper part leaves current where it was.
  Allocator b;
  b.init(1, 10);
  // This leaves seven ids below and two above.
  b.allocId(8);
  EXPECT_EQ(b.getCurrent()->from, 1u);
}

TEST(Allocator, AllocRangeTakesTheLowestIdsOfTheFirstRangeThatFits) {
  Allocator a;
  a.init(1, 9);
  // With two arguments the count comes first: this takes 3, 4 and 5, and the next line returns
  // only 5.
  a.allocId(3, 3);  // free: [1,2] [6,9]
  a.free(1, 5);     // free: [1,2] [5,9]
  EXPECT_EQ(rangesOf(a), (Ranges{{1, 2}, {5, 9}}));
  uint32_t before = a.getFreeCount();
  // [1,2] is too short, so 5, 6 and 7 are taken from the next range.
  Allocator::Result r = a.allocRange(3, false);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.id, 5u);
  EXPECT_EQ(rangesOf(a), (Ranges{{1, 2}, {8, 9}}));
  EXPECT_EQ(a.getFreeCount(), before - 3);
  // Four ids are still free, but no three of them are adjacent; the failure shows in found and in
  // the id 0xFFFFFFFF.
  r = a.allocRange(3, false);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.id, 0xFFFFFFFFu);
}

TEST(Allocator, AllocRangeIn) {
  Allocator a;
  a.init(1, 100);
  a.allocId(10, 11);  // free: [1,10] [21,100]
  // Only the part of a range inside the window 5..30 counts, and the run 21..28 is the first with
  // eight ids.
  Allocator::Result r = a.allocRangeIn(5, 30, 8);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.id, 21u);  // [5,10] holds only 6
  EXPECT_EQ(rangesOf(a), (Ranges{{1, 10}, {29, 100}}));
  // The run lies in the middle of [1,10] and splits it in two.
  r = a.allocRangeIn(5, 8, 4);
  EXPECT_EQ(r.id, 5u);
  EXPECT_EQ(rangesOf(a), (Ranges{{1, 4}, {9, 10}, {29, 100}}));
  EXPECT_FALSE(a.allocRangeIn(11, 28, 1).found);
}

TEST(Allocator, FreeMergesWithNeighbours) {
  Allocator a;
  a.init(1, 10);
  for (int i = 0; i < 10; ++i) a.alloc();
  a.free(3);
  a.free(5);
  EXPECT_EQ(rangesOf(a), (Ranges{{3, 3}, {5, 5}}));
  // Id 4 closes the gap, so three ranges' worth of ids become one entry.
  a.free(4);
  EXPECT_EQ(rangesOf(a), (Ranges{{3, 5}}));
  // Returns 1 and 2, extending the range downwards; the next call extends it upwards.
  a.free(2, 1);
  a.free(6);
  EXPECT_EQ(rangesOf(a), (Ranges{{1, 6}}));
  EXPECT_EQ(a.getFreeCount(), 6u);
}

TEST(Allocator, IsAllocatedAndIteration) {
  Allocator a;
  a.init(1, 10);
  a.allocId(2);
  a.allocId(3, 6);
  EXPECT_TRUE(a.isAllocated(2));
  EXPECT_FALSE(a.isAllocated(1));
  // Ids outside the bounds count as allocated, while the iteration below visits only taken ids
  // within them.
  EXPECT_TRUE(a.isAllocated(0));
  EXPECT_TRUE(a.isAllocated(11));
  std::vector<uint32_t> ids(a.begin(), a.end());
  EXPECT_EQ(ids, (std::vector<uint32_t>{2, 6, 7, 8}));
  EXPECT_EQ(a.allocLowest(), 1u);
  std::vector<uint32_t> after(a.begin(), a.end());
  EXPECT_EQ(after, (std::vector<uint32_t>{1, 2, 6, 7, 8}));
}

TEST(Allocator, DumpListsTheFreeRanges) {
  Allocator a;
  a.init(1, 10);
  a.allocId(5);
  looptest::CoutCapture c;
  a.dump();
  EXPECT_EQ(c.str(), "free range 1-4\nfree range 6-10\n");
}

// The model: the set of free ids of a small space.
class Model {
public:
  Model(uint32_t first, uint32_t last) {
    for (uint32_t i = first; i <= last; ++i) freeIds.insert(i);
  }
  std::set<uint32_t> freeIds;
  bool runFree(uint32_t id, uint32_t n) const {
    for (uint32_t i = 0; i < n; ++i)
      if (!freeIds.count(id + i)) return false;
    return true;
  }
  void take(uint32_t id, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) freeIds.erase(id + i);
  }
  // The lowest n contiguous free ids in [low, high], or -1.
  int64_t lowestRun(uint32_t low, uint32_t high, uint32_t n) const {
    // The 64-bit counter keeps id + n - 1 from wrapping near the top of the 32-bit range. With low
    // above high the loop does not run and the result is -1.
    for (uint64_t id = low; id + n - 1 <= high; ++id)
      if (runFree((uint32_t)id, n)) return (int64_t)id;
    return -1;
  }
  // The set is sorted, so each id either extends the last range or starts a new one. The ranges
  // are therefore as long as possible, and comparing them also shows whether the allocator merged
  // its neighbours.
  Ranges ranges() const {
    Ranges r;
    for (uint32_t id : freeIds) {
      if (!r.empty() && r.back().second + 1 == id)
        r.back().second = id;
      else
        r.push_back({id, id});
    }
    return r;
  }
};

// A failed ASSERT returns only from this function, so the caller has to test HasFatalFailure to
// stop.
void checkAgainst(const Allocator& a, const Model& m, uint32_t first, uint32_t last) {
  ASSERT_EQ(rangesOf(a), m.ranges());
  ASSERT_EQ(a.getFreeCount(), m.freeIds.size());
  if (a.getFreeCount() == 0) {
    ASSERT_EQ(a.getCurrent(), nullptr);
  } else {
    bool found = false;
    for (const Allocator::Range* x = a.ranges().first(); x; x = a.ranges().next(x)) found |= x == a.getCurrent();
    ASSERT_TRUE(found) << "current is one of the ranges";
  }
  std::vector<uint32_t> allocated(a.begin(), a.end());
  std::vector<uint32_t> expected;
  for (uint32_t i = first; i <= last; ++i)
    if (!m.freeIds.count(i)) expected.push_back(i);
  ASSERT_EQ(allocated, expected);
  // Goes one id past each end, where the model has no free id and the allocator must answer
  // allocated.
  for (uint32_t i = first - 1; i <= last + 1; ++i) ASSERT_EQ(a.isAllocated(i), !m.freeIds.count(i)) << i;
}

TEST(Allocator, AgreesWithTheModelUnderRandomSequences) {
  const uint32_t first = 100, last = 299;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // Fixed seeds make a failing sequence repeatable from the seed and step it prints.
    std::mt19937 rng(seed);
    Allocator a;
    a.init(first, last);
    Model m(first, last);
    std::vector<uint32_t> taken;
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
    for (int step = 0; step < 600; ++step) {
      uint32_t op = pick(0, 9);
      // An operation whose condition does not hold falls through to the last branch, allocRangeIn,
      // which may be called in any state.
      if (op <= 2 && a.getFreeCount() > 0) {
        uint32_t id = a.alloc();
        ASSERT_TRUE(m.freeIds.count(id)) << "alloc gave a taken id " << id;
        m.take(id, 1);
      } else if (op <= 5 && !m.freeIds.empty() && m.freeIds.size() < last - first + 1) {
        // Return a random run of taken ids.
        uint32_t id = pick(first, last);
        while (m.freeIds.count(id)) id = id == last ? first : id + 1;
        uint32_t n = 1;
        while (n < 4 && id + n <= last && !m.freeIds.count(id + n)) ++n;
        a.free(n, id);
        for (uint32_t i = 0; i < n; ++i) m.freeIds.insert(id + i);
      } else if (op == 6 && !m.freeIds.empty()) {
        auto it = m.freeIds.begin();
        std::advance(it, pick(0, (uint32_t)m.freeIds.size() - 1));
        uint32_t id = *it;
        // Needs no bounds check, because ids past the end are never in the model's set.
        uint32_t n = 1;
        while (n < 3 && m.freeIds.count(id + n)) ++n;
        a.allocId(n, id);
        m.take(id, n);
      } else if (op == 7) {
        uint32_t n = pick(1, 6);
        Allocator::Result r = a.allocRange(n, false);
        // With false the result is fully determined: the start of the lowest range that holds n
        // ids.
        Ranges rs = m.ranges();
        int64_t expect = -1;
        for (auto& x : rs)
          if (x.second - x.first + 1 >= n) {
            expect = x.first;
            break;
          }
        ASSERT_EQ(r.found, expect >= 0);
        if (r.found) {
          ASSERT_EQ((int64_t)r.id, expect);
          m.take(r.id, n);
        }
      } else if (op == 8) {
        uint32_t n = pick(1, 6);
        // With true the choice of range is left open, so only its properties are checked: the run
        // is free, it begins at the start of a range, and a failure means that no run of n exists.
        // For id 100 the test of 99 passes, as 99 is not in the set.
        Allocator::Result r = a.allocRange(n, true);
        if (r.found) {
          ASSERT_TRUE(m.runFree(r.id, n));
          ASSERT_FALSE(m.freeIds.count(r.id - 1)) << "taken from the start of a range";
          m.take(r.id, n);
        } else {
          ASSERT_EQ(m.lowestRun(first, last, n), -1);
        }
      } else {
        uint32_t low = pick(first - 5, last), high = pick(low, last + 5), n = pick(1, 5);
        Allocator::Result r = a.allocRangeIn(low, high, n);
        // The window can reach five ids beyond either end, so it is cut to the space first. One
        // that lies wholly below, such as 95..97, becomes 100..97 and must find nothing.
        int64_t expect = m.lowestRun(low < first ? first : low, high > last ? last : high, n);
        ASSERT_EQ(r.found, expect >= 0);
        if (r.found) {
          ASSERT_EQ((int64_t)r.id, expect);
          m.take(r.id, n);
        }
      }
      checkAgainst(a, m, first, last);
      if (HasFatalFailure()) {
        ADD_FAILURE() << "seed " << seed << " step " << step;
        return;
      }
    }
  }
}

TEST(Allocator, RotationHandsOutIncreasingIdsUntilTheSpaceWraps) {
  Allocator a;
  a.init(1, 50);
  std::mt19937 rng(7);
  std::vector<uint32_t> held;
  uint32_t last = 0;
  int wraps = 0;
  for (int i = 0; i < 500; ++i) {
    if (a.getFreeCount() > 0 && (held.size() < 10 || rng() % 2)) {
      uint32_t id = a.alloc();
      // An id not above the previous one means that the rotation has started again from below.
      if (id <= last) ++wraps;
      last = id;
      held.push_back(id);
    } else {
      // held is not empty here: this branch runs only with at least ten ids held or with no id
      // free.
      size_t k = rng() % held.size();
      a.free(held[k]);
      held.erase(held.begin() + (long)k);
    }
  }
  // With at most a few dozen ids held, ids climb and wrap a bounded number of times.
  EXPECT_GT(wraps, 0);
  EXPECT_LT(wraps, 500 / 10);
}

// Misuse ends the process after one report line on cerr.
struct MisuseCase {
  // Passed to the child process to choose the misuse it commits.
  const char* mode;
  const char* line;  // the report after the prefix
};

class AllocatorMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(AllocatorMisuse, ReportsAndAborts) {
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, GetParam().mode);
  EXPECT_NE(r.status, 0);
  std::vector<std::string> errLines = looptest::lines(r.err);
  bool found = false;
  // The address as 0x and lower-case hexadecimal digits in every build.
  std::regex prefix("Allocator 0x[0-9a-f]+\\([0-9]+-[0-9]+:[0-9]+\\): (.*)");
  for (const std::string& l : errLines) {
    std::smatch m;
    // The pattern must match the whole line, and the text after the prefix must equal the expected
    // report exactly.
    if (std::regex_match(l, m, prefix) && m[1] == GetParam().line) found = true;
  }
  EXPECT_TRUE(found) << "stderr:\n" << r.err;
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
}

const MisuseCase misuseCases[] = {
    {"alloc-none-free", "no free ids"},
    {"free-twice", "free already free id 1"},
    {"free-out-of-bounds", "free out of bounds id 11..11"},
    {"init-reversed", "start beyond end"},
    {"alloc-taken-below", "alloc for already allocated2 5"},
    {"alloc-run-past", "alloc for already allocated3 7"},
    {"alloc-above-all", "alloc for already allocated 10"},
};
INSTANTIATE_TEST_SUITE_P(Cases, AllocatorMisuse, ::testing::ValuesIn(misuseCases));

TEST(AllocatorMisuse, PrefixCarriesTheBoundsAndFreeCount) {
  // All ten ids are free when id 1 is freed again, hence the bounds 1-10 and the count 10 in the
  // prefix.
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "free-twice");
  EXPECT_NE(r.err.find("(1-10:10): free already free id 1"), std::string::npos) << r.err;
}

}  // namespace
