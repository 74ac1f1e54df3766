/*
 * Shows a VT102 screen model in a child window and carries keys, mouse and clipboard text to and
 * from it. Bytes enter through feed, the engine updates its cells and returns a dirty rectangle,
 * and paint reads those cells back in runs. Keys, characters and pasted text leave through
 * engine->send. Lines count from the oldest history line, so scrollPos is the line at the window's
 * top and equals the history count at the bottom. historyMode, set by Shift scroll keys and thumb
 * dragging, keeps onEngineChange from pulling the view down.
 */
#include "gui/terminal.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "gui/clipboard.h"
#include "gui/dc.h"
#include <algorithm>

namespace {

const int32_t DEFAULT_COLS = 80;
const int32_t DEFAULT_ROWS = 24;
// In pixels, and applied to both sides of the preferred size, so a tiny request or a failed
// measurement still gives a usable window.
const int32_t MIN_PREFERRED = 64;
const COLORREF CURSOR_COLOUR = RGB(255, 130, 198);
// Indices 14 and 15 are not looked up in the palette: backgroundColour maps them to CURSOR_COLOUR
// and the system window colour, which lets them share the brush table with the palette entries.
const int32_t CURSOR_INDEX = 14;
const int32_t WINDOW_INDEX = 15;

// These values travel through the menu event into runCommand, which the owner may also call with
// the bare numbers. The separator uses up 4, so Paste is 5.
enum MenuItem { MENU_COPY = 1, MENU_COPY_SCREEN = 2, MENU_COPY_ALL = 3, MENU_SEPARATOR = 4, MENU_PASTE = 5 };

}  // namespace

TerminalView::TerminalView(IBase* parent)
    : engine(new TerminalScreen),
      normalMade(false),
      boldMade(false),
      cellWidth(0),
      cellHeight(0),
      selecting(false),
      historyMode(false),
      scrollPos(0),
      wheelRemainder(0) {
  // The window does not exist yet at this point; a change reported this early is harmless to the
  // handlers because they test window first.
  engine->setChangeListener(makeMemberListener(this, &TerminalView::onEngineChange));
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, false, true);
  if (window) window->setVScrollRange(-1, -1, false);
}

TerminalView::~TerminalView() {
  // The listener points back at this view, so it is detached in case another reference keeps the
  // engine alive longer.
  if (engine) engine->setChangeListener(nullptr);
}

// A null window is the mark of a destroyed one. Painting, scrolling and clipboard methods test it,
// while the engine remains and can still take bytes.
void TerminalView::onWindowDestroyed() {
  menuHandle = nullptr;
  window = nullptr;
}

void TerminalView::setOutputListener(EventListener* listener) { engine->setOutputListener(listener); }

void TerminalView::setResizeListener(EventListener* listener) { resizeListener = listener; }

int32_t TerminalView::getCols() { return engine->getCols(); }

int32_t TerminalView::getRows() { return engine->getRows(); }

Font* TerminalView::normalFont() {
  // The flag is set before the attempt, so creation is tried once and a failure settles on the
  // stock fixed font instead of being retried at every paint.
  if (!normalMade) {
    normalMade = true;
    normal = createFont(11, false, true, DEFAULT_CHARSET);
    if (!normal) normal = getFixedFont();
  }
  return normal.get();
}

Font* TerminalView::boldFont() {
  if (!boldMade) {
    boldMade = true;
    bold = createFont(11, true, true, DEFAULT_CHARSET);
    // On failure bold shares the normal font, so bold text loses its weight but still has a font
    // to be drawn with.
    if (!bold) bold = normalFont();
  }
  return bold.get();
}

// Valid inputs are 0 to 7, 14 and 15. Another index is logged and painted black.
COLORREF TerminalView::backgroundColour(int32_t index) {
  if (index >= 0 && index <= 7) return terminalPalette[index];
  if (index == CURSOR_INDEX) return CURSOR_COLOUR;
  if (index == WINDOW_INDEX) return GetSysColor(COLOR_WINDOW);
  cout << "ERROR: getting bg color " << index << endl;
  return RGB(0, 0, 0);
}

