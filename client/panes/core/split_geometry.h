// The arithmetic of a panel's split node, without any window: how its rectangle is shared
// between the two children and the splitter bar, what size it asks for, and the share a
// splitter drag gives.
//
// A split is side by side (type 0, the first child on the left) or one above the other
// (type 1, the first child on top); every type other than 1 counts as side by side. The
// share is the first child's part of the extent (the width, or the height when stacked)
// in units of 1/100000:
//
//   SplitParts p = splitParts(Rect(0, 0, 600, 400), SPLIT_SIDE_BY_SIDE, 50000);
//   // p.first = (0,0)-(299,400), p.bar = (299,0)-(302,400), p.second = (302,0)-(600,400)
//   uint32_t share;
//   if (shareAtPointer(700, 0, 600, share)) ...   // 99166: 5 pixels short of the edge
#pragma once
#include "base/geometry.h"
#include <cstdint>

const uint32_t SPLIT_SIDE_BY_SIDE = 0;
const uint32_t SPLIT_STACKED = 1;
// The whole extent, and the share of a new split.
const uint32_t SPLIT_SHARE_WHOLE = 100000;
const uint32_t SPLIT_SHARE_HALF = 50000;
const int32_t SPLITTER_SIZE = 3;
// A dragged splitter stays this far from either edge.
const int32_t SPLITTER_MARGIN = 5;

struct SplitParts {
  Rect first, bar, second;
};

inline bool isStackedSplit(uint32_t splitType) { return splitType == SPLIT_STACKED; }

// The width (side by side) or the height (stacked) of the rectangle; 0 when negative.
int32_t splitExtent(const Rect& rect, uint32_t splitType);
// The first child gets share x extent / 100000 - 1 pixels (at least 0), then comes the
// 3-pixel bar, and the second child gets what is left (nothing when the bar reaches the
// end). When the first child's part reaches extent - 1 or more, it gets the whole
// rectangle, and bar and second are empty at the far edge. Shares above 100000 count as
// 100000; the product is computed in 64 bits.
SplitParts splitParts(const Rect& rect, uint32_t splitType, uint32_t share);
// True when the point lies on the bar (inside the rectangle, in neither child).
bool onSplitter(const Rect& rect, uint32_t splitType, uint32_t share, Point point);
// The coordinate of the point along the extent (x side by side, y stacked).
int32_t alongSplit(Point point, uint32_t splitType);
// The preferred size from the children's: stacked, the wider width and the heights plus
// the bar; side by side, the widths plus the bar and the taller height.
Size splitPreferredSize(uint32_t splitType, Size first, Size second);
// The share for a splitter dragged to the pointer coordinate (along the extent) in a split
// that starts at `start`: the offset from the start, kept 5 pixels inside either edge (and
// never below 0), x 100000 / extent. False (share untouched) for an extent of 0 or less.
bool shareAtPointer(int32_t pointer, int32_t start, int32_t extent, uint32_t& share);
