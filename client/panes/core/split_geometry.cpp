// The split node's arithmetic.
#include "client/panes/core/split_geometry.h"

int32_t splitExtent(const Rect& rect, uint32_t splitType) {
  int32_t extent = isStackedSplit(splitType) ? rect.height() : rect.width();
  return extent > 0 ? extent : 0;
}

int32_t alongSplit(Point point, uint32_t splitType) { return isStackedSplit(splitType) ? point.y : point.x; }

SplitParts splitParts(const Rect& rect, uint32_t splitType, uint32_t share) {
  bool stacked = isStackedSplit(splitType);
  int32_t extent = splitExtent(rect, splitType);
  int32_t start = stacked ? rect.top : rect.left;
  int32_t end = start + extent;
  if (share > SPLIT_SHARE_WHOLE) share = SPLIT_SHARE_WHOLE;
  // Taking one pixel off centres the 3-pixel bar on the point the share names: half of 600 is 300,
  // and the bar covers pixels 299 to 301.
  int64_t firstSize = (int64_t)share * extent / SPLIT_SHARE_WHOLE - 1;
  if (firstSize < 0) firstSize = 0;

  // The three spans along the extent: [start, a), [a, b), [b, end).
  int32_t a, b;
  if (firstSize >= extent - 1) {
    a = b = end;
  } else {
    a = start + (int32_t)firstSize;
    // Near the end the bar is cut short: a share of 99900 over 600 gives a = 598 and b = 600, a
    // bar of 2 pixels and an empty second child.
    b = a + SPLITTER_SIZE < end ? a + SPLITTER_SIZE : end;
  }
  auto span = [&](int32_t from, int32_t to) {
    return stacked ? Rect(rect.left, from, rect.right, to) : Rect(from, rect.top, to, rect.bottom);
  };
  SplitParts parts;
  parts.first = span(start, a);
  parts.bar = span(a, b);
  parts.second = span(b, end);
  return parts;
}

bool onSplitter(const Rect& rect, uint32_t splitType, uint32_t share, Point point) {
  if (!rect.contains(point)) return false;
  SplitParts parts = splitParts(rect, splitType, share);
  return !parts.first.contains(point) && !parts.second.contains(point);
}

Size splitPreferredSize(uint32_t splitType, Size first, Size second) {
  if (isStackedSplit(splitType))
    return Size(first.width > second.width ? first.width : second.width, first.height + second.height + SPLITTER_SIZE);
  return Size(first.width + second.width + SPLITTER_SIZE, first.height > second.height ? first.height : second.height);
}

bool shareAtPointer(int32_t pointer, int32_t start, int32_t extent, uint32_t& share) {
  if (extent <= 0) return false;
  // The subtraction is done in 64 bits, so a pointer far outside the split cannot overflow it.
  int64_t offset = (int64_t)pointer - start;
  if (offset < SPLITTER_MARGIN) offset = SPLITTER_MARGIN;
  // The far margin is applied after the near one and so wins in a split under 10 pixels: with an
  // extent of 8, offset 0 becomes 5, then 3, a share of 37500. The check for negatives then covers
  // extents below 5.
  if (offset > extent - SPLITTER_MARGIN) offset = extent - SPLITTER_MARGIN;
  if (offset < 0) offset = 0;
  share = (uint32_t)(offset * SPLIT_SHARE_WHOLE / extent);
  return true;
}
