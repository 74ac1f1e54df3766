// The tree table's painting and scrolling: the header and the visible rows drawn through a
// back buffer with their indentation, expander boxes, icons, cells and grid, the focus
// frame of the current row, the flat border, the scroll bars and their codes, the wheel,
// the preferred size and the tooltips of the header and of cut cells.
#include "base/log.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/icon_blitter.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "model/baseobject.h"

namespace {

// onExpander divides by a literal 16 to find the box, so the two must change together.
const int32_t INDENT = 16;
const COLORREF SELECTED_COLOR = 0xEAC09D;  // RGB(157, 192, 234)

// The images every table shares: loaded once, again after a change of the system colours.
struct TableImages {
  Ptr<Icon> sizeCursor, arrowCursor;
  Ptr<Icon> collapsed, expanded;
  Ptr<Brush> focusBrush;
  bool loaded = false;
  // Replaces every image, loaded or not, so that a change of the system colours can call it again.
  void load() {
    HINSTANCE module = getModuleInstance();
    sizeCursor = loadCursor((const wchar_t*)IDC_SIZEWE);
    arrowCursor = loadCursor((const wchar_t*)IDC_ARROW);
    collapsed = loadIconFromBitmap(module, 311);
    expanded = loadIconFromBitmap(module, 312);
    focusBrush = createPatternBrush(module, 305);
    loaded = true;
  }
};

TableImages& images() {
  static TableImages shared;
  if (!shared.loaded) shared.load();
  return shared;
}

}  // namespace

Icon* tableCursor(bool sizing) { return sizing ? images().sizeCursor.get() : images().arrowCursor.get(); }

void Table::onSysColorChange() {
  images().load();
  IconBlitter::clear();
}

// The first visible, titled column after the fixed ones carries the indentation, so hiding it
// moves the tree to the next one. The result is -1 when there is none.
int32_t Table::treeColumn() {
  TableHeader* header = rows->header;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i) {
    TableColumn* c = header->column(i);
    if (c->visible && c->title.length()) return (int32_t)i;
  }
  return -1;
}

// The frame starts one pixel above the row, on the grid line of the row before, and ends at the
// row's bottom. It may lie outside the view; without a window or a shown current row it is empty.
Rect Table::focusRect() {
  if (!window || !rows->current || !rows->current->shown()) return Rect();
  int32_t i = rows->indexOf(rows->current) - rows->vScrollPos();
  int32_t y = headerHeight() + ROW_HEIGHT * i - 1;
  int32_t x = -hScrollPos();
  return Rect(x, y, x + rows->header->totalWidth(), y + ROW_HEIGHT + 1);
}

void Table::paint() {
  Ptr<Table> self(this);
  // Must come before the scroll position and the top row are read, since a rebuild may change
  // them.
  rows->rebuildIfPending();
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  TableHeader* header = rows->header;
  int32_t h = headerHeight();
  int32_t total = header->totalWidth();
  int32_t x = -hScrollPos();
  // At least the client's width, so that header and grid reach the right edge when the columns are
  // narrower.
  int32_t width = client.width() > total ? client.width() : total;
  // The header only where it is to be painted: a scroll step paints the rows that come into
  // view alone, below it.
  const Rect headerRect(x, 0, x + width, h);
  if (h > 0 && dc->isRectVisible(headerRect))
    header->paint(dc, headerRect, rows->sortKeys, rows->sortKeyCount, rows->strictOrdering, pressedHeaderColumn);

  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  int32_t tree = treeColumn();
  Rect r(x, h, x + width, h + ROW_HEIGHT);
  int32_t n = rows->vScrollPos();
  TableRow* row = rows->top;
  while (r.top < client.height()) {
    if (!row) {
      dc->fillRect(Rect(client.left, r.top, client.right, client.bottom + 1),
                   createSolidBrush(GetSysColor(COLOR_WINDOW)));
      break;
    }
    // A row outside the update region is skipped, but the walk goes on, so that r, n and row stay
    // in step.
    if (dc->isRectVisible(r)) paintRow(dc, r, row, n, tree);
    r.top += ROW_HEIGHT;
    r.bottom += ROW_HEIGHT;
    ++n;
    row = rows->nextShown(row);
  }

  if (dropLineShown) paintDropLine(dc);
  if (window->hasFocus() && rows->current) {
    Rect f = focusRect();
    if (!f.isEmpty() && images().focusBrush) {
      // The pattern starts at the frame's left edge, so it moves with the horizontal scroll
      // instead of staying fixed to the window.
      SetBrushOrgEx(dc->getHandle(), f.left, 0, nullptr);
      dc->frameRect(f, images().focusBrush);
    }
  }
}

