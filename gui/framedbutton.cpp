// The framed button.
#include "gui/framedbutton.h"
#include "base/event_records.h"
#include "gui/dc.h"
#include "gui/smallcontrols.h"
#include <algorithm>

FramedButton::FramedButton(IBase* parent, Size size, EventListener* l)
    : width(size.width), height(size.height), listener(l) {
  window = createCanvasWindow(parent, this, 0x52000000, 0, false, true);
}

FramedButton::~FramedButton() {}

// The offered height is ignored: a 24 by 24 button offered 100 by 50 answers 100 by 24, and
// offered a width of 10 it stays 24 wide.
Size FramedButton::getPreferredSize(int32_t w, int32_t) { return Size(std::max(w, width), height); }

void FramedButton::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect r = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, r));
  if (!dc) return;
  dc->fillRect(r, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  Ptr<Pen> shadow(createPen(GetSysColor(COLOR_BTNSHADOW))), light(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
  dc->selectPen(shadow);
  dc->drawLine(r.left, r.bottom - 1, r.left, r.top);
  dc->lineTo(r.right - 1, r.top);
  dc->selectPen(light);
  dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  // GDI leaves out a line's end pixel, so the bottom edge runs on to left - 1 to colour the corner
  // at left, where it replaces the shadow drawn first.
  dc->lineTo(r.left - 1, r.bottom - 1);
}

bool FramedButton::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (listener) {
        // The listener may drop the last outside reference to the button or to itself; these two
        // keep both alive until onEvent returns. The event is on the stack, so its address must
        // not be kept.
        Ptr<FramedButton> keep(this);
        Ptr<EventListener> l(listener);
        ObjectEvent<IBase> event(static_cast<WidgetBase*>(this));
        l->onEvent(&event);
      }
      *result = 0;
      return true;
    default:
      return false;
  }
}

FramedButton* newFramedButton(IBase* parent, Size size, EventListener* listener) {
  return new FramedButton(parent, size, listener);
}
