// The parts of a view to repaint, as a short list of rectangles: a window's update region
// at a paint, or the invalidations of one step of a drag gathered before the window hears
// of them. Past its limit the list folds into its bounding box, so that a test against it
// stays cheap whatever was added. Pure code: the native tests run it under the sanitizers.
//
//   DirtyRects dirty;
//   dirty.add(oldBox);
//   dirty.add(newBox);
//   dirty.clipTo(viewSize);
//   if (dirty.touches(item->getBounds())) paint(item);
#pragma once
#include "base/geometry.h"
#include <cstdint>
#include <vector>

class DirtyRects {
public:
  explicit DirtyRects(uint32_t limit = 64) : limit(limit ? limit : 1) {}

  // Adds a rectangle (one without area is ignored).
  void add(const Rect& r);
  // Keeps only the parts inside (0, 0)-size.
  void clipTo(Size size);
  // Whether the rectangle overlaps one of the list's (sharing an edge is no overlap; a
  // rectangle without area never overlaps).
  bool touches(const Rect& r) const;
  bool empty() const { return list.empty(); }
  const std::vector<Rect>& rects() const { return list; }
  // The bounding box of the list (all zeros when empty).
  const Rect& bounds() const { return box; }
  void clear();

private:
  uint32_t limit;
  std::vector<Rect> list;
  Rect box;
};
