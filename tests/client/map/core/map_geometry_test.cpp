// Network map arithmetic: zoom transforms, colour blending, arrow and band corners, the
// zig-zag outline, shape outlines, item box layout, dirty rectangles and zoom fitting.
#include "client/map/core/map_geometry.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(MapGeometry, ZoomNeverLosesANonZeroValue) {
  struct Case {
    int32_t v, zoom, expected;
  } cases[] = {{1, 10, 1}, {0, 10, 0}, {-1, 10, -1}, {-3, 20, -1}, {100, 150, 150}, {7, 50, 3}, {-7, 50, -3}, {65535, 400, 262140}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, mapZoom(c.v, c.zoom)) << c.v << " at " << c.zoom;
  EXPECT_EQ(66, mapUnzoom(100, 150));
  EXPECT_EQ(-66, mapUnzoom(-100, 150));
  // A zoom of 0 never divides by zero.
  EXPECT_EQ(500, mapUnzoom(5, 0));
  EXPECT_DOUBLE_EQ(1.5, mapZoomD(3, 50));
  EXPECT_EQ(Point(15, 1), mapZoomPoint(Point(10, 1), 150));
  EXPECT_EQ(Point(20, 0), mapUnzoomPoint(Point(10, 0), 50));
}

TEST(MapGeometry, BlendColorsPerChannel) {
  EXPECT_EQ(0x000000u, blendColors(0x000000, 0xFFFFFF, 0));
  EXPECT_EQ(0xFFFFFFu, blendColors(0x000000, 0xFFFFFF, 100));
  EXPECT_EQ(0x7F7F7Fu, blendColors(0x000000, 0xFFFFFF, 50));
  // Toward a darker colour the division truncates toward zero: 255 + 50*(64-255)/100 = 160.
  EXPECT_EQ((uint32_t)(160 | 160 << 8 | 224 << 16), blendColors(0xFFFFFF, 0xC04040, 50));
  // Red channel is the low byte.
  EXPECT_EQ(0x000082u, blendColors(0x000000, 0x0000FF, 51));
  // Over 100 percent a channel is capped at a byte.
  EXPECT_EQ(0xFFu, blendColors(0x80, 0xFF, 300) & 0xFF);
}

TEST(MapGeometry, PointBeforeEndNeverPassesItsStart) {
  EXPECT_EQ(Point(140, 0), pointBeforeEnd(Point(0, 0), Point(200, 0), 60));
  EXPECT_EQ(Point(0, 140), pointBeforeEnd(Point(0, 0), Point(0, 200), 60));
  // Less than d apart: the start itself.
  EXPECT_EQ(Point(10, 10), pointBeforeEnd(Point(10, 10), Point(40, 10), 60));
  // Equal points stay put.
  EXPECT_EQ(Point(5, 5), pointBeforeEnd(Point(5, 5), Point(5, 5), 60));
}

TEST(MapGeometry, DependencyLineBetweenElements200Apart) {
  Point parent(100, 100), child(300, 100);
  int32_t d = mapZoom(60, 100);
  Point nearParent = pointBeforeEnd(child, parent, d), nearChild = pointBeforeEnd(parent, child, d);
  EXPECT_EQ(Point(160, 100), nearParent);
  EXPECT_EQ(Point(240, 100), nearChild);
  EXPECT_EQ(80, nearChild.x - nearParent.x);
  // Closer than 60: each shortened point falls onto the other end.
  EXPECT_EQ(Point(130, 100), pointBeforeEnd(Point(130, 100), parent, d));
  EXPECT_EQ(Point(100, 100), pointBeforeEnd(parent, Point(130, 100), d));
}

TEST(MapGeometry, LineIntersectionOfPerpendiculars) {
  // Perpendicular through (0,0) to a horizontal line is x = 0; through (10,5) to a vertical
  // line is y = 5.
  EXPECT_EQ(Point(0, 5), lineIntersection(Point(0, 0), Point(10, 0), Point(10, 5), Point(10, 20)));
  EXPECT_EQ(Point(0, 5), lineIntersection(Point(10, 5), Point(10, 20), Point(0, 0), Point(10, 0)));
}

