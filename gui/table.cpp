#include "gui/table.h"
#include "gui/dc.h"
#include "gui/dragdrop.h"

namespace {
const uint32_t TABLE_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_TABSTOP;
static_assert(TABLE_STYLE == 0x52a10000, "the table window's style");
}  // namespace

Table::Table(IWindow* parent)
    : rows(new TableRows(nullptr, this)), selectionChanged_(new Dependee), settingsChanged(new Dependee) {
  activated = new Dependee;
  clicked = new Dependee;
  dragStarted = new Dependee;
  contextMenu = new Dependee;
  menuCommand = new Dependee;
  dropped = new Dependee;
  ownDrag.table = this;
  ownDrop.table = this;
  window = createCanvasWindow(parent, this, TABLE_STYLE, 0, true, false);
  Font* font = getDefaultGuiFont();
  int32_t numberWidth = 28;
  if (Ptr<DC> screen = createScreenDC()) {
    screen->selectFont(font);
    numberWidth = 4 * screen->getTextExtent("X").width;
  }
  TableColumn* number = rows->header->column(0);
  number->cell = newRowNumberCell(&rows->strictOrdering);
  number->width = numberWidth;
  settingsNotifier = createDelayedNotifier(settingsChanged, 5000);
  if (window) {
    window->setFont(font);
    persistence = new PersistentDependence(static_cast<WidgetBase*>(this), this);
  }
}

Table::~Table() {
  persistence = nullptr;
  rows = nullptr;
}

void* Table::queryInterface(int id) {
  if (id == IID_TABLE) return this;
  if (id == IID_WINDOW) return window.get();
  return nullptr;
}

TableColumn* Table::addColumn(TableCell* cell, const string& title, int32_t width, bool visible) {
  TableColumn* c = rows->addColumn(cell, title, width, visible);
  scrollBarsChanged();
  invalidateAll();
  return c;
}

void Table::setColumnWidths(const vector<uint32_t>& widths) {
  rows->setColumnWidths(widths);
  scrollBarsChanged();
  invalidateAll();
}

void Table::onWindowDestroyed() {
  Ptr<Table> self(this);
  settingsNotifier = nullptr;
  persistence = nullptr;
  popupMenu = nullptr;
  menu = nullptr;
  if (dropRegistered) revokeDropTarget(static_cast<WidgetBase*>(this));
  dropRegistered = false;
  dropHandler = nullptr;
  dragSource = nullptr;
  rows->setSource(nullptr);
  rows->header->clear();
}

namespace {
Point pointOf(LPARAM l) { return Point((int16_t)LOWORD(l), (int16_t)HIWORD(l)); }
}  // namespace

bool Table::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      forgetInvalidated();  // the paint takes the whole update region
      paint();
      *result = 0;
      return true;
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
      forgetInvalidated();  // a move or resize may clip or shift the update region
      clientHeight = -1;
      return false;
    case WM_NCPAINT:
      window->processDefaultMsg(message, wParam, lParam, result);
      paintNonClient();
      *result = 0;
      return true;
    case WM_VSCROLL:
      onVScroll(LOWORD(wParam));
      *result = 0;
      return true;
    case WM_HSCROLL:
      onHScroll(LOWORD(wParam));
      *result = 0;
      return true;
    case WM_MOUSEWHEEL:
      onWheel((int16_t)HIWORD(wParam));
      *result = 0;
      return true;
    case WM_GETDLGCODE: {
      const MSG* msg = reinterpret_cast<const MSG*>(lParam);
      *result = msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam >= VK_LEFT &&
                        msg->wParam <= VK_DOWN
                    ? DLGC_WANTALLKEYS
                    : 0;
      return true;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (message == WM_SETFOCUS && !rows->current && rows->firstShown()) rows->current = rows->firstShown();
      if (rows->current) {
        Rect f = focusRect();
        if (!f.isEmpty()) window->invalidateRect(&f, false);
      }
      return false;
    case WM_KEYDOWN:
      if (onKeyDown((uint32_t)wParam)) {
        *result = 0;
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
      onLButtonDown(pointOf(lParam), (uint32_t)wParam);
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      onMouseMove(pointOf(lParam), (uint32_t)wParam);
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      onLButtonUp(pointOf(lParam));
      *result = 0;
      return true;
    case WM_LBUTTONDBLCLK:
      onDoubleClick(pointOf(lParam));
      *result = 0;
      return true;
    case WM_RBUTTONUP:
      onRButtonUp(pointOf(lParam));
      *result = 0;
      return true;
    default:
      return false;
  }
}

int32_t Table::rowsPerPage() {
  if (!window) return 0;
  if (clientHeight < 0) clientHeight = window->getClientRect().height();
  int32_t body = clientHeight - headerHeight();
  return body > 0 ? body / ROW_HEIGHT : 0;
}

