// The spectral scan's held peak against a plain reference that keeps every spectrum of the
// window and takes the maximum over all of them at each update: random runs (lengths that
// change, levels that repeat, times that jump back, windows that change) and the edges.
#include "client/tools/core/radio_scan.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// Every held spectrum and the maximum over all of them, recomputed at each update.
class ReferencePeak {
public:
  uint64_t window = 10000000;
  void clear() {
    entries.clear();
    result.clear();
  }
  void add(const vector<int8_t>& levels, uint64_t now) {
    if (entries.size() && entries.back().levels.size() != levels.size()) entries.clear();
    entries.push_back(Entry{now, levels});
  }
  void update(uint64_t now) {
    // Oldest first, up to the first one that is young enough; nothing before the window
    // has passed once.
    uint32_t keep = 0;
    while (now > window && keep < entries.size() && entries[keep].time <= now - window) ++keep;
    entries.erase(entries.begin(), entries.begin() + keep);
    result.clear();
    if (entries.empty()) return;
    uint32_t n = entries.back().levels.size();
    result.assign(n, (int8_t)-128);
    for (const Entry& e : entries)
      for (uint32_t b = 0; b < n && b < e.levels.size(); ++b)
        if (e.levels[b] != 127 && e.levels[b] > result[b]) result[b] = e.levels[b];
  }
  uint32_t size() const { return entries.size(); }
  vector<int8_t> result;

private:
  struct Entry {
    uint64_t time;
    vector<int8_t> levels;
  };
  vector<Entry> entries;
};

uint32_t rng;
uint32_t random(uint32_t n) {
  rng = rng * 1103515245u + 12345u;
  return ((rng >> 8) & 0xFFFFFF) % n;
}

struct RandomRun {
  const char* what;
  uint32_t seed, steps;
  std::initializer_list<uint32_t> lengths;  // a spectrum takes one of these
  uint32_t lengthChange;                     // per mille of spectra that take another
  int lowest, highest;                       // levels drawn from this range ...
  uint32_t missing;                          // ... or 127, per mille
  uint64_t window, maxStep;                  // microseconds
  uint32_t back;                             // per mille of steps that go back in time
  bool windowChanges, clears;
};

const RandomRun RUNS[] = {
    {"many spectra, few levels (ties)", 1, 6000, {24}, 0, -92, -88, 0, 2000000, 30000, 0, false, false},
    {"full range of levels with gaps", 2, 6000, {16}, 0, -128, 126, 150, 500000, 40000, 0, false, false},
    {"falling staircases", 3, 3000, {8}, 0, -128, 126, 0, 2000000, 1000, 0, false, false},
    {"lengths change", 4, 6000, {0, 1, 2, 7}, 20, -100, -40, 100, 300000, 50000, 0, false, false},
    {"times jump back", 5, 6000, {12}, 0, -90, -30, 50, 400000, 60000, 100, false, false},
    {"windows change and clears", 6, 8000, {5, 6}, 5, -80, -60, 100, 1000000, 90000, 20, true, true},
    {"mostly missing", 7, 4000, {10}, 0, -128, 126, 900, 200000, 20000, 0, false, false},
    {"window of nothing", 8, 2000, {4}, 0, -70, -60, 0, 0, 5, 0, false, false},
};

}  // namespace

TEST(PeakHold, RandomRunsGiveTheMaximumOfTheWindow) {
  for (const RandomRun& r : RUNS) {
    SCOPED_TRACE(r.what);
    rng = r.seed;
    PeakHold hold;
    ReferencePeak want;
    hold.setWindow(r.window);
    want.window = r.window;
    uint64_t now = r.window / 2;
    uint32_t length = *r.lengths.begin();
    for (uint32_t step = 0; step < r.steps; ++step) {
      if (r.back && random(1000) < r.back)
        now -= random((uint32_t)(now < r.maxStep ? now + 1 : r.maxStep));
      else
        now += random((uint32_t)r.maxStep + 1);
      if (r.windowChanges && random(1000) < 10) {
        uint64_t w = random(4) ? r.window / (1 + random(4)) : r.window * 3;
        hold.setWindow(w);
        want.window = w;
      }
      if (r.clears && random(1000) < 3) {
        hold.clear();
        want.clear();
      }
      if (random(1000) < r.lengthChange) length = r.lengths.begin()[random(r.lengths.size())];
      // Mostly a spectrum and an update at the same time, as the window does; sometimes
      // only one of the two.
      uint32_t what = random(10);
      if (what != 0) {
        vector<int8_t> spectrum(length);
        for (uint32_t b = 0; b < length; ++b)
          spectrum[b] = random(1000) < r.missing ? (int8_t)127
                                                 : (int8_t)(r.lowest + (int)random(r.highest - r.lowest + 1));
        hold.add(spectrum, now);
        want.add(spectrum, now);
        ASSERT_EQ(hold.size(), want.size()) << "step " << step;
      }
      if (what != 1) {
        hold.update(now);
        want.update(now);
        ASSERT_EQ(hold.size(), want.size()) << "step " << step;
        ASSERT_EQ(hold.getResult(), want.result) << "step " << step;
      }
    }
  }
}

