// The sliders' arithmetic, natively and under wine: normalisation, page steps, pixels and
// snapping, presses, range pages, drags and the wheel.
#include "client/widgets/core/slider_values.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The functions under test change the program's own vector in place, so V builds one from a brace
// list and S copies it back to a std::vector that EXPECT_EQ can compare and print.
vector<double> V(std::initializer_list<double> l) {
  vector<double> v;
  for (double d : l) v.push_back(d);
  return v;
}
std::vector<double> S(const vector<double>& v) { return std::vector<double>(v.begin(), v.end()); }

TEST(SliderValues, NormalizeASingleSlider) {
  // A single slider holds minimum, maximum, value and step. The minimum wins: in {5, 1, 3, 0} the
  // maximum 1 is raised to 5, the value 3 then has to be 5 as well, and the step 0 becomes 1.
  struct {
    std::vector<double> in, out;
    // Whether anything was corrected, the length included: the five-entry case has good numbers
    // and still reports a change.
    bool changed;
  } cases[] = {
      {{5, 1, 3, 0}, {5, 5, 5, 1}, true},
      {{0, 100, 40, 10}, {0, 100, 40, 10}, false},
      {{0, 100, 40}, {0, 100, 40, 1}, true},  // padded with 0, which becomes 1
      {{0, 100, 140, 2}, {0, 100, 100, 2}, true},
      {{10, 100, -3, 2}, {10, 100, 10, 2}, true},
      {{}, {0, 0, 0, 1}, true},
      {{0, 10, 5, 1, 99}, {0, 10, 5, 1}, true},  // another length
  };
  for (auto& c : cases) {
    vector<double> v;
    for (double d : c.in) v.push_back(d);
    EXPECT_EQ(normalizeTrackValues(v), c.changed);
    EXPECT_EQ(S(v), c.out);
  }
}

TEST(SliderValues, NormalizeARange) {
  // A range holds minimum, maximum, low, high and step. When low and high cross, low stays and
  // high is raised to it: 70 and 30 become 70 and 70. The same rule fills a missing high: {0, 100,
  // 20} is padded with 0, which is then lifted to 20.
  struct {
    std::vector<double> in, out;
    bool changed;
  } cases[] = {
      {{0, 100, 40, 60, 5}, {0, 100, 40, 60, 5}, false},
      {{50, 10, 0, 0, 0}, {50, 50, 50, 50, 1}, true},
      {{0, 100, 70, 30, 1}, {0, 100, 70, 70, 1}, true},
      {{0, 100, 20, 130, 1}, {0, 100, 20, 100, 1}, true},
      {{0, 100, 20}, {0, 100, 20, 20, 1}, true},
  };
  for (auto& c : cases) {
    vector<double> v;
    for (double d : c.in) v.push_back(d);
    EXPECT_EQ(normalizeRangeValues(v), c.changed);
    EXPECT_EQ(S(v), c.out);
  }
}

TEST(SliderValues, PageStep) {
  EXPECT_EQ(sliderPageStep(0, 100, 10), 20);
  // A fifth of the range, brought to whole steps: 100 / 5 = 20 is 6.67 steps of 3, so the page is
  // 7 steps, 21.
  EXPECT_EQ(sliderPageStep(0, 100, 3), 21);
  EXPECT_EQ(sliderPageStep(0, 100, 1), 20);
  EXPECT_EQ(sliderPageStep(5, 5, 1), 0);
  EXPECT_EQ(sliderPageStep(0, 1, 0.25), 0.25);
}

TEST(SliderValues, PixelsAndSnapping) {
  EXPECT_EQ(sliderPixel(50, 0, 2.0), 100);
  EXPECT_EQ(sliderPixel(10, 20, 1.5), -15);
  EXPECT_EQ(sliderPixel(1e300, 0, 1e10), 2147483647) << "kept inside 32 bits";
  // NaN fails every ordered comparison, so limits alone would let it through, and converting it to
  // int is undefined in C++; it needs its own answer.
  EXPECT_EQ(sliderPixel(std::numeric_limits<double>::quiet_NaN(), 0, 1), 0);
  // h = 12, start 0, 2 pixels a unit, step 5: x 12 is 0, x 112 is 50, x 116 is 52 -> 50, x 117 is 52.5 -> 55.
  EXPECT_EQ(sliderSnap(12, 12, 0, 2, 5), 0);
  EXPECT_EQ(sliderSnap(112, 12, 0, 2, 5), 50);
  EXPECT_EQ(sliderSnap(116, 12, 0, 2, 5), 50);
  EXPECT_EQ(sliderSnap(117, 12, 0, 2, 5), 55);
  EXPECT_EQ(sliderSnap(0, 12, 0, 2, 5), 0) << "(int) truncates toward zero: -1.2 + 0.5";
  // The offset is -32 pixels, thus -16 units or -3.2 steps; adding 0.5 gives -2.7, which truncates
  // to -2 steps, -10. The result is not held to the slider's minimum here.
  EXPECT_EQ(sliderSnap(-20, 12, 0, 2, 5), -10);
  // An axis of one value has no scale: no division by zero.
  EXPECT_EQ(sliderSnap(50, 12, 7, 0, 1), 7);
}

TEST(SliderValues, TrackPresses) {
  // h 10, track top T 20, handle pixel e 30: handle box x 30..49, y 10..24.
  const int h = 10, T = 20, e = 30;
  // Presses beside the handle page within y 15..29, so 14 and 30 do nothing. Under the handle box,
  // at y 26, its centre e + h = 40 decides: x 39 pages down, x 40 pages up.
  struct {
    int x, y;
    TrackPress press;
  } cases[] = {{30, 10, TRACK_DRAG},       {49, 24, TRACK_DRAG},      {50, 20, TRACK_PAGE_UP},
               {5000, 29, TRACK_PAGE_UP},  {39, 26, TRACK_PAGE_DOWN}, {40, 26, TRACK_PAGE_UP},
               {0, 15, TRACK_PAGE_DOWN},   {29, 14, TRACK_NONE},      {50, 30, TRACK_NONE},
               {10, 9, TRACK_NONE}};
  for (auto& c : cases) EXPECT_EQ(trackPressAt(c.x, c.y, e, T, h), c.press) << c.x << "," << c.y;
}

