#include "gui/core/tabbedpane_calc.h"
#include <algorithm>

namespace {

// The strip as it stands, and where each tab starts before the selected tab's
// enlargement (starts[n] is where a tab after the last would start).
TabStrip place(const TabStripInput& in, vector<int32_t>& starts) {
  TabStrip out;
  uint32_t n = in.titles.size();
  int32_t column = 0;
  for (uint32_t i = 0; i < n; ++i) column = std::max(column, in.titles[i].width + 12);
  Point pos(2, 2);
  for (uint32_t i = 0; i < n; ++i) {
    starts.push_back(in.vertical ? pos.y : pos.x);
    if (i >= in.shown.size() || !in.shown[i]) {
      out.rects.push_back(Rect(pos.x, pos.y, pos.x, pos.y));
      continue;
    }
    int32_t w = in.vertical ? column : in.titles[i].width + 12;
    Rect r(pos.x, pos.y, pos.x + w, pos.y + in.titles[i].height + 8);
    if (in.vertical)
      pos.y = r.bottom;
    else
      pos.x = r.right;
    if ((int32_t)i == in.selected) {
      r.left -= 2;
      r.top -= 2;
      if (in.vertical)
        r.bottom += 2;
      else
        r.right += 2;
    }
    out.rects.push_back(r);
  }
  starts.push_back(in.vertical ? pos.y : pos.x);
  out.first = 0;
  out.last = (int32_t)n - 1;
  return out;
}

}  // namespace

TabStrip tabStripRects(const TabStripInput& in) {
  vector<int32_t> starts;
  return place(in, starts);
}

TabStrip tabStripLayout(const TabStripInput& in, int32_t width) {
  vector<int32_t> starts;
  TabStrip out = place(in, starts);
  int32_t n = (int32_t)in.titles.size();
  if (in.vertical || n == 0 || out.rects[n - 1].right <= width) return out;
  int32_t ew = in.dots.width + 12;
  int32_t limit = width - ew;
  int32_t first = std::min(std::max(in.selected - 1, 0), n - 1);
  int32_t last = n - 1;
  // Tabs first and first + 1 always stay; the range ends before the first tab that would
  // pass the limit with tab first moved to where tab 0 starts.
  int32_t shift = starts[first] - starts[0];
  for (int32_t j = first + 2; j < n; ++j)
    if (out.rects[j].right - shift > limit) {
      last = j - 1;
      break;
    }
  // A range reaching the last tab takes in earlier tabs while they still fit.
  if (last == n - 1)
    while (first > 0 && out.rects[last].right - (starts[first - 1] - starts[0]) <= limit) --first;
  shift = starts[first] - starts[0];
  for (int32_t i = 0; i < n; ++i) {
    out.rects[i].left -= shift;
    out.rects[i].right -= shift;
  }
  int32_t after = starts[last + 1] - shift;
  out.rects.push_back(Rect(after, 2, after + ew, 2 + in.dots.height + 8));
  out.first = first;
  out.last = last;
  return out;
}

int32_t tabStripEdge(const TabStrip& strip, bool vertical) {
  // The largest edge, not the last rectangle's: a last tab not shown has an empty one.
  int32_t edge = 0;
  for (uint32_t i = 0; i < strip.rects.size(); ++i)
    edge = std::max(edge, vertical ? strip.rects[i].right : strip.rects[i].bottom);
  return edge;
}

int32_t tabStripHit(const TabStrip& strip, uint32_t tabCount, int32_t selected, Point p) {
  int32_t n = (int32_t)std::min(tabCount, strip.rects.size());
  if (selected >= strip.first && selected <= strip.last && selected >= 0 && selected < n &&
      !strip.rects[selected].isEmpty() && strip.rects[selected].contains(p))
    return selected;
  for (int32_t i = std::max(strip.first, 0); i <= strip.last && i < n; ++i)
    if (!strip.rects[i].isEmpty() && strip.rects[i].contains(p)) return i;
  if (strip.hasButton(tabCount) && strip.rects[tabCount].contains(p)) return (int32_t)tabCount;
  return -1;
}

Size tabStripPreferredSize(const TabStripInput& in, int32_t width) {
  TabStrip strip = tabStripRects(in);
  int32_t n = (int32_t)in.titles.size();
  int32_t w = 0, h = 0;
  for (uint32_t i = 0; i < strip.rects.size(); ++i) {
    w = std::max(w, strip.rects[i].right);
    h = std::max(h, strip.rects[i].bottom);
  }
  if (in.vertical) h += 2;
  // A narrow row asks only for its widest run of three tabs and the button.
  if (!in.vertical && (width == -1 || width < w) && n >= 4 && (width <= 0 || width < strip.rects[n - 2].right)) {
    int32_t widest = 0;
    for (int32_t i = 0; i + 2 < n; ++i) widest = std::max(widest, strip.rects[i + 2].right - strip.rects[i].left);
    w = widest + 4 + in.dots.width + 12;
  }
  return Size(w, h);
}
