// Axis label layouts with a font of fixed-width characters: the value steps and their
// stickiness, named labels that crowd out each other, calendar-aligned ticks on the
// server's clock (expected times from Python's calendar.timegm), relative time ticks, SI
// texts and the bar chart's value axis.
#include "base/timeutil.h"
#include "client/charts/core/axis_labels.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Width is characters times perChar, so expected positions can be worked out by hand: with 6 a
// character, "100" is 18 pixels wide and "three" is 30.
struct FixedFont : AxisFont {
  int32_t perChar, line;
  FixedFont(int32_t c, int32_t l) : perChar(c), line(l) {}
  int32_t textWidth(const string& text) override { return perChar * (int32_t)text.length(); }
  int32_t lineHeight() override { return line; }
};

// Time stands still here, and the server's zone is one fixed number of seconds added to UTC, so
// tick texts come out the same on each run.
struct Clock : ServerClock {
  int64_t now, offset;
  Clock(int64_t n, int64_t o) : now(n), offset(o) {}
  int64_t serverLocalTime() const override { return now + offset; }
  int64_t toServerLocal(int64_t utc) const override { return utc + offset; }
};

// Ticks in the layout's own index order, which on the time axes below runs from the latest back to
// the earliest. The texts are copied out, so the list stays valid when the same layout is laid out
// again.
std::vector<std::pair<double, std::string>> ticksOf(AxisLabelLayout* l) {
  std::vector<std::pair<double, std::string>> out;
  for (uint32_t i = 0; i < l->tickCount(); ++i) {
    AxisTick t = l->tick(i);
    out.push_back({t.value, std::string(t.text.c_str())});
  }
  return out;
}

std::vector<double> values(AxisLabelLayout* l) {
  std::vector<double> out;
  for (auto& t : ticksOf(l)) out.push_back(t.first);
  return out;
}

}  // namespace

TEST(ValueAxisLabelLayout, StepsOfOneTwoTwoAndAHalfOrFive) {
  FixedFont font(6, 12);
  // The three flags in order: snap the ends to whole steps, keep both ends of earlier ranges, keep
  // only the end nearer zero.
  Ptr<ValueAxisLabelLayout> y = new ValueAxisLabelLayout("", true, false, false);
  ASSERT_TRUE(y->layout(ChartPair(0, 97), 12, 200, 12, &font, false));
  EXPECT_EQ(y->getStep(), 20);
  EXPECT_EQ(y->min, 0);
  EXPECT_EQ(y->max, 100);
  // 97 is snapped up to 100, so 200 pixels over 100 units give 2 pixels a unit; the two 12s do not
  // shorten the length that is scaled.
  EXPECT_DOUBLE_EQ(y->scale, 2);
  EXPECT_EQ(values(y), (std::vector<double>{0, 20, 40, 60, 80, 100}));
  // Indices 0 to 5 hold the six ticks; one past the last gives an empty text.
  EXPECT_EQ(y->tick(6).text, string());
  // Without snapping the axis keeps the data's range; the tick after 80 does not fit.
  Ptr<ValueAxisLabelLayout> loose = new ValueAxisLabelLayout("", false, false, false);
  ASSERT_TRUE(loose->layout(ChartPair(0, 97), 12, 200, 12, &font, false));
  EXPECT_EQ(loose->max, 97);
  EXPECT_EQ(values(loose), (std::vector<double>{0, 20, 40, 60, 80}));
  // Small and negative ranges.
  ASSERT_TRUE(y->layout(ChartPair(-0.013, 0.004), 12, 200, 12, &font, false));
  // The ends move outwards to whole steps: -0.013 to -0.015 and 0.004 to 0.005. Multiples of 0.005
  // have no exact binary form, hence the comparison with tolerance.
  EXPECT_DOUBLE_EQ(y->getStep(), 0.005);
  EXPECT_DOUBLE_EQ(y->min, -0.015);
  EXPECT_DOUBLE_EQ(y->max, 0.005);
}

