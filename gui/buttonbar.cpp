/*
 * Draws and runs a row or column of buttons inside one window; the items are plain records, not
 * child windows. They share one array: the first leadingCount entries are laid out from the near
 * end, the rest from the far end. No rectangles are stored: layoutItems works them out anew for
 * painting, hit tests and clicks, from text widths that measure() must have brought up to date
 * first. Mouse and keyboard clicks on an item end in fire(), which notifies that item's own event
 * source. Pens and the arrow picture are shared by the bars.
 */
#include "gui/buttonbar.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/toplevel.h"
#include <algorithm>


namespace {

// Pixels between neighbouring items; layoutItems and getPreferredSize both count it, so the two
// must stay in step.
const int32_t ITEM_GAP = 2;
const uint32_t ARROW_PICTURE = 304;

// The look shared by every bar.
struct ButtonTheme {
  Ptr<Icon> arrow;
  Ptr<Pen> highlight, faceShadow, frame;
  // Says that loading was tried, not that it worked, so drawing code tests each pen and the arrow
  // before use.
  bool loaded = false;
};
ButtonTheme& theme() {
  static ButtonTheme* t = new ButtonTheme;  // outlives the bars of static destructors
  return *t;
}

// A one-pixel outline of the rectangle with its right and bottom edges moved in by 1.
void outline(DC* dc, const Rect& r, Pen* pen) {
  if (!pen) return;
  dc->selectPen(pen);
  // For a rectangle from (0, 0) to (60, 24) the outline runs along x = 58 and y = 22, one pixel
  // inside the last column and row.
  int32_t right = r.right - 2, bottom = r.bottom - 2;
  dc->moveTo(r.left, r.top);
  dc->lineTo(right, r.top);
  dc->lineTo(right, bottom);
  dc->lineTo(r.left, bottom);
  dc->lineTo(r.left, r.top);
}

}  // namespace

void initButtonTheme(bool force) {
  ButtonTheme& t = theme();
  // The first bar loads the theme and later ones return here; force is for a change of the system
  // colours, from which the pens are made.
  if (t.loaded && !force) return;
  t.loaded = true;
  t.arrow = loadIconFromBitmap(getModuleInstance(), ARROW_PICTURE);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  t.highlight = createPen(scaleColor(face, 105));
  t.faceShadow = createPen(scaleColor(face, 95));
  t.frame = createPen(scaleColor(GetSysColor(COLOR_BTNSHADOW), 75));
}

// ---- the click event --------------------------------------------------------------------------

ButtonBarEvent::ButtonBarEvent(ButtonBar* s, int32_t i, Point p) : source(static_cast<IBase*>(s)), id(i), point(p) {}
ButtonBarEvent::~ButtonBarEvent() {}
// The cast holds because the constructor accepts nothing but a ButtonBar as source.
ButtonBar* ButtonBarEvent::getSource() const { return static_cast<ButtonBar*>(source.get()); }

// ---- the bar ----------------------------------------------------------------------------------

ButtonBar::ButtonBar(IBase* parent, bool v)
    : vertical(v), leadingCount(0), pressed(nullptr), focused(nullptr), defaultId(-1), cancelId(-1), measured(true) {
  // A new bar counts as measured, since without items there is no text to measure.
  for (int32_t& m : margins) m = 2;
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, false, true);
  initButtonTheme(false);
}

ButtonBar::~ButtonBar() {
  // The array holds plain pointers that the bar owns, so erasing an entry does not free its item.
  for (ButtonBarItem* item : items) delete item;
  items.clear();
}

void* ButtonBar::queryInterface(int id) {
  switch (id) {
    case IID_WINDOW:
      return window.get();
    case IID_DIALOG_BUTTONS:
      // The result travels as void*, so the cast has to select the very base that the caller will
      // cast back to.
      return static_cast<IDialogButtons*>(this);
    case IID_FOCUS_TARGETS:
      return static_cast<IFocusGroup*>(this);
    default:
      return nullptr;
  }
}

void ButtonBar::repaint() {
  if (window) window->invalidate(false);
}

