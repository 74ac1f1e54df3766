/*
 * Draws a titled pane whose header line carries a caption, an optional widget and small icon
 * buttons, with one content window indented below, and builds a counter on top of it. Measuring,
 * layout, painting and hit testing all take the header's height from headerSize, so they agree on
 * where things stand. A mouse press picks a button, and a release over the same button calls its
 * listener. In the counter that listener steps the count, which fires the events and then decides
 * which of the two buttons stay visible. A pane needs create before it can be shown; the setters
 * also work earlier, since they only store their value then.
 */
#include "gui/captionedpane.h"
#include "base/diag.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include <algorithm>

namespace {

const int32_t BUTTON_SIZE = 12;
// One 12-pixel button plus a gap of 2 to its neighbour.
const int32_t BUTTON_STEP = 14;

}  // namespace

// --- CaptionedPane

CaptionedPane::CaptionedPane(const string& c)
    : caption(c), margins(6, 6, 5, 5), textColor(0), pressed(-1), over(false) {}

CaptionedPane::~CaptionedPane() {}

void CaptionedPane::create(IBase* parent) {
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, false, true);
}

// Looked up in the content at each call, so no stored pointer can go stale when the content is
// replaced.
ILabelColumn* CaptionedPane::contentColumn() { return content ? labelColumnOf(content.get()) : nullptr; }

void* CaptionedPane::queryInterface(int id) {
  switch (id) {
    case IID_CAPTION_SOURCE:
      return static_cast<ITextLabel*>(this);
    case IID_CAPTIONED_PANE:
      return this;
    case IID_LAYOUT_PANE:
      return contentColumn() ? static_cast<ILabelColumn*>(this) : nullptr;
    default:
      return WidgetBase::queryInterface(id);
  }
}

void CaptionedPane::setMargins(const Rect& m) { margins = m; }

void CaptionedPane::setTextColor(COLORREF colour) {
  textColor = colour;
  if (window) window->invalidate(false);
}

void CaptionedPane::setCaption(const string& c) {
  caption = c;
  if (window) window->invalidate(false);
}

// A button's index is its place in the order of adding; setButtonVisible is addressed by it, and
// hiding a button does not renumber the others.
void CaptionedPane::addButton(Icon* icon, EventListener* listener) {
  Button b;
  b.icon = icon;
  b.listener = listener;
  b.visible = true;
  buttons.push_back(b);
  if (window) window->invalidate(false);
}

void CaptionedPane::setButtonVisible(int32_t index, bool visible) {
  if (index < 0 || index >= (int32_t)buttons.size()) return;
  buttons[index].visible = visible;
  if (window) window->invalidate(false);
}

void CaptionedPane::setHeaderWidget(IBase* widget) { header = queryAs<IWindow>(widget, IID_WINDOW); }

void CaptionedPane::setContent(IBase* object) { content = queryAs<IWindow>(object, IID_WINDOW); }

int32_t CaptionedPane::getLabelColumnWidth() {
  ILabelColumn* column = contentColumn();
  // The content starts margins.left + 2 from the pane's edge, so its column is reported wider by
  // that much: with a left margin of 6, 80 becomes 88. setLabelColumnWidth takes the same amount
  // off again, and a width below 8 reaches the content as 0.
  return (column ? column->getLabelColumnWidth() : 0) + margins.left + 2;
}

void CaptionedPane::setLabelColumnWidth(int32_t width) {
  if (ILabelColumn* column = contentColumn()) column->setLabelColumnWidth(std::max(width - margins.left - 2, 0));
}

// With withWidget set this also refreshes headerWidgetSize, which layout and paint read
// afterwards, so they must call it first. A text extent of 60 by 13 with two visible buttons gives
// 60 + 8 + 28 = 96 by 13; a header widget of 40 by 20 raises that to 139 by 20.
Size CaptionedPane::headerSize(bool withWidget) {
  Size text;
  {
    Ptr<DC> dc(measuringDC(window));
    string shown(" ");
    shown.append(caption);
    shown.append(" ");
    if (dc) text = dc->getTextExtent(shown);
  }
  int32_t visibleButtons = 0;
  for (uint32_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].visible) ++visibleButtons;
  Size s(text.width + 8 + BUTTON_STEP * visibleButtons, std::max(text.height, 12));
  if (withWidget && header) {
    headerWidgetSize = header->getPreferredSize(0, 0);
    s.height = std::max(s.height, headerWidgetSize.height);
    s.width += headerWidgetSize.width + 3;
  }
  return s;
}