void Table::paintRow(DC* dc, const Rect& rect, TableRow* row, int32_t n, int32_t tree) {
  BaseObject* object = row->object;
  IEnum* source = rows->getSource();
  COLORREF background = GetSysColor(COLOR_WINDOW);
  // The drop target's colour wins over the selection's.
  if (row == rows->dropTarget)
    background = scaleColor(SELECTED_COLOR, 80);
  else if (row->selected() && showSelection)
    background = SELECTED_COLOR;
  dc->fillRect(rect, createSolidBrush(background));
  dc->setTextColor(source ? (COLORREF)source->itemTextColor(object) : GetSysColor(COLOR_WINDOWTEXT));

  TableHeader* header = rows->header;
  int32_t x = rect.left;
  for (uint32_t i = 0; i < header->count(); ++i) {
    TableColumn* c = header->column(i);
    if (!c->visible) continue;
    int32_t offset = 0;
    if ((int32_t)i == tree) {
      // A table with a hierarchy keeps one more step free for the box: at depth 0 the box is at 0,
      // an icon at 16 and the text at 36. Without a hierarchy the icon is at 0 and the text at 20.
      int32_t d = (int32_t)row->depth() + (rows->hasHierarchy ? 1 : 0);
      if (rows->hasHierarchy && !row->children.empty() && d * INDENT < c->width) {
        Icon* box = row->expanded ? images().expanded.get() : images().collapsed.get();
        if (box) dc->drawSmallIcon(x + d * INDENT - INDENT, rect.top, box);
      }
      HICON icon = source ? source->itemIcon(object) : nullptr;
      if (icon) {
        offset = d * INDENT + 18;
        if (offset < c->width)
          IconBlitter::draw(dc->getHandle(), x + d * INDENT, rect.top, icon, 16);
      } else {
        offset = d * INDENT;
      }
    }
    // Two pixels are left free before the text and five after it. getToolTip repeats this sum and
    // the indentation, so a change here must be made there too.
    Rect cell(x + offset + 2, rect.top, x + c->width - 5, rect.top + ROW_HEIGHT);
    if (cell.right > cell.left) c->draw(dc, object, n, cell);
    x += c->width;
  }

  // Drawn after the cells, so the lines stay visible where a cell has painted up to the edge.
  Ptr<Pen> grid(createPen(GetSysColor(COLOR_3DLIGHT)));
  dc->selectPen(grid);
  dc->drawLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
  x = rect.left;
  for (uint32_t i = 0; i < header->count(); ++i) {
    TableColumn* c = header->column(i);
    if (!c->visible) continue;
    x += c->width;
    dc->drawLine(x - 1, rect.top, x - 1, rect.bottom);
  }
}

// The insertion line above the drop-line row (below the last row when none), XOR-ed in the
// shadow colour: three lines with ticks at both ends.
void Table::paintDropLine(DC* dc) {
  TableRow* at = rows->dropLine;
  // No drop-line row means the place after the last one, whose index is the number of shown rows.
  int32_t index = at ? rows->indexOf(at) : (int32_t)rows->shownCount();
  int32_t y = headerHeight() + ROW_HEIGHT * (index - rows->vScrollPos());
  int32_t right = window->getClientRect().width();
  Ptr<Pen> pen(createPen(GetSysColor(COLOR_BTNSHADOW)));
  dc->selectPen(pen);
  dc->setROP2(R2_XORPEN);
  for (int32_t d = 2; d >= 0; --d) dc->drawLine(1, y - d, right - 1, y - d);
  dc->drawLine(1, y - 3, 1, y + 3);
  dc->drawLine(right - 3, y - 3, right - 3, y + 3);
  // The same DC goes on to draw the focus frame, so the normal pen mode must return.
  dc->setROP2(R2_COPYPEN);
}

// The default frame first, then a flat 1-pixel border in the shadow colour.
void Table::paintNonClient() {
  Ptr<DC> dc(newWindowDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS));
  if (!dc) return;
  Rect w = window->getRect();
  dc->frameRect(Rect(0, 0, w.width(), w.height()), createSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
}

Size Table::getPreferredSize(int32_t width, int32_t height) {
  // A width of -1 takes the preferred width as it is. Otherwise that width is the least: with 200
  // preferred, 150 gives 200 and 300 gives 300, and a visible first column that is wider still
  // raises it.
  int32_t w = preferredWidth;
  if (width != -1) {
    w = width > preferredWidth ? width : preferredWidth;
    TableColumn* number = rows->header->column(0);
    if (number && number->visible && number->width > w) w = number->width;
  }
  int32_t h = headerHeight() + preferredRows * ROW_HEIGHT + 2;
  if (height > h) h = height;
  return Size(w, h);
}

// ---- scrolling ---------------------------------------------------------------------------

bool Table::scrollRowsBy(int32_t k) {
  // Settings are touched only when the rows really moved.
  if (!rows->scrollRows(k)) return false;
  settingsTouched();
  return true;
}

