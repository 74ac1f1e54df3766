/*
 * Shows a label or a framed, selectable line of text, painted through a buffer. The full text is
 * kept beside shown, the version cut to the window's width; setText clears shown, and layout or
 * the next shownText call fits it again. Painting, hit testing and the tooltip work on shown,
 * while copying maps the selection back to the full text. The selection ends, anchor and caret,
 * count UTF-16 units and may be in either order.
 */
#include "gui/textview.h"
#include "base/member_listener.h"
#include "base/widestring.h"
#include "gui/clipboard.h"
#include "gui/dc.h"
#include "gui/toplevel.h"
#include <algorithm>

namespace {

// A DC of the window with the default GUI font selected, for measuring.

// The UTF-16 length of a text.
int32_t unitCount(const string& text) {
  // Counts differ from byte lengths: an accented letter of two UTF-8 bytes is one unit, and a
  // character outside the basic plane is two.
  if (text.empty()) return 0;
  WideString w(text);
  return w.length();
}

// The units [from, to) of a text (to -1: to the end) as UTF-8.
string unitRange(const string& text, int32_t from, int32_t to) {
  WideString w(text);
  int32_t n = w.length();
  // Limits outside the text are pulled in, and an empty or reversed range gives an empty string.
  // For "Hello", 1 to 3 gives "el" and 3 to -1 gives "lo".
  if (to < 0 || to > n) to = n;
  if (from < 0) from = 0;
  if (from >= to) return string();
  return utf16ToUtf8(w.c_str() + from, to - from);
}

// A leading W is drawn one pixel further right; paint and charAt both use this test so that clicks
// match the drawn text.
bool beginsWithW(const string& text) { return !text.empty() && text[0] == 'W'; }

}  // namespace

TextView::TextView(IBase* parent, const string& t, uint32_t flags, int32_t chars)
    : cachedWidth(0),
      cachedHeight(0),
      textColor(GetSysColor(COLOR_BTNTEXT)),
      background(GetSysColor(COLOR_BTNFACE)),
      text(t),
      widthChars(chars),
      framed((flags & TEXTVIEW_FRAMED) != 0),
      multiLine((flags & TEXTVIEW_MULTILINE) != 0),
      mouseDown(false),
      anchor(0),
      caret(0) {
  window = createCanvasWindow(parent, this, 0x52000000, 0, framed, true);
}

TextView::~TextView() {}

void* TextView::queryInterface(int id) {
  // The cast yields the address of the ITextLabel part, which a caller receiving a void pointer
  // has to get exactly.
  if (id == IID_CAPTION_SOURCE) return static_cast<ITextLabel*>(this);
  return WidgetBase::queryInterface(id);
}

void TextView::setText(const string& t) {
  text = t;
  shown = string();
  // A cached size of 0 by 0 means not measured yet. The selection is dropped as well, because its
  // offsets belonged to the old text.
  cachedWidth = cachedHeight = 0;
  anchor = caret = 0;
  if (window) window->invalidate(false);
}

void TextView::setTextColor(COLORREF colour) {
  textColor = colour;
  if (window) window->invalidate(false);
}

void TextView::setBackground(COLORREF colour) {
  background = colour;
  if (window) window->invalidate(false);
}

Size TextView::getPreferredSize(int32_t width, int32_t height) {
  // Measuring happens once per text. If no DC is available the cache stays at 0, and the next call
  // tries again.
  if (cachedWidth == 0 && cachedHeight == 0) {
    Ptr<DC> dc(measuringDC(window));
    if (dc) {
      Size s;
      if (multiLine) {
        // Wrapped text is measured at a fixed 600 pixels, not at the width asked for. The 6 added
        // pixels match the 3 pixel margin on each side in paint.
        s = dc->getWrappedTextSize(text, 600);
        s.width += 6;
        s.height += 6;
      } else if (widthChars) {
        TEXTMETRICW tm;
        memset(&tm, 0, sizeof tm);
        dc->getTextMetrics(&tm);
        // A width in characters ignores the text itself: 10 characters with a W of 11 pixels give
        // 110, or 117 with the frame.
        s = Size(dc->getCharWidth('W') * widthChars, tm.tmHeight);
      } else {
        // Empty text is measured as "X" so that the view keeps the height of one line.
        s = dc->getTextExtent(text.empty() ? string("X") : text);
      }
      if (framed && !multiLine) {
        s.width += 7;
        s.height += 7;
      }
      cachedWidth = s.width;
      cachedHeight = s.height;
    }
  }
  // A wider request is granted and a narrower one, including -1, falls back to the measured width.
  // The requested height is not used.
  return Size(std::max(width, cachedWidth), cachedHeight);
}