TEST(SliderValues, RangePresses) {
  // h 10: handles y 10..24, bar y 25..34; low at pixel 20, high at 60.
  const int h = 10;
  struct {
    int x, y;
    double low;
    RangePress press;
  } cases[] = {{25, 15, 40, RANGE_DRAG_LOW},  {65, 15, 40, RANGE_DRAG_HIGH}, {45, 30, 40, RANGE_DRAG_BAR},
               {25, 30, 40, RANGE_DRAG_BAR},  {74, 30, 40, RANGE_DRAG_BAR},  {75, 30, 40, RANGE_PAGE_UP},
               {24, 30, 40, RANGE_PAGE_DOWN}, {45, 40, 40, RANGE_NONE},      {45, 9, 40, RANGE_NONE}};
  for (auto& c : cases) EXPECT_EQ(rangePressAt(c.x, c.y, 20, 60, h, c.low, 0, 100), c.press) << c.x << "," << c.y;
  // Both handles on one spot: the low one when low is past the middle, else the high one.
  EXPECT_EQ(rangePressAt(55, 15, 50, 50, h, 70, 0, 100), RANGE_DRAG_LOW);
  // The value 30 lies below the middle of 0..100, so more room is above and the high handle is the
  // one to pull away.
  EXPECT_EQ(rangePressAt(55, 15, 50, 50, h, 30, 0, 100), RANGE_DRAG_HIGH);
}

TEST(SliderValues, RangePagesArePulledBack) {
  vector<double> v = V({0, 100, 40, 60, 1});
  rangePage(v, true);
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 60, 80, 1}));
  rangePage(v, true);
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 80, 100, 1}));
  // At the maximum the range stands still; its width of 20 is kept rather than squeezed.
  rangePage(v, true);
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 80, 100, 1}));
  v = V({0, 100, 10, 40, 1});
  // Low would pass the minimum, so the whole range is shifted back: 10..40 becomes 0..30 and keeps
  // its width of 30.
  rangePage(v, false);
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 0, 30, 1}));
}

TEST(SliderValues, Drags) {
  vector<double> v = V({0, 100, 40, 60, 1});
  // The drags return true when the wanted value lay outside the limits and was held back. Pushing
  // the other handle along does not count: 70 moves high from 60 to 70 and still returns false.
  EXPECT_FALSE(rangeDragLow(v, 70));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 70, 70, 1})) << "high follows";
  EXPECT_TRUE(rangeDragLow(v, -5));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 0, 70, 1}));
  EXPECT_FALSE(rangeDragHigh(v, 30));
  EXPECT_TRUE(rangeDragHigh(v, 130));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 0, 100, 1}));
  EXPECT_FALSE(rangeDragHigh(v, 50));
  EXPECT_FALSE(rangeDragLow(v, 60));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 60, 60, 1}));
  v = V({0, 100, 40, 60, 1});
  // The bar moves by the difference of the two arguments: 30 - 20 = 10 takes 40..60 to 50..70.
  // Next, 80 - 20 = 60 would give 110..130, so the range stops at 80..100 with its width intact.
  EXPECT_FALSE(rangeDragBar(v, 30, 20));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 50, 70, 1}));
  EXPECT_TRUE(rangeDragBar(v, 80, 20));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 80, 100, 1}));
  EXPECT_TRUE(rangeDragBar(v, 0, 200));
  EXPECT_EQ(S(v), (std::vector<double>{0, 100, 0, 20, 1}));

  vector<double> t = V({0, 100, 40, 10});
  EXPECT_FALSE(trackDrag(t, 50));
  EXPECT_EQ(t[SLIDER_VALUE], 50);
  EXPECT_TRUE(trackDrag(t, 150));
  EXPECT_EQ(t[SLIDER_VALUE], 100);
  EXPECT_TRUE(trackDrag(t, -1));
  EXPECT_EQ(t[SLIDER_VALUE], 0);
}

TEST(SliderValues, Wheel) {
  vector<double> t = V({0, 100, 40, 10});
  // Windows counts 120 per wheel notch, so the value changes by -delta / 120 steps: 120 takes 40
  // down one step of 10.
  trackWheel(t, 120);
  EXPECT_EQ(t[SLIDER_VALUE], 30) << "a notch away from the user lowers the value";
  trackWheel(t, -240);
  EXPECT_EQ(t[SLIDER_VALUE], 50);
  trackWheel(t, 30);
  EXPECT_EQ(t[SLIDER_VALUE], 47.5) << "a partial notch moves a fraction of a step";
  trackWheel(t, -12000);
  EXPECT_EQ(t[SLIDER_VALUE], 100);
  vector<double> r = V({0, 100, 40, 60, 5});
  rangeWheel(r, -120);
  EXPECT_EQ(S(r), (std::vector<double>{0, 100, 45, 65, 5}));
  // Ten notches of step 5 would give 95..115; the range is pulled back to 80..100 as a whole, as
  // when paging.
  rangeWheel(r, -1200);
  EXPECT_EQ(S(r), (std::vector<double>{0, 100, 80, 100, 5}));
  rangeWheel(r, 12000);
  EXPECT_EQ(S(r), (std::vector<double>{0, 100, 0, 20, 5}));
}

}  // namespace