int32_t CaptionedPane::contentIndent() { return std::max(margins.left + 2, 0); }

bool CaptionedPane::headerWidgetShown() { return header && header->hasVisibleStyle(); }

Size CaptionedPane::getPreferredSize(int32_t width, int32_t height) {
  if (!window) return Size();
  Size head = headerSize(true);
  // With the margins 6 above and 5 below and a header of 13, an offer of 200 leaves the content
  // 176. An unbounded height is passed on as it is.
  int32_t offerH = isRealBound(height) ? std::max(height - margins.top - margins.bottom - head.height, 0) : height;
  if (content && content->hasVisibleStyle()) {
    // The content stands indented: it is offered what is left of the width beside the
    // indent, so a content that fills its offer leaves the pane no wider than offered.
    int32_t offerW = isRealBound(width) ? std::max(width - contentIndent(), 0) : width;
    Size c = content->getPreferredSize(offerW, offerH);
    // Content that wants no height is treated like absent content, and the pane falls back to its
    // bare header.
    if (c.height != 0) {
      int32_t h = std::max(margins.top + head.height + margins.bottom + c.height, head.height);
      h = std::min(std::max(h, 0), (int32_t)UNBOUNDED_SIZE);
      int32_t w = std::min(std::max(head.width, c.width + contentIndent()), (int32_t)UNBOUNDED_SIZE);
      return Size(std::max(w, width), h);
    }
  }
  Size bare = headerSize(false);
  return Size(std::max(bare.width + 8, width), std::max(offerH, bare.height));
}