TEST(MapGeometry, ArrowHeadCentredOnItsEnd) {
  double p[6];
  // Horizontal: dy is taken as 1, so the truncated base lands a pixel short at most.
  arrowHeadPoints(Point(0, 0), Point(100, 0), 8, p);
  EXPECT_NEAR(92, p[0], 1);
  EXPECT_NEAR(4, p[1], 1);
  EXPECT_NEAR(92, p[2], 1);
  EXPECT_NEAR(-4, p[3], 1);
  EXPECT_NEAR(108, p[4], 1);
  EXPECT_NEAR(0, p[5], 0.5);
  // Vertical (dx 0) works: base 8 above the end, tip 8 below, 8 wide.
  arrowHeadPoints(Point(50, 0), Point(50, 100), 8, p);
  EXPECT_DOUBLE_EQ(92, p[1]);
  EXPECT_DOUBLE_EQ(92, p[3]);
  EXPECT_DOUBLE_EQ(8, std::fabs(p[0] - p[2]));
  EXPECT_DOUBLE_EQ(50, p[4]);
  EXPECT_DOUBLE_EQ(108, p[5]);
  // Degenerate input stays finite.
  arrowHeadPoints(Point(3, 3), Point(3, 3), 0, p);
  for (double v : p) EXPECT_TRUE(std::isfinite(v));
}

TEST(MapGeometry, BarAroundASegment) {
  double p[8];
  barPoints(Point(0, 0), Point(0, 100), 10, p);
  double expected[8] = {-5, 0, 5, 0, 5, 100, -5, 100};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(expected[i], p[i], 1e-9) << i;
  barPoints(Point(7, 7), Point(7, 7), 4, p);
  for (double v : p) EXPECT_TRUE(std::isfinite(v));
}

TEST(MapGeometry, ZigZagCorners) {
  Point c[5];
  boltCorners(100, 2, c);
  EXPECT_EQ(Point(65 - 12, 10 - 4), c[0]);
  EXPECT_EQ(Point(35 - 4, -10 - 4), c[1]);
  EXPECT_EQ(Point(100, 0), c[2]);
  EXPECT_EQ(Point(12 + 35, 4 - 10), c[3]);
  EXPECT_EQ(Point(65 + 4, 10 + 4), c[4]);
}

TEST(MapGeometry, ShapeOutlines) {
  double p[12];
  ASSERT_EQ(4u, shapeCorners(1, 20, 10, 100, p));
  EXPECT_EQ(-28, p[0]);
  EXPECT_EQ(-18, p[3]);
  ASSERT_EQ(6u, shapeCorners(4, 20, 10, 100, p));
  // hx = 14, hy = 13, q = 7.
  EXPECT_EQ(-21, p[0]);
  EXPECT_EQ(-14, p[2]);
  EXPECT_EQ(-13, p[3]);
  ASSERT_EQ(6u, shapeCorners(5, 20, 10, 100, p));
  // hx = 18, hy = 9, q = 4.
  EXPECT_EQ(-13, p[3]);
  ASSERT_EQ(3u, shapeCorners(6, 20, 10, 100, p));
  // c = 5, g = 20: (-10 - 20/1.4, 15), (0, 5 - 10 - 20), (10 + 20/1.4, 15).
  EXPECT_NEAR(-10 - 20 / 1.4, p[0], 1e-9);
  EXPECT_EQ(15, p[1]);
  EXPECT_EQ(-25, p[3]);
  ASSERT_EQ(3u, shapeCorners(7, 20, 10, 100, p));
  EXPECT_EQ(-15, p[1]);
  EXPECT_EQ(25, p[3]);
  // Arc shapes and unknown indexes have no corners.
  for (uint32_t s : {0u, 2u, 3u, 8u, 0xFFFFFFFFu}) EXPECT_EQ(0u, shapeCorners(s, 20, 10, 100, p)) << s;
}

