// The arithmetic of the layout panes, apart from any window: what size a flow, grid,
// border, deck, side or split arrangement asks for, and where it puts its children. The
// panes (gui/layout.h, gui/splitpane.h) ask their child windows through a SizeSource and
// move them to the rectangles computed here; tests ask stand-ins.
//
// Size protocol: getPreferredSize(width, height) receives an offer and answers a size. An
// offer of 0 asks for the minimum, UNBOUNDED_SIZE (0x4000) for the largest useful size, 1 to
// 0x3FFF is a real bound and -1 means no offer. Answers never exceed 0x4000. Divisions
// truncate toward zero.
#pragma once
#include "base/geometry.h"
#include "base/vector.h"
#include <cstdint>

// The children of an arrangement: how many, which of them exist, and the size each one
// answers for an offer.
class SizeSource {
public:
  virtual ~SizeSource() {}
  virtual uint32_t count() = 0;
  // Whether child i exists (the regions of a border or side arrangement may be empty).
  virtual bool has(uint32_t index) { return index < count(); }
  virtual Size ask(uint32_t index, int32_t width, int32_t height) = 0;
};

// Whether an offer is a real bound (1 to 0x3FFF).
inline bool isRealBound(int32_t offer) { return offer >= 1 && offer < UNBOUNDED_SIZE; }

// One placement of a layout pass: child index and rectangle in the pane's client pixels.
struct Placement {
  uint32_t index;
  Rect rect;
};

// A row. Margins are {left, top, right, bottom}.
Size flowPreferredSize(SizeSource& children, int32_t gap, const Rect& margins, int32_t width, int32_t height);
// Places the row in a client area of the given size. With leftPacked the row starts at the
// left margin and the free width goes to the children in order as far as each takes it;
// without it the last child may take all of it and what it leaves goes before the first
// child. Every child is centred in the whole height.
void flowLayout(SizeSource& children, int32_t gap, bool leftPacked, const Rect& margins, Size area,
                vector<Placement>& out);

// Equal cells, row by row; no margins.
Size gridPreferredSize(SizeSource& children, int32_t hgap, int32_t vgap, int32_t columns, int32_t width,
                       int32_t height);
void gridLayout(SizeSource& children, int32_t hgap, int32_t vgap, int32_t columns, Size area, vector<Placement>& out);

// The five regions of a border arrangement, as child indexes of its SizeSource.
enum BorderRegion { BORDER_NORTH = 0, BORDER_SOUTH, BORDER_WEST, BORDER_EAST, BORDER_CENTER, BORDER_REGIONS };
// The client size the arrangement wants; frameOverhead is what the window's frame adds to a
// client area (the centre's offer is reduced by it). The window turns the answer into a
// window size.
Size borderPreferredSize(SizeSource& regions, int32_t hgap, int32_t vgap, const Rect& margins, Size frameOverhead,
                         int32_t width, int32_t height);
// Places the regions in the client rectangle less the margins.
void borderLayout(SizeSource& regions, int32_t hgap, int32_t vgap, const Rect& margins, const Rect& client,
                  vector<Placement>& out);

// The largest width and the largest height (floored at 0) of all children.
Size deckPreferredSize(SizeSource& children, int32_t width, int32_t height);

// The three children of a side arrangement, as child indexes of its SizeSource.
enum SideSlot { SIDE_LEFT = 0, SIDE_MIDDLE, SIDE_RIGHT, SIDE_SLOTS };
Size sidePreferredSize(SizeSource& slots, int32_t border, int32_t width, int32_t height);
// Nothing is placed unless a left or right child exists.
void sideLayout(SizeSource& slots, int32_t border, Size area, vector<Placement>& out);

// The split arrangement: the two children and the 3-pixel divider between them. The ratio
// applies to the width when side by side, else to the height.
struct SplitGeometry {
  Rect first, second, divider;
};
SplitGeometry splitGeometry(bool sideBySide, double ratio, Size area);
// The ratio for a pointer position along the split axis: position / extent, kept within
// [0.05, 0.95].
double splitRatioAt(int32_t position, int32_t extent);
// The stored form of a ratio (ratio x 100000, truncated) and back.
uint32_t splitRatioToStored(double ratio);
double splitRatioFromStored(uint32_t stored);
// The least size of a split arrangement for an offer.
Size splitPreferredSize(bool sideBySide, int32_t width, int32_t height);