Brush* TerminalView::backgroundBrush(int32_t index) {
  // The index also addresses the brushes array, so it is forced into 0 to 15 before the lookup.
  // Each brush is made on first use and kept with the view.
  if (index < 0 || index > 15) index = 0;
  if (!brushes[index]) brushes[index] = createSolidBrush(backgroundColour(index));
  return brushes[index].get();
}

// Without a DC or metrics the previous cell size stays, which is 0 before the first success;
// callers that divide check for that. A successful measurement is at least 1 by 1.
void TerminalView::measure(DC* dc) {
  if (!dc) return;
  dc->selectFont(normalFont());
  TEXTMETRICW tm;
  memset(&tm, 0, sizeof tm);
  if (!dc->getTextMetrics(&tm)) return;
  cellWidth = std::max<int32_t>(tm.tmAveCharWidth, 1);
  cellHeight = std::max<int32_t>(tm.tmHeight, 1);
}

// A side of -1 asks for the view's own choice. With cells of 8 by 16 pixels that is 640 plus the
// scroll bar's width, by 384.
Size TerminalView::getPreferredSize(int32_t width, int32_t height) {
  Ptr<DC> dc(window && window->getHandle() ? newWindowDC(window) : createScreenDC());
  measure(dc);
  if (width == -1) width = DEFAULT_COLS * cellWidth + GetSystemMetrics(SM_CXVSCROLL);
  if (height == -1) height = DEFAULT_ROWS * cellHeight;
  return Size(std::max(width, MIN_PREFERRED), std::max(height, MIN_PREFERRED));
}

void TerminalView::resize() {
  if (!window) return;
  Rect client = window->getClientRect();
  if (client.width() <= 0 || client.height() <= 0) return;
  {
    // The inner block gives up the DC before the engine and the listener are called.
    Ptr<DC> dc(newWindowDC(window));
    measure(dc);
  }
  if (cellWidth <= 0 || cellHeight <= 0) return;
  // The client area already leaves the scroll bar out (it is always shown, disabled
  // without history), so the preferred size's 80 columns give 80 columns here.
  engine->setRows(client.height() / cellHeight);
  // Integer division drops a partly visible cell: a client width of 645 with 8 pixel cells gives
  // 80 columns, and the last 5 pixels stay outside the grid.
  engine->setCols(client.width() / cellWidth);
  window->invalidate(false);
  if (resizeListener) {
    // The extra reference keeps the listener alive through its own call, even if the handler sets
    // a different one.
    Ptr<EventListener> keep(resizeListener);
    keep->onEvent(nullptr);
  }
  // The range depends on the new row count and the history, so it is rebuilt before the view jumps
  // to the bottom. The jump happens in history mode too.
  updateScrollRange();
  scrollToBottom();
}

void TerminalView::feed(strview bytes) {
  // The engine takes the bytes even when there is no window, so the model stays current. The shift
  // is worked out afterwards because new output can change the history count.
  Rect dirty = engine->feed(bytes);
  if (!window || dirty.width() <= 0 || dirty.height() <= 0) return;
  // Screen row r shows at window row history + r - scroll position (r itself at the bottom).
  int32_t shift = engine->historyCount() - scrollPos;
  // Cells become pixels here. With 100 history lines and scrollPos 90 the shift is 10, so a change
  // in screen row 2 is repainted in window row 12.
  Rect r(dirty.left * cellWidth, (dirty.top + shift) * cellHeight, dirty.right * cellWidth,
         (dirty.bottom + shift) * cellHeight);
  window->invalidateRect(&r, false);
  window->update();
}

void TerminalView::updateScrollRange() {
  if (!window) return;
  int32_t rows = engine->getRows(), history = engine->historyCount();
  if (history > 0 && rows > 0) {
    // A scroll bar with a page stops at maximum - page + 1. With 24 rows and 100 history lines the
    // range is 0 to 123 and the last position 100, which is the history count scrollToBottom uses.
    window->setVScrollRange(0, rows + history - 1, false);
    window->setVScrollPage((uint32_t)rows);
  } else {
    window->setVScrollRange(-1, -1, false);
  }
  // A history that lost lines (reset, a full history, another buffer) shortens the range.
  if (scrollPos > history) {
    scrollPos = history;
    window->invalidate(false);
  }
  window->setVScrollPos(scrollPos);
}