TEST(MapGeometry, CloudKeepsItsRatio) {
  double c, d;
  cloudExtents(10, 10, &c, &d);
  EXPECT_DOUBLE_EQ(5, c);
  EXPECT_DOUBLE_EQ(12.5, d);
  cloudExtents(100, 10, &c, &d);
  EXPECT_DOUBLE_EQ(20, c);
  EXPECT_DOUBLE_EQ(50, d);
  cloudExtents(0, 0, &c, &d);
  EXPECT_DOUBLE_EQ(0.1, c);
  EXPECT_DOUBLE_EQ(0.25, d);
}

TEST(MapGeometry, ItemBoxPutsTheLabelUnderThePicture) {
  // Nothing: the minimum of 10 (zoomed).
  EXPECT_EQ(Size(10, 10), itemBoxSize(Size(0, 0), Size(0, 0), 100));
  EXPECT_EQ(Size(5, 5), itemBoxSize(Size(0, 0), Size(0, 0), 50));
  Size box = itemBoxSize(Size(40, 12), Size(32, 32), 100);
  EXPECT_EQ(Size(40, 44), box);
  EXPECT_EQ(Point(0, 32), itemLabelPosition(box, Size(40, 12), Size(32, 32)));
  EXPECT_EQ(Point(4, 0), itemImagePosition(box, Size(32, 32)));
}

TEST(MapGeometry, Rectangles) {
  EXPECT_EQ(Rect(0, 0, 20, 30), rectUnion(Rect(0, 0, 10, 10), Rect(5, 5, 20, 30)));
  EXPECT_EQ(Rect(5, 5, 20, 30), rectUnion(Rect(), Rect(5, 5, 20, 30)));
  EXPECT_EQ(Rect(5, 5, 10, 10), rectIntersection(Rect(0, 0, 10, 10), Rect(5, 5, 20, 30)));
  EXPECT_EQ(Rect(), rectIntersection(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
  EXPECT_EQ(Rect(1, 2, 11, 12), rectMoved(Rect(0, 0, 10, 10), Point(1, 2)));
}

TEST(MapGeometry, DirtyRectangleGrowsRightAndBottomOnly) {
  EXPECT_EQ(Rect(0, 0, 34, 24), viewDirtyRect(Rect(10, 10, 40, 30), Point(10, 10), 100, Size(200, 200)));
  // Clipped to the view; outside it nothing is left.
  EXPECT_EQ(Rect(190, 190, 200, 200), viewDirtyRect(Rect(190, 190, 260, 260), Point(), 100, Size(200, 200)));
  EXPECT_TRUE(viewDirtyRect(Rect(300, 300, 320, 320), Point(), 100, Size(200, 200)).isEmpty());
}

TEST(MapGeometry, ZoomAboutAViewPoint) {
  EXPECT_EQ(Point(100, 100), zoomScrollOrigin(Point(0, 0), Point(100, 100), 100, 200));
  // Zooming out near the top-left never makes the origin negative.
  EXPECT_EQ(Point(0, 0), zoomScrollOrigin(Point(10, 10), Point(100, 100), 200, 50));
  // The map point under the view point stays there.
  Point o = zoomScrollOrigin(Point(40, 60), Point(150, 80), 100, 300);
  EXPECT_EQ(Point((150 + 40) * 3 - 150, (80 + 60) * 3 - 80), o);
}

TEST(MapGeometry, FitZoom) {
  EXPECT_EQ(5, fitZoom(Size(200, 100), Size(1000, 2000)));
  EXPECT_EQ(1, fitZoom(Size(2, 2), Size(60000, 60000)));
  EXPECT_EQ(20000, fitZoom(Size(200, 200), Size(0, 0)));
}
