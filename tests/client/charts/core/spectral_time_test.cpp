// The time window of a spectral scan's density view following its data: sliding along at
// the end of the data, growing when it starts at the start, staying where the operator put
// it away from the end, and emptied when the data go.
#include "client/charts/core/spectral_time.h"
#include <gtest/gtest.h>

TEST(SpectralTimeWindow, FollowsTheDataAtTheirEnd) {
  SpectralTimeWindow w;
  EXPECT_EQ(w.values.size(), 5u);
  EXPECT_EQ(w.values[4], 1.0);
  // The first data: the window covers them (it stood at the end, and at the start).
  EXPECT_TRUE(w.follow(100, 160));
  EXPECT_EQ(w.shownFrom(), 0);  // it started at the old data start (0): it grows
  EXPECT_EQ(w.shownTo(), 160);
  // The operator narrows the window to the last 20 s: new data slide it along.
  w.values[2] = 140;
  EXPECT_TRUE(w.follow(100, 170));
  EXPECT_EQ(w.shownFrom(), 150);
  EXPECT_EQ(w.shownTo(), 170);
  EXPECT_FALSE(w.follow(100, 170));
  // A window from the data's start grows.
  w.values[2] = 100;
  EXPECT_TRUE(w.follow(100, 180));
  EXPECT_EQ(w.shownFrom(), 100);
  EXPECT_EQ(w.shownTo(), 180);
  // Its end dragged away from the data's end: new data leave it.
  w.values[3] = 150;
  EXPECT_TRUE(w.follow(100, 200));
  EXPECT_EQ(w.shownFrom(), 100);
  EXPECT_EQ(w.shownTo(), 150);
  EXPECT_EQ(w.dataTo(), 200);
  // No data any more: all four back to 0.
  EXPECT_TRUE(w.follow(0, 0));
  EXPECT_FALSE(w.follow(0, 0));
  EXPECT_EQ(w.dataFrom(), 0);
  EXPECT_EQ(w.shownTo(), 0);
}