ButtonBarItem* ButtonBar::findItem(int32_t id) {
  // With duplicate ids the first in array order is found, so a leading item hides a trailing one
  // of the same id.
  for (ButtonBarItem* item : items)
    if (item->id == id) return item;
  return nullptr;
}

void ButtonBar::setDefaultId(int32_t id) {
  defaultId = id;
  repaint();
}

void ButtonBar::setCancelId(int32_t id) {
  cancelId = id;
  repaint();
}

void ButtonBar::setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Text widths do not depend on the margins, so measured stays as it is. No repaint is requested
  // here.
  margins[0] = left;
  margins[1] = top;
  margins[2] = right;
  margins[3] = bottom;
}

void ButtonBar::insertItem(bool trailing, int32_t id, const string& text, Icon* icon, Icon* disabledIcon,
                           const string& toolTip) {
  ButtonBarItem* item = new ButtonBarItem;
  item->id = id;
  item->icon = icon;
  item->disabledIcon = disabledIcon;
  item->text = text;
  item->toolTip = toolTip;
  // Made together with the item, so that listeners can subscribe as soon as it has been added.
  item->events = new Dependee;
  // Before the first item of the group with a greater id: equal ids keep insertion order.
  uint32_t first = trailing ? leadingCount : 0, last = trailing ? items.size() : leadingCount;
  // Searches only the item's own group. Adding id 20 to leading ids 10, 20, 20, 30 gives position
  // 3, behind the equal ones.
  uint32_t at = first;
  while (at < last && items[at]->id <= id) ++at;
  items.insert(items.begin() + at, item);
  // Moves the border between the groups; without this the last leading item would be laid out as a
  // trailing one.
  if (!trailing) ++leadingCount;
  if (!text.empty()) measured = false;
  repaint();
}

void ButtonBar::addItem(int32_t id, const string& text, Icon* icon, Icon* disabledIcon, const string& toolTip) {
  insertItem(false, id, text, icon, disabledIcon, toolTip);
}

void ButtonBar::addTrailingItem(int32_t id, const string& text, Icon* icon, Icon* disabledIcon,
                                const string& toolTip) {
  insertItem(true, id, text, icon, disabledIcon, toolTip);
}

void ButtonBar::addIconItem(int32_t id, const string& toolTip, Icon* icon, Icon* disabledIcon) {
  addItem(id, string(), icon, disabledIcon, toolTip);
}

void ButtonBar::addTrailingIconItem(int32_t id, const string& toolTip, Icon* icon, Icon* disabledIcon) {
  addTrailingItem(id, string(), icon, disabledIcon, toolTip);
}

// An item with neither text nor icon is a separator: it takes 4 pixels, is not painted and cannot
// be clicked.
void ButtonBar::addSeparator(int32_t id) { addItem(id, string(), nullptr, nullptr, string()); }
void ButtonBar::addTrailingSeparator(int32_t id) { addTrailingItem(id, string(), nullptr, nullptr, string()); }

void ButtonBar::setItemEnabled(int32_t id, bool on) {
  ButtonBarItem* item = findItem(id);
  // An unchanged state returns early and saves a repaint.
  if (!item || item->enabled == on) return;
  item->enabled = on;
  repaint();
}

void ButtonBar::setItemDown(int32_t id, bool on) {
  ButtonBarItem* item = findItem(id);
  if (!item || item->down == on) return;
  item->down = on;
  repaint();
}

void ButtonBar::setItemVisible(int32_t id, bool on) {
  ButtonBarItem* item = findItem(id);
  if (!item || item->visible == on) return;
  item->visible = on;
  repaint();
}

void ButtonBar::removeItem(int32_t id) {
  for (uint32_t i = 0; i < items.size(); ++i) {
    ButtonBarItem* item = items[i];
    if (item->id != id) continue;
    // Both pointers must let go of the item before it is deleted, or painting and the next mouse
    // release would use freed memory.
    if (pressed == item) pressed = nullptr;
    if (focused == item) focused = nullptr;
    // Must use the index from before the erase, to tell which group loses an item.
    if (i < leadingCount) --leadingCount;
    items.erase(items.begin() + i);
    delete item;
    repaint();
    return;
  }
}

void ButtonBar::setItemArrow(int32_t id, bool on) {
  ButtonBarItem* item = findItem(id);
  if (!item) return;
  item->arrow = on;
  measured = false;
  repaint();
}

