// The map editor's pointer arithmetic: the zoom table's steps (the wheel and the keypad),
// how far a selection may move, the alignment tools' places and the auto-scroll ticks.
#include "client/map/core/align_geometry.h"
#include "client/map/core/zoom_steps.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(ZoomSteps, StepsThroughTheTable) {
  struct Case {
    int32_t zoom, notches, expected;
  } cases[] = {
      {100, 1, 200},  {100, -1, 75},  {100, 2, 400},  {100, 5, 400},  {100, -9, 10},  {10, -1, 10},
      {400, 1, 400},  {523, 1, 400},  {523, -1, 400}, {150, 1, 200},  {150, -1, 100}, {60, 1, 75},
      {60, -1, 50},   {5, 1, 10},     {5, -1, 10},    {33, 1, 50},    {25, -2, 10},
      // A step of 0 notches (a wheel delta below 120) changes nothing, "Fit" never comes.
      {100, 0, 100},  {523, 0, 523},  {150, 0, 150},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, zoomStepTarget(c.zoom, c.notches)) << c.zoom << " by " << c.notches;
}

TEST(ZoomSteps, TableAndWheel) {
  EXPECT_EQ(9u, MAP_ZOOM_CHOICES);
  EXPECT_EQ(-1, MAP_ZOOM_TABLE[MAP_ZOOM_FIT_INDEX].value);
  EXPECT_STREQ("Fit", MAP_ZOOM_TABLE[MAP_ZOOM_FIT_INDEX].caption);
  EXPECT_STREQ("33%", MAP_ZOOM_TABLE[2].caption);
  EXPECT_EQ(5u, zoomTableIndex(100));
  EXPECT_EQ(MAP_ZOOM_FIT_INDEX, zoomTableIndex(401));
  EXPECT_EQ(1, wheelNotches(120));
  EXPECT_EQ(-2, wheelNotches(-240));
  EXPECT_EQ(0, wheelNotches(119));
  EXPECT_EQ(0, wheelNotches(-60));
}

TEST(EditorGeometry, MoveStopsAllTogetherAtTheEdges) {
  std::vector<Point> at = {Point(10, 50), Point(30, 5)};
  // The first to reach 0 stops the whole selection.
  EXPECT_EQ(Point(-10, -5), clampMoveDelta(at, Point(-20, -20), 1000));
  EXPECT_EQ(Point(7, 8), clampMoveDelta(at, Point(7, 8), 1000));
  EXPECT_EQ(Point(970, 950), clampMoveDelta(at, Point(2000, 2000), 1000));
  EXPECT_EQ(Point(), clampMoveDelta(std::vector<Point>{Point(0, 0)}, Point(-3, -3), 1000));
  EXPECT_EQ(Point(0, 2), minMagnitude(Point(-3, 2), Point(4, 5)));
}

TEST(EditorGeometry, AlignInLine) {
  std::vector<Point> three = alignInLine(Point(0, 0), Point(100, 40), 3, false);
  ASSERT_EQ(3u, three.size());
  EXPECT_EQ(Point(0, 0), three[0]);
  EXPECT_EQ(Point(50, 20), three[1]);
  EXPECT_EQ(Point(100, 40), three[2]);
  // One element goes to P1.
  EXPECT_EQ(Point(7, 9), alignInLine(Point(7, 9), Point(100, 100), 1, false)[0]);
  // Shift: a shallow line becomes horizontal, a steep one vertical, a diagonal 45 degrees.
  EXPECT_EQ(Point(100, 0), alignInLine(Point(0, 0), Point(100, 20), 2, true)[1]);
  EXPECT_EQ(Point(0, -100), alignInLine(Point(0, 0), Point(10, -100), 2, true)[1]);
  EXPECT_EQ(Point(-60, 60), alignInLine(Point(0, 0), Point(-80, 60), 2, true)[1]);
}

TEST(EditorGeometry, AlignInArc) {
  // A full circle: n elements 2*pi/n apart around the midpoint of P1 and P3.
  std::vector<Point> circle = alignInArc(Point(0, 100), Point(0, 100), Point(200, 100), 4, false);
  ASSERT_EQ(4u, circle.size());
  EXPECT_EQ(Point(0, 100), circle[0]);
  for (const Point& p : circle) {
    double r = std::hypot(p.x - 100.0, p.y - 100.0);
    EXPECT_NEAR(100, r, 1.5) << p.x << "," << p.y;
  }
  EXPECT_NEAR(200, circle[2].x, 1.5);  // opposite P1
  // An arc from P1 to P2 through P3 ends on P2, all on one circle.
  std::vector<Point> arc = alignInArc(Point(0, 0), Point(200, 0), Point(100, 100), 3, false);
  ASSERT_EQ(3u, arc.size());
  EXPECT_EQ(Point(0, 0), arc[0]);
  EXPECT_EQ(Point(200, 0), arc[2]);
  EXPECT_NEAR(100, arc[1].x, 1.5);
  EXPECT_NEAR(100, std::abs(arc[1].y), 1.5);
  // P3 on P1 or P2: the line.
  EXPECT_EQ(alignInLine(Point(0, 0), Point(90, 30), 4, false), alignInArc(Point(0, 0), Point(90, 30), Point(0, 0), 4, false));
}

TEST(EditorGeometry, AutoScroll) {
  Point pointer(-5, 50);
  Point speed = autoScrollSpeed(pointer, Rect(0, 0, 100, 100), 5);
  EXPECT_EQ(Point(-10, 0), speed);
  EXPECT_EQ(Point(5, 50), pointer);
  // 10 pixels beyond the margin: 100 / 50 = 2 pixels a tick.
  Point rest;
  EXPECT_EQ(Point(-2, 0), autoScrollStep(speed, rest));
  EXPECT_EQ(Point(), rest);
  Point slow(3, -4), r2;
  EXPECT_EQ(Point(), autoScrollStep(slow, r2));
  EXPECT_EQ(Point(9, -16), r2);
  for (int i = 0; i < 5; ++i) autoScrollStep(slow, r2);
  EXPECT_EQ(Point(4, -46), r2);
}
