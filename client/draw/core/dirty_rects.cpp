/*
 * Keeps the list and its bounding box in step: add grows the box before it appends or folds,
 * clipTo rebuilds both by adding the clipped pieces again, and touches tests the box before it
 * walks the list.
 */
#include "client/draw/core/dirty_rects.h"

namespace {

bool overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

void DirtyRects::add(const Rect& r) {
  if (r.isEmpty()) return;
  if (list.empty()) {
    box = r;
  } else {
    if (r.left < box.left) box.left = r.left;
    if (r.top < box.top) box.top = r.top;
    if (r.right > box.right) box.right = r.right;
    if (r.bottom > box.bottom) box.bottom = r.bottom;
  }
  if (list.size() >= limit) {
    // The box already covers r, so no area is lost: with a limit of 64, the 65th rectangle leaves
    // a list of one.
    list.assign(1, box);
    return;
  }
  list.push_back(r);
}

void DirtyRects::clipTo(Size size) {
  std::vector<Rect> all;
  all.swap(list);
  box = Rect();
  for (const Rect& r : all) {
    Rect c(r.left > 0 ? r.left : 0, r.top > 0 ? r.top : 0, r.right < size.width ? r.right : size.width,
           r.bottom < size.height ? r.bottom : size.height);
    add(c);
  }
}

bool DirtyRects::touches(const Rect& r) const {
  if (r.isEmpty() || list.empty() || !overlap(r, box)) return false;
  for (const Rect& d : list)
    if (overlap(r, d)) return true;
  return false;
}

void DirtyRects::clear() {
  list.clear();
  box = Rect();
}