void ButtonBar::setItemText(int32_t id, const string& text) {
  ButtonBarItem* item = findItem(id);
  if (!item) return;
  item->text = text;
  measured = false;
  repaint();
}

void ButtonBar::setItemIcons(int32_t id, Icon* icon, Icon* disabledIcon) {
  ButtonBarItem* item = findItem(id);
  if (!item) return;
  item->icon = icon;
  item->disabledIcon = disabledIcon;
  repaint();
}

void ButtonBar::setItemToolTip(int32_t id, const string& text) {
  if (ButtonBarItem* item = findItem(id)) item->toolTip = text;
}

void ButtonBar::setItemHeight(int32_t id, int32_t height) {
  // A height of 0 brings back the default of itemHeight.
  if (ButtonBarItem* item = findItem(id)) item->fixedHeight = height;
}

EventSource* ButtonBar::getItemEvents(int32_t id) {
  ButtonBarItem* item = findItem(id);
  // An unknown id gets nullDependee() and not a null pointer.
  if (!item) return nullDependee();
  return item->events;
}

void ButtonBar::fire(ButtonBarItem* item, Point screen) {
  // The listeners may remove the item or release the bar.
  Ptr<IBase> hold(static_cast<IBase*>(this));
  // The item may be deleted by a listener while its events are being fired, so the source is held
  // separately and the item is not touched after the call.
  Ptr<Dependee> events = item->events;
  ButtonBarEvent event(this, item->id, screen);
  events->fire(&event);
}

// Below the item's rectangle (client coordinates), at its left edge, or under a mouse that
// clicked more than 100 pixels right of that edge; answered in screen coordinates.
Point ButtonBar::dropDownPoint(ButtonBarItem* item, const Rect& r, const Point* mouse) {
  int32_t x = r.left;
  // With the left edge at 10, a click at x = 150 gives 130, while one at 110 is not beyond the
  // limit and gives 10.
  if (mouse && mouse->x > r.left + 100) x = mouse->x - 20;
  Point p(x, r.bottom);
  return window ? window->clientToScreen(p) : p;
}

void ButtonBar::clickItem(int32_t id) {
  ButtonBarItem* item = findItem(id);
  if (!item || !item->enabled) return;
  Rect r = itemRect(id);
  // There is no mouse position here, so the point is at the item's left edge.
  fire(item, dropDownPoint(item, r, nullptr));
}

// ---- geometry ---------------------------------------------------------------------------------

bool ButtonBar::isClickable(const ButtonBarItem* item) const {
  return item->enabled && item->visible && (item->icon || !item->text.empty());
}

int32_t ButtonBar::itemExtent(const ButtonBarItem* item) const {
  if (!item->visible) return 0;
  if (item->text.empty() && !item->icon) return 4;
  int32_t base = item->text.empty() ? 24 : (item->icon ? 24 : 8);
  if (item->arrow) base += 8;
  if (!item->text.empty() && item->textWidth != 0)
    return std::max(60, base + item->textWidth + (item->arrow ? 14 : 12));
  return base;
}

int32_t ButtonBar::itemHeight(const ButtonBarItem* item) const {
  if (!item->visible) return 0;
  // A fixed height wins over the defaults of 24 for a button and 4 for a separator, but a hidden
  // item still takes 0.
  if (item->fixedHeight != 0) return item->fixedHeight;
  return (item->icon || !item->text.empty()) ? 24 : 4;
}

void ButtonBar::measure() {
  if (measured) return;
  Ptr<DC> dc(window ? newWindowDC(window) : createScreenDC());
  // Without a device context measured stays false, so the next call tries again.
  if (!dc) return;
  dc->selectFont(getDefaultGuiFont());
  int32_t widest = 0;
  for (ButtonBarItem* item : items) {
    if (item->text.empty()) continue;
    item->textWidth = dc->getTextExtent(item->text).width;
    widest = std::max(widest, item->textWidth);
  }
  // In a column each item gets the widest text's width; separators and icon items are unaffected
  // because itemExtent tests for text first.
  if (vertical)
    for (ButtonBarItem* item : items) item->textWidth = widest;
  measured = true;
}