void CaptionedPane::layout() {
  if (!window || !window->hasVisibleStyle()) return;
  Size head = headerSize(true);
  if (header && content) {
    // With both present, the header widget follows the content's visibility: hiding the content
    // hides it at the next layout. A header widget without content keeps its own visibility.
    bool show = content->hasVisibleStyle();
    header->show(show);
    if (show) {
      // Centred in the header's height: a widget 16 high in a header of 20 starts at 2.
      Rect r(Point(8, (head.height - headerWidgetSize.height) / 2), headerWidgetSize);
      header->setRect(nullptr, &r, SWP_NOACTIVATE | SWP_NOZORDER);
    }
  } else if (header && header->hasVisibleStyle()) {
    Rect r(Point(8, (head.height - headerWidgetSize.height) / 2), headerWidgetSize);
    header->setRect(nullptr, &r, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (content) {
    // The content stands indented by the left margin and 2, as the label column that the
    // pane reports and hands down assumes: its labels then end where the outer form's do.
    Rect client = window->getClientRect();
    int32_t H = client.height();
    int32_t top = margins.top + head.height;
    int32_t indent = contentIndent();
    // The min keeps the height from going negative. For a client 200 high and a header of 13, top
    // is 19 and the bottom 19 + 200 - 24 = 195; a client only 10 high gives height 0.
    Rect r(indent, top, std::max(client.width(), indent), top + H - std::min(H, margins.top + margins.bottom + head.height));
    content->setRect(nullptr, &r, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}

Rect CaptionedPane::buttonRect(int32_t index) {
  if (!window || index < 0 || index >= (int32_t)buttons.size() || !buttons[index].visible) return Rect();
  // Visible buttons fill the line from the right: the first one added stands rightmost.
  int32_t k = 0;
  // Hidden buttons are not counted, so the ones after them close up to the right.
  for (int32_t i = 0; i < index; ++i)
    if (buttons[i].visible) ++k;
  Rect client = window->getClientRect();
  int32_t lineTop = client.top + headerSize(true).height / 2;
  // With a right edge of 300 the first visible button spans 279 to 291 and the second 265 to 277.
  int32_t x = client.right - 21 - BUTTON_STEP * k;
  return Rect(x, lineTop - 6, x + BUTTON_SIZE, lineTop - 6 + BUTTON_SIZE);
}

int32_t CaptionedPane::buttonAt(Point p) {
  for (int32_t i = 0; i < (int32_t)buttons.size(); ++i)
    if (buttons[i].visible && buttonRect(i).contains(p)) return i;
  return -1;
}

void CaptionedPane::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  Ptr<Brush> face(createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  dc->fillRect(client, face);
  // Must come before headerWidgetSize is used below, because this call brings it up to date.
  Size head = headerSize(true);
  Rect line = client;
  line.top += head.height / 2;
  dc->drawEdge(line, EDGE_ETCHED, BF_TOP);
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(OPAQUE);
  // The opaque text background covers the etched line behind the caption, which is why the line is
  // drawn before the text.
  dc->setBkColor(GetSysColor(COLOR_BTNFACE));
  dc->setTextColor(textColor);
  int32_t x = 6;
  if (headerWidgetShown()) {
    // The widget stands on the line: erase the line behind it.
    dc->fillRect(Rect(6, line.top, 6 + headerWidgetSize.width + 3, line.top + 2), face);
    x = headerWidgetSize.width + 9;
  }
  string shown(" ");
  shown.append(caption);
  shown.append(" ");
  dc->textOut(x, -1, shown);
  // Drawn after the caption, so a long caption is covered by the buttons and does not run through
  // them.
  for (int32_t i = 0; i < (int32_t)buttons.size(); ++i) {
    if (!buttons[i].visible) continue;
    Rect r = buttonRect(i);
    dc->fillRect(r, face);
    if (i == pressed && over)
      dc->drawEdge(r, BDR_SUNKENOUTER, BF_RECT);
    else
      dc->drawEdge(r, EDGE_ETCHED, BF_RECT);
    if (buttons[i].icon) dc->drawIcon(r.left, r.top, buttons[i].icon, BUTTON_SIZE);
  }
}

bool CaptionedPane::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    // Reports the background as erased; paint fills the whole client area itself, and a separate
    // erase would only flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      int32_t hit = buttonAt(Point::fromLParam(lParam));
      if (hit >= 0) {
        pressed = hit;
        over = true;
        // Keeps moves and the release coming while the mouse is outside the window, so the press
        // can be followed to its end.
        window->setCapture();
        window->invalidate(false);
      }
      *result = 0;
      return true;
    }
    case WM_MOUSEMOVE:
      // Dragging off the pressed button raises it and dragging back sinks it again; pressed stays
      // set meanwhile, and a repaint is asked for only when over changes.
      if (pressed >= 0 && (wParam & MK_LBUTTON)) {
        bool now = buttonRect(pressed).contains(Point::fromLParam(lParam));
        if (now != over) {
          over = now;
          window->invalidate(false);
        }
      }
      *result = 0;
      return true;
    case WM_LBUTTONUP: {
      int32_t was = pressed;
      bool hit = was >= 0 && buttonRect(was).contains(Point::fromLParam(lParam));
      // Cleared before the capture is released, since releasing sends WM_CAPTURECHANGED at once,
      // and that handler must find nothing pressed. The hit was taken above for the same reason.
      pressed = -1;
      over = false;
      if (window->hasCapture()) window->releaseCapture();
      window->invalidate(false);
      if (hit && buttons[was].listener) {
        // The listener may drop the pane or alter its buttons, so both the pane and the listener
        // are held until onEvent returns.
        Ptr<CaptionedPane> keep(this);
        Ptr<EventListener> listener(buttons[was].listener);
        PaneSourceEvent event(this);
        listener->onEvent(&event);
      }
      *result = 0;
      return true;
    }
    case WM_CAPTURECHANGED:
      // The capture went elsewhere: no button stays pressed.
      if (pressed >= 0 && (HWND)lParam != window->getHandle()) {
        pressed = -1;
        over = false;
        window->invalidate(false);
      }
      return false;
    default:
      return false;
  }
}

CaptionedPane* newCaptionedPane(IBase* parent, const string& caption) {
  CaptionedPane* pane = new CaptionedPane(caption);
  pane->create(parent);
  return pane;
}

// --- CounterPane

namespace {

// The pictures of the two buttons, loaded with the first counter pane and kept.
Icon* plusIcon = nullptr;
Icon* minusIcon = nullptr;

void loadCounterIcons() {
  // One loaded picture is enough to stop further tries; if both failed, the next counter pane
  // tries again.
  if (plusIcon || minusIcon) return;
  plusIcon = loadIconFromBitmap(getModuleInstance(), 311);
  minusIcon = loadIconFromBitmap(getModuleInstance(), 312);
  if (plusIcon) plusIcon->addRef();
  if (minusIcon) minusIcon->addRef();
}

}  // namespace

// A button's listener: steps its counter while the counter lives.
class CounterPane::Step : public EventListener {
public:
  Step(CounterPane* owner, bool up) : owner(owner), up(up) {}
  void onEvent(IEvent*) override {
    if (!owner) return;
    if (up)
      owner->increment();
    else
      owner->decrement();
  }
  // Deliberately uncounted: the counter holds its two steps, so a counted pointer back would keep
  // all of them alive for good. The counter's destructor sets it to null.
  CounterPane* owner;
  bool up;
};

CounterPane::CounterPane(IBase* parent, const string& caption) : count(0), minimum(0), maximum(1) {
  incrementEvents = new Dependee;
  decrementEvents = new Dependee;
  zeroEvents = new Dependee;
  nonZeroEvents = new Dependee;
  pane = newCaptionedPane(parent, caption);
  content = newFormLayout(pane.get());
  content->setMargins(Rect(0, 0, 0, 0));
  content->setExpand(false);
  pane->setContent(content.get());
  loadCounterIcons();
  minus = new Step(this, false);
  plus = new Step(this, true);
  // The order fixes the indexes that updateButtons uses, 0 for minus and 1 for plus, and places
  // minus rightmost.
  pane->addButton(minusIcon, minus.get());
  pane->addButton(plusIcon, plus.get());
  updateButtons();
}

CounterPane::~CounterPane() {
  // The pane's window may outlive the counter: its buttons must not reach it then.
  minus->owner = nullptr;
  plus->owner = nullptr;
}

void* CounterPane::queryInterface(int id) {
  if (id == IID_SECTION_HEADER) return this;
  // The label is made on the first request and kept, so later requests get the same object.
  if (id == IID_VIEW_LABEL) {
    if (!captionLabel) captionLabel = new ViewLabel(static_cast<ITextLabel*>(pane.get()));
    return captionLabel.get();
  }
  return pane->queryInterface(id);
}

// The bounds only steer the visibility of the buttons: the count is not moved into them, and
// increment and decrement do not check them.
void CounterPane::setMinimum(uint32_t m) {
  minimum = m;
  updateButtons();
}

void CounterPane::setMaximum(uint32_t m) {
  maximum = m;
  updateButtons();
}

void CounterPane::updateButtons() {
  // At count 0 with the initial bounds 0 and 1, minus is hidden and plus shows; at count 1 it is
  // the other way round.
  pane->setButtonVisible(0, minimum < count);
  pane->setButtonVisible(1, count < maximum);
}

void CounterPane::step(int32_t delta) {
  Ptr<CounterPane> keep(this);
  uint32_t old = count;
  // A delta of -1 becomes the largest unsigned value, and the addition wraps round to one less: 5
  // becomes 4.
  count = (uint32_t)(count + (uint32_t)delta);
  PaneSourceEvent event(this);
  if (count == 0)
    zeroEvents->fire(&event);
  else if (old == 0)
    nonZeroEvents->fire(&event);
  // Done after the zero and non-zero listeners have run, so the buttons also fit a count that a
  // listener has changed.
  updateButtons();
}

void CounterPane::increment() {
  Ptr<CounterPane> keep(this);
  // The count and the buttons are already up to date when the increment listeners run, and a zero
  // or non-zero event comes before theirs.
  step(1);
  PaneSourceEvent event(this);
  incrementEvents->fire(&event);
}

void CounterPane::decrement() {
  // The count is unsigned: below 0 it would wrap to the largest count.
  if (count == 0) return;
  Ptr<CounterPane> keep(this);
  step(-1);
  PaneSourceEvent event(this);
  decrementEvents->fire(&event);
}

void CounterPane::reset() {
  // Goes down through decrement so that listeners hear of it: from 3 they get three decrement
  // events, with the zero event before the last one.
  while (count != 0) {
    uint32_t before = count;
    decrement();
    if (count >= before) break;  // an override that does not step down would never end
  }
}

void CounterPane::setMargins(const Rect& m) { pane->setMargins(m); }

FormLayout* CounterPane::getContent() { return content.get(); }

CounterPane* newCounterPane(IBase* parent, const string& caption) { return new CounterPane(parent, caption); }