TEST(ValueAxisLabelLayout, EmptyRangeGetsOneTickWhenItFits) {
  FixedFont font(6, 12);
  Ptr<ValueAxisLabelLayout> y = new ValueAxisLabelLayout("", false, false, false);
  ASSERT_TRUE(y->layout(ChartPair(0, 0), 12, 200, 12, &font, false));
  // A range of no width has nothing to divide the pixels by, so the scale is 0 and the layout
  // still succeeds.
  EXPECT_EQ(y->scale, 0);
  EXPECT_EQ(values(y), (std::vector<double>{0}));
}

TEST(ValueAxisLabelLayout, FailsWithoutRoom) {
  FixedFont font(6, 12);
  Ptr<ValueAxisLabelLayout> y = new ValueAxisLabelLayout("", false, false, false);
  EXPECT_FALSE(y->layout(ChartPair(0, 10), 0, 19, 0, &font, false));   // under 20 pixels
  EXPECT_FALSE(y->layout(ChartPair(0, 10), 0, 30, 0, &font, false));   // room for under 3 labels
  // The pixel arguments are those that succeed in the other tests, so only the range can make
  // these two calls fail.
  EXPECT_FALSE(y->layout(ChartPair(5, 1), 12, 200, 12, &font, false));  // reversed
  EXPECT_FALSE(y->layout(ChartPair(0, CHART_MAX * 2), 12, 200, 12, &font, false));
  EXPECT_EQ(y->tickCount(), 0u);
}

TEST(ValueAxisLabelLayout, StickyRanges) {
  FixedFont font(6, 12);
  Ptr<ValueAxisLabelLayout> sticky = new ValueAxisLabelLayout("", false, true, false);
  ASSERT_TRUE(sticky->layout(ChartPair(0, 50), 12, 200, 12, &font, false));
  // The earlier range lives in the layout object, so the order of calls matters: 10 to 20 lies
  // inside 0 to 50 and changes neither end.
  ASSERT_TRUE(sticky->layout(ChartPair(10, 20), 12, 200, 12, &font, false));
  EXPECT_EQ(sticky->min, 0);
  EXPECT_EQ(sticky->max, 50);
  Ptr<ValueAxisLabelLayout> nearZero = new ValueAxisLabelLayout("", false, false, true);
  ASSERT_TRUE(nearZero->layout(ChartPair(5, 50), 12, 200, 12, &font, false));
  ASSERT_TRUE(nearZero->layout(ChartPair(10, 20), 12, 200, 12, &font, false));
  EXPECT_EQ(nearZero->min, 5);
  EXPECT_EQ(nearZero->max, 20);  // the far end follows the data
  // The kept end still moves when data comes nearer to zero: 2 replaces 5.
  ASSERT_TRUE(nearZero->layout(ChartPair(2, 30), 12, 200, 12, &font, false));
  EXPECT_EQ(nearZero->min, 2);
  // Negative data: the upper end stays.
  Ptr<ValueAxisLabelLayout> negative = new ValueAxisLabelLayout("", false, false, true);
  ASSERT_TRUE(negative->layout(ChartPair(-50, -5), 12, 200, 12, &font, false));
  ASSERT_TRUE(negative->layout(ChartPair(-20, -10), 12, 200, 12, &font, false));
  EXPECT_EQ(negative->max, -5);
  EXPECT_EQ(negative->min, -20);
}

TEST(ValueAxisLabelLayout, TextsWithUnit) {
  Ptr<ValueAxisLabelLayout> y = new ValueAxisLabelLayout("bps", false, false, false);
  EXPECT_EQ(y->format(1500), string("1.5 Kbps"));
  EXPECT_EQ(y->format(12), string("12bps"));
}