Rect ButtonBar::innerRect() {
  Rect client = window ? window->getClientRect() : Rect();
  return Rect(client.left + margins[0], client.top + margins[1], client.right - margins[2],
              client.bottom - margins[3]);
}

void ButtonBar::layoutItems(vector<Rect>& out) {
  Rect inner = innerRect();
  // One rectangle per item, hidden ones included, so that out and items share their indexes; a
  // hidden item keeps the empty rectangle.
  out.assign(items.size(), Rect());
  int32_t pos = vertical ? inner.top : inner.left;
  for (uint32_t i = 0; i < leadingCount; ++i) {
    ButtonBarItem* item = items[i];
    if (!item->visible) continue;
    int32_t length = vertical ? itemHeight(item) : itemExtent(item);
    out[i] = vertical ? Rect(inner.left, pos, inner.right, pos + length) : Rect(pos, inner.top, pos + length, inner.bottom);
    // Starting at 2, items 24 and 60 long occupy 2 to 26 and 28 to 88.
    pos += length + ITEM_GAP;
  }
  // The trailing group is placed backwards, so its last item touches the far edge. With that edge
  // at 198, a last item 60 long takes 138 to 198 and the one before it ends at 136.
  pos = vertical ? inner.bottom : inner.right;
  for (uint32_t i = items.size(); i > leadingCount; --i) {
    ButtonBarItem* item = items[i - 1];
    if (!item->visible) continue;
    int32_t length = vertical ? itemHeight(item) : itemExtent(item);
    out[i - 1] =
        vertical ? Rect(inner.left, pos - length, inner.right, pos) : Rect(pos - length, inner.top, pos, inner.bottom);
    pos -= length + ITEM_GAP;
  }
}

Rect ButtonBar::itemRect(int32_t id) {
  measure();
  vector<Rect> rects;
  layoutItems(rects);
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i]->id == id) return rects[i];
  return Rect();
}

ButtonBarItem* ButtonBar::itemAt(Point p) {
  Rect inner = innerRect();
  // This settles the direction across the bar, so below only the position along it is compared. A
  // point in a gap between items finds nothing.
  if (p.x < inner.left || p.x >= inner.right || p.y < inner.top || p.y >= inner.bottom) return nullptr;
  measure();
  vector<Rect> rects;
  layoutItems(rects);
  int32_t along = vertical ? p.y : p.x;
  // Leading items in order, then the trailing ones from the far end.
  for (uint32_t i = 0; i < leadingCount; ++i) {
    if (!items[i]->visible) continue;
    const Rect& r = rects[i];
    if (along >= (vertical ? r.top : r.left) && along < (vertical ? r.bottom : r.right)) return items[i];
  }
  for (uint32_t i = items.size(); i > leadingCount; --i) {
    if (!items[i - 1]->visible) continue;
    const Rect& r = rects[i - 1];
    if (along >= (vertical ? r.top : r.left) && along < (vertical ? r.bottom : r.right)) return items[i - 1];
  }
  return nullptr;
}

Size ButtonBar::getPreferredSize(int32_t w, int32_t h) {
  measure();
  // The answer for a dimension passed as -1, except a row's height, and the upper limit of both
  // results.
  const int32_t unbounded = 0x4000;
  int32_t sumExtent = 0, sumHeight = 0, tallest = 0, widest = 0;
  for (ButtonBarItem* item : items) {
    sumExtent += itemExtent(item) + ITEM_GAP;
    sumHeight += itemHeight(item) + ITEM_GAP;
    tallest = std::max(tallest, itemHeight(item));
    widest = std::max(widest, itemExtent(item));
  }
  // The loop adds a gap after each item, and the last one has no neighbour. Two icon items give 26
  // + 26 - 2 = 50, or 54 with the default margins.
  if (!items.empty()) {
    sumExtent -= ITEM_GAP;
    sumHeight -= ITEM_GAP;
  }
  int32_t horizontalMargins = margins[0] + margins[2], verticalMargins = margins[1] + margins[3];
  Size s;
  if (!vertical) {
    s.width = w == -1 ? unbounded : std::max(w, sumExtent + horizontalMargins);
    // A row's height follows its tallest item but stops at the offered height, which counts as at
    // least 24 plus margins. An item of 40 needs 44, yet h = 30 gives 30.
    int32_t limit = h == -1 ? unbounded : std::max(h, 24 + verticalMargins);
    s.height = std::min(tallest + verticalMargins, limit);
  } else {
    s.width = w == -1 ? unbounded : std::max(w, widest + horizontalMargins);
    s.height = h == -1 ? unbounded : std::max(h, sumHeight + verticalMargins);
  }
  s.width = std::min(s.width, unbounded);
  s.height = std::min(s.height, unbounded);
  return s;
}

