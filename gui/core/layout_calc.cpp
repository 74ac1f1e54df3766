/*
 * Two kinds of work happen here, with no state kept between calls. For flow, grid, border and
 * side, a preferred-size function probes the children with offers and folds their answers into one
 * size, while a layout function probes them afresh and appends rectangles to `out` without
 * clearing it, so neither needs the other to have run first. The deck only folds sizes, and the
 * split functions work from numbers alone, without asking a child. Final width sums are made in 64
 * bits and pass through capSize before they are narrowed.
 */
#include "gui/core/layout_calc.h"
#include "base/diag.h"
#include <algorithm>

namespace {

// Limits from above only: 20000 becomes 16384 (0x4000), but a negative value passes through, so a
// caller that needs a floor at 0 applies it itself.
int32_t capSize(int64_t v) { return (int32_t)std::min<int64_t>(v, UNBOUNDED_SIZE); }

}  // namespace

// A bounded width is answered in two passes: first the sum of the children's minimums, then, if
// the offer exceeds it, the sum of their largest widths, limited to the offer. With gap 6, no
// margins, minimums 50 and 30 and largest widths 100 and 60, the first pass gives 86 and the
// second 166: an offer of 200 answers 166, 120 answers 120, and 70 answers 86, more than was
// offered. The height comes from the first pass alone.
Size flowPreferredSize(SizeSource& children, int32_t gap, const Rect& margins, int32_t width, int32_t height) {
  uint32_t n = children.count();
  bool bounded = isRealBound(width);
  int64_t w = 0;
  uint32_t tallest = 0;  // compared unsigned: a child answering a negative height wins
  for (uint32_t i = 0; i < n; ++i) {
    Size s = children.ask(i, bounded ? 0 : width, height);
    w += (int64_t)s.width + gap;
    if ((uint32_t)s.height > tallest) tallest = (uint32_t)s.height;
  }
  // Casting back makes a winning negative height negative again; it is floored at 0 only after the
  // margins are added.
  int64_t h = (int32_t)tallest;
  // Margins count only when there is a child.
  if (n) {
    // The loop added a gap after each child, the last one included; one is taken off again.
    w += (int64_t)margins.left + margins.right - gap;
    h += (int64_t)margins.top + margins.bottom;
  }
  w = capSize(w);
  if (n && bounded && width > w) {
    // Room is left over: how far would the children grow into it?
    int64_t grown = 0;
    for (uint32_t i = 0; i < n; ++i) grown += (int64_t)children.ask(i, UNBOUNDED_SIZE, height).width + gap;
    grown += (int64_t)margins.left + margins.right - gap;
    w = std::min<int64_t>(std::min<int64_t>(grown, UNBOUNDED_SIZE), width);
  }
  if (h < 0) h = 0;
  return Size((int32_t)w, capSize(h));
}

void flowLayout(SizeSource& children, int32_t gap, bool leftPacked, const Rect& margins, Size area,
                vector<Placement>& out) {
  uint32_t n = children.count();
  // Also keeps the unsigned n - 1 below from wrapping around.
  if (!n) return;
  vector<int32_t> least(n);
  int64_t sum = (int64_t)gap * (n - 1);
  for (uint32_t i = 0; i < n; ++i) {
    least[i] = children.ask(i, 0, 0).width;
    sum += least[i];
  }
  int64_t free = std::max<int64_t>((int64_t)area.width - margins.left - margins.right - sum, 0);
  int32_t innerHeight = area.height - margins.top - margins.bottom;
  int64_t x = margins.left, extra = 0;
  if (!leftPacked) {
    // The last child may take the whole free width; what it leaves goes before the row.
    Size last = children.ask(n - 1, (int32_t)(least[n - 1] + free), innerHeight);
    // Width 200, gap 6, no margins, minimums 50 and 30: free is 114. If the last child answers 60,
    // extra is 30 and x is 84; the children then cover 84 to 134 and 140 to 200, so the row ends
    // at the right margin. With free at 0, the other children are offered just their minimum.
    extra = (int64_t)last.width - least[n - 1];
    x = margins.left + free - extra;
    free = 0;
  }
  for (uint32_t i = 0; i < n; ++i) {
    bool lastGrows = i == n - 1 && extra > 0;
    int64_t offer = least[i] + (lastGrows ? extra : free);
    Size s = children.ask(i, (int32_t)offer, innerHeight);
    // A child offered at least its minimum never answers wider than the offer. The last
    // child's own growth is not taken from the shared free width.
    int64_t left = offer - s.width;
    ZELK_ASSERT_TEXT(left >= 0, "free >= 0");
    // What this child left of the free width is passed on to the next one.
    if (!lastGrows) free = left;
    out.push_back({i, Rect(Point((int32_t)x, (area.height - s.height) / 2), s)});
    x += (int64_t)s.width + gap;
  }
}