void TextView::fit(int32_t width) {
  Ptr<DC> dc(measuringDC(window));
  // Without a DC the text is taken uncut.
  shown = dc ? dc->ellipsize(text, width) : text;
}

void TextView::layout() {
  // Multi-line text wraps when painted, so it needs no cut version.
  if (!window || multiLine) return;
  int32_t width = window->getClientRect().width();
  fit(framed ? width - 7 : width);
}

const string& TextView::shownText() {
  // An empty shown beside a non-empty text means that no fit has been done since the text was set.
  if (shown.empty() && !text.empty() && window) fit(window->getClientRect().width());
  return shown;
}

IWindow* TextView::getToolTip(Point*) {
  // The tooltip appears only when the line is cut, as it would otherwise repeat what is visible.
  if (multiLine || shownText() == text) return nullptr;
  return makeToolTip(text);
}

void TextView::setSelection(int32_t a, int32_t c) {
  anchor = a;
  caret = c;
  if (window) window->invalidate(false);
}

int32_t TextView::charAt(int32_t x) {
  const string& s = shownText();
  // The 3 pixels are the frame's inset used by paint, plus 1 for a leading W.
  int32_t margin = beginsWithW(s) ? 4 : 3;
  Ptr<DC> dc(measuringDC(window));
  if (!dc || s.empty()) return 0;
  vector<int32_t> extents;
  dc->getCharPositions(s, extents);
  // Counts the character positions at or before the click. With positions 6, 12 and 18, a click at
  // x 16 and margin 3 compares against 13 and gives 2.
  int32_t n = 0;
  while (n < (int32_t)extents.size() && extents[n] <= x - margin) ++n;
  int32_t length = (int32_t)extents.size();
  // Inside the "..." of a cut text: to the end.
  if (s != text && n > length - 3) n = length;
  return n;
}

string TextView::selectedText() {
  int32_t from = std::min(anchor, caret), to = std::max(anchor, caret);
  if (from == to) return string();
  // An end at or past the shown length stands for the rest of the full text. With "Hello world"
  // shown as "Hello w...", a selection from 6 to 10 copies "world", not the dots.
  if (to >= unitCount(shownText())) return unitRange(text, from, -1);
  return unitRange(text, from, to);
}

bool TextView::copySelection() {
  if (anchor == caret || !window) return false;
  // The text is prepared before the clipboard is opened, so other programs are locked out for less
  // time.
  string selected = selectedText();
  if (!openClipboardFor(window->getHandle())) return false;
  bool ok = putClipboardText(selected);
  CloseClipboard();
  return ok;
}

