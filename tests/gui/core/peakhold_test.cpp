// The peak hold of the spectral scan, the chart line follower and the MIB node label.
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

uint64_t fakeNow;
uint64_t fakeClock() { return fakeNow; }

vector<int8_t> bytes(std::initializer_list<int> v) {
  vector<int8_t> out;
  for (int b : v) out.push_back((int8_t)b);
  return out;
}
std::vector<int> values(const vector<int8_t>& v) { return std::vector<int>(v.begin(), v.end()); }

class PeakHoldTest : public ::testing::Test {
protected:
  void SetUp() override {
    fakeNow = 10000000;
    hold.clock = fakeClock;
    hold.holdTime = 1000000;
  }
  PeakHold hold;
};

TEST_F(PeakHoldTest, MaximumPerIndexIgnoringMissingValues) {
  hold.add(bytes({-90, -80, 127, -70}));
  hold.update();
  EXPECT_EQ((std::vector<int>{-90, -80, -128, -70}), values(hold.result));
  fakeNow += 100000;
  hold.add(bytes({-60, -85, -100, 127}));
  hold.update();
  EXPECT_EQ((std::vector<int>{-60, -80, -100, -70}), values(hold.result));
}

TEST_F(PeakHoldTest, ReadingsExpireAfterTheHoldTime) {
  hold.add(bytes({-10, -10}));
  fakeNow += 400000;
  hold.add(bytes({-50, -20}));
  fakeNow += 599999;
  hold.update();
  EXPECT_EQ(2u, hold.history.size());
  EXPECT_EQ((std::vector<int>{-10, -10}), values(hold.result));
  // The first reading is exactly one hold time old now: not later than now - hold.
  fakeNow += 1;
  hold.update();
  EXPECT_EQ(1u, hold.history.size());
  EXPECT_EQ((std::vector<int>{-50, -20}), values(hold.result));
  fakeNow += 400000;
  hold.update();
  EXPECT_TRUE(hold.history.empty());
  EXPECT_TRUE(hold.result.empty());
}

TEST_F(PeakHoldTest, HoldTimeZeroDropsEverythingAtTheNextUpdate) {
  hold.holdTime = 0;
  hold.add(bytes({1, 2, 3}));
  hold.update();
  EXPECT_TRUE(hold.result.empty());
  EXPECT_TRUE(hold.history.empty());
}

TEST_F(PeakHoldTest, AllMissingGivesMinus128) {
  hold.add(bytes({127, 127, 127}));
  hold.update();
  EXPECT_EQ((std::vector<int>{-128, -128, -128}), values(hold.result));
}

TEST_F(PeakHoldTest, NewLengthRestartsTheHistory) {
  hold.add(bytes({100, 100}));
  hold.add(bytes({0, 0}));
  hold.add(bytes({-5, -6, -7}));
  EXPECT_EQ(1u, hold.history.size());
  hold.update();
  EXPECT_EQ((std::vector<int>{-5, -6, -7}), values(hold.result));
}

TEST_F(PeakHoldTest, HoldTimeLongerThanTheUptime) {
  // Shortly after boot the tick count is smaller than the hold time; readings stay.
  fakeNow = 2000;
  hold.holdTime = 5000000;
  hold.add(bytes({-40}));
  fakeNow = 3000000;
  hold.update();
  EXPECT_EQ((std::vector<int>{-40}), values(hold.result));
}

TEST_F(PeakHoldTest, TickCountWrap) {
  // tickMicros wraps with the 32-bit millisecond tick; a reading from before the wrap
  // still ages and expires.
  const uint64_t period = 4294967296ull * 1000;
  fakeNow = period - 500000;
  hold.add(bytes({-30}));
  fakeNow = 200000;
  hold.update();
  EXPECT_EQ((std::vector<int>{-30}), values(hold.result));
  fakeNow = 500000;
  hold.update();
  EXPECT_TRUE(hold.result.empty());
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
