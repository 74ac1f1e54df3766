// Bar arithmetic: groups summed in name order, the largest kept and "other" taking the
// n-th place, and the fit of the columns: a narrow view switches to two label rows and then
// keeps fewer groups plus "other".
#include "client/charts/core/bar_layout.h"
#include <gtest/gtest.h>
#include <string>

namespace bar_layout_test {

namespace {

// Every character 6 pixels wide, lines 12 pixels high.
struct FixedFont : AxisFont {
  int32_t textWidth(const string& text) override { return 6 * (int32_t)text.length(); }
  int32_t lineHeight() override { return 12; }
};

vector<BarGroup> twelve() {
  vector<BarGroup> g;
  for (uint32_t i = 12; i >= 1; --i) {
    char name[8];
    snprintf(name, sizeof name, "g%02u", i);
    addToBarGroups(g, name, vector<uint32_t>{i * 10, i * 4, i * 6});
  }
  return g;
}

}  // namespace

TEST(BarGroups, SummedPerSeriesInNameOrder) {
  vector<BarGroup> g;
  addToBarGroups(g, "b", {1, 2});
  addToBarGroups(g, "a", {5, 0});
  addToBarGroups(g, "b", {3, 9});
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].name, string("a"));
  EXPECT_EQ(g[1].totals[0], 4u);
  EXPECT_EQ(g[1].totals[1], 11u);
  EXPECT_EQ(g[1].largest, 11u);
  addToBarGroups(g, "a", {0xFFFFFFFFu, 0});
  EXPECT_EQ(g[0].totals[0], 0xFFFFFFFFu);
}

TEST(BarGroups, OtherTakesTheNthPlace) {
  vector<BarGroup> g = twelve();
  barGroupSmall(g, 4);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[0].name, string("g10"));
  EXPECT_EQ(g[1].name, string("g11"));
  EXPECT_EQ(g[2].name, string("g12"));
  EXPECT_EQ(g[3].name, string("other"));
  // 1 .. 9 summed: 45 times the factors.
  EXPECT_EQ(g[3].totals[0], 450u);
  EXPECT_EQ(g[3].totals[1], 180u);
  EXPECT_EQ(g[3].largest, 450u);
  // A second pass starts "other" from the one left at the end.
  barGroupSmall(g, 2);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].name, string("g12"));
  EXPECT_EQ(g[1].name, string("other"));
  EXPECT_EQ(g[1].totals[0], 450u + 100 + 110);
  // Few enough groups: nothing changes; zero groups go.
  vector<BarGroup> few;
  addToBarGroups(few, "x", {0, 0});
  addToBarGroups(few, "y", {1, 0});
  barGroupSmall(few, 5);
  ASSERT_EQ(few.size(), 1u);
  EXPECT_EQ(few[0].name, string("y"));
  // n = 0: everything in "other".
  vector<BarGroup> all = twelve();
  barGroupSmall(all, 0);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].totals[0], 780u);
}

TEST(BarLayout, WideEnoughForOneRow) {
  FixedFont font;
  vector<BarGroup> g;
  addToBarGroups(g, "a", {37, 20});
  addToBarGroups(g, "b", {10, 5});
  BarLayoutState state;
  BarPlacement place;
  ASSERT_TRUE(layoutBars(&font, Rect(10, 10, 410, 210), 2, state, g, place));
  EXPECT_FALSE(state.twoRows);
  EXPECT_EQ(state.columnWidth, 60);
  EXPECT_EQ(place.labelRows, 1);
  EXPECT_EQ(place.pitch, 60);
  // (min(60, 60) - 12) / 2 series.
  EXPECT_EQ(place.barWidth, 24);
  EXPECT_EQ(place.barOffset, (60 - 48) / 2 + 6);
  EXPECT_EQ(place.axis.h, 200 - 18);
  EXPECT_EQ(place.lowerLabelBaseline, 10 + 182 + 12);
  EXPECT_GT(place.axis.span, 0);
  EXPECT_EQ(state.labelWidth, place.axis.labelWidth);
  EXPECT_EQ(place.columnLeft(1), place.axis.plotLeft() + 60);
  // A bar of the axis' whole span reaches up to half a line below the axis' top.
  EXPECT_DOUBLE_EQ(place.barHeight((uint32_t)place.axis.span), 182 - 6);
  // Long names widen the columns.
  addToBarGroups(g, "a rather long name", {1, 1});
  ASSERT_TRUE(layoutBars(&font, Rect(10, 10, 610, 210), 2, state, g, place));
  EXPECT_EQ(state.columnWidth, 12 + 6 * 18);
}

TEST(BarLayout, NarrowViewsSwitchToTwoRowsThenKeepFewerGroups) {
  FixedFont font;
  vector<BarGroup> g = twelve();
  BarLayoutState state;
  BarPlacement place;
  ASSERT_TRUE(layoutBars(&font, Rect(0, 0, 300, 200), 3, state, g, place));
  EXPECT_TRUE(state.twoRows);
  EXPECT_EQ(state.columnWidth, 100);
  EXPECT_EQ(place.labelRows, 2);
  EXPECT_EQ(place.pitch, 50);
  EXPECT_EQ(place.axis.h, 200 - 36);
  ASSERT_GE(g.size(), 2u);
  EXPECT_EQ(g.back().name, string("other"));
  const int32_t plotWidth = 300 - place.axis.labelWidth;
  EXPECT_LE((int32_t)g.size(), (2 * plotWidth - 100) / 100);
  // The groups' names alternate between the two rows, the first below.
  EXPECT_GT(place.labelBaseline(0), place.labelBaseline(1));
  EXPECT_EQ(place.labelBaseline(2), place.labelBaseline(0));
  // (min(50, 60) - 12) / 3, and the bars start half a pitch further in.
  EXPECT_EQ(place.barWidth, 12);
  EXPECT_EQ(place.barOffset, (50 - 36) / 2 + 6 + 25);
  // The two-row flag stays for the next drawing.
  vector<BarGroup> two;
  addToBarGroups(two, "a", {5, 1, 1});
  ASSERT_TRUE(layoutBars(&font, Rect(0, 0, 300, 200), 3, state, two, place));
  EXPECT_EQ(place.labelRows, 2);
}

TEST(BarLayout, NothingFits) {
  FixedFont font;
  vector<BarGroup> g = twelve();
  BarLayoutState state;
  BarPlacement place;
  EXPECT_FALSE(layoutBars(&font, Rect(0, 0, 300, 20), 3, state, g, place));
  g = twelve();
  BarLayoutState narrow;
  EXPECT_FALSE(layoutBars(&font, Rect(0, 0, 90, 200), 3, narrow, g, place));
  EXPECT_FALSE(layoutBars(&font, Rect(0, 0, 300, 200), 0, state, g, place));
  EXPECT_FALSE(layoutBars(nullptr, Rect(0, 0, 300, 200), 3, state, g, place));
}

}  // namespace bar_layout_test
