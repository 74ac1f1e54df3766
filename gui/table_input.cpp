// The tree table's input: focus, keys (moves with Shift and Ctrl ranges, expand and
// collapse, Ctrl+A, bound keys), the mouse in the body (selection, expander boxes, clicks,
// double clicks, the start of a drag) and in the header (column resizing at the borders,
// sorting by a pressed column), and the context menu filled by the owner.

// The system headers name their socket select() through a macro; the rows' select is
// meant here, so the macro goes before the rows' header is read.
#include <windows.h>
#ifdef select
#undef select
#endif
#include "base/member_listener.h"
#include "gui/dragdrop.h"
#include "gui/menu.h"
#include "gui/table.h"
#include "model/baseobject.h"

Icon* tableCursor(bool sizing);

namespace {
bool keyDown(int key) { return GetKeyState(key) < 0; }
}  // namespace

// Null over the header; below it the pixel distance becomes a whole number of rows added to the
// scroll position. At position 10 a point two full rows below the header gives index 12.
TableRow* Table::rowAtY(int32_t y) {
  int32_t h = headerHeight();
  if (y < h) return nullptr;
  return rows->shownAt(rows->vScrollPos() + (y - h) / ROW_HEIGHT);
}

uint32_t Table::idAt(const Point* point, bool above) {
  if (!point) return 0xFFFFFFFFu;
  TableRow* row = rowAtY(above ? point->y - 8 : point->y);
  return row ? row->id() : 0xFFFFFFFFu;
}

// Columns are counted after the fixed ones: with one fixed column, header column 3 is 2 here. A
// fixed column, or no column at all, gives -1.
int32_t Table::columnAt(const Point* point) {
  if (!point) return -1;
  int32_t c = rows->header->columnAtX(point->x + hScrollPos());
  return c < (int32_t)rows->header->fixedColumns ? -1 : c - (int32_t)rows->header->fixedColumns;
}

// A key keeps its first event and value; a later call for it returns the same event and ignores
// value. Both maps are filled together because onKeyDown reads keyValues without a check once
// keyEvents has the key.
Dependee* Table::keyEvent(uint32_t key, int32_t value) {
  if (Ptr<Dependee>* bound = keyEvents.get(key)) return *bound;
  Ptr<Dependee> d(new Dependee);
  keyEvents.insert(key, d);
  keyValues.insert(key, value);
  return d;
}

bool Table::onExpander(TableRow* row, const Point& p) {
  if (!row || row->children.empty()) return false;
  int32_t tree = treeColumn();
  if (tree < 0) return false;
  int32_t x = p.x + hScrollPos() - columnLeft((uint32_t)tree);
  // The box of a row at depth 2 spans 32 to 47 in the tree column, where paintRow draws it. x > 0
  // is needed because small negative values also divide to 0.
  return x > 0 && x / 16 == (int32_t)row->depth();
}

// ---- selection -----------------------------------------------------------------------------

void Table::setCurrent(TableRow* row, bool scroll) {
  // focusRect depends on the current row and on the scroll position, so the old frame is taken
  // before either changes and the new one after both.
  Rect old = focusRect();
  if (!old.isEmpty()) window->invalidateRect(&old, false);
  rows->current = row;
  if (scroll && row) rows->scrollIntoView(row);
  Rect now = focusRect();
  if (!now.isEmpty()) window->invalidateRect(&now, false);
}

void Table::toggle(TableRow* row) {
  if (!row || !row->shown()) return;
  if (row->selected())
    static_cast<TableRowSelection*>(row)->unlink();
  else
    rows->selection.insertBefore(static_cast<TableRowSelection*>(row));
  invalidateRow(row);
  selectionChanged();
}

// Takes the ends in either order and includes both. It adds to the selection, so callers that want
// the range alone clear first.
void Table::selectRange(TableRow* from, TableRow* to) {
  if (!from || !to) return;
  if (rows->indexOf(to) < rows->indexOf(from)) {
    TableRow* t = from;
    from = to;
    to = t;
  }
  for (TableRow* r = from; r; r = rows->nextShown(r)) {
    rows->select(r);
    if (r == to) break;
  }
}

