// The segment under a point and the framed band of a segment bar, natively and under wine.
#include "gui/core/segment_layout.h"
#include <gtest/gtest.h>

namespace {

TEST(SegmentLayout, SegmentUnderAPoint) {
  struct {
    int x, y, width, height, count, segment;
  } cases[] = {{0, 0, 24, 72, 3, 0},   {23, 23, 24, 72, 3, 0},  {5, 24, 24, 72, 3, 1}, {5, 47, 24, 72, 3, 1},
               {5, 48, 24, 72, 3, 2},  {5, 71, 24, 72, 3, 2},   {5, 72, 24, 72, 3, -1}, {24, 5, 24, 72, 3, -1},
               {-1, 5, 24, 72, 3, -1}, {5, -1, 24, 72, 3, -1},  {5, 69, 24, 70, 3, -1},  // the row below 3 x 23
               {5, 68, 24, 70, 3, 2},  {5, 5, 24, 72, 0, -1},   {5, 1, 24, 2, 5, -1},    // segments of height 0
               {5, 30, 24, 72, 1, 0}};
  for (auto& c : cases)
    EXPECT_EQ(segmentAtPoint(c.x, c.y, c.width, c.height, c.count), c.segment)
        << c.x << "," << c.y << " in " << c.width << "x" << c.height << "/" << c.count;
}

TEST(SegmentLayout, FramedBands) {
  struct {
    int index, height, count, top, bottom;
  } cases[] = {{0, 72, 3, 0, 25}, {1, 72, 3, 23, 48}, {2, 72, 3, 47, 72}, {0, 40, 1, 0, 40}};
  for (auto& c : cases) {
    int32_t top = -9, bottom = -9;
    segmentFrameBand(c.index, c.height, c.count, &top, &bottom);
    EXPECT_EQ(top, c.top) << c.index;
    EXPECT_EQ(bottom, c.bottom) << c.index;
  }
}

}  // namespace
