// The geometry of the map editor's pointer work, in content pixels: how far a selection
// may move without any element leaving the map, the places of the alignment tools (a line
// from P1 to P2, an arc from P1 through P3 to P2 or a full circle), and the auto-scroll
// steps while the pointer is held beyond the canvas margin.
//
//   Point allowed = clampMoveDelta(positions, wanted, limit);   // limit: zoomed 65535
//   vector<Point> at = alignInLine(p1, p2, count, shift);
//   vector<Point> at = alignInArc(p1, p2, p3, count);
//
// Pure: builds natively and under winelib.
#pragma once
#include "base/geometry.h"
#include <cstdint>
#include <vector>

// The part of v by which every position may move with each staying in [0, limit].
Point clampMoveDelta(const std::vector<Point>& positions, Point v, int32_t limit);

// The places of n items on the line from p1 to p2 (the i-th at p1 + i * d / (n - 1)); with
// shift the direction snaps to horizontal, vertical or 45 degrees.
std::vector<Point> alignInLine(Point p1, Point p2, uint32_t n, bool shift);
// The places of n items on the arc from p1 through p3 to p2, or on the full circle through
// p1 and p3 (centred between them) when p1 equals p2. When p3 equals p1 or p2 the items go
// on the line instead.
std::vector<Point> alignInArc(Point p1, Point p2, Point p3, uint32_t n, bool shift);

// The auto-scroll of one 20 ms tick: the speed (pixels beyond the margin per axis) squared
// with its sign is added to the remainder; answers the step (remainder / 50 toward zero)
// and keeps the rest in the remainder.
Point autoScrollStep(Point speed, Point& remainder);
// The speed of a pointer outside the client rectangle shrunk by the margin (0 inside);
// the pointer is clamped into that rectangle.
Point autoScrollSpeed(Point& pointer, const Rect& client, int32_t margin);