TEST(PeakHold, Edges) {
  struct Step {
    char op;  // 'a' add, 'u' update, 'w' window, 'c' clear
    uint64_t time;
    std::initializer_list<int> levels;  // of an add; the result after an update
    uint32_t size;                      // held after the step
  };
  struct {
    const char* what;
    std::initializer_list<Step> steps;
  } cases[] = {
      {"no bins",
       {{'a', 1, {}, 1}, {'u', 1, {}, 1}, {'a', 2, {-50}, 1}, {'u', 2, {-50}, 1}, {'a', 3, {}, 1}, {'u', 3, {}, 1}}},
      {"one bin", {{'a', 1, {-50}, 1}, {'a', 2, {-60}, 2}, {'u', 2, {-50}, 2}, {'u', 10000001, {-60}, 1}}},
      {"equal levels: the younger one holds",
       {{'a', 1, {-50, -50}, 1}, {'a', 5, {-50, -70}, 2}, {'u', 10000001, {-50, -70}, 1}}},
      {"an entry goes at exactly now - window",
       {{'a', 100, {-40}, 1}, {'a', 200, {-60}, 2}, {'u', 10000099, {-40}, 2}, {'u', 10000100, {-60}, 1}}},
      {"nothing goes before the window has passed once",
       {{'a', 0, {-40}, 1}, {'u', 10000000, {-40}, 1}, {'u', 10000001, {}, 0}}},
      {"all missing gives -128", {{'a', 1, {127, -30}, 1}, {'a', 2, {127, 127}, 2}, {'u', 2, {-128, -30}, 2}}},
      {"-128 is a level like others", {{'a', 1, {-128, 126}, 1}, {'u', 1, {-128, 126}, 1}}},
      {"another length starts over",
       {{'a', 1, {-10, -10, -10}, 1}, {'a', 2, {-90, -90}, 1}, {'u', 2, {-90, -90}, 1}, {'a', 3, {-80, -95}, 2},
        {'u', 3, {-80, -90}, 2}}},
      {"another length after all expired",
       {{'a', 1, {-10}, 1}, {'u', 20000000, {}, 0}, {'a', 20000000, {-20, -30}, 1}, {'u', 20000000, {-20, -30}, 1}}},
      {"an older entry behind a younger one waits for it",
       {{'a', 5000000, {-10}, 1}, {'a', 1000, {-20}, 2}, {'u', 14000000, {-10}, 2}, {'u', 15000000, {}, 0}}},
      {"a shorter window drops at the next update",
       {{'a', 1000000, {-10}, 1}, {'a', 2000000, {-20}, 2}, {'w', 500000, {}, 2}, {'u', 2000000, {-20}, 1}}},
      {"clear", {{'a', 1, {-10}, 1}, {'c', 0, {}, 0}, {'u', 1, {}, 0}, {'a', 2, {-30}, 1}, {'u', 2, {-30}, 1}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    PeakHold hold;
    hold.setWindow(10000000);
    uint32_t i = 0;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case 'a': hold.add(levels(s.levels), s.time); break;
        case 'u':
          hold.update(s.time);
          EXPECT_EQ(hold.getResult(), levels(s.levels)) << "step " << i;
          break;
        case 'w': hold.setWindow(s.time); break;
        case 'c': hold.clear(); break;
      }
      EXPECT_EQ(hold.size(), s.size) << "step " << i;
      ++i;
    }
  }
}

// Falling staircases of every level, each spectrum a candidate of its bin until it
// expires: windows that hold part of a staircase and more than a whole one (255 levels).
TEST(PeakHold, FallingStaircases) {
  for (uint64_t window : {1000u, 2600u, 100000u}) {
    SCOPED_TRACE(window);
    PeakHold hold;
    ReferencePeak want;
    hold.setWindow(window);
    want.window = window;
    uint64_t now = 0;
    for (int round = 0; round < 4; ++round)
      for (int level = 126; level >= -128; --level) {
        // The second bin rises, the third falls every other step.
        vector<int8_t> spectrum = levels({level, -level - 2, level / 2});
        hold.add(spectrum, now += 10);
        want.add(spectrum, now);
        hold.update(now);
        want.update(now);
        ASSERT_EQ(hold.getResult(), want.result) << round << " " << level;
      }
  }
}
