// The arithmetic of network maps, free of any drawing library: zoom transforms between map
// units and content pixels, colour blending, the shortened ends of dependency arrows, the
// corner points of arrow heads, hit bands and zig-zag links, element shape outlines, the
// label and picture layout of an item, rectangle unions and the dirty rectangle of a view.
// Cairo paths are built from these points in client/map/map_items.cpp.
//
//   int32_t px = mapZoom(itemX, 150);               // map units -> content pixels
//   Point n = pointBeforeEnd(parent, child, mapZoom(60, zoom));
//   double tri[6]; arrowHeadPoints(parent, n, 8, tri);
//
// Colours are 0x00BBGGRR (red in the low byte).
#pragma once
#include "base/geometry.h"
#include <cstdint>

// Map units to content pixels: v * zoom / 100 truncated toward zero, except that a non-zero
// value never gives 0 (it gives 1 or -1 then, by its sign).
int32_t mapZoom(int32_t v, int32_t zoom);
// Content pixels to map units: v * 100 / zoom truncated (zoom below 1 counts as 1).
int32_t mapUnzoom(int32_t v, int32_t zoom);
// zoom * x / 100 as a double, unrounded (line widths).
double mapZoomD(double x, int32_t zoom);
Point mapZoomPoint(Point p, int32_t zoom);
Point mapUnzoomPoint(Point p, int32_t zoom);

// Per channel c1 + p * (c2 - c1) / 100, truncated toward zero, capped at 255.
uint32_t blendColors(uint32_t c1, uint32_t c2, int32_t p);

// The point d before b on a -> b, never beyond a.
Point pointBeforeEnd(Point a, Point b, int32_t d);
// Where the line through a perpendicular to ab meets the line through c perpendicular to cd
// (single precision, degenerate divisors taken as 1e-6).
Point lineIntersection(Point a, Point b, Point c, Point d);
// The triangle of an arrow head of size s pointing along a -> b and centred on b, as three
// (x, y) pairs: the two base corners, then the tip.
void arrowHeadPoints(Point a, Point b, int32_t s, double out[6]);
// The band of width w around a -> b as four (x, y) pairs: a + n, a - n, b - n, b + n.
void barPoints(Point a, Point b, double w, double out[8]);
// The five corners of a zig-zag from (0, 0) to (length, 0) for line width w, in the link's
// own frame (before rotation): the outline starts at (0, 0) and ends at its first corner.
void boltCorners(double length, int32_t w, Point out[5]);

// The outline of the polygon shapes (1 diamond, 4 hexagon, 5 hexagon2, 6 triangle, 7
// triangle2) around (0, 0) for a box of w x h at the zoom: up to six (x, y) pairs; answers
// the number of corners (0 for the shapes drawn with arcs and for unknown indexes).
uint32_t shapeCorners(uint32_t shape, int32_t w, int32_t h, int32_t zoom, double out[12]);
// The cloud's two half-extents c (height) and d (width) after its 2.5 ratio is enforced.
void cloudExtents(int32_t w, int32_t h, double* c, double* d);

// The box of an item: the label under the picture, at least mapZoom(10) each way.
Size itemBoxSize(Size label, Size picture, int32_t zoom);
// The label's and the picture's top-left inside that box (box top-left at (0, 0)).
Point itemLabelPosition(Size box, Size label, Size picture);
Point itemImagePosition(Size box, Size picture);

// Bounding box of two rectangles; an empty one yields the other.
Rect rectUnion(const Rect& a, const Rect& b);
// Common part; all zeros when they do not overlap.
Rect rectIntersection(const Rect& a, const Rect& b);
Rect rectMoved(const Rect& r, Point by);

// The view rectangle to repaint for a changed content rectangle: moved by -scroll, grown by
// mapZoom(4) at its right and bottom only, clipped to (0, 0)-view; empty when outside.
Rect viewDirtyRect(const Rect& content, Point scroll, int32_t zoom, Size view);
// The scroll origin that keeps the map point under the view point while the zoom changes
// from oldZoom to newZoom; each component at least 0.
Point zoomScrollOrigin(Point scroll, Point viewPoint, int32_t oldZoom, int32_t newZoom);
// The zoom (percent, at least 1) that fits an extent of map units into a size of pixels;
// a zero extent component counts as 1.
int32_t fitZoom(Size size, Size extent);
