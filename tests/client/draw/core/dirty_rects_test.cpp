// The rectangles to repaint: overlap tests, folding into the bounding box past the limit,
// and clipping to the view.
#include "client/draw/core/dirty_rects.h"
#include <gtest/gtest.h>

TEST(DirtyRects, TouchesOnlyWhatOverlapsOneOfItsRectangles) {
  DirtyRects d;
  d.add(Rect(0, 0, 10, 10));
  d.add(Rect(100, 100, 110, 120));
  d.add(Rect(5, 5, 5, 50));  // no area: ignored
  EXPECT_EQ(2u, d.rects().size());
  EXPECT_EQ(Rect(0, 0, 110, 120), d.bounds());
  const struct {
    Rect r;
    bool touches;
  } cases[] = {
      {Rect(9, 9, 20, 20), true},        // a corner pixel in common
      {Rect(10, 0, 20, 10), false},      // sharing the right edge only
      {Rect(50, 50, 60, 60), false},     // inside the bounding box, between the two
      {Rect(105, 119, 106, 200), true},  // the last row of the second
      {Rect(0, 0, 0, 100), false},       // no area
      {Rect(-100, -100, 1, 1), true},    // from outside onto the first pixel
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.touches, d.touches(c.r)) << c.r.left << "," << c.r.top << "-" << c.r.right << "," << c.r.bottom;
  d.clear();
  EXPECT_TRUE(d.empty());
  EXPECT_FALSE(d.touches(Rect(0, 0, 10, 10)));
}

TEST(DirtyRects, PastTheLimitFoldsIntoTheBoundingBoxAndLosesNothing) {
  DirtyRects d(3);
  for (int32_t i = 0; i < 5; ++i) d.add(Rect(i * 20, 0, i * 20 + 5, 5));
  // The fourth found three listed: all four became their bounding box; the fifth follows.
  ASSERT_EQ(2u, d.rects().size());
  EXPECT_EQ(Rect(0, 0, 65, 5), d.rects()[0]);
  EXPECT_EQ(Rect(80, 0, 85, 5), d.rects()[1]);
  EXPECT_EQ(Rect(0, 0, 85, 5), d.bounds());
  // Every rectangle added is still covered.
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(d.touches(Rect(i * 20, 0, i * 20 + 1, 1))) << i;
  d.add(Rect(0, 40, 1, 41));
  EXPECT_EQ(Rect(0, 0, 85, 41), d.bounds());
  EXPECT_TRUE(d.touches(Rect(0, 40, 1, 41)));
}

TEST(DirtyRects, ClipToTheViewDropsWhatLiesOutside) {
  DirtyRects d;
  d.add(Rect(-10, -10, 20, 20));
  d.add(Rect(90, 50, 130, 70));
  d.add(Rect(200, 0, 210, 10));
  d.clipTo(Size(100, 60));
  ASSERT_EQ(2u, d.rects().size());
  EXPECT_EQ(Rect(0, 0, 20, 20), d.rects()[0]);
  EXPECT_EQ(Rect(90, 50, 100, 60), d.rects()[1]);
  EXPECT_EQ(Rect(0, 0, 100, 60), d.bounds());
}
