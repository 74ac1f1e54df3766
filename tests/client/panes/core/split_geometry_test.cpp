// The split node's arithmetic, natively and under wine: the parts of a rectangle by type
// and share (the whole rectangle at 100000, nothing negative at 0 or in a tiny rectangle,
// shares far beyond the scale), the splitter hit, the preferred size, and the share of a
// dragged splitter (5 pixels short of either edge).
#include "client/panes/core/split_geometry.h"
#include <gtest/gtest.h>
#include <cstdint>

namespace {

std::string str(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

TEST(SplitGeometry, Parts) {
  struct {
    Rect rect;
    uint32_t type, share;
    Rect first, bar, second;
  } cases[] = {
      // Half of 600: 299 pixels, the bar, then the rest.
      {Rect(0, 0, 600, 400), 0, 50000, Rect(0, 0, 299, 400), Rect(299, 0, 302, 400), Rect(302, 0, 600, 400)},
      {Rect(0, 0, 600, 400), 1, 50000, Rect(0, 0, 600, 199), Rect(0, 199, 600, 202), Rect(0, 202, 600, 400)},
      // Offsets of the rectangle carry through.
      {Rect(100, 50, 700, 450), 0, 20000, Rect(100, 50, 219, 450), Rect(219, 50, 222, 450), Rect(222, 50, 700, 450)},
      {Rect(10, 20, 110, 1020), 1, 70000, Rect(10, 20, 110, 719), Rect(10, 719, 110, 722), Rect(10, 722, 110, 1020)},
      // Every type but 1 is side by side.
      {Rect(0, 0, 600, 400), 7, 50000, Rect(0, 0, 299, 400), Rect(299, 0, 302, 400), Rect(302, 0, 600, 400)},
      // The whole extent: the first child gets everything, bar and second are empty at the end.
      {Rect(0, 0, 600, 400), 0, 100000, Rect(0, 0, 600, 400), Rect(600, 0, 600, 400), Rect(600, 0, 600, 400)},
      // Just below the whole: the bar is cut at the far edge and the second child is empty.
      {Rect(0, 0, 600, 400), 0, 99834, Rect(0, 0, 598, 400), Rect(598, 0, 600, 400), Rect(600, 0, 600, 400)},
      {Rect(0, 0, 600, 400), 0, 99833, Rect(0, 0, 597, 400), Rect(597, 0, 600, 400), Rect(600, 0, 600, 400)},
      // Beyond the scale: no overflow, the whole rectangle.
      {Rect(0, 0, 600, 400), 1, 0xFFFFFFFFu, Rect(0, 0, 600, 400), Rect(0, 400, 600, 400), Rect(0, 400, 600, 400)},
      // Share 0: the first child is empty (not -1 pixels wide).
      {Rect(0, 0, 600, 400), 0, 0, Rect(0, 0, 0, 400), Rect(0, 0, 3, 400), Rect(3, 0, 600, 400)},
      // Too small for the bar: the bar is cut and the second child is empty, not inverted.
      {Rect(0, 0, 3, 10), 0, 10000, Rect(0, 0, 0, 10), Rect(0, 0, 3, 10), Rect(3, 0, 3, 10)},
      {Rect(5, 5, 5, 5), 0, 50000, Rect(5, 5, 5, 5), Rect(5, 5, 5, 5), Rect(5, 5, 5, 5)},
      // An inverted rectangle counts as empty.
      {Rect(50, 0, 10, 10), 0, 50000, Rect(50, 0, 50, 10), Rect(50, 0, 50, 10), Rect(50, 0, 50, 10)},
  };
  for (auto& c : cases) {
    SplitParts p = splitParts(c.rect, c.type, c.share);
    std::string what = str(c.rect) + " type " + std::to_string(c.type) + " share " + std::to_string(c.share);
    EXPECT_EQ(str(p.first), str(c.first)) << what;
    EXPECT_EQ(str(p.bar), str(c.bar)) << what;
    EXPECT_EQ(str(p.second), str(c.second)) << what;
  }
}

TEST(SplitGeometry, SplitterHit) {
  Rect r(0, 0, 600, 400);
  struct {
    uint32_t type, share;
    Point p;
    bool on;
  } cases[] = {
      {0, 50000, Point(298, 10), false}, {0, 50000, Point(299, 10), true}, {0, 50000, Point(301, 399), true},
      {0, 50000, Point(302, 10), false}, {1, 50000, Point(10, 200), true}, {1, 50000, Point(10, 202), false},
      {0, 50000, Point(300, 400), false},  // below the rectangle
      {0, 100000, Point(599, 10), false},  // no bar when the first child has everything
  };
  for (auto& c : cases)
    EXPECT_EQ(onSplitter(r, c.type, c.share, c.p), c.on) << c.type << " " << c.share << " " << c.p.x << "," << c.p.y;
  EXPECT_EQ(alongSplit(Point(3, 4), 0), 3);
  EXPECT_EQ(alongSplit(Point(3, 4), 1), 4);
}

TEST(SplitGeometry, PreferredSize) {
  EXPECT_EQ(splitPreferredSize(0, Size(100, 50), Size(200, 80)), Size(303, 80));
  EXPECT_EQ(splitPreferredSize(1, Size(100, 50), Size(200, 80)), Size(200, 133));
  EXPECT_EQ(splitPreferredSize(1, Size(0, 0), Size(0, 0)), Size(0, 3));
}

TEST(SplitGeometry, DraggedShare) {
  struct {
    int32_t pointer, start, extent;
    bool ok;
    uint32_t share;
  } cases[] = {
      {300, 0, 600, true, 50000},
      {400, 100, 600, true, 50000},      // relative to the start
      {700, 0, 600, true, 99166},        // past the far edge: 595 pixels
      {598, 0, 600, true, 99166},        // within 5 pixels of it
      {-40, 0, 600, true, 833},          // before the start: 5 pixels
      {2, 0, 600, true, 833},
      {1, 0, 7, true, 28571},            // too small for both margins: the far one wins
      {1, 0, 3, true, 0},                // and never below 0
      {10, 0, 0, false, 12345},          // no extent: unchanged
      {10, 0, -5, false, 12345},
      {0x7FFFFFFF, -0x7FFFFFFF, 600, true, 99166},  // no overflow of the offset
  };
  for (auto& c : cases) {
    uint32_t share = 12345;
    EXPECT_EQ(shareAtPointer(c.pointer, c.start, c.extent, share), c.ok) << c.pointer << " " << c.extent;
    EXPECT_EQ(share, c.share) << c.pointer << " " << c.start << " " << c.extent;
  }
  // A dragged share puts the bar where the pointer is (the first child 1 pixel short).
  uint32_t share = 0;
  ASSERT_TRUE(shareAtPointer(450, 0, 600, share));
  EXPECT_EQ(splitParts(Rect(0, 0, 600, 400), 0, share).bar.left, 449);
}

}  // namespace
