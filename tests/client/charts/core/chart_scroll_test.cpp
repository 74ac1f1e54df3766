// A chart's time on screen: scrolling a fixed interval through the data and following the
// newest sample, no data, "all", the wheel and line steps, the zoom slider's scale, the
// preset texts and the valid range of stored settings.
#include "client/charts/core/chart_scroll.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace chart_scroll_test {

namespace {

const double MAX = CHART_MAX;
const double T0 = 1700000000;

}  // namespace

TEST(ChartScroll, AnHourOverTenHoursFollowsTheNewestSample) {
  ChartScroll s;
  EXPECT_TRUE(s.setInterval(3600));
  ChartScrollState st = s.update(ChartPair(T0, T0 + 36000), true);
  ASSERT_TRUE(st.apply);
  EXPECT_TRUE(st.showBar);
  EXPECT_EQ(st.total, 36000);  // the bar's range is 0 to 35999
  EXPECT_EQ(st.page, 3600);
  EXPECT_EQ(st.position, 32400);
  EXPECT_EQ(st.fixedX, ChartPair(T0 + 32400, T0 + 36000));
  EXPECT_TRUE(s.isFollowing());
  EXPECT_EQ(s.lineStep(), 900);
  // New data: the right edge stays on the newest sample.
  st = s.update(ChartPair(T0, T0 + 36060), true);
  EXPECT_EQ(st.fixedX, ChartPair(T0 + 32460, T0 + 36060));
  EXPECT_EQ(st.position, 32460);
}

TEST(ChartScroll, ScrollingBackStopsFollowingAndTheRightEndResumesIt) {
  ChartScroll s;
  s.setInterval(3600);
  s.update(ChartPair(T0, T0 + 36000), true);
  // A wheel notch away from the operator goes back a quarter interval.
  EXPECT_EQ(s.wheelStep(120), -900);
  ASSERT_TRUE(s.scrollBy(s.wheelStep(120)));
  EXPECT_FALSE(s.isFollowing());
  EXPECT_EQ(s.shifted(ChartPair(T0 + 32400, T0 + 36000)), ChartPair(T0 + 31500, T0 + 35100));
  // New data no longer move the view.
  ChartScrollState st = s.update(ChartPair(T0, T0 + 36600), true);
  EXPECT_EQ(st.position, 31500);
  EXPECT_EQ(st.fixedX, ChartPair(T0 + 31500, T0 + 35100));
  // Far left, then a notch towards the operator at a time until the right end: following
  // again.
  ASSERT_TRUE(s.scrollBy(-1000000));
  EXPECT_EQ(s.getPosition(), 0);
  EXPECT_FALSE(s.scrollBy(-1));  // already at the start: nothing moves
  ASSERT_TRUE(s.scrollBy(s.wheelStep(-120)));
  EXPECT_EQ(s.getPosition(), 900);
  EXPECT_FALSE(s.isFollowing());
  ASSERT_TRUE(s.scrollBy(100000000));
  EXPECT_TRUE(s.isFollowing());
  EXPECT_EQ(s.getPosition(), 36600 - 3600);
}

TEST(ChartScroll, AllDataHasNothingToScroll) {
  ChartScroll s;
  EXPECT_TRUE(s.showsAll());
  ChartScrollState st = s.update(ChartPair(T0, T0 + 36000), true);
  EXPECT_TRUE(st.apply);
  EXPECT_FALSE(st.showBar);
  EXPECT_EQ(st.fixedX, ChartPair::none());
  // A wheel turn or a line step in "all" moves nothing (the interval is MAX).
  EXPECT_EQ(s.wheelStep(120), 0);
  EXPECT_EQ(s.lineStep(), 0);
  EXPECT_FALSE(s.scrollBy(-900));
  EXPECT_FALSE(s.setInterval(0));  // 0 is "all" too
  EXPECT_TRUE(s.setInterval(60));
  EXPECT_TRUE(s.setInterval(0));
  EXPECT_TRUE(s.showsAll());
}

TEST(ChartScroll, WithoutDataTheStateIsLeftAlone) {
  ChartScroll s;
  s.setInterval(600);
  ChartScrollState st = s.update(ChartPair(T0, T0 + 3600), true);
  ASSERT_TRUE(st.apply);
  const int32_t position = s.getPosition(), total = s.getTotal();
  // The empty bounds of a drawer without data, and of a series without data.
  for (ChartPair empty : {ChartPair(MAX, -MAX), ChartPair::none(), ChartPair(std::nan(""), std::nan(""))}) {
    st = s.update(empty, true);
    EXPECT_FALSE(st.apply);
    EXPECT_EQ(s.getPosition(), position);
    EXPECT_EQ(s.getTotal(), total);
  }
}