// Shift selects from the anchor to the current row and leaves the anchor, so repeated moves grow
// or shrink one range. A plain move selects the current row alone and makes it the anchor; with
// Ctrl alone only the focus frame moves.
void Table::selectionAfterMove(bool shift, bool ctrl) {
  TableRow* cur = rows->current;
  if (!cur) return;
  if (shift) {
    if (!rows->anchor) {
      rows->select(cur);
    } else {
      rows->clearSelection();
      selectRange(rows->anchor, cur);
    }
  } else if (!ctrl) {
    rows->clearSelection();
    rows->select(cur);
    rows->anchor = cur;
  }
}

void Table::fireRow(Dependee* event, TableRow* row, int32_t column) {
  if (!row) return;
  // Holds the table while the listeners run, since one of them may release it.
  Ptr<Table> self(this);
  TableRowEvent e(row->object, column);
  event->fire(&e);
}

// ---- keys ----------------------------------------------------------------------------------

bool Table::onKeyDown(uint32_t key) {
  Ptr<Table> self(this);
  bool shift = keyDown(VK_SHIFT), ctrl = keyDown(VK_CONTROL);
  TableRow* cur = rows->current;
  TableRow* first = rows->firstShown();
  TableRow* last = rows->lastShown();
  TableRow* top = rows->top;
  int32_t page = rowsPerPage();
  // A break leads to selectionAfterMove, a return skips it. The result tells whether the key was
  // used, and it stays true for a known key that found nothing to do.
  switch (key) {
    case VK_RETURN:
      if (cur) fireRow(activated, cur, -1);
      return true;
    case VK_SPACE:
      // Plain Space goes on to select the current row alone in selectionAfterMove. Ctrl+Space
      // toggles it, and Ctrl without Shift keeps selectionAfterMove from touching the result.
      if (!ctrl) {
        if (cur && clicked->hasListeners()) fireRow(clicked, cur, -1);
      } else if (cur) {
        toggle(cur);
      }
      break;
    case VK_PRIOR:
      if (!first) return true;
      if (!cur || !top) {
        setCurrent(top && !cur ? top : first, true);
      } else if (rows->indexOf(cur) <= rows->indexOf(top)) {
        // The current row is at the top or above, so view and row move a page together: from top
        // index 40 with 15 rows a page to 25, from 5 to 0. scrollRowsBy moves the view, hence no
        // scrolling in setCurrent.
        int32_t i = rows->indexOf(top) - page;
        setCurrent(rows->shownAt(i < 0 ? 0 : i), false);
        scrollRowsBy(-page);
      } else {
        setCurrent(top, true);
      }
      break;
    case VK_NEXT: {
      if (!first) return true;
      int32_t count = (int32_t)rows->shownCount();
      // The last row of the page, limited to the last shown row: top index 10 and 20 rows a page
      // give 29, or 24 when only 25 rows are shown.
      int32_t b = (top ? rows->indexOf(top) : 0) + page - 1;
      TableRow* bottom = rows->shownAt(b < count ? (b < 0 ? 0 : b) : count - 1);
      if (cur && top && rows->indexOf(cur) >= rows->indexOf(bottom)) {
        int32_t i = rows->indexOf(bottom) + page;
        setCurrent(rows->shownAt(i < count ? i : count - 1), false);
        scrollRowsBy(page);
      } else {
        setCurrent(cur && !top ? first : bottom, true);
      }
      break;
    }
    case VK_END:
      if (!last) return true;
      setCurrent(last, true);
      break;
    case VK_HOME:
      if (!first) return true;
      setCurrent(first, true);
      break;
    case VK_LEFT:
      if (cur) rows->collapse(cur);
      return true;
    case VK_RIGHT:
      if (cur) rows->expand(cur);
      return true;
    case VK_UP:
    case VK_DOWN: {
      if (!first) return true;
      TableRow* from = cur ? cur : top;
      TableRow* to = first;
      if (from) {
        to = key == VK_UP ? rows->prevShown(from) : rows->nextShown(from);
        if (!to) to = from;
      }
      setCurrent(to, true);
      break;
    }
    default:
      if (key == 'A' && ctrl && !shift) {
        // The list is emptied first because a row can be linked into it just once. Rows under
        // collapsed parents are not shown and stay out.
        rows->selection.unlinkAll();
        for (TableRow* r = first; r; r = rows->nextShown(r))
          rows->selection.insertBefore(static_cast<TableRowSelection*>(r));
        invalidateAll();
        selectionChanged();
        return true;
      }
      if (Ptr<Dependee>* bound = keyEvents.get(key)) {
        Ptr<Dependee> d(*bound);
        TableKeyEvent e(*keyValues.get(key), key);
        d->fire(&e);
        return true;
      }
      return false;
  }
  selectionAfterMove(shift, ctrl);
  return true;
}