TEST(NamedAxisLabelLayout, CrowdedLabelsGiveWayToTheFirst) {
  FixedFont font(6, 12);
  Ptr<NamedAxisLabelLayout> x = new NamedAxisLabelLayout;
  x->addLabel(1, "one");
  x->addLabel(2, "two");
  x->addLabel(3, "three");
  x->addLabel(2, "TWO");  // replaces
  // Three values over 10 pixels stand 5 apart, less than a label's height of 12 or its width of 18
  // and more. Crowding drops labels but does not make the layout fail.
  ASSERT_TRUE(x->layout(ChartPair(1, 3), 0, 10, 0, &font, false));
  EXPECT_EQ(values(x), (std::vector<double>{1}));
  ASSERT_TRUE(x->layout(ChartPair(1, 3), 0, 1000, 0, &font, true));
  EXPECT_EQ(ticksOf(x), (std::vector<std::pair<double, std::string>>{{1, "one"}, {2, "TWO"}, {3, "three"}}));
  EXPECT_EQ(x->widestTick(&font), 6 * 5);  // "three", wherever it stands
  // Labels 1 and 3 lie outside the range and give no tick, though format() below still finds the
  // text of 3.
  ASSERT_TRUE(x->layout(ChartPair(1.5, 2.5), 0, 1000, 0, &font, true));
  EXPECT_EQ(values(x), (std::vector<double>{2}));
  EXPECT_EQ(x->format(3), string("three"));
  EXPECT_EQ(x->format(4), string("4"));
  EXPECT_FALSE(x->layout(ChartPair(3, 1), 0, 10, 0, &font, false));
  EXPECT_EQ(Ptr<NamedAxisLabelLayout>(new NamedAxisLabelLayout)->widestTick(&font), 0);
}

// Steps from 2419200 (28 days) up count calendar months, not seconds: 4838400 is two months, in
// pairs that start with January, so March stays at 1 March and February goes back to 1 January.
// 29030400 is 12 times 28 days and gives 1 January of the year; twice that gives 1 January 2023.
TEST(RoundTimeToStep, CalendarBoundaries) {
  const uint32_t t = 1710510449;  // 2024-03-15 13:47:29 UTC
  struct Case {
    uint32_t step, time, expected;
  } cases[] = {
      {1, t, 1710510448},
      {15, t, 1710510435},
      {600, t, 1710510000},
      {600, 1710510000, 1710509400},  // on a boundary: the one before
      {7200, t, 1710504000},
      {86400, t, 1710460800},
      {172800, t, 1710374400},
      {2419200, t, 1709251200},
      {4838400, t, 1709251200},
      {4838400, 1707541200, 1704067200},  // February to January
      {29030400, t, 1704067200},
      {58060800, t, 1672531200},
  };
  // Each result lies strictly before its time, even for a step of 1, so rounding a result again
  // moves on to an earlier boundary.
  for (const Case& c : cases) EXPECT_EQ(roundTimeToStep(c.step, c.time), c.expected) << c.step << " " << c.time;
}

TEST(AbsoluteTimeAxisLabelLayout, AnHourOnSixHundredPixels) {
  const int64_t now = 1710510449;
  Clock clock(now, 19800);  // five and a half hours east of UTC
  FixedFont font(10, 12);   // "%H:%M" labels are 50 pixels wide
  Ptr<AbsoluteTimeAxisLabelLayout> x = new AbsoluteTimeAxisLabelLayout(&clock);
  ASSERT_TRUE(x->layout(ChartPair(now - 3600, now), 0, 600, 0, &font, true));
  EXPECT_EQ(x->getStep(), 600u);
  auto ticks = ticksOf(x);
  // The axis begins at 18:17:29 on the server, so the ticks run from 19:10 back to 18:20 and 18:10
  // falls outside.
  ASSERT_EQ(ticks.size(), 6u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    int64_t v = (int64_t)ticks[i].first;
    EXPECT_EQ((v + 19800) % 600, 0) << v;  // on ten minutes of the server's clock
    EXPECT_LE(v, now);
    EXPECT_GE(v, now - 3600);
    // The latest tick comes first, so the one before in the list is 600 seconds later. The first
    // has no neighbour, and i - 1 would wrap around.
    if (i) { EXPECT_EQ(ticks[i - 1].first - v, 600); }
  }
  // 13:47:29 UTC is 19:17:29 on the server: the first tick from the right is 19:10.
  EXPECT_EQ(ticks[0].second, "19:10");
  EXPECT_EQ(ticks[1].second, "19:00");
  EXPECT_EQ(ticks[5].second, "18:20");
  EXPECT_FALSE(x->layout(ChartPair(now, now - 1), 0, 600, 0, &font, true));
}