Size gridPreferredSize(SizeSource& children, int32_t hgap, int32_t vgap, int32_t columns, int32_t width,
                       int32_t height) {
  uint32_t n = children.count();
  if (!n) return Size();
  if (columns < 1) columns = 1;
  // Rounds up: 7 children in 3 columns need 3 rows.
  int32_t rows = (int32_t)((n + columns - 1) / columns);
  // Adding one gap before dividing accounts for there being one gap fewer than columns: width 100,
  // gap 5 and 3 columns give 105 / 3 - 5 = 30, and 3 * 30 + 2 * 5 is 100 again.
  int32_t cw = isRealBound(width) ? std::max((width + hgap) / columns - hgap, 0) : width;
  int32_t ch = isRealBound(height) ? std::max((height + vgap) / rows - vgap, 0) : height;
  int32_t mw = INT32_MIN, mh = INT32_MIN;
  for (uint32_t i = 0; i < n; ++i) {
    Size s = children.ask(i, cw, ch);
    mw = std::max(mw, s.width);
    mh = std::max(mh, s.height);
  }
  int64_t h = std::max<int64_t>(((int64_t)mh + vgap) * rows - vgap, 0);
  // cw is the raw offer when that is no real bound, so an unbounded width is answered with the
  // full 0x4000, however small the children are. The height has no such floor.
  int64_t w = std::max<int64_t>(((int64_t)mw + hgap) * columns - hgap, cw);
  return Size(capSize(w), capSize(h));
}

void gridLayout(SizeSource& children, int32_t hgap, int32_t vgap, int32_t columns, Size area, vector<Placement>& out) {
  uint32_t n = children.count();
  if (!n) return;
  if (columns < 1) columns = 1;
  int32_t rows = (int32_t)((n + columns - 1) / columns);
  // Pixels that do not divide evenly stay unused at the right and bottom: width 102, gap 5 and 3
  // columns give cells of 30 at 0, 35 and 70.
  int32_t cellW = (area.width - (columns - 1) * hgap) / columns;
  int32_t cellH = (area.height - (rows - 1) * vgap) / rows;
  for (uint32_t i = 0; i < n; ++i) {
    // Each child is asked for its largest size and trimmed to the cell; a smaller one stays at the
    // cell's top left corner.
    Size s = children.ask(i, UNBOUNDED_SIZE, UNBOUNDED_SIZE);
    int32_t col = (int32_t)(i % columns), row = (int32_t)(i / columns);
    Point at(col * (cellW + hgap), row * (cellH + vgap));
    out.push_back({i, Rect(at, Size(std::min(s.width, cellW), std::min(s.height, cellH)))});
  }
}