// ---- mouse ---------------------------------------------------------------------------------

void Table::onLButtonDown(Point p, uint32_t keys) {
  Ptr<Table> self(this);
  window->setFocus();
  pressPoint = p;
  TableHeader* header = rows->header;
  if (p.y >= 0 && p.y < headerHeight()) {
    // The header works in content coordinates, which include the horizontal scroll.
    Point content(p.x + hScrollPos(), p.y);
    resizeColumn = header->borderAt(content);
    // A border wins over the column under it. The capture brings the release here even from
    // outside the window; a column is handled on release, a border during the move.
    if (resizeColumn < 0) {
      resizing = false;
      pressedHeaderColumn = header->columnAt(content);
      window->setCapture();
      invalidateAll();
      window->update();
    } else {
      resizing = true;
      resizeStartX = p.x;
      window->setCapture();
    }
    return;
  }
  TableRow* row = rowAtY(p.y);
  setCurrent(row, false);
  bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  // A plain press on a selected row fails this test and keeps the others selected, so that a drag
  // can take them all. If several are selected, onLButtonUp reduces them to that row, the new
  // anchor.
  if (!shift && !ctrl && (!row || !row->selected())) {
    rows->clearSelection();
    rows->anchor = nullptr;
    if (row) {
      extendedClick = false;
      rows->select(row);
      rows->anchor = row;
    }
  } else if (shift && rows->anchor) {
    rows->clearSelection();
    extendedClick = true;
    selectRange(rows->anchor, row ? row : rows->lastShown());
  } else if (row) {
    if (ctrl) {
      extendedClick = true;
      toggle(row);
    } else {
      extendedClick = false;
      rows->select(row);
    }
    rows->anchor = row;
  }
  rows->pressed = row;
  if (row && onExpander(row, p)) {
    if (row->expanded)
      rows->collapse(row);
    else
      rows->expand(row);
  }
  selectionChanged();
}

void Table::onMouseMove(Point p, uint32_t keys) {
  if (pressedHeaderColumn >= 0) return;
  TableHeader* header = rows->header;
  if ((keys & MK_LBUTTON) && rows->pressed) {
    int32_t dx = p.x - pressPoint.x, dy = p.y - pressPoint.y;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    if (dx > GetSystemMetrics(SM_CXDRAG) / 2 || dy > GetSystemMetrics(SM_CYDRAG) / 2) {
      TableRow* row = rows->pressed;
      // Cleared first, so that further moves of the same press start no second drag.
      rows->pressed = nullptr;
      // Rows are reordered in strict mode through the system's drag and drop (so is any
      // drag of an owner's source); otherwise the owner starts a drag of its own.
      if (rows->strictOrdering || dragSource) {
        Ptr<Table> self(this);
        TableDragSource* source = dragSource ? dragSource.get() : static_cast<TableDragSource*>(&ownDrag);
        startDrag(static_cast<WidgetBase*>(this), source, &p);
      } else {
        fireRow(dragStarted, row, columnAt(&p));
      }
    }
    return;
  }
  if ((keys & MK_LBUTTON) && resizing && resizeColumn >= 0) {
    TableColumn* c = header->column((uint32_t)resizeColumn);
    if (!c) return;
    // Each move adds its distance to the present width, so resizeStartX follows: a width of 100
    // moved from 300 to 310 becomes 110, and 310 is the next start. The width stays at 6 or more.
    int32_t width = p.x + c->width - resizeStartX;
    if (width < 6) width = 6;
    if (width != c->width) {
      resizeStartX = p.x;
      c->width = width;
      invalidateAll();
      window->update();
    }
    return;
  }
  resizeColumn = header->borderAt(Point(p.x + hScrollPos(), p.y));
  window->setCursor(tableCursor(resizeColumn >= 0));
}

void Table::noteWidths() {
  vector<uint32_t> widths;
  rows->getColumnWidths(widths);
  // Called at each release of the button, so only a real change of width is passed on, and a
  // resize counts once at its end rather than at each move.
  if (widths == rows->lastWidths) return;
  rows->lastWidths = widths;
  settingsTouched();
  scrollBarsChanged();
  invalidateAll();
}