// ---- focus and tooltips -----------------------------------------------------------------------

bool ButtonBar::moveInside(bool forward) {
  int32_t n = (int32_t)items.size();
  // -1 means no item has the focus: forward then starts at the first item and backward at the
  // last.
  int32_t at = -1;
  for (int32_t i = 0; i < n; ++i)
    if (items[(uint32_t)i] == focused) at = i;
  ButtonBarItem* next = nullptr;
  if (forward) {
    for (int32_t i = at + 1; i < n && !next; ++i)
      if (isClickable(items[(uint32_t)i])) next = items[(uint32_t)i];
  } else {
    for (int32_t i = (at < 0 ? n : at) - 1; i >= 0 && !next; --i)
      if (isClickable(items[(uint32_t)i])) next = items[(uint32_t)i];
  }
  // Running off either end clears the focus and returns false, so the caller can tell that no item
  // is left in that direction. The state is set before setFocus(), which can send messages to this
  // bar.
  focused = next;
  repaint();
  if (focused && window && !window->hasFocus()) window->setFocus();
  return focused != nullptr;
}

IWindow* ButtonBar::getToolTip(Point* point) {
  if (!point) return nullptr;
  ButtonBarItem* item = itemAt(*point);
  if (!item || item->toolTip.empty()) return nullptr;
  return makeToolTip(item->toolTip);
}

void ButtonBar::onSysColorChange() { initButtonTheme(true); }

// ---- painting ---------------------------------------------------------------------------------

