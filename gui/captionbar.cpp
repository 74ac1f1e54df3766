// The caption bar.
#include "gui/captionbar.h"
#include "base/event_records.h"
#include "gui/dc.h"
#include "gui/smallcontrols.h"
#include <algorithm>

CaptionBar::CaptionBar(IBase* parent, const string& t)
    : text(t), contentLabelColumn(nullptr), events(new Dependee), pressed(false) {
  window = createCanvasWindow(parent, this, 0x52000000, WS_EX_CONTROLPARENT, false, true);
}

CaptionBar::~CaptionBar() {}

void* CaptionBar::queryInterface(int id) {
  // While the content has no label column, this answers null itself and does not fall through to
  // WidgetBase.
  if (id == IID_LAYOUT_PANE) return contentLabelColumn ? static_cast<ILabelColumn*>(this) : nullptr;
  return WidgetBase::queryInterface(id);
}

void CaptionBar::setIcon(Icon* i) {
  icon = i;
  if (window) window->invalidate(false);
}

void CaptionBar::onChildAdded(IWindow* child) {
  // The first child stays the content; later ones are neither stored nor laid out here. Once the
  // content is removed, the next child added takes its place, but siblings already present are not
  // promoted.
  if (content) return;
  content = child;
  // An uncounted pointer into the child, usable only while content holds that child, so
  // onChildRemoved clears both together.
  contentLabelColumn = static_cast<ILabelColumn*>(child->queryInterface(IID_LAYOUT_PANE));
}

void CaptionBar::onChildRemoved(IWindow* child) {
  if (child != content) return;
  content = nullptr;
  contentLabelColumn = nullptr;
}

int32_t CaptionBar::getLabelColumnWidth() { return contentLabelColumn ? contentLabelColumn->getLabelColumnWidth() : 0; }

void CaptionBar::setLabelColumnWidth(int32_t width) {
  if (contentLabelColumn) contentLabelColumn->setLabelColumnWidth(width);
}

Size CaptionBar::captionSize() {
  if (!window) return Size();
  Ptr<DC> dc(newWindowDC(window));
  if (!dc) return Size();
  dc->selectFont(getDefaultGuiFont());
  TEXTMETRICW tm = {};
  dc->getTextMetrics(&tm);
  // paint draws the caption with the same two spaces; measured and painted text must change
  // together.
  string shown(" ");
  shown.append(text);
  shown.append(" ");
  return Size(dc->getTextExtent(shown).width + 8, tm.tmHeight);
}

int32_t CaptionBar::lineHeight() {
  if (!window) return 0;
  Ptr<DC> dc(newWindowDC(window));
  if (!dc) return 0;
  dc->selectFont(getDefaultGuiFont());
  TEXTMETRICW tm = {};
  dc->getTextMetrics(&tm);
  // Halfway between the internal leading and the baseline, less one pixel: ascent 11 and internal
  // leading 3 give 3 + 4 - 1 = 6.
  return tm.tmInternalLeading + (tm.tmAscent - tm.tmInternalLeading) / 2 - 1;
}

void CaptionBar::layout() {
  if (!window || !window->hasVisibleStyle() || !content) return;
  Rect client = window->getClientRect();
  int32_t top = captionSize().height;
  // The bottom never lies above the top: a client 10 high under a 13-pixel caption gives the
  // content height 0, not a negative one.
  Rect r(0, top, client.width(), std::max(client.height(), top));
  content->setRect(nullptr, &r, 0);
}

Size CaptionBar::getPreferredSize(int32_t width, int32_t height) {
  Size caption = captionSize();
  // Heights below 1 and from UNBOUNDED_SIZE up are no real offer and go to the content unchanged.
  // An offer of 100 under a 13-pixel caption leaves the content 87.
  bool offered = height >= 1 && height < UNBOUNDED_SIZE;
  int32_t contentOffer = offered ? std::max(height - caption.height, 0) : height;
  if (content && content->hasVisibleStyle()) {
    Size c = content->getPreferredSize(width, contentOffer);
    if (c.height >= 1) {
      int32_t w = std::max(width, std::min(std::max(caption.width, c.width), UNBOUNDED_SIZE));
      int32_t h = std::min(std::max(caption.height + c.height, caption.height), UNBOUNDED_SIZE);
      return Size(w, std::max(h, 0));
    }
  }
  // Without content only a real offer can make the bar taller than its caption.
  return Size(std::max(width, caption.width + 8), std::max(offered ? contentOffer : 0, caption.height));
}

void CaptionBar::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  dc->fillRect(client, createSolidBrush(face));
  dc->selectFont(getDefaultGuiFont());
  int32_t line = lineHeight();
  Rect edge(client.left, client.top + line, client.right, client.bottom);
  dc->drawEdge(edge, EDGE_ETCHED, BF_TOP);
  int32_t x = 6;
  if (icon) {
    dc->fillRect(Rect(5, line, 16, line + 2), createSolidBrush(face));
    dc->drawIcon(6, line - 2, icon, 16);
    x = 22;
  }
  if (text.length()) {
    string shown(" ");
    shown.append(text);
    shown.append(" ");
    // The opaque, face-coloured text background wipes out the etched line behind the caption, and
    // the added spaces leave a small gap at both ends.
    dc->setBkMode(OPAQUE);
    dc->setBkColor(face);
    dc->setTextColor(RGB(0, 0, 0));
    dc->textOut(x, 0, shown);
  }
}

bool CaptionBar::onMessage(uint32_t message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_LBUTTONDOWN: {
      Rect strip(0, 0, window->getClientRect().width(), captionSize().height);
      if (!strip.contains(Point::fromLParam(lParam))) return false;
      pressed = true;
      // With the capture, the button-up arrives here even when the mouse is released outside the
      // window.
      window->setCapture();
      *result = 0;
      return true;
    }
    case WM_LBUTTONUP: {
      if (!pressed) return false;
      pressed = false;
      // A listener may drop the last reference to the bar; keep, and e for the event source, hold
      // both until fire has returned.
      Ptr<CaptionBar> keep(this);
      window->releaseCapture();
      Rect strip(0, 0, window->getClientRect().width(), captionSize().height);
      if (strip.contains(Point::fromLParam(lParam))) {
        ObjectEvent<IBase> event(static_cast<WidgetBase*>(this));
        Ptr<Dependee> e(events);
        e->fire(&event);
      }
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

CaptionBar* newCaptionBar(IBase* parent, const string& text) { return new CaptionBar(parent, text); }