void Table::onLButtonUp(Point p) {
  Ptr<Table> self(this);
  rows->pressed = nullptr;
  window->releaseCapture();
  noteWidths();
  TableHeader* header = rows->header;
  if (pressedHeaderColumn >= 0) {
    int32_t c = header->columnAt(Point(p.x + hScrollPos(), p.y));
    int32_t pressed = pressedHeaderColumn;
    // Reset before the repaint, which would otherwise draw the column pressed. A release over
    // another column sorts nothing.
    pressedHeaderColumn = -1;
    if (c == pressed) rows->clickHeader((uint32_t)c);
    invalidateAll();
    return;
  }
  if (resizing) {
    resizing = false;
    resizeColumn = header->borderAt(Point(p.x + hScrollPos(), p.y));
    window->setCursor(tableCursor(resizeColumn >= 0));
    return;
  }
  // The release of a double click on the header is no click on the rows.
  if (p.y >= 0 && p.y < headerHeight()) return;
  uint32_t selected = 0;
  for (list_node* n = rows->selection.next; n != &rows->selection; n = n->next) ++selected;
  // Completes a plain press on one of several selected rows: only the anchor, the row pressed,
  // stays selected. After a Shift range or a Ctrl toggle extendedClick is set and the selection
  // stays.
  if (!extendedClick && selected > 1 && rows->anchor) {
    rows->clearSelection();
    rows->select(rows->anchor);
  }
  TableRow* row = rowAtY(p.y);
  if (row && !onExpander(row, p) && clicked->hasListeners()) fireRow(clicked, row, columnAt(&p));
}

void Table::onDoubleClick(Point p) {
  Ptr<Table> self(this);
  TableHeader* header = rows->header;
  if (p.y >= 0 && p.y < headerHeight()) {
    int32_t c = header->columnAt(Point(p.x + hScrollPos(), p.y));
    if (c > 0 && rows->sortKeyCount && rows->sortKeys[0].column.get() == header->column((uint32_t)c)) {
      rows->sortBy(header->column((uint32_t)c));
      invalidateAll();
    }
    return;
  }
  TableRow* cur = rows->current;
  if (!cur) return;
  if (onExpander(cur, p)) {
    if (cur->expanded)
      rows->collapse(cur);
    else
      rows->expand(cur);
  } else {
    fireRow(activated, cur, columnAt(&p));
  }
}

void Table::onRButtonUp(Point p) {
  Ptr<Table> self(this);
  TableRow* row = rowAtY(p.y);
  // A selected row keeps the whole selection, so the menu can serve all its rows; an unselected
  // one replaces it.
  if (row && !row->selected()) {
    rows->clearSelection();
    rows->select(row);
  }
  setCurrent(row, true);
  if (!rows->getSource()) return;
  Ptr<IMenu> m(newMenu());
  if (!m) return;
  TableMenuEvent e(m, row ? row->object.get() : nullptr, columnAt(&p));
  contextMenu->fire(&e);
  if (m->count() > 0) {
    menu = m;
    // The row's id travels with the menu as its context value (the choice's flags).
    int32_t context = row ? (int32_t)row->id() : -1;
    popupMenu = showPopupMenu(m, makeMemberListener(this, &Table::onMenuChoice), nullptr, context);
  }
}

void Table::onMenuChoice(IEvent* event) {
  Ptr<Table> self(this);
  // The choice arrives after the menu was shown, when the rows or their source may be gone; it is
  // then dropped.
  if (rows && rows->getSource()) menuCommand->fire(event);
}

// ---- drops ---------------------------------------------------------------------------------

void Table::setStrictOrdering(bool strict) {
  rows->setStrictOrdering(strict);
  // A strict table takes its own rows back to reorder them.
  if (strict) registerDrops();
  scrollBarsChanged();
  invalidateAll();
}

void Table::setDropHandler(TableDropHandler* handler) {
  dropHandler = handler;
  if (!rows->strictOrdering) registerDrops();
}

void Table::registerDrops() {
  if (dropRegistered || !window) return;
  dropRegistered = registerDropTarget(static_cast<WidgetBase*>(this), &ownDrop);
}