void ButtonBar::paintItem(DC* dc, ButtonBarItem* item, const Rect& r, bool focus) {
  if (!item->visible || (!item->icon && item->text.empty())) return;
  ButtonTheme& t = theme();
  // Down or held wins over the default mark, which wins over the plain look; only then does the
  // direction of the bar decide whether a frame is drawn.
  int state = (item->down || item == pressed) ? 2 : (item->id == defaultId ? 3 : (vertical ? 1 : 0));
  if (state == 2) {
    dc->drawEdge(r, BDR_SUNKENOUTER, BF_RECT);
  } else {
    dc->drawEdge(r, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
    if (state == 3) {
      Ptr<Pen> black(getStockPen(BLACK_PEN));
      outline(dc, r, black);
    } else if (state == 1) {
      outline(dc, r, t.frame);
    }
  }
  // The face: lighter along the left and top, darker along the right and bottom.
  Rect face(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  // An item of 4 pixels or less in either direction has no face left inside its two-pixel edge.
  if (face.right > face.left && face.bottom > face.top) {
    if (t.highlight) {
      dc->selectPen(t.highlight);
      dc->moveTo(face.left, face.bottom - 1);
      dc->lineTo(face.left, face.top);
      dc->lineTo(face.right - 1, face.top);
    }
    if (t.faceShadow) {
      dc->selectPen(t.faceShadow);
      // lineTo leaves out its end point, so the last line aims one pixel beyond the left edge to
      // cover the corner.
      dc->moveTo(face.right - 1, face.top);
      dc->lineTo(face.right - 1, face.bottom - 1);
      dc->lineTo(face.left - 1, face.bottom - 1);
    }
  }
  int32_t x = r.left;
  if (item->icon) {
    if (item->enabled)
      dc->drawIcon(r.left + 4, r.top + 4, item->icon, 16);
    else if (item->disabledIcon)
      dc->drawIcon(r.left + 4, r.top + 4, item->disabledIcon, 16);
    else
      dc->drawDisabledIcon(r.left + 4, r.top + 4, item->icon, 16);
    x = r.left + (item->arrow ? 19 : 16);
  }
  if (!item->text.empty()) {
    dc->setTextColor(GetSysColor(item->enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    Size extent = dc->getTextExtent(item->text);
    // Centres the text in the space left over. From 0 to 60 with a 40 pixel text, x is (60 - 40 -
    // 1) / 2 = 9. From 0 to 86 with icon and arrow, x is 19 + 7 = 26, and the text starts at 36.
    x += (r.right - x - extent.width - 1 - (item->arrow ? 12 : 0)) / 2;
    int32_t y = r.top + (r.bottom - r.top - extent.height + 1) / 2;
    dc->textOut(item->arrow ? x + 10 : x, y, item->text);
  }
  // The picture's triangle sits in the middle of its 16 pixels: drawn 4 pixels further
  // left, it ends before the text that starts 10 pixels right of x.
  if (item->arrow && t.arrow) dc->drawIcon(x - 4, r.top + 3, t.arrow, 16);
  if (focus) dc->drawFocusRect(Rect(r.left + 2, r.top + 2, r.right - 3, r.bottom - 3));
}

void ButtonBar::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  // The items are drawn into a buffer first, so the filled background does not flicker through.
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  dc->fillRect(client, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  measure();
  vector<Rect> rects;
  layoutItems(rects);
  // Trailing items go first, so in a bar too short for both groups the leading ones lie on top;
  // itemAt searches in the matching order.
  for (uint32_t i = items.size(); i > leadingCount; --i) paintItem(dc, items[i - 1], rects[i - 1], items[i - 1] == focused);
  for (uint32_t i = 0; i < leadingCount; ++i) paintItem(dc, items[i], rects[i], items[i] == focused);
}

// ---- messages ---------------------------------------------------------------------------------

bool ButtonBar::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Creating a window already sends messages, before the constructor has stored the pointer.
  if (!window) return false;
  *result = 0;
  switch (message) {
    // Reports the background as erased, because paint() fills the whole client area itself.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      paint();
      return true;
    case WM_LBUTTONDOWN: {
      ButtonBarItem* item = itemAt(Point::fromLParam(lParam));
      if (item && isClickable(item)) {
        pressed = item;
        Rect r = itemRect(item->id);
        window->invalidateRect(&r, false);
        // With the capture, the button's release arrives here even when the mouse has left the
        // window; otherwise the item would stay pressed.
        window->setCapture();
      }
      return true;
    }
    case WM_LBUTTONUP: {
      // A listener called from fire() may drop the last outside reference to the bar.
      Ptr<IBase> hold(static_cast<IBase*>(this));
      Point p = Point::fromLParam(lParam);
      ButtonBarItem* item = pressed;
      if (item) {
        Rect r = itemRect(item->id);
        window->invalidateRect(&r, false);
        window->releaseCapture();
      }
      // Cleared before firing, so listeners find the bar at rest. If the item was removed while
      // held, removeItem has already made this null and nothing fires.
      pressed = nullptr;
      // Releasing the mouse elsewhere cancels the click.
      if (item && itemAt(p) == item) fire(item, dropDownPoint(item, itemRect(item->id), &p));
      return true;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        // The focused item takes the key; pressOk() is used only when no item has the focus.
        if (focused)
          clickItem(focused->id);
        else
          pressOk();
      } else if (wParam == VK_ESCAPE) {
        if (cancelId != -1) pressCancel();
      }
      return true;
    case WM_GETDLGCODE: {
      const MSG* msg = (const MSG*)lParam;
      // The message pointer can be null. Asking for the keys makes the dialog handling pass Enter
      // and Escape on as WM_KEYDOWN, but only while a default or cancel id is set.
      if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
          ((msg->wParam == VK_RETURN && defaultId != -1) || (msg->wParam == VK_ESCAPE && cancelId != -1)))
        *result = DLGC_WANTALLKEYS;
      return true;
    }
    case WM_KILLFOCUS:
      focused = nullptr;
      repaint();
      // Returning false leaves the message open for further handling.
      return false;
    default:
      return false;
  }
}

ButtonBar* newButtonBar(IBase* parent, bool vertical) { return new ButtonBar(parent, vertical); }