// Without history there is nothing to scroll, and updateScrollRange has already brought scrollPos
// down to 0.
void TerminalView::scrollToBottom() {
  int32_t history = engine->historyCount();
  if (history <= 0 || !window) return;
  window->invalidate(false);
  scrollPos = history;
  window->setVScrollPos(scrollPos);
}

void TerminalView::scrollBy(int32_t d) {
  if (!window) return;
  int32_t history = engine->historyCount();
  // The step is cut to what is left in either direction: at position 95 of 100 a page of 24
  // becomes 5, and at position 0 an upward step becomes 0 and nothing is redrawn.
  d = std::max(-scrollPos, std::min(d, history - scrollPos));
  if (d == 0) return;
  int32_t rows = engine->getRows();
  // Short steps move the existing pixels and repaint the uncovered strip; from half a screen on, a
  // full repaint is used. The content moves against d, hence the minus sign.
  if (std::abs(d) < rows / 2)
    window->scrollVertically(-d * cellHeight, nullptr, SW_INVALIDATE);
  else
    window->invalidate(false);
  scrollPos += d;
  window->setVScrollPos(scrollPos);
  // Painting now, after scrollPos has changed, makes the uncovered lines show the new position and
  // keeps repeated steps from piling up.
  window->update();
}

void TerminalView::onEngineChange(IEvent*) {
  // The range comes first, since the new bottom position must lie inside it. In history mode the
  // reader's position stays, apart from the cut when the history shrinks.
  updateScrollRange();
  if (!historyMode) scrollToBottom();
}

// Turns client pixels into a column and an absolute line, so a selection stays on its text when
// the view scrolls. Points left of or above the window count as 0, and an unmeasured cell as one
// pixel.
TerminalPos TerminalView::cellAt(LPARAM lParam) const {
  Point p = Point::fromLParam(lParam);
  int32_t cw = std::max(cellWidth, 1), ch = std::max(cellHeight, 1);
  return TerminalPos(std::max(p.x, 0) / cw, std::max(p.y, 0) / ch + scrollPos);
}

// Takes absolute lines in either order, both inclusive, and invalidates them over the full client
// width because the area behind the text can be highlighted too.
void TerminalView::invalidateLines(int32_t first, int32_t last) {
  if (!window) return;
  if (first > last) std::swap(first, last);
  Rect client = window->getClientRect();
  Rect r(0, (first - scrollPos) * cellHeight, client.right, (last - scrollPos + 1) * cellHeight);
  window->invalidateRect(&r, false);
}

bool TerminalView::onKeyDown(uint32_t key) {
  if (GetKeyState(VK_SHIFT) < 0) {
    int32_t rows = engine->getRows(), history = engine->historyCount();
    int32_t d = 0;
    bool scrolls = true;
    switch (key) {
      case VK_PRIOR: d = -rows; break;
      case VK_NEXT: d = rows; break;
      case VK_HOME: d = -scrollPos; break;
      case VK_END: d = history - scrollPos; break;
      case VK_UP: d = -1; break;
      case VK_DOWN: d = 1; break;
      default: scrolls = false; break;
    }
    if (scrolls) {
      // History mode starts even if the step turns out to be 0. A key that gets past this block
      // ends it again.
      historyMode = true;
      scrollBy(d);
      return true;
    }
  }
  historyMode = false;
  scrollToBottom();
  // A key without a sequence sends nothing here; printable characters arrive separately as
  // WM_CHAR.
  if (const char* sequence = terminalKeySequence(key, engine->applicationCursorKeys())) engine->send(sequence);
  return true;
}

