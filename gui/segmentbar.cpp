// The segment bar: the picture, the frame of the segment under the mouse, clicks per
// segment and tool tips.
#include "gui/segmentbar.h"
#include "base/event_records.h"
#include "gui/core/segment_layout.h"
#include "gui/dc.h"
#include "gui/smallcontrols.h"
#include "gui/toplevel.h"

SegmentBar::SegmentBar(IBase* parent, Icon* pic, Icon* disabledPic, int32_t n, int32_t width, int32_t height)
    : picture(pic), disabledPicture(disabledPic ? disabledPic : pic), size(width, height), pressed(-1), hover(-1) {
  for (int32_t i = 0; i < n; ++i) {
    SegmentBarItem item;
    // Each segment has a Dependee of its own, so a listener subscribed to one segment hears no
    // clicks on the others.
    item.events = new Dependee;
    segments.push_back(item);
  }
  // The segments are in place before the window exists, since the window is given this object;
  // until the assignment onMessage sees a null window and answers false.
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
}

SegmentBar::~SegmentBar() {}

void SegmentBar::setPicture(Icon* icon) {
  picture = icon;
  if (window) window->invalidate(false);
}

void SegmentBar::setSegmentEnabled(int32_t index, bool on) { segments[index].enabled = on; }

void SegmentBar::setSegmentToolTip(int32_t index, const string& text) { segments[index].toolTip = text; }

void SegmentBar::enable(bool on) {
  if (!window) return;
  window->enable(on);
  window->invalidate(false);
}

bool SegmentBar::isEnabled() { return window && window->isEnabled(); }

Dependee* SegmentBar::getSegmentEvents(int32_t index) { return segments[index].events; }

void SegmentBar::onWindowDestroyed() { window = nullptr; }

Size SegmentBar::getPreferredSize(int32_t, int32_t) { return size; }

// Hit-tests against the size given at creation, not the window's current one. Hover, press, click
// and tool tip all look segments up here, so a disabled segment, answered as -1, gets none of
// them.
int32_t SegmentBar::segmentAt(Point p) {
  int32_t i = segmentAtPoint(p.x, p.y, size.width, size.height, count());
  if (i < 0 || !segments[i].enabled) return -1;
  return i;
}

IWindow* SegmentBar::getToolTip(Point* point) {
  int32_t i = segmentAt(*point);
  if (i < 0 || segments[i].toolTip.length() == 0) return nullptr;
  return makeToolTip(segments[i].toolTip);
}

void SegmentBar::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  dc->fillRect(client, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  Icon* face = window->isEnabled() ? picture.get() : disabledPicture.get();
  if (face) dc->drawIcon(0, 0, face, 0);
  if (pressed == -1 && hover == -1) return;
  // A pressed segment keeps the frame while the mouse strays: with pressed 1 and hover 2, segment
  // 1 is framed, raised because the two differ. Pressed 1 and hover 1 draw it sunken; pressed -1
  // and hover 2 draw segment 2 raised.
  int32_t framed = pressed == -1 ? hover : pressed;
  int32_t top = 0, bottom = size.height;
  segmentFrameBand(framed, size.height, count(), &top, &bottom);
  Rect r(0, top, size.width, bottom);
  bool sunken = pressed == hover;
  Ptr<Pen> light(createPen(GetSysColor(COLOR_BTNHIGHLIGHT))), shadow(createPen(GetSysColor(COLOR_BTNSHADOW)));
  // Left and top, then right and bottom.
  dc->selectPen(sunken ? shadow : light);
  dc->drawLine(r.left, r.bottom - 1, r.left, r.top);
  dc->lineTo(r.right - 1, r.top);
  dc->selectPen(sunken ? light : shadow);
  dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  // GDI lines leave out their end point, so this one runs to r.left - 1 to draw the corner pixel
  // at r.left.
  dc->lineTo(r.left - 1, r.bottom - 1);
}

void SegmentBar::onMouseMove(Point p) {
  int32_t i = segmentAt(p);
  if (i < 0) {
    if (hover != -1) {
      hover = -1;
      window->invalidate(false);
    }
    // During a press the capture is kept even off the bar, so the button's release still arrives
    // here and clears pressed.
    if (pressed == -1 && window->hasCapture()) window->releaseCapture();
    return;
  }
  // Captured while over the bar, so that leaving it is seen.
  if (pressed == -1 && hover == -1) window->setCapture();
  if (i != hover) {
    hover = i;
    window->invalidate(false);
  }
}

void SegmentBar::onButtonDown(Point p) {
  pressed = segmentAt(p);
  // A press can come before any mouse move has set hover; it is then set here with the capture, as
  // onMouseMove would do.
  if (pressed != -1 && hover == -1) {
    hover = pressed;
    window->setCapture();
  }
  window->invalidate(false);
}

void SegmentBar::onButtonUp(Point p) {
  // The listener may drop the last reference to the bar or destroy its window: keep holds the
  // object to the end, and window is tested again after the event.
  Ptr<SegmentBar> keep(this);
  if (pressed != -1 && segmentAt(p) == pressed) {
    // The listener may open windows or menus: the capture is given up during the event.
    window->releaseCapture();
    ObjectEvent<IBase> event(static_cast<IBase*>(this));
    segments[pressed].events->fire(&event);
    // hover is still set, and onMouseMove captures only when it is -1, so without this the mouse
    // leaving the bar would go unseen.
    if (window && window->hasVisibleStyle()) window->setCapture();
  }
  pressed = -1;
  if (window) window->invalidate(false);
}

bool SegmentBar::onMessage(uint32_t message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (!window) return false;
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_MOUSEMOVE:
      onMouseMove(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_LBUTTONDOWN:
      onButtonDown(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      onButtonUp(Point::fromLParam(lParam));
      *result = 0;
      return true;
  }
  return false;
}

SegmentBar* newSegmentBar(IBase* parent, Icon* picture, Icon* disabledPicture, int32_t count, int32_t width,
                          int32_t height) {
  return new SegmentBar(parent, picture, disabledPicture, count, width, height);
}