Rect Table::rowRect(TableRow* row) {
  if (!window || !row || !row->shown()) return Rect();
  int32_t i = rows->indexOf(row) - rows->vScrollPos();
  if (i < 0 || i >= rowsPerPage()) return Rect();
  int32_t y = headerHeight() + ROW_HEIGHT * i;
  return Rect(-1, y, window->getClientRect().width() + 1, y + ROW_HEIGHT);
}

void Table::invalidateRow(TableRow* row) {
  if (wholeInvalid) return;
  Rect r = rowRect(row);
  if (!r.isEmpty()) invalidateOnce(r);
}

void Table::invalidateAll() {
  if (window && !wholeInvalid) invalidateOnce(window->getClientRect());
}

void Table::invalidateOnce(const Rect& part) {
  Rect client = window->getClientRect();
  Rect r = intersect(part, client);
  if (r.isEmpty()) return;
  if (!invalidated.isEmpty()) {
    if (intersect(r, invalidated) == r) return;
    r = unite(r, invalidated);
  }
  window->invalidateRect(&r, false);
  invalidated = r;
  wholeInvalid = r == client;
}

void Table::rowsScrolled(int32_t k) {
  if (!window) return;
  HWND handle = window->getHandle();
  // The pixels of the rows that stay in view move with them, and only the rows that come
  // into view are painted. A jump of a page or more, or a window with parts still waiting
  // for their paint (which would not move with the pixels), is painted whole.
  if (!handle || k >= rowsPerPage() || -k >= rowsPerPage() || GetUpdateRect(handle, nullptr, FALSE)) {
    invalidateAll();
    return;
  }
  Rect client = window->getClientRect();
  RECT body = {client.left, client.top + headerHeight(), client.right, client.bottom};
  forgetInvalidated();  // nothing was waiting for its paint, and what scrolls in is not tracked
  ScrollWindowEx(handle, 0, -k * ROW_HEIGHT, &body, &body, nullptr, nullptr, SW_INVALIDATE);
}

void Table::scrollBarsChanged() {
  if (!window || !rows) return;
  if (sendingBars) {
    // Called back from within the sending (a bar shown or hidden resized the client area):
    // the sending reads the new size in another pass.
    barsAgain = true;
    return;
  }
  if (barsHold && barsHold->isPending()) {
    // Within a burst: a new range waits for the hold's end, a new position goes now.
    const int32_t shown = (int32_t)rows->shownCount(), page = rowsPerPage();
    const int32_t pos = page >= shown ? 0 : rows->vScrollPos();
    if (pos == vBar.sentPosition()) {
      barsWaiting = true;
      return;
    }
  }
  sendScrollBars();
  barsWaiting = false;
  barsHold = new Timer(0, Timer::Callback(this, &Table::onBarsHold));
}

void Table::onBarsHold() {
  if (!barsWaiting) return;
  barsWaiting = false;
  sendScrollBars();
  barsHold = new Timer(0, Timer::Callback(this, &Table::onBarsHold));
}

void Table::sendScrollBars() {
  if (!window || !rows) return;
  if (sendingBars) {
    barsAgain = true;
    return;
  }
  // A range that shows or hides a bar resizes the client area at once, and the window's new
  // size comes back here (WM_SIZE: the layout fits the position to the new page) while the
  // bars are half sent. That call only asks for another pass, which reads the new size;
  // values read before it (the other bar's page) would be stale. A pass that changed no
  // bar's presence is the last (two bars settle within three).
  sendingBars = true;
  for (int pass = 0; pass < 4; ++pass) {
    barsAgain = false;
    sendBarsOnce();
    if (!barsAgain) break;
  }
  sendingBars = false;
}

void Table::sendBarsOnce() {
  int32_t total = rows->header->totalWidth();
  int32_t clientWidth = window->getClientRect().width();
  if (clientWidth < total) hBar.range(window, total - 1, clientWidth);
  else hBar.none(window);
  // After the horizontal bar: its presence sets the page's height.
  int32_t shown = (int32_t)rows->shownCount();
  int32_t page = rowsPerPage();
  if (page >= shown) {
    vBar.none(window);
    vBar.position(window, 0);
  } else {
    vBar.range(window, shown - 1, page);
    vBar.position(window, rows->vScrollPos());
  }
}

int32_t Table::hScrollPos() { return hpos; }

void Table::setHScrollPos(int32_t pos) {
  hpos = pos;
  if (window) window->setHScrollPos(pos);
}

void Table::selectionChanged() { selectionChanged_->fire(nullptr); }

void Table::settingsTouched() {
  if (settingsNotifier) settingsNotifier->onEvent(nullptr);
}

Table* newTable(IWindow* parent) { return new Table(parent); }
