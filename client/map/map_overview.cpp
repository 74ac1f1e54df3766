// The map overview: a fitted drawer painted through a back buffer, with the editor's frame.
#include "client/map/map_overview.h"
#include "base/member_listener.h"
#include "client/map/core/map_geometry.h"
#include "gui/dib_section.h"
#include "gui/layout.h"
#include "gui/window_event_registry.h"
#include "model/types/netmap.h"
#include <windows.h>

// With no container, the canvas becomes a direct child of `parent`. A null `map` gives the drawer
// the id 0xFFFFFFFF.
NetMapOverview::NetMapOverview(Session* session, IWindow* parent, NetworkMap* map, NetMapDrawer* editor,
                               const ScrollCallback& scroll)
    : NetMapDrawer(session, map ? (uint32_t)map->id : 0xFFFFFFFFu),
      ViewPane(parent),
      editor(editor),
      scrollEditor(scroll),
      renderNeeded(true) {
  // The window counts its owner: the count keeps this object alive while it is made.
  NetMapDrawer::addRef();
  // Ties the drawer to the parent's lifetime: onParentDestroyed clears it on WM_DESTROY, even if
  // references to this object remain.
  if (parent)
    parentSubscription = subscribe(getWindowEventRegistry()->getEvent(parent, WM_DESTROY, 0),
                                   makeMemberListener(this, &NetMapOverview::onParentDestroyed));
  // The canvas fills the pane's container (or, without one, sits in the parent itself).
  IWindow* container = getContainerWindow();
  window = createCanvasWindow(container ? container : parent, this, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                              WS_EX_STATICEDGE, false, true);
  if (window) {
    window->setHScrollRange(0, 0, true);
    window->setVScrollRange(0, 0, true);
    window->show(true);
    if (container) getContainer()->setCenter(window.get());
  }
  // A bare decrement undoes the addRef above. A release that found the count at zero could delete
  // the object before its creator has taken a reference.
  --NetMapDrawer::count;
}

// The timer and the subscription call back into this object, so both are dropped before the window
// and the editor.
NetMapOverview::~NetMapOverview() {
  renderTimer = nullptr;
  backBuffer = nullptr;
  parentSubscription = nullptr;
  window = nullptr;
  editor = nullptr;
}

// A pending timer is left running rather than restarted, so a burst of changes costs one render,
// RENDER_DELAY_MS after the first of them.
void NetMapOverview::armRenderTimer() {
  if (renderTimer) return;
  renderTimer = new Timer(RENDER_DELAY_MS, function<void()>(this, &NetMapOverview::onRenderTimer));
}

// The rectangle is ignored. The immediate repaint can show the old buffer; the map itself is
// redrawn once the timer sets renderNeeded.
void NetMapOverview::invalidate(const Rect&) {
  armRenderTimer();
  if (window) window->invalidate(false);
}

void NetMapOverview::onRenderTimer() {
  renderTimer = nullptr;
  renderNeeded = true;
  if (window) window->invalidate(false);
}

// The zoom is set before updateFrame, which converts the editor's viewport corners to pixels of
// this view.
void NetMapOverview::onViewChanged(Size painted, Size extent) {
  setZoom(fitZoom(painted, extent), Point());
  scrollOrigin = Point();
  updateFrame();
}

void NetMapOverview::updateFrame() {
  Point a = toScreen(viewportRect[0]), b = toScreen(viewportRect[1]);
  // Compared in pixels, so a viewport move too small to shift either corner here triggers no
  // repaint.
  if (a == frame[0] && b == frame[1]) return;
  frame[0] = a;
  frame[1] = b;
  armRenderTimer();
  if (window) window->invalidate(false);
}

void NetMapOverview::detachEditor() { editor = nullptr; }

