// Pointer geometry of the map editor (see align_geometry.h).
#include "client/map/core/align_geometry.h"
#include "client/map/core/map_geometry.h"
#include <cmath>
#include <cstdlib>

namespace {

// Works out offsets and places for moving, aligning and auto-scrolling from the arguments alone;
// what must last between scroll ticks is held by the caller and passed by reference. alignInArc
// falls back on alignInLine when its points give no arc, and autoScrollSpeed measures the speed
// that autoScrollStep turns into whole pixels.
int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Point clampMoveDelta(const std::vector<Point>& positions, Point v, int32_t limit) {
  bool first = true;
  // With no positions, v comes back unchanged.
  Point out = v;
  for (const Point& p : positions) {
    Point target(clampTo(p.x + v.x, 0, limit), clampTo(p.y + v.y, 0, limit));
    Point allowed = target - p;
    // Positions x = 10 and x = 3 moved by -8 allow -8 and -3; the smaller counts for both, so the
    // selection keeps its shape.
    out = first ? allowed : minMagnitude(out, allowed);
    first = false;
  }
  return out;
}

std::vector<Point> alignInLine(Point p1, Point p2, uint32_t n, bool shift) {
  Point d = p2 - p1;
  if (shift && d != Point()) {
    int32_t a = std::abs(d.x), b = std::abs(d.y);
    // A zero side divides as 1. (100, 60) has ratios 1.67 and 0.6 and snaps to (60, 60); (100, 30)
    // has 0.3 and becomes (100, 0).
    double ra = (double)a / (b ? b : 1), rb = (double)b / (a ? a : 1);
    if (ra >= 0.5 && rb >= 0.5) {
      int32_t m = a < b ? a : b;
      d = Point(d.x < 0 ? -m : m, d.y < 0 ? -m : m);
    } else if (a < b) {
      d.x = 0;
    } else {
      d.y = 0;
    }
  }
  // n items have n - 1 gaps, so the last lands on p2; a single item stays on p1.
  int64_t divisor = n > 1 ? n - 1 : 1;
  std::vector<Point> out;
  for (uint32_t i = 0; i < n; ++i)
    out.push_back(Point(p1.x + (int32_t)((int64_t)i * d.x / divisor), p1.y + (int32_t)((int64_t)i * d.y / divisor)));
  return out;
}

std::vector<Point> alignInArc(Point p1, Point p2, Point p3, uint32_t n, bool shift) {
  if (p3 == p1 || p3 == p2) return alignInLine(p1, p2, n, false);
  (void)shift;
  double cx, cy, a0, sweep;
  bool full = p1 == p2;
  if (full) {
    cx = (p1.x + p3.x) / 2.0;
    cy = (p1.y + p3.y) / 2.0;
    Point c((int32_t)cx, (int32_t)cy);
    a0 = segmentAngle(c, p1);
    sweep = 2 * M_PI;
  } else {
    Point m12((p1.x + p2.x) / 2, (p1.y + p2.y) / 2), m13((p1.x + p3.x) / 2, (p1.y + p3.y) / 2);
    Point c = lineIntersection(m12, p2, m13, p3);
    cx = c.x;
    cy = c.y;
    a0 = segmentAngle(c, p1);
    double a1 = segmentAngle(c, p2), a3 = segmentAngle(c, p3);
    // The direct sweep holds only if p3's angle lies between the ends. With a0 = 0, a1 = 1 and a3
    // = 2 it becomes 1 - 2 pi, the other way round through p3.
    sweep = a1 - a0;
    if (a0 < a1) {
      if (!(a3 > a0 && a3 < a1)) sweep -= 2 * M_PI;
    } else if (!(a3 > a1 && a3 < a0)) {
      sweep = 2 * M_PI - (a0 - a1);
    }
  }
  double r = std::sqrt((p1.x - cx) * (p1.x - cx) + (p1.y - cy) * (p1.y - cy));
  // A full circle has n gaps, or the last item would cover the first: 4 items stand a quarter turn
  // apart.
  double divisor = full ? n : (n > 1 ? n - 1 : 1);
  if (divisor == 0) divisor = 1;
  double step = sweep / divisor;
  std::vector<Point> out;
  double angle = a0;
  for (uint32_t i = 0; i < n; ++i, angle += step) {
    if (i == 0)
      out.push_back(p1);
    else if (i + 1 == n && !full)
      out.push_back(p2);
    else
      out.push_back(Point((int32_t)cx + (int32_t)(r * std::cos(angle)), (int32_t)cy + (int32_t)(r * std::sin(angle))));
  }
  return out;
}

Point autoScrollStep(Point speed, Point& remainder) {
  // Speed 3 adds 9 a tick: five ticks give no step, the sixth reaches 54, steps 1 and keeps 4.
  remainder.x += speed.x * std::abs(speed.x);
  remainder.y += speed.y * std::abs(speed.y);
  Point step(remainder.x / 50, remainder.y / 50);
  remainder = Point(remainder.x % 50, remainder.y % 50);
  return step;
}

Point autoScrollSpeed(Point& pointer, const Rect& client, int32_t margin) {
  Rect inner(client.left + margin, client.top + margin, client.right - margin, client.bottom - margin);
  Point speed;
  if (pointer.x < inner.left) speed.x = pointer.x - inner.left;
  if (pointer.x > inner.right) speed.x = pointer.x - inner.right;
  if (pointer.y < inner.top) speed.y = pointer.y - inner.top;
  if (pointer.y > inner.bottom) speed.y = pointer.y - inner.bottom;
  // Clamped only after the speed is taken: with inner.left 20, x = 5 gives speed -15 and then
  // becomes 20.
  pointer = Point(clampTo(pointer.x, inner.left, inner.right), clampTo(pointer.y, inner.top, inner.bottom));
  return speed;
}
