/*
 * Does the pixel arithmetic for rectangles and points, treating right and bottom as exclusive
 * edges. The Rect members change the object in place and return it, so calls can be chained; the
 * free functions return new values.
 */
#include "base/geometry.h"
#include <cmath>
#include <algorithm>

Point Point::fromLParam(uint64_t lParam) {
  int32_t x = (int32_t)(lParam & 0xFFFF), y = (int32_t)((lParam >> 16) & 0xFFFF);
  // Example: the word 0xFFFB is 65531, and minus 65536 gives -5.
  if (x > 0x7FFF) x -= 0x10000;
  if (y > 0x7FFF) y -= 0x10000;
  return Point(x, y);
}

Rect& Rect::inflate(const Rect& m) {
  left -= m.left;
  top -= m.top;
  right += m.right;
  bottom += m.bottom;
  return *this;
}

Rect& Rect::deflate(const Rect& m) {
  left += m.left;
  top += m.top;
  right -= m.right;
  bottom -= m.bottom;
  return *this;
}

Rect& Rect::offset(int32_t dx, int32_t dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
  return *this;
}

Rect& Rect::scale(double sx, double sy) {
  // The casts truncate toward zero, edge by edge, so the width can differ from the scaled width:
  // 1..4 times 0.5 becomes 0..2.
  left = (int32_t)(left * sx);
  right = (int32_t)(right * sx);
  top = (int32_t)(top * sy);
  bottom = (int32_t)(bottom * sy);
  return *this;
}

Rect intersect(const Rect& a, const Rect& b) {
  Rect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom));
  // Rectangles that merely share an edge count as not overlapping.
  if (r.left >= r.right || r.top >= r.bottom) return Rect();
  return r;
}

Rect unite(const Rect* a, const Rect* b) {
  if (a->width() == 0 || a->height() == 0) return *b;
  if (b->width() == 0 || b->height() == 0) return *a;
  return Rect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom));
}

Rect& Rect::fitInto(Size minimum, const Rect& area) {
  right = left + std::max(width(), minimum.width);
  bottom = top + std::max(height(), minimum.height);
  if (right > area.right) {
    int32_t overflow = right - area.right;
    // In an area 0..100, 30..120 overflows by 20 and shifts to 10..100. But 30..150 overflows by
    // 50, more than the 30 free on the left, so it becomes 0..100, or wider if the minimum demands
    // it.
    if (overflow > left - area.left) {
      left = area.left;
      right = left + std::max(area.width(), minimum.width);
    } else {
      offset(-overflow, 0);
    }
  }
  if (bottom > area.bottom) {
    int32_t overflow = bottom - area.bottom;
    if (overflow > top - area.top) {
      top = area.top;
      bottom = top + std::max(area.height(), minimum.height);
    } else {
      offset(0, -overflow);
    }
  }
  // A rectangle that starts before the area is shifted into it, keeping its size. The
  // area's own edge is the limit, not 0: monitors left of or above the primary one have
  // negative coordinates.
  if (left < area.left) offset(area.left - left, 0);
  if (top < area.top) offset(0, area.top - top);
  return *this;
}

Point minMagnitude(Point a, Point b) {
  auto pick = [](int32_t p, int32_t q) -> int32_t {
    // Examples: 5 and -3 give 0, -4 and -6 give -4, and a zero on either side gives 0.
    if ((p < 0 && q > 0) || (p > 0 && q < 0)) return 0;
    return (p < 0 ? -p : p) < (q < 0 ? -q : q) ? p : q;
  };
  return Point(pick(a.x, b.x), pick(a.y, b.y));
}

double segmentAngle(Point from, Point to) {
  double dx = to.x - from.x, dy = to.y - from.y;
  if (dx == 0) dx = 1e-6;
  double a = atan(dy / dx);
  // atan covers only the right half-plane, so leftward segments add pi: dx = -1, dy = 0 gives pi.
  // Two equal points give 0.
  return dx < 0 ? a + M_PI : a;
}
