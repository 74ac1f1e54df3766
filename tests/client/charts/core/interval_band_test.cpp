// Where interval bands go on a plot: clipped at the edges with the label on the middle of
// the whole interval, zero-length bands, intervals outside the range, an empty range, and
// the interference records read as an interval source.
#include "client/charts/core/interval_band.h"
#include <gtest/gtest.h>

TEST(IntervalBand, Placement) {
  struct Case {
    double start, end;
    bool placed;
    double left, right, label;
  };
  // Plot from x = 100 to 300 pixels over 0 .. 100 seconds: 2 pixels a second.
  const Case cases[] = {
      {10, 20, true, 120, 140, 130},
      {-20, 10, true, 100, 120, 90},    // from the left edge; the label left of the plot
      {90, 130, true, 280, 300, 320},   // to the right edge
      {50, 50, true, 200, 200, 200},    // zero length: a band of no width, still a label
      {-50, 150, true, 100, 300, 200},  // over the whole plot
      {-30, -1, false, 0, 0, 0},        // before the range
      {101, 120, false, 0, 0, 0},       // after it
      {0, 0, true, 100, 100, 100},      // touching the left end
      {100, 100, true, 300, 300, 300},  // and the right end
  };
  for (const Case& c : cases) {
    IntervalBand band{0, 0, 0};
    ASSERT_EQ(placeIntervalBand(c.start, c.end, 0, 100, 100, 300, &band), c.placed) << c.start << " " << c.end;
    if (!c.placed) continue;
    EXPECT_DOUBLE_EQ(band.left, c.left) << c.start;
    EXPECT_DOUBLE_EQ(band.right, c.right) << c.start;
    EXPECT_DOUBLE_EQ(band.labelX, c.label) << c.start;
  }
  // An empty visible range has no scale: bands collapse onto the left edge.
  IntervalBand band{0, 0, 0};
  ASSERT_TRUE(placeIntervalBand(5, 5, 5, 5, 100, 300, &band));
  EXPECT_EQ(band.left, 100);
  EXPECT_EQ(band.right, 100);
  EXPECT_EQ(band.labelX, 100);
}

TEST(IntervalBand, InterferenceRecordsAsASource) {
  Ptr<InterferenceBands> bands(new InterferenceBands);
  bands->setRecords({{1, 2, 2400000, 2410000}, {3, 1, 5000000, 5100000}});
  Ptr<InterferenceIntervals> source(new InterferenceIntervals(bands));
  source->rewind();
  EXPECT_TRUE(source->interval().isEnd());
  source->advance();
  EXPECT_EQ(source->interval(), ChartPair(2400000000.0, 2410000000.0));
  EXPECT_FALSE(source->label().empty());
  source->advance();
  EXPECT_EQ(source->interval(), ChartPair(5000000000.0, 5100000000.0));
  source->advance();
  EXPECT_TRUE(source->interval().isEnd());
  EXPECT_TRUE(source->label().empty());
  EXPECT_NE(source->getDependee(), nullptr);
}