void TextView::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  dc->fillRect(client, createSolidBrush(background));
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(textColor);
  if (multiLine) {
    Rect inner(client.left + 3, client.top + 3, client.right - 3, client.bottom - 3);
    dc->drawText(inner, text, DT_WORDBREAK | DT_NOPREFIX);
    return;
  }
  if (framed) {
    Ptr<Pen> shadow(createPen(GetSysColor(COLOR_BTNSHADOW))), light(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
    dc->selectPen(shadow);
    // Dark lines on the left and top with light ones on the right and bottom make the box look
    // sunken. Each lineTo continues from the end of the line before it.
    dc->drawLine(client.left, client.bottom - 1, client.left, client.top);
    dc->lineTo(client.right - 1, client.top);
    dc->selectPen(light);
    dc->drawLine(client.right - 1, client.top, client.right - 1, client.bottom - 1);
    dc->lineTo(client.left, client.bottom - 1);
  }
  const string& s = shownText();
  int32_t x = (framed ? 3 : 0) + (beginsWithW(text) ? 1 : 0);
  Size extent = dc->getTextExtent(s.empty() ? string("X") : s);
  int32_t y = (client.height() - extent.height) / 2;
  dc->textOut(x, y, s);
  if (anchor != caret && !s.empty()) {
    int32_t length = unitCount(s);
    // setSelection takes any numbers and a later layout can shorten shown, so the ends are ordered
    // and clamped: 12 and 4 in a line of 10 units become 4 to 10.
    int32_t from = std::max(0, std::min(std::min(anchor, caret), length));
    int32_t to = std::max(0, std::min(std::max(anchor, caret), length));
    if (from < to) {
      // The selected part is drawn again over the normal text, so it starts at the width of what
      // precedes it.
      int32_t before = from ? dc->getTextExtent(unitRange(s, 0, from)).width : 0;
      dc->setBkMode(OPAQUE);
      dc->setBkColor(GetSysColor(COLOR_HIGHLIGHT));
      dc->setTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
      dc->textOut(x + before, y, unitRange(s, from, to));
    }
  }
}

void TextView::showContextMenu() {
  Ptr<IMenu> menu(newMenu());
  if (!menu) return;
  menu->addItem(1, "Copy", false);
  menu->addItem(2, "Copy All", false);
  menu->enable(1, anchor != caret);
  menuHandle = showPopupMenu(menu, makeMemberListener(this, &TextView::onMenuChoice), nullptr, 0);
}

void TextView::onMenuChoice(MenuChoiceEvent* event) {
  // Keeps the view alive until the end of the handler, which still changes its selection after the
  // copy.
  Ptr<TextView> hold(this);
  int32_t item = (int32_t)event->itemId();
  if (item == 1) {
    copySelection();
  } else if (item == 2) {
    anchor = 0;
    // Copy All selects the whole shown line for a moment; selectedText then widens that to the
    // full text, and the selection is cleared below.
    caret = unitCount(shownText());
    copySelection();
  }
  if (item == 1 || item == 2) setSelection(0, 0);
}

bool TextView::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!window) return false;
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;  // everything is painted through the buffer
      return true;
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_CONTEXTMENU:
      showContextMenu();
      *result = 0;
      return true;
    case WM_LBUTTONDOWN:
      if (!framed) return false;
      mouseDown = true;
      // Capture keeps the mouse messages coming when the drag leaves the window, so the release is
      // seen as well.
      window->setCapture();
      anchor = caret = charAt(Point::fromLParam(lParam).x);
      window->invalidate(false);
      return true;
    case WM_MOUSEMOVE:
      if (!framed || !mouseDown) return false;
      caret = charAt(Point::fromLParam(lParam).x);
      window->invalidate(false);
      return true;
    case WM_LBUTTONUP:
      if (!framed || !mouseDown) return false;
      mouseDown = false;
      window->releaseCapture();
      return true;
    case WM_LBUTTONDBLCLK:
      if (!framed) return false;
      anchor = 0;
      // A double click selects everything and copies it at once. Unlike the menu's Copy All, it
      // leaves the highlight in place.
      caret = unitCount(shownText());
      window->invalidate(false);
      copySelection();
      return true;
    default:
      return false;
  }
}

TextView* newPlainTextView(IBase* parent, const string& text, bool multiLine) {
  return new TextView(parent, text, multiLine ? TEXTVIEW_MULTILINE : 0, 0);
}

// With widthChars 0 the box is measured from its text; otherwise its width stays the same whatever
// text is set.
TextView* newFramedTextView(IBase* parent, const string& text, int32_t widthChars) {
  return new TextView(parent, text, TEXTVIEW_FRAMED, widthChars);
}