// Each code becomes a step relative to the present position, passed on without limits. With 100
// rows, 20 a page and position 30, SB_BOTTOM gives 50.
void Table::onVScroll(uint32_t code) {
  int32_t pos = rows->vScrollPos();
  int32_t page = rowsPerPage();
  int32_t count = (int32_t)rows->shownCount();
  int32_t k = 0;
  switch (code) {
    case SB_LINEUP: k = -1; break;
    case SB_LINEDOWN: k = 1; break;
    case SB_PAGEUP: k = -page; break;
    case SB_PAGEDOWN: k = page; break;
    case SB_THUMBTRACK: k = window->getVTrackPos() - pos; break;
    case SB_TOP: k = -pos; break;
    case SB_BOTTOM: k = count - page - pos; break;
    default: break;
  }
  scrollRowsBy(k);
}

// A wheel notch of 120 moves three rows; turning away from the user is positive and scrolls up,
// hence the sign.
void Table::onWheel(int32_t delta) { scrollRowsBy(-delta / 40); }

void Table::scrollHorizontally(int32_t k) {
  if (!window) return;
  int32_t clientWidth = window->getClientRect().width();
  int32_t pos = hScrollPos();
  // The order of the two limits matters. With content of 300 in a client of 400 the limit is -100
  // at position 0, and the second test brings k back to 0.
  int32_t limit = rows->header->totalWidth() - clientWidth - pos;
  if (k > limit) k = limit;
  if (k < -pos) k = -pos;
  if (k == 0) return;
  // A short step moves the present pixels and repaints only the strip uncovered; from half the
  // client width on, everything is repainted.
  if ((k < 0 ? -k : k) < clientWidth / 2) {
    forgetInvalidated();  // the update region moves with the pixels
    ScrollWindowEx(window->getHandle(), -k, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  } else {
    invalidateAll();
  }
  setHScrollPos(pos + k);
  settingsTouched();
}

void Table::onHScroll(uint32_t code) {
  int32_t clientWidth = window->getClientRect().width();
  int32_t pos = hScrollPos();
  int32_t k = 0;
  switch (code) {
    case SB_LINELEFT: k = -10; break;
    case SB_LINERIGHT: k = 10; break;
    case SB_PAGELEFT: k = -clientWidth; break;
    case SB_PAGERIGHT: k = clientWidth; break;
    case SB_THUMBTRACK: k = window->getHTrackPos() - pos; break;
    case SB_LEFT: k = -pos; break;
    case SB_RIGHT: k = rows->header->totalWidth() - clientWidth - pos; break;
    default: break;
  }
  scrollHorizontally(k);
}

// ---- tooltips ------------------------------------------------------------------------------

IWindow* Table::getToolTip(Point* point) {
  if (!window || !point) return nullptr;
  TableHeader* header = rows->header;
  int32_t h = headerHeight();
  if (point->y >= 0 && point->y < h) {
    int32_t c = header->columnAtX(point->x + hScrollPos());
    if (c < 0) return nullptr;
    if (c == 0)
      return makeToolTip(rows->strictOrdering ? "press to active sorting mode" : "press to active strict ordering mode");
    TableColumn* column = header->column((uint32_t)c);
    // Follows the room TableHeader::paint gives the title: in a column of 100 it is 96 pixels, or
    // 84 beside a sort arrow. Only a title wider than that gets a tooltip.
    int32_t room = column->width - 4;
    bool sortKey = false;
    for (uint32_t k = 0; k < rows->sortKeyCount && k < 2; ++k)
      if (rows->sortKeys[k].column.get() == column) sortKey = true;
    if (sortKey && room > 16) room = column->width - 16;
    // Used for measuring alone; the font must be the painted one, or the widths would not match.
    Ptr<DC> dc(createScreenDC());
    if (!dc) return nullptr;
    dc->selectFont(getDefaultGuiFont());
    if (dc->getTextExtent(column->title).width > room) return makeToolTip(column->title);
    return nullptr;
  }
  int32_t c = header->columnAtX(point->x + hScrollPos());
  TableRow* row = rowAtY(point->y);
  if (c < 0 || !row) return nullptr;
  Rect rr = rowRect(row);
  if (rr.isEmpty()) return nullptr;
  // The cell as painted (in the tree column after the indentation and icon), so that a
  // tooltip comes exactly for the texts that were cut.
  TableColumn* column = header->column((uint32_t)c);
  int32_t x = columnLeft((uint32_t)c) - hScrollPos();
  int32_t offset = 0;
  if (c == treeColumn()) {
    // The same indentation as in paintRow: at depth 1 with a hierarchy and an icon it is 2 * 16 +
    // 18 = 50.
    int32_t d = (int32_t)row->depth() + (rows->hasHierarchy ? 1 : 0);
    IEnum* source = rows->getSource();
    offset = d * INDENT + (source && source->itemIcon(row->object) ? 18 : 0);
  }
  Rect cell(x + offset + 2, rr.top, x + column->width - 5, rr.bottom - 1);
  Ptr<DC> dc(createScreenDC());
  if (!dc) return nullptr;
  dc->selectFont(getDefaultGuiFont());
  return column->toolTip(window, dc, row->object, *point, cell);
}