void Table::setDropIndicators(TableRow* target, bool line, TableRow* lineRow) {
  // Runs at each drag step, so an unchanged state must not repaint. lineRow counts only while the
  // line is shown.
  if (target == rows->dropTarget && line == dropLineShown && (!line || lineRow == rows->dropLine)) return;
  rows->dropTarget = target;
  dropLineShown = line;
  rows->dropLine = line ? lineRow : nullptr;
  invalidateAll();
}

void Table::autoScroll(const Point& p) {
  // Scrolling needs a pointer at rest: any movement clears the tick and starts the wait anew.
  if (p.x != autoScrollPoint.x || p.y != autoScrollPoint.y) {
    autoScrollPoint = p;
    autoScrollTick = 0;
    return;
  }
  int32_t h = headerHeight();
  int32_t bottom = window->getClientRect().height();
  int32_t direction = 0;
  if (p.y >= h && p.y < h + 30)
    direction = rows->vScrollPos() > 0 ? -1 : 0;
  else if (p.y > bottom - 30 && p.y <= bottom)
    direction = rows->vScrollPos() + rowsPerPage() < (int32_t)rows->shownCount() ? 1 : 0;
  if (!direction) {
    autoScrollTick = 0;
    return;
  }
  uint32_t now = GetTickCount();
  if (!autoScrollTick) {
    autoScrollTick = now;
    autoScrollCount = 0;
    return;
  }
  // Unsigned subtraction stays right when the tick count wraps. Steps come at least 100 ms apart.
  if (now - autoScrollTick < 100) return;
  autoScrollTick = now;
  uint32_t step = autoScrollCount++;
  // Steps speed up with the count: 1, 1, 2, 2, then four times 4, then 8 rows each.
  int32_t k = step < 2 ? 1 : step < 4 ? 2 : step < 8 ? 4 : 8;
  setDropIndicators(nullptr, false, nullptr);
  scrollRowsBy(direction * k);
}

uint32_t Table::onDragOver(IDataObject* data, const Point* point) {
  if (!window || !point) return 0;
  Ptr<Table> self(this);
  autoScroll(*point);
  uint32_t flags = 0;
  if (point->y >= headerHeight()) {
    uint32_t keys = (keyDown(VK_SHIFT) ? MK_SHIFT : 0) | (keyDown(VK_CONTROL) ? MK_CONTROL : 0);
    // The handler decides first; the table's own reordering applies only when the flags are still
    // 0, the mode is strict and the data is its own.
    if (dropHandler) flags = dropHandler->dragOver(keys, data, point);
    if (!flags && rows->strictOrdering && dataIsDropOnSource(data)) {
      TableRow* under = rowAtY(point->y + 8);
      if (!under || !under->selected()) flags = 0x82;
    }
  }
  // Bit 0x40 marks the row under the point and 0x80 shows the insertion line; the caller gets the
  // low three bits, so 0x82 shows the line and returns 2.
  setDropIndicators((flags & 0x40) ? rowAtY(point->y) : nullptr, (flags & 0x80) != 0, rowAtY(point->y + 8));
  return flags & 7;
}

bool Table::onDrop(IDataObject* data, const Point* point) {
  if (!window || !point) return false;
  Ptr<Table> self(this);
  autoScrollPoint = Point(-1, -1);
  autoScrollTick = 0;
  setDropIndicators(nullptr, false, nullptr);
  setCurrent(rowAtY(point->y), false);
  uint32_t keys = (keyDown(VK_SHIFT) ? MK_SHIFT : 0) | (keyDown(VK_CONTROL) ? MK_CONTROL : 0);
  if (dropHandler && dropHandler->dragOver(keys, data, point)) return dropHandler->drop(keys, data, point) != 0;
  if (!rows->strictOrdering) return false;
  bool own = dataIsDropOnSource(data);
  if (own) {
    TableRow* before = rowAtY(point->y + 8);
    // Listeners do the move: the event carries the anchor's object and the id of the row to insert
    // before, -1 for the end.
    TableRowEvent e(rows->anchor ? rows->anchor->object.get() : nullptr, columnAt(point),
                    before ? (int32_t)before->id() : -1);
    dropped->fire(&e);
  }
  return own;
}

void Table::onDragLeave() {
  Ptr<Table> self(this);
  autoScrollPoint = Point(-1, -1);
  autoScrollTick = 0;
  setDropIndicators(nullptr, false, nullptr);
  if (window) window->update();
  if (dropHandler) dropHandler->leave();
  settingsTouched();
}