// Times an axis cannot name: ticks end at 1970 (an axis reaching back past it got ticks
// wrapped to 2106, without end), the last 32-bit second is the latest, and ranges no
// calendar reaches fail.
TEST(AbsoluteTimeAxisLabelLayout, RangesBeyondThirtyTwoBitTimes) {
  Clock clock(100, 0);
  FixedFont font(7, 12);
  Ptr<AbsoluteTimeAxisLabelLayout> x = new AbsoluteTimeAxisLabelLayout(&clock);
  ASSERT_TRUE(x->layout(ChartPair(-86400, 3600), 0, 600, 0, &font, true));
  // An assertion that stops the test, so that a runaway number of ticks is not walked through
  // below.
  ASSERT_LT(x->tickCount(), 40u);
  for (auto& t : ticksOf(x)) {
    EXPECT_GE(t.first, 0);
    EXPECT_LE(t.first, 3600);
  }
  ASSERT_TRUE(x->layout(ChartPair(4294960000.0, 4294967295.0), 0, 600, 0, &font, true));
  for (auto& t : ticksOf(x)) EXPECT_LE(t.first, 4294967295.0);
  // 1e300 fits no 64-bit integer, and converting such a double is undefined in C++, so the range
  // has to be refused before any conversion.
  EXPECT_FALSE(x->layout(ChartPair(0, 1e300), 0, 600, 0, &font, true));
  EXPECT_FALSE(x->layout(ChartPair(-1e300, 0), 0, 600, 0, &font, true));
  EXPECT_EQ(x->format(1e300), string());
  // Relative texts of intervals past 32 bits are clamped, not wrapped.
  Ptr<RelativeTimeAxisLabelLayout> r = new RelativeTimeAxisLabelLayout(0);
  // 2147483647 is the largest signed 32-bit number, and longer intervals share its text.
  EXPECT_EQ(r->format(1e12), r->format(2147483647.0));
  EXPECT_TRUE(r->layout(ChartPair(-1e12, 1e12), 0, 600, 0, &font, true));
}

TEST(RelativeTimeAxisLabelLayout, TicksBackFromTheEnd) {
  FixedFont font(6, 12);
  Ptr<RelativeTimeAxisLabelLayout> x = new RelativeTimeAxisLabelLayout(0);
  ASSERT_TRUE(x->layout(ChartPair(-300, -7), 0, 600, 0, &font, true));
  auto ticks = ticksOf(x);
  // Ticks fall on whole minutes before the origin, not before the axis's end at -7: -60, -120 and
  // so on to -300.
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_EQ(ticks[0], (std::pair<double, std::string>{-60, "-00:01:00"}));
  EXPECT_EQ(ticks[1], (std::pair<double, std::string>{-120, "-00:02:00"}));
  // The tick at the left edge remains even though its text is dropped, so a tick with an empty
  // text is a valid result.
  EXPECT_EQ(ticks[4].first, -300);
  EXPECT_EQ(ticks[4].second, "");  // its label would stick out at the left
  // The origin moves the values, not the texts.
  Ptr<RelativeTimeAxisLabelLayout> shifted = new RelativeTimeAxisLabelLayout(1000);
  ASSERT_TRUE(shifted->layout(ChartPair(700, 993), 0, 600, 0, &font, true));
  EXPECT_EQ(ticksOf(shifted)[0], (std::pair<double, std::string>{940, "-00:01:00"}));
  // 1090 is 90 seconds after the origin 1000; times after it carry no sign.
  EXPECT_EQ(shifted->format(1090), string("00:01:30"));
}