void TerminalView::showContextMenu(LPARAM lParam) {
  if (!window) return;
  Ptr<IMenu> menu(newMenu());
  if (!menu) return;
  menu->addItem(MENU_COPY, "Copy", false);
  menu->addItem(MENU_COPY_SCREEN, "Copy Screen", false);
  menu->addItem(MENU_COPY_ALL, "Copy All", false);
  menu->addSeparator(MENU_SEPARATOR);
  menu->addItem(MENU_PASTE, "Paste", false);
  menu->enable(MENU_PASTE, IsClipboardFormatAvailable(CF_TEXT) != 0);
  Point at = window->clientToScreen(Point::fromLParam(lParam));
  // The choice comes back through onMenuChoice, and menuHandle holds the popup until then or until
  // the window is destroyed.
  menuHandle = showPopupMenu(menu, makeMemberListener(this, &TerminalView::onMenuChoice), &at, 0);
}

void TerminalView::onMenuChoice(MenuChoiceEvent* event) {
  // Clearing menuHandle or running an output listener during paste can release references to this
  // view, so one is held until the command is done.
  Ptr<TerminalView> hold(this);
  menuHandle = nullptr;
  runCommand((int32_t)event->itemId());
}

void TerminalView::runCommand(int32_t item) {
  switch (item) {
    case MENU_COPY:
      copyToClipboard(selectionText());
      break;
    case MENU_COPY_SCREEN:
      copyToClipboard(screenText());
      break;
    case MENU_COPY_ALL:
      copyToClipboard(allText());
      break;
    case MENU_PASTE:
      paste();
      break;
  }
}

string TerminalView::selectionText() const { return terminalCopyText(engine, selStart, selEnd); }

string TerminalView::screenText() {
  if (!window || cellWidth <= 0 || cellHeight <= 0) return string();
  Rect client = window->getClientRect();
  TerminalPos from(0, scrollPos);
  TerminalPos to((client.right - cellWidth) / cellWidth, (client.bottom - cellHeight) / cellHeight + scrollPos);
  return terminalCopyText(engine, from, to);
}

// The end is column 0 of the line after the last screen row, which takes in the whole last row.
string TerminalView::allText() const {
  return terminalCopyText(engine, TerminalPos(0, 0), TerminalPos(0, engine->historyCount() + engine->getRows()));
}

