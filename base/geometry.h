// Geometry of every window and drawing: rectangles, points and sizes in signed 32-bit
// pixels. A Point or Size travels packed in 64 bits (x or width in the low half).
#pragma once
#include <cstdint>

// A width or height of this value means "unbounded" in the size protocol.
const int32_t UNBOUNDED_SIZE = 0x4000;

struct Size {
  int32_t width, height;
  Size() : width(0), height(0) {}
  Size(int32_t w, int32_t h) : width(w), height(h) {}
  uint64_t pack() const { return (uint64_t)(uint32_t)width | ((uint64_t)(uint32_t)height << 32); }
  static Size unpack(uint64_t v) { return Size((int32_t)(uint32_t)v, (int32_t)(uint32_t)(v >> 32)); }
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Point {
  int32_t x, y;
  Point() : x(0), y(0) {}
  Point(int32_t px, int32_t py) : x(px), y(py) {}
  uint64_t pack() const { return (uint64_t)(uint32_t)x | ((uint64_t)(uint32_t)y << 32); }
  static Point unpack(uint64_t v) { return Point((int32_t)(uint32_t)v, (int32_t)(uint32_t)(v >> 32)); }
  // The point of a mouse message: low and high 16-bit words, each sign-extended.
  static Point fromLParam(uint64_t lParam);
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
  Point operator+(const Point& o) const { return Point(x + o.x, y + o.y); }
  Point operator-(const Point& o) const { return Point(x - o.x, y - o.y); }
  // Reading order: by y, then x.
  bool operator<(const Point& o) const { return y != o.y ? y < o.y : x < o.x; }
};

struct Rect {
  int32_t left, top, right, bottom;
  Rect() : left(0), top(0), right(0), bottom(0) {}
  Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  Rect(Point p, Size s) : left(p.x), top(p.y), right(p.x + s.width), bottom(p.y + s.height) {}
  explicit Rect(Size s) : left(0), top(0), right(s.width), bottom(s.height) {}

  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  Size size() const { return Size(width(), height()); }
  Point topLeft() const { return Point(left, top); }
  bool isEmpty() const { return width() <= 0 || height() <= 0; }
  bool contains(Point p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }

  // Grows by a margin rectangle (left -=, top -=, right +=, bottom +=); deflate is the reverse.
  Rect& inflate(const Rect& m);
  Rect& deflate(const Rect& m);
  Rect& offset(int32_t dx, int32_t dy);
  Rect& offset(Point p) { return offset(p.x, p.y); }
  // Each corner scaled by (sx, sy).
  Rect& scale(double sx, double sy);
  // Grows to at least minimum and moves (or, when it cannot fit, pins and narrows) the
  // rectangle into area.
  Rect& fitInto(Size minimum, const Rect& area);

  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

// The common part; all zeros when the two do not overlap.
Rect intersect(const Rect& a, const Rect& b);
// The bounding box; an operand of zero width or height yields the other one unchanged.
Rect unite(const Rect* a, const Rect* b);
inline Rect unite(Rect a, Rect b) { return unite(&a, &b); }
// Per component: 0 when the signs differ, else the value of smaller magnitude (b on a tie).
Point minMagnitude(Point a, Point b);
// The angle of the segment from one point to another (radians; a vertical segment is
// taken as dx = 1e-6).
double segmentAngle(Point from, Point to);