Size borderPreferredSize(SizeSource& regions, int32_t hgap, int32_t vgap, const Rect& margins, Size frameOverhead,
                         int32_t width, int32_t height) {
  // An absent region counts as an empty size, so the sums below need no case for it.
  auto least = [&](uint32_t r) { return regions.has(r) ? regions.ask(r, 0, 0) : Size(); };
  Size west = least(BORDER_WEST), east = least(BORDER_EAST), north = least(BORDER_NORTH), south = least(BORDER_SOUTH);
  int32_t sideW = std::max(west.width + hgap, 0);
  if (regions.has(BORDER_EAST)) sideW = std::max(sideW + east.width + hgap, 0);
  int32_t sideH = std::max(std::max(west.height, 0), std::max(east.height, 0));
  int32_t bandH = std::max(north.height + vgap, 0);
  bandH = std::max(bandH + south.height + vgap, 0);
  int32_t bandW = std::max(std::max(north.width, 0), std::max(south.width, 0));
  int32_t cw = 0, ch = 0;
  if (regions.has(BORDER_CENTER)) {
    // The centre is offered what the frame, margins and sides leave: 300 wide, 8 of frame, margins
    // 4 and 4 and sideW 66 leave 218. The frame is only subtracted here and not added to the
    // answer, which is a client size.
    int32_t ow = isRealBound(width)
                     ? std::max(width - frameOverhead.width - margins.left - margins.right - sideW, 0)
                     : width;
    int32_t oh = isRealBound(height)
                     ? std::max(height - frameOverhead.height - margins.top - margins.bottom - bandH, 0)
                     : height;
    Size c = regions.ask(BORDER_CENTER, ow, oh);
    cw = c.width;
    ch = c.height;
  }
  int64_t h = (int64_t)std::max(ch, sideH) + margins.top + margins.bottom + bandH;
  // The bands run across the sides and the centre, so the wider of the two decides the width.
  int64_t w = std::max<int64_t>((int64_t)std::max(cw, 0) + sideW, bandW) + margins.left + margins.right;
  return Size(capSize(w), capSize(h));
}

// The order matters: each placed region cuts its strip and a gap off r. North and south go first
// and span the whole width, west and east share the height between them, and the centre gets the
// rest.
void borderLayout(SizeSource& regions, int32_t hgap, int32_t vgap, const Rect& margins, const Rect& client,
                  vector<Placement>& out) {
  Rect r(client.left + margins.left, client.top + margins.top, client.right - margins.right,
         client.bottom - margins.bottom);
  Size least[BORDER_REGIONS], most[BORDER_REGIONS];
  for (uint32_t i = 0; i < BORDER_REGIONS; ++i)
    if (regions.has(i)) {
      least[i] = regions.ask(i, 0, 0);
      most[i] = regions.ask(i, UNBOUNDED_SIZE, UNBOUNDED_SIZE);
    }
  // A band (north, south) is as high as its child's minimum and as wide as the room, within
  // the child's largest size; a side (west, east) the other way round.
  auto band = [&](uint32_t i) {
    // The largest size is applied last and wins over the minimum: in a room 400 wide, a largest
    // width of 250 gives 250.
    return Size(std::min(std::max(r.width(), least[i].width), most[i].width),
                std::min(std::max(least[i].height, 0), most[i].height));
  };
  auto side = [&](uint32_t i) {
    // r is captured by reference, so its height here is what north and south have left.
    return Size(std::min(std::max(least[i].width, 0), most[i].width),
                std::min(std::max(r.height(), least[i].height), most[i].height));
  };
  if (regions.has(BORDER_NORTH)) {
    Size s = band(BORDER_NORTH);
    out.push_back({BORDER_NORTH, Rect(r.topLeft(), s)});
    r.top += s.height + vgap;
  }
  if (regions.has(BORDER_SOUTH)) {
    Size s = band(BORDER_SOUTH);
    out.push_back({BORDER_SOUTH, Rect(Point(r.left, r.bottom - s.height), s)});
    r.bottom -= s.height + vgap;
  }
  if (regions.has(BORDER_WEST)) {
    Size s = side(BORDER_WEST);
    out.push_back({BORDER_WEST, Rect(r.topLeft(), s)});
    r.left += s.width + hgap;
  }
  if (regions.has(BORDER_EAST)) {
    Size s = side(BORDER_EAST);
    out.push_back({BORDER_EAST, Rect(Point(r.right - s.width, r.top), s)});
    r.right -= s.width + hgap;
  }
  if (regions.has(BORDER_CENTER)) {
    // The centre's minimum is not applied: it shrinks with the room.
    Size s(std::min(r.width(), most[BORDER_CENTER].width), std::min(r.height(), most[BORDER_CENTER].height));
    out.push_back({BORDER_CENTER, Rect(r.topLeft(), s)});
  }
}

Size deckPreferredSize(SizeSource& children, int32_t width, int32_t height) {
  Size best;
  for (uint32_t i = 0; i < children.count(); ++i) {
    Size s = children.ask(i, width, height);
    best.width = std::max(best.width, s.width);
    best.height = std::max(best.height, s.height);
  }
  return best;
}

