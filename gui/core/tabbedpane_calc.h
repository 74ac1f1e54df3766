// The arithmetic of the tabbed pane's strip, apart from any window: where each tab stands
// (in a row from (2, 2), or stacked in a column of one width), the selected tab standing
// out by 2 pixels on its outer sides, and the sliding range with its "..." button when a
// row is wider than the pane. The pane measures the titles and paints; tests ask this
// directly (natively too, under the sanitizers).
#pragma once
#include "base/geometry.h"
#include "base/vector.h"
#include <cstdint>

struct TabStripInput {
  // The measured title of each tab (the default GUI font) and whether it is shown (visible
  // and enabled); a tab not shown gets an empty rectangle where the next one starts.
  vector<Size> titles;
  vector<uint8_t> shown;
  int32_t selected = -1;
  bool vertical = false;
  // The measured "..." text.
  Size dots;
};

struct TabStrip {
  // One rectangle per tab and, when the row overflows, one more: the "..." button.
  vector<Rect> rects;
  // The range of tabs the strip shows.
  int32_t first = 0, last = -1;
  bool hasButton(uint32_t tabCount) const { return rects.size() > tabCount; }
};

// The strip without overflow (every tab where it stands).
TabStrip tabStripRects(const TabStripInput& in);
// The strip in a pane of the width: a row wider than the width slides so that the tab
// before the selected one comes first, keeping as many tabs as fit with the button.
TabStrip tabStripLayout(const TabStripInput& in, int32_t width);
// The far edge of the strip (the largest bottom of a row, the largest right of a column);
// 0 without tabs.
int32_t tabStripEdge(const TabStrip& strip, bool vertical);
// The tab at a point: the selected tab first, then the shown range, then the button
// (answered as the tab count); -1 for none.
int32_t tabStripHit(const TabStrip& strip, uint32_t tabCount, int32_t selected, Point p);
// The strip's own share of the pane's preferred size for a width offer.
Size tabStripPreferredSize(const TabStripInput& in, int32_t width);
