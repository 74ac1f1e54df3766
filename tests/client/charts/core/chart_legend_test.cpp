// The pie and bar legend's layout: entries at each side, columns at the top and bottom,
// texts wrapped in a side column, and legends that do not fit.
#include "client/charts/core/chart_legend.h"
#include <gtest/gtest.h>

namespace chart_legend_test {

namespace {

// Every character 6 pixels wide, lines 12 pixels high: g = 4, an entry needs 38 + text.
struct FixedFont : AxisFont {
  int32_t textWidth(const string& text) override { return 6 * (int32_t)text.length(); }
  int32_t lineHeight() override { return 12; }
};

}  // namespace

TEST(ChartLegend, RightColumnCentredAndShrinkingTheArea) {
  FixedFont font;
  ChartLegend legend(&font, 0);
  legend.setPosition(ChartLegend::RIGHT);
  legend.add("up - 3", 1);       // 36 pixels
  legend.add("unknown - 1", 2);  // 66 pixels
  Rect area(0, 0, 300, 200);
  ASSERT_TRUE(legend.layout(area));
  EXPECT_EQ(area, Rect(0, 0, 300 - 104, 200));
  EXPECT_EQ(legend.getColumns(), 1);
  EXPECT_EQ(legend.getRows(), 2);
  // Two lines, g between them and g around: 12 + 4 + 12 + 8 = 36 high, centred.
  Rect r = legend.getRect();
  EXPECT_EQ(r.width(), 104);
  EXPECT_EQ(r.height(), 36);
  EXPECT_EQ(r.left, 196 + 4);
  EXPECT_EQ(r.top, (200 - 36) / 2 + 4);
  // The minimum width widens it.
  ChartLegend wide(&font, 150);
  wide.add("up - 3", 1);
  Rect a2(0, 0, 300, 200);
  ASSERT_TRUE(wide.layout(a2));
  EXPECT_EQ(a2.right, 150);
}

TEST(ChartLegend, TopAndBottomTakeColumnsOfTheWidestText) {
  FixedFont font;
  for (int32_t position : {ChartLegend::TOP, ChartLegend::BOTTOM}) {
    ChartLegend legend(&font, 0);
    legend.setPosition(position);
    for (const char* t : {"aaaa", "bb", "cccccc", "d", "e"}) legend.add(t, 0);
    Rect area(0, 0, 200, 150);
    ASSERT_TRUE(legend.layout(area));
    // 200 / (38 + 36) = 2 columns, 3 rows: 3 x 12 + 2 x 4 + 8.
    EXPECT_EQ(legend.getColumns(), 2);
    EXPECT_EQ(legend.getRows(), 3);
    EXPECT_EQ(legend.getRect().height(), 52);
    if (position == ChartLegend::TOP)
      EXPECT_EQ(area, Rect(0, 52, 200, 150));
    else
      EXPECT_EQ(area, Rect(0, 0, 200, 98));
  }
}

TEST(ChartLegend, LongTextsWrapInASideColumn) {
  FixedFont font;
  ChartLegend legend(&font, 0);
  legend.setPosition(ChartLegend::LEFT);
  legend.add("one two three four", 0);
  Rect area(0, 0, 100, 200);
  ASSERT_TRUE(legend.layout(area));
  // 100 - 38 = 62 pixels: ten characters a line.
  ASSERT_EQ(legend.linesOf(0).size(), 2u);
  EXPECT_EQ(legend.linesOf(0)[0], string("one two"));
  EXPECT_EQ(legend.linesOf(0)[1], string("three four"));
  EXPECT_EQ(area.left, 100);
}

TEST(ChartLegend, WhatDoesNotFitFails) {
  FixedFont font;
  // On the right of a 60-pixel wide drawing (48 pixels after its margins).
  ChartLegend narrow(&font, 0);
  narrow.add("up - 3", 0);
  Rect area(6, 6, 54, 50);
  EXPECT_FALSE(narrow.layout(area));
  EXPECT_EQ(area, Rect(6, 6, 54, 50));
  // Narrower than one entry's swatch and margins.
  ChartLegend tiny(&font, 0);
  tiny.add("x", 0);
  Rect a2(0, 0, 37, 100);
  EXPECT_FALSE(tiny.layout(a2));
  // Too low for the rows.
  ChartLegend low(&font, 0);
  for (int i = 0; i < 5; ++i) low.add("x", 0);
  Rect a3(0, 0, 200, 40);
  EXPECT_FALSE(low.layout(a3));
  // Hidden, and empty.
  ChartLegend hidden(&font, 0);
  hidden.setPosition(ChartLegend::HIDDEN);
  hidden.add("x", 0);
  Rect a4(0, 0, 200, 200);
  EXPECT_FALSE(hidden.layout(a4));
  ChartLegend empty(&font, 0);
  EXPECT_FALSE(empty.layout(a4));
  EXPECT_EQ(a4, Rect(0, 0, 200, 200));
}

}  // namespace chart_legend_test