// Takes a point in this view, converts it to map units, and steps back half the editor's visible
// size to get the new top left. For example, (500, 400) with 300 x 200 visible gives (350, 300).
void NetMapOverview::centreEditorAt(Point p) {
  if (!editor) return;
  Ptr<NetMapDrawer> e(editor);
  Point m = fromScreen(p);
  Point visible = e->fromScreen(Point(e->paintedSize.width, e->paintedSize.height));
  Point half(visible.x / 2, visible.y / 2);
  Point t = e->toScreen(m - half);
  if (!scrollEditor) return;
  // The callback takes an axis (0 horizontal, 1 vertical) and a distance relative to the current
  // origin: a target of 700 with the origin at 650 passes 50.
  scrollEditor(0, t.x - e->scrollOrigin.x);
  scrollEditor(1, t.y - e->scrollOrigin.y);
}

void NetMapOverview::onParentDestroyed(IEvent*) {
  renderTimer = nullptr;
  clear();
}

void NetMapOverview::onPaint() {
  if (!window) return;
  HWND hwnd = window->getHandle();
  scrollOrigin = Point();
  Rect client = window->getClientRect();
  Rect target(client.left, client.top, client.right - 2, client.bottom - 2);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT clip;
  GetClipBox(dc, &clip);
  Rect clipBox(clip.left, clip.top, clip.right, clip.bottom);
  // An empty target leaves no buffer; drawing is then skipped and renderNeeded stays set until
  // there is one.
  if (!backBuffer || target != bufferRect) {
    bufferRect = target;
    backBuffer = target.isEmpty() ? nullptr : newBlankSurface(target.size());
    renderNeeded = true;
  }
  // With the same clip box and no render pending, the paint just copies the existing buffer.
  if (clipBox != lastClipBox) {
    lastClipBox = clipBox;
    renderNeeded = true;
  }
  cairo_surface_t* surface = backBuffer ? backBuffer->getSurface() : nullptr;
  if (surface && renderNeeded) {
    viewSize = target.size();
    cairo_t* cr = createCairoContext(surface);
    redraw(cr, target.size());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    renderNeeded = false;
  }
  if (surface) {
    // The DIB width comes from the stride, at 4 bytes a pixel, so any row padding is stepped over
    // correctly.
    BITMAPINFO info = topDownDibInfo(cairo_image_surface_get_stride(surface) / 4, target.height());
    SetDIBitsToDevice(dc, target.left, target.top, target.width(), target.height(), 0, 0, 0, target.height(),
                      cairo_image_surface_get_data(surface), &info, DIB_RGB_COLORS);
  }
  // Drawn on the window after the copy, so the buffer never contains the frame. Corners may come
  // in either order: (40, 30) and (10, 50) give a box from (9, 29) to (39, 49).
  if (frame[0] != frame[1]) {
    int32_t x0 = (frame[0].x < frame[1].x ? frame[0].x : frame[1].x) - 1;
    int32_t y0 = (frame[0].y < frame[1].y ? frame[0].y : frame[1].y) - 1;
    int32_t x1 = (frame[0].x < frame[1].x ? frame[1].x : frame[0].x) - 1;
    int32_t y1 = (frame[0].y < frame[1].y ? frame[1].y : frame[0].y) - 1;
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y0);
    LineTo(dc, x1, y1);
    LineTo(dc, x0, y1);
    LineTo(dc, x0, y0);
  }
  EndPaint(hwnd, &ps);
}

// Returns false for messages it leaves unhandled, without touching `result`.
bool NetMapOverview::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_PAINT:
      onPaint();
      break;
    case WM_MOUSEMOVE:
      if (!(wParam & MK_LBUTTON)) return false;
      centreEditorAt(Point::fromLParam((uint64_t)lParam));
      break;
    case WM_LBUTTONDOWN:
      // Capture keeps mouse moves coming while a drag runs outside the window, until the button is
      // released.
      if (window) window->setCapture();
      centreEditorAt(Point::fromLParam((uint64_t)lParam));
      break;
    case WM_LBUTTONUP:
      if (window) window->releaseCapture();
      break;
    default:
      return false;
  }
  if (result) *result = 0;
  return true;
}