TEST(SwitchableAxisLabelLayout, ForwardsOrStaysEmpty) {
  FixedFont font(6, 12);
  Ptr<SwitchableAxisLabelLayout> s = new SwitchableAxisLabelLayout;
  // With no inner layout each call still answers: layout fails, there are no ticks and texts are
  // empty.
  EXPECT_FALSE(s->layout(ChartPair(0, 97), 12, 200, 12, &font, false));
  EXPECT_EQ(s->tickCount(), 0u);
  EXPECT_EQ(s->format(5), string());
  EXPECT_EQ(s->tick(0).text, string());
  s->setInner(new ValueAxisLabelLayout("", true, false, false));
  ASSERT_TRUE(s->layout(ChartPair(0, 97), 12, 200, 12, &font, false));
  // max and scale are read as members of the wrapper itself, so it must take them over from the
  // inner layout after laying it out.
  EXPECT_EQ(s->max, 100);
  EXPECT_DOUBLE_EQ(s->scale, 2);
  EXPECT_EQ(s->tickCount(), 6u);
}

TEST(FormatSiValue, Texts) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{0, "0"},         {0.0042, "4.2 m"}, {1500, "1.5 K"},   {-2, "-2"},       {999, "999"},
               {123456, "123 K"}, {2.5e6, "2.5 M"},  {7e9, "7 G"},       {3e12, "3 T"},    {-0.5, "-500 m"}};
  // Three significant digits at most, so 123456 becomes "123 K". The space belongs to the prefix:
  // 999 has neither.
  for (const Case& c : cases) EXPECT_EQ(formatSiValue(c.x), string(c.text)) << c.x;
}

TEST(BarValueAxis, StepsAndLabelColumn) {
  FixedFont font(6, 12);
  BarValueAxis axis;
  ASSERT_TRUE(axis.layout(&font, 10, 20, 300, 100, 37, 0));
  EXPECT_EQ(axis.step, 15);
  // Three steps of 15 make 45, the first multiple that holds 37, which gives the four labels 0,
  // 15, 30 and 45.
  EXPECT_EQ(axis.span, 45);
  EXPECT_EQ(axis.lowest, 0);
  EXPECT_EQ(axis.labelCount(), 4u);
  EXPECT_EQ(axis.labelText(3), string("45"));
  // Two characters of 6 pixels plus a gap of 12; the plot then starts at 10 + 24 = 34.
  EXPECT_EQ(axis.labelWidth, 12 + 12);
  EXPECT_EQ(axis.plotLeft(), 34);
  EXPECT_EQ(axis.gridY(0), 120);
  // Zero sits on the bottom edge, 20 + 100 = 120, while the top line stays 6 pixels below the top
  // edge 20, half a line height, so its label fits.
  EXPECT_EQ(axis.gridY(3), 26);
  // Negative values below zero: the widest label may be the top one.
  ASSERT_TRUE(axis.layout(&font, 0, 0, 300, 100, 1500, -20));
  EXPECT_LT(axis.lowest, 0);
  int widest = 0;
  for (uint32_t i = 0; i < axis.labelCount(); ++i)
    widest = std::max(widest, font.textWidth(axis.labelText(i)));
  EXPECT_EQ(axis.labelWidth, 12 + widest);
  // No room.
  EXPECT_FALSE(axis.layout(&font, 0, 0, 300, 6, 37, 0));
  // The label column alone needs 24 pixels, more than the 15 there are.
  EXPECT_FALSE(axis.layout(&font, 0, 0, 15, 100, 37, 0));
  BarValueAxis wide(80);
  ASSERT_TRUE(wide.layout(&font, 0, 0, 300, 100, 37, 0));
  // The width given to the constructor holds although these labels need only 24.
  EXPECT_EQ(wide.labelWidth, 80);
}