TEST(ChartScroll, HugeSpansStayWithinTheScrollBarsRange) {
  // Times near 0 and near the end of 32-bit time: the span exceeds what the bar holds.
  ChartScroll s;
  s.setInterval(3600);
  ChartScrollState st = s.update(ChartPair(0, 4294967295.0), true);
  ASSERT_TRUE(st.apply);
  EXPECT_EQ(st.total, 0x7FFFFFFF);
  EXPECT_EQ(st.position, 0x7FFFFFFF - 3600);
  EXPECT_TRUE(s.scrollBy(-1000));
}

TEST(ChartScroll, AnIntervalLongerThanTheDataShowsTheNewestEndWithoutABar) {
  ChartScroll s;
  s.setInterval(86400);
  ChartScrollState st = s.update(ChartPair(T0, T0 + 3600), true);
  EXPECT_FALSE(st.showBar);
  EXPECT_EQ(st.fixedX, ChartPair(T0 + 3600 - 86400, T0 + 3600));
  // The bar hidden by the operator: none either.
  s.setInterval(600);
  st = s.update(ChartPair(T0, T0 + 3600), false);
  EXPECT_FALSE(st.showBar);
  EXPECT_EQ(st.fixedX, ChartPair(T0 + 3000, T0 + 3600));
}

TEST(ChartZoom, PositionsAndIntervals) {
  EXPECT_DOUBLE_EQ(chartIntervalOfZoom(0), 10);
  EXPECT_NEAR(chartIntervalOfZoom(100), 29394, 30);
  EXPECT_NEAR(chartIntervalOfZoom(199) / 86400, 923, 1);
  EXPECT_EQ(chartIntervalOfZoom(200), 0);
  EXPECT_EQ(chartZoomOfInterval(420), 46u);  // "00:07:00"
  EXPECT_EQ(chartZoomOfInterval(0), 200u);
  EXPECT_EQ(chartZoomOfInterval(MAX), 200u);
  EXPECT_EQ(chartZoomOfInterval(10), 0u);
  EXPECT_EQ(chartZoomOfInterval(1), 0u);      // below the scale
  EXPECT_EQ(chartZoomOfInterval(1e12), 199u);  // above it, yet not "all"
  for (uint32_t p = 0; p < 200; ++p) {
    // Each position's interval goes back to that position (or, by rounding, just below).
    uint32_t back = chartZoomOfInterval(chartIntervalOfZoom(p));
    EXPECT_TRUE(back == p || back + 1 == p) << p << " " << back;
  }
}

TEST(ChartZoom, PresetsAndTheirTexts) {
  ASSERT_EQ(CHART_PRESET_COUNT, 28u);
  for (uint32_t i = 0; i < CHART_PRESET_COUNT; ++i) {
    EXPECT_EQ(chartIntervalText(CHART_PRESETS[i].seconds), string(CHART_PRESETS[i].text)) << i;
    if (i) { EXPECT_LT(CHART_PRESETS[i - 1].seconds, CHART_PRESETS[i].seconds); }
  }
  EXPECT_EQ(chartIntervalText(0), string("all"));
  EXPECT_EQ(chartIntervalText(MAX), string("all"));
  EXPECT_EQ(chartIntervalText(420), string("00:07:00"));
}

TEST(ChartSettings, StoredValuesAreClampedToTheirRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double stored, expected;
  } cases[] = {
      {3600, 3600}, {0, MAX},          {MAX, MAX},   {-5, MAX}, {std::nan(""), MAX}, {0.5, MAX},
      {1, 1},       {inf, 86400000.0}, {1e300, 86400000.0}, {-inf, MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(clampChartInterval(c.stored), c.expected) << c.stored;
  EXPECT_EQ(clampLegendPosition(3), 3u);
  EXPECT_EQ(clampLegendPosition(77), 4u);
  EXPECT_EQ(clampLegendPosition(0xFFFFFFFFu), 4u);
  // A view given such an interval scrolls as with the clamped one.
  ChartScroll s;
  s.setInterval(1e300);
  EXPECT_EQ(s.getInterval(), 86400000.0);
  s.setInterval(std::nan(""));
  EXPECT_TRUE(s.showsAll());
}

}  // namespace chart_scroll_test