bool TerminalView::copyToClipboard(const string& text) {
  if (!window) return false;
  if (!openClipboardFor(window->getHandle())) return false;
  // Emptying must come before SetClipboardData, as it makes this window the clipboard's owner.
  // Once the clipboard is open, each way out closes it.
  if (!EmptyClipboard()) {
    CloseClipboard();
    return false;
  }
  bool ok = false;
  // The block is not movable, so its handle is also its address and memcpy can write to it
  // directly. The extra byte holds the NUL that CF_TEXT needs.
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, text.length() + 1);
  if (block) {
    memcpy(block, text.c_str(), text.length() + 1);
    ok = SetClipboardData(CF_TEXT, block) != nullptr;
    // After a successful SetClipboardData the system owns the block, so it is freed here only on
    // failure.
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

void TerminalView::paste() {
  if (!window || !openClipboardFor(window->getHandle())) return;
  string text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const char* bytes = (const char*)GlobalLock(block);
    if (bytes) {
      // Up to the terminating NUL, never past the block.
      size_t size = GlobalSize(block);
      text = string(bytes, (uint32_t)strnlen(bytes, size));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  // The text was copied out and the clipboard closed first, so listeners that hear the pasted text
  // do not run while other programs are locked out.
  if (!text.empty()) engine->send(text);
}

// Paints one window row between two columns, in three layers: runs of text, the area after the
// text, then a cursor that stands beyond the text. The column limits come from the clip box, and
// right is its pixel edge.
void TerminalView::paintLine(DC* dc, int32_t row, int32_t firstCol, int32_t lastCol, int32_t right) {
  int32_t index = scrollPos + row;
  int32_t top = row * cellHeight, bottom = top + cellHeight;
  HDC hdc = dc->getHandle();
  if (index >= engine->lineCount()) {
    dc->fillRect(Rect(firstCol * cellWidth, top, right, bottom), backgroundBrush(WINDOW_INDEX));
  } else {
    const TerminalLine& line = engine->line(index);
    int32_t length = (int32_t)line.size();
    bool cursorLine = index == engine->historyCount() + engine->cursorY();
    int32_t cursorX = engine->cursorX();
    int32_t end = std::min(lastCol, length);
    vector<WCHAR> text;
    int32_t c = firstCol;
    while (c < end) {
      uint16_t attr = line[(uint32_t)c].attr & TERM_KNOWN_BITS;
      // The selection is half open: the cell at selEnd is not part of it, and equal ends select
      // nothing.
      bool selected = selStart <= TerminalPos(c, index) && TerminalPos(c, index) < selEnd;
      bool cursor = cursorLine && c == cursorX;
      int32_t runEnd = c + 1;
      // A run: the same attribute bits 0-11 and the same selection state; the cursor cell
      // stands alone.
      if (!cursor) {
        while (runEnd < end) {
          TerminalPos p(runEnd, index);
          if ((line[(uint32_t)runEnd].attr & TERM_KNOWN_BITS) != attr || (selStart <= p && p < selEnd) != selected ||
              (cursorLine && runEnd == cursorX))
            break;
          ++runEnd;
        }
      }
      text.clear();
      for (int32_t i = c; i < runEnd; ++i) text.push_back((WCHAR)line[(uint32_t)i].ch);
      TerminalColours colours = terminalCellColours(attr, selected, cursor);
      dc->selectFont(colours.boldFont ? boldFont() : normalFont());
      dc->setTextColor(terminalPalette[colours.text & 15]);
      dc->setBkColor(backgroundColour(colours.background));
      // In opaque mode the text call also fills the run's background, so no separate fill is
      // needed under the characters.
      TextOutW(hdc, c * cellWidth, top, text.begin(), (int)text.size());
      if ((attr & TERM_STYLE_MASK) == TERM_STYLE_UNDERLINE) {
        Ptr<Pen> pen(createPen(terminalPalette[colours.text & 15]));
        dc->selectPen(pen);
        dc->drawLine(c * cellWidth, bottom - 1, runEnd * cellWidth, bottom - 1);
      }
      c = runEnd;
    }
    // If the clip starts to the right of the text, the fill starts at the clip: with 10 cells and
    // firstCol 30 it begins at column 30.
    int32_t restFrom = std::max(length, firstCol);
    // The position just after the last cell decides for the whole tail, so a selection that runs
    // on to the next line is highlighted to the right edge.
    bool afterSelected = selStart <= TerminalPos(length, index) && TerminalPos(length, index) < selEnd;
    dc->fillRect(Rect(restFrom * cellWidth, top, right, bottom), backgroundBrush(afterSelected ? 0 : WINDOW_INDEX));
  }
  // The cursor beyond its line's content: a box in the cursor colour.
  if (index == engine->historyCount() + engine->cursorY() && engine->cursorX() >= (int32_t)engine->line(index).size()) {
    int32_t x = engine->cursorX() * cellWidth;
    dc->fillRect(Rect(x, top, x + cellWidth, bottom), backgroundBrush(CURSOR_INDEX));
  }
}

void TerminalView::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect clip = paintDC->getClipBox();
  if (clip.width() <= 0 || clip.height() <= 0) return;
  Ptr<DC> dc(newBufferDC(paintDC, clip));
  if (!dc) return;
  if (cellWidth <= 0 || cellHeight <= 0) measure(dc);
  if (cellWidth <= 0 || cellHeight <= 0) return;
  dc->setBkMode(OPAQUE);
  int32_t firstCol = std::max(clip.left, 0) / cellWidth;
  // The end is rounded up so that cut cells are drawn whole: with 8 pixel cells a clip from 10 to
  // 21 gives columns 1 and 2, with lastCol 3 excluded.
  int32_t lastCol = (clip.right + cellWidth - 1) / cellWidth;
  int32_t firstRow = std::max(clip.top, 0) / cellHeight;
  int32_t lastRow = (clip.bottom + cellHeight - 1) / cellHeight;
  for (int32_t row = firstRow; row < lastRow; ++row) paintLine(dc, row, firstCol, lastCol, clip.right);
}

bool TerminalView::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!window) return false;
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;  // every pixel is painted through the buffer
      return true;
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_KEYDOWN:
      onKeyDown((uint32_t)wParam);
      *result = 0;
      return true;
    case WM_SYSKEYDOWN:
      // Windows delivers F10 as a system key because it normally opens the menu bar. Other system
      // keys are passed on, so Alt combinations keep their usual meaning.
      if (wParam != VK_F10) return false;
      historyMode = false;
      scrollToBottom();
      engine->send(terminalKeySequence(VK_F10, engine->applicationCursorKeys()));
      *result = 0;
      return true;
    case WM_CHAR: {
      if (lParam & 0x80000000) return false;  // a key release
      historyMode = false;
      scrollToBottom();
      char byte = (char)(wParam & 0xFF);
      engine->send(strview(&byte, 1));
      *result = 0;
      return true;
    }
    case WM_GETDLGCODE: {
      MSG* msg = (MSG*)lParam;
      if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return false;
      // Inside a dialog, Enter, Escape and Tab would otherwise press buttons or move the focus.
      // Ctrl+Tab is not claimed.
      bool wanted = msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE ||
                    (msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0);
      if (!wanted) return false;
      *result = DLGC_WANTALLKEYS;
      return true;
    }
    case WM_VSCROLL: {
      int32_t rows = engine->getRows(), history = engine->historyCount();
      switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollBy(-1); break;
        case SB_LINEDOWN: scrollBy(1); break;
        case SB_PAGEUP: scrollBy(-rows); break;
        case SB_PAGEDOWN: scrollBy(rows); break;
        case SB_TOP: scrollBy(-scrollPos); break;
        case SB_BOTTOM: scrollBy(history - scrollPos); break;
        case SB_THUMBTRACK:
          historyMode = true;
          // The track position is absolute, so the current one is subtracted to get the step
          // scrollBy expects.
          scrollBy(window->getVTrackPos() - scrollPos);
          break;
        case SB_THUMBPOSITION:
          historyMode = false;
          break;
      }
      *result = 0;
      return true;
    }
    case WM_MOUSEWHEEL: {
      // Fine wheels send parts of a notch, which add up here. Two turns of 60 give 0 lines with 60
      // left over, then 1 line with 0 left. Turning forward is positive and scrolls up.
      wheelRemainder += GET_WHEEL_DELTA_WPARAM(wParam);
      int32_t lines = wheelRemainder / WHEEL_DELTA;
      wheelRemainder -= lines * WHEEL_DELTA;
      scrollBy(-lines);
      *result = 0;
      return true;
    }
    case WM_LBUTTONDOWN: {
      selecting = true;
      window->setFocus();
      // The old highlight must be invalidated before its ends are overwritten, or its lines would
      // stay highlighted on screen.
      if (selStart != selEnd) invalidateLines(selStart.line, selEnd.line);
      TerminalPos p = cellAt(lParam);
      selStart = selEnd = anchor = currentEnd = p;
      *result = 0;
      return true;
    }
    case WM_MOUSEMOVE: {
      if (!(wParam & MK_LBUTTON) || !selecting) return false;
      TerminalPos p = cellAt(lParam);
      if (p != currentEnd) {
        // Only the lines between the old and the new end can change their highlight, so the rest
        // of the selection is not repainted.
        invalidateLines(currentEnd.line, p.line);
        currentEnd = p;
        // The anchor stays where the button went down while the ends are put in order, so dragging
        // upwards still gives selStart before selEnd.
        selStart = anchor < currentEnd ? anchor : currentEnd;
        selEnd = anchor < currentEnd ? currentEnd : anchor;
        ZELK_ASSERT(selStart <= selEnd);
      }
      *result = 0;
      return true;
    }
    case WM_LBUTTONUP:
      selecting = false;
      *result = 0;
      return true;
    case WM_RBUTTONUP: {
      Rect client = window->getClientRect();
      Point p = Point::fromLParam(lParam);
      if (p.x < client.left || p.y < client.top || p.x >= client.right || p.y >= client.bottom) return false;
      showContextMenu(lParam);
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

TerminalView* newTerminalView(IBase* parent) { return new TerminalView(parent); }