Size sidePreferredSize(SizeSource& slots, int32_t border, int32_t width, int32_t height) {
  int32_t d = border, mh = 0;
  if (slots.has(SIDE_MIDDLE)) {
    Size m = slots.ask(SIDE_MIDDLE, 0, 0);
    mh = m.height;
    d = m.width + 2 * border;
  }
  int32_t offer = isRealBound(width) ? std::max((width - d) / 2, 0) : width;
  Size left = slots.has(SIDE_LEFT) ? slots.ask(SIDE_LEFT, offer, height) : Size();
  Size right = slots.has(SIDE_RIGHT) ? slots.ask(SIDE_RIGHT, offer, height) : Size();
  // Both sides count with the wider one's width, which leaves room for a centred middle: left 40,
  // right 70, middle 20 and border 5 give 2 * 70 + 30 = 170.
  int64_t w = 2 * (int64_t)std::max(left.width, right.width) + d;
  return Size(capSize(w), std::max(mh, std::max(left.height, right.height)));
}

void sideLayout(SizeSource& slots, int32_t border, Size area, vector<Placement>& out) {
  if (!slots.has(SIDE_LEFT) && !slots.has(SIDE_RIGHT)) return;
  Size m = slots.has(SIDE_MIDDLE) ? slots.ask(SIDE_MIDDLE, 0, 0) : Size();
  // An odd pixel goes to the left half. Width 171, middle 20 and border 5 leave 141: left is
  // offered 71, the middle covers 76 to 96, and the right half starts at 101 with 70.
  int32_t rest = area.width - m.width - 2 * border;
  if (slots.has(SIDE_LEFT)) {
    Size s = slots.ask(SIDE_LEFT, (rest + 1) / 2, area.height);
    out.push_back({SIDE_LEFT, Rect(Point(0, (area.height - s.height) / 2), s)});
  }
  if (slots.has(SIDE_RIGHT)) {
    Size s = slots.ask(SIDE_RIGHT, rest / 2, area.height);
    out.push_back({SIDE_RIGHT, Rect(Point(area.width - rest / 2, (area.height - s.height) / 2), s)});
  }
  if (slots.has(SIDE_MIDDLE))
    out.push_back({SIDE_MIDDLE, Rect(Point((rest + 1) / 2 + border, (area.height - m.height) / 2), m)});
}

SplitGeometry splitGeometry(bool sideBySide, double ratio, Size area) {
  SplitGeometry g;
  if (sideBySide) {
    // The divider covers p - 2 up to p + 1, and the children meet it without overlap. Ratio 0.5 of
    // 203 gives p = 101: first ends at 99, the divider at 102, where second starts.
    int32_t p = (int32_t)(ratio * area.width);
    g.first = Rect(0, 0, p - 2, area.height);
    g.second = Rect(p + 1, 0, area.width, area.height);
    g.divider = Rect(p - 2, 0, p + 1, area.height);
  } else {
    int32_t p = (int32_t)(ratio * area.height);
    g.first = Rect(0, 0, area.width, p - 2);
    g.second = Rect(0, p + 1, area.width, area.height);
    g.divider = Rect(0, p - 2, area.width, p + 1);
  }
  return g;
}

double splitRatioAt(int32_t position, int32_t extent) {
  // An extent of 0 or less has no meaningful quotient and gives the middle.
  double r = extent > 0 ? (double)position / (double)extent : 0.5;
  return std::min(std::max(r, 0.05), 0.95);
}

uint32_t splitRatioToStored(double ratio) {
  double v = ratio * 100000.0;
  // Written as a negation so that NaN also ends here. Both limits are needed because converting a
  // double outside the range of uint32_t is undefined.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return (uint32_t)v;
}

double splitRatioFromStored(uint32_t stored) { return stored / 100000.0; }

Size splitPreferredSize(bool sideBySide, int32_t width, int32_t height) {
  // Smaller offers, 0 and -1 included, are raised to the least size; larger ones come back
  // unchanged.
  return sideBySide ? Size(std::max(width, 103), std::max(height, 50)) : Size(std::max(width, 50), std::max(height, 103));
}
