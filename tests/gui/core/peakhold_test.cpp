// The peak hold of the spectral scan (against a plain reference that keeps every spectrum of the
// window and takes the maximum over all of them at each update: random runs with lengths that
// change, levels that repeat, times that jump back, windows that change, and the edges), the
// chart line follower and the MIB node label.
#include "base/event.h"
#include "base/member_listener.h"
#include "gui/core/chartline_follower.h"
#include "gui/core/mibnode_label.h"
#include "gui/core/peakhold.h"
#include "model/collection.h"
#include "model/types/chart.h"
#include "model/types/mib.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every held spectrum and the maximum over all of them, recomputed at each update.
class PeakReference {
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

uint32_t peakRng;
uint32_t peakRandom(uint32_t n) {
  peakRng = peakRng * 1103515245u + 12345u;
  return ((peakRng >> 8) & 0xFFFFFF) % n;
}

struct PeakRun {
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

const PeakRun PEAK_RUNS[] = {
    {"many spectra, few levels (ties)", 1, 6000, {24}, 0, -92, -88, 0, 2000000, 30000, 0, false, false},
    {"full range of levels with gaps", 2, 6000, {16}, 0, -128, 126, 150, 500000, 40000, 0, false, false},
    {"falling staircases", 3, 3000, {8}, 0, -128, 126, 0, 2000000, 1000, 0, false, false},
    {"lengths change", 4, 6000, {0, 1, 2, 7}, 20, -100, -40, 100, 300000, 50000, 0, false, false},
    {"times jump back", 5, 6000, {12}, 0, -90, -30, 50, 400000, 60000, 100, false, false},
    {"windows change and clears", 6, 8000, {5, 6}, 5, -80, -60, 100, 1000000, 90000, 20, true, true},
    {"mostly missing", 7, 4000, {10}, 0, -128, 126, 900, 200000, 20000, 0, false, false},
    {"window of nothing", 8, 2000, {4}, 0, -70, -60, 0, 0, 5, 0, false, false},
};

vector<int8_t> levelsOf(std::initializer_list<int> v) {
  vector<int8_t> out;
  for (int b : v) out.push_back((int8_t)b);
  return out;
}
std::vector<int> levelValues(const vector<int8_t>& v) { return std::vector<int>(v.begin(), v.end()); }

class PeakHoldTest : public ::testing::Test {
protected:
  void SetUp() override { hold.setWindow(1000000); }
  uint64_t now = 10000000;
  PeakHold hold;
};

TEST_F(PeakHoldTest, MaximumPerIndexIgnoringMissingValues) {
  hold.add(levelsOf({-90, -80, 127, -70}), now);
  hold.update(now);
  EXPECT_EQ((std::vector<int>{-90, -80, -128, -70}), levelValues(hold.getResult()));
  now += 100000;
  hold.add(levelsOf({-60, -85, -100, 127}), now);
  hold.update(now);
  EXPECT_EQ((std::vector<int>{-60, -80, -100, -70}), levelValues(hold.getResult()));
}

TEST_F(PeakHoldTest, ReadingsExpireAfterTheHoldTime) {
  hold.add(levelsOf({-10, -10}), now);
  now += 400000;
  hold.add(levelsOf({-50, -20}), now);
  now += 599999;
  hold.update(now);
  EXPECT_EQ(2u, hold.size());
  EXPECT_EQ((std::vector<int>{-10, -10}), levelValues(hold.getResult()));
  // The first reading is exactly one hold time old now: not later than now - hold.
  now += 1;
  hold.update(now);
  EXPECT_EQ(1u, hold.size());
  EXPECT_EQ((std::vector<int>{-50, -20}), levelValues(hold.getResult()));
  now += 400000;
  hold.update(now);
  EXPECT_EQ(0u, hold.size());
  EXPECT_TRUE(hold.getResult().empty());
}

TEST_F(PeakHoldTest, HoldTimeZeroDropsEverythingAtTheNextUpdate) {
  hold.setWindow(0);
  hold.add(levelsOf({1, 2, 3}), now);
  hold.update(now);
  EXPECT_TRUE(hold.getResult().empty());
  EXPECT_EQ(0u, hold.size());
}

TEST_F(PeakHoldTest, AllMissingGivesMinus128) {
  hold.add(levelsOf({127, 127, 127}), now);
  hold.update(now);
  EXPECT_EQ((std::vector<int>{-128, -128, -128}), levelValues(hold.getResult()));
}

TEST_F(PeakHoldTest, NewLengthRestartsTheHistory) {
  hold.add(levelsOf({100, 100}), now);
  hold.add(levelsOf({0, 0}), now);
  hold.add(levelsOf({-5, -6, -7}), now);
  EXPECT_EQ(1u, hold.size());
  hold.update(now);
  EXPECT_EQ((std::vector<int>{-5, -6, -7}), levelValues(hold.getResult()));
}

TEST_F(PeakHoldTest, HoldTimeLongerThanTheUptime) {
  // Shortly after start the clock is smaller than the hold time; readings stay.
  hold.setWindow(5000000);
  hold.add(levelsOf({-40}), 2000);
  hold.update(3000000);
  EXPECT_EQ((std::vector<int>{-40}), levelValues(hold.getResult()));
}

TEST_F(PeakHoldTest, TimesPastTheThirtyTwoBitTickCount) {
  // The clock is 64-bit: a reading from before the point where a 32-bit millisecond tick
  // count times 1000 would wrap still ages and expires.
  const uint64_t period = 4294967296ull * 1000;
  hold.add(levelsOf({-30}), period - 500000);
  hold.update(period + 200000);
  EXPECT_EQ((std::vector<int>{-30}), levelValues(hold.getResult()));
  hold.update(period + 500000);
  EXPECT_TRUE(hold.getResult().empty());
}

class Counter : public EventListener {
public:
  void onEvent(IEvent* e) override { ++count; }
  int count = 0;
};

TEST(ChangeForwarder, FiresForItsLineAndResets) {
  Ptr<TypedCollection<ChartLine>> lines(new TypedCollection<ChartLine>(true));
  Ptr<ChartLine> a(new ChartLine), b(new ChartLine);
  a->lineColor = 0x112233;
  a->lineStyle = 2;
  a->lineOpacity = 40;
  a->fillColor = 0x445566;
  a->fillOpacity = 50;
  lines->add(a);
  lines->add(b);
  Ptr<ChangeForwarder> f(new ChangeForwarder(a, lines));
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> sub(subscribe(f->getDependee(), counter));
  EXPECT_EQ(0x112233u, f->lineColor());
  EXPECT_EQ(2u, f->lineStyle());
  EXPECT_EQ(40u, f->lineOpacity());
  EXPECT_EQ(0x445566u, f->fillColor());
  EXPECT_EQ(50u, f->fillOpacity());
  lines->emit(ENUM_CHANGED, b);
  EXPECT_EQ(0, counter->count);
  lines->emit(ENUM_CHANGED, a);
  EXPECT_EQ(1, counter->count);
  lines->reset();
  EXPECT_EQ(2, counter->count);
  // Released, the forwarder no longer listens.
  f = nullptr;
  lines->emit(ENUM_RESET, nullptr);
  EXPECT_EQ(2, counter->count);
}

TEST(ChangeForwarder, LineOutsideTheCollectionStillAnswers) {
  Ptr<TypedCollection<ChartLine>> lines(new TypedCollection<ChartLine>(true));
  Ptr<ChartLine> other(new ChartLine);
  lines->add(other);
  Ptr<ChartLine> outside(new ChartLine);
  outside->id = 77;
  outside->lineColor = 0xABCDEF;
  Ptr<ChangeForwarder> f(new ChangeForwarder(outside, lines));
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> sub(subscribe(f->getDependee(), counter));
  EXPECT_EQ(0xABCDEFu, f->lineColor());
  EXPECT_EQ(1u, f->lineStyle());  // the field's default
  lines->emit(ENUM_CHANGED, other);
  EXPECT_EQ(0, counter->count);
}

TEST(MibNodeLabel, NameAndNumber) {
  Ptr<MibNode> node(new MibNode);
  node->name = "ifDescr";
  node->oid = 2;
  string text("old");
  mibNodeLabel(text, node);
  EXPECT_STREQ("ifDescr - 2", text.c_str());
  node->oid = 4294967295u;
  mibNodeLabel(text, node);
  EXPECT_STREQ("ifDescr - 4294967295", text.c_str());
}

}  // namespace

TEST(PeakHold, RandomRunsGiveTheMaximumOfTheWindow) {
  for (const PeakRun& r : PEAK_RUNS) {
    SCOPED_TRACE(r.what);
    peakRng = r.seed;
    PeakHold hold;
    PeakReference want;
    hold.setWindow(r.window);
    want.window = r.window;
    uint64_t now = r.window / 2;
    uint32_t length = *r.lengths.begin();
    for (uint32_t step = 0; step < r.steps; ++step) {
      if (r.back && peakRandom(1000) < r.back)
        now -= peakRandom((uint32_t)(now < r.maxStep ? now + 1 : r.maxStep));
      else
        now += peakRandom((uint32_t)r.maxStep + 1);
      if (r.windowChanges && peakRandom(1000) < 10) {
        uint64_t w = peakRandom(4) ? r.window / (1 + peakRandom(4)) : r.window * 3;
        hold.setWindow(w);
        want.window = w;
      }
      if (r.clears && peakRandom(1000) < 3) {
        hold.clear();
        want.clear();
      }
      if (peakRandom(1000) < r.lengthChange) length = r.lengths.begin()[peakRandom(r.lengths.size())];
      // Mostly a spectrum and an update at the same time, as the window does; sometimes
      // only one of the two.
      uint32_t what = peakRandom(10);
      if (what != 0) {
        vector<int8_t> spectrum(length);
        for (uint32_t b = 0; b < length; ++b)
          spectrum[b] = peakRandom(1000) < r.missing ? (int8_t)127
                                                 : (int8_t)(r.lowest + (int)peakRandom(r.highest - r.lowest + 1));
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
        case 'a': hold.add(levelsOf(s.levels), s.time); break;
        case 'u':
          hold.update(s.time);
          EXPECT_EQ(hold.getResult(), levelsOf(s.levels)) << "step " << i;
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
    PeakReference want;
    hold.setWindow(window);
    want.window = window;
    uint64_t now = 0;
    for (int round = 0; round < 4; ++round)
      for (int level = 126; level >= -128; --level) {
        // The second bin rises, the third falls every other step.
        vector<int8_t> spectrum = levelsOf({level, -level - 2, level / 2});
        hold.add(spectrum, now += 10);
        want.add(spectrum, now);
        hold.update(now);
        want.update(now);
        ASSERT_EQ(hold.getResult(), want.result) << round << " " << level;
      }
  }
}
