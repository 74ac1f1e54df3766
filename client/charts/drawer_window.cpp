/*
 * Shows one drawer in a canvas child window. A change fired by the drawer only invalidates the
 * window; the drawing itself waits for WM_PAINT, which hands the drawer the current client size.
 * Mouse moves reach the drawer only when it was given as an AbstractDrawer.
 */
#include "client/charts/drawer_window.h"
#include "base/member_listener.h"
#include "client/charts/graph_drawer.h"
#include "gui/dc.h"

DrawerWindow::DrawerWindow(IBase* parent, CairoDrawer* d) : drawer(d), follower(nullptr) {
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE, 0, false, true);
  if (drawer)
    drawerSubscription = subscribe(drawer->getChangeSource(), makeMemberListener(this, &DrawerWindow::onDrawerChanged));
}

// The delegated constructor has already subscribed and left follower null. follower needs no
// reference of its own, since drawer holds the same object.
DrawerWindow::DrawerWindow(IBase* parent, AbstractDrawer* d) : DrawerWindow(parent, static_cast<CairoDrawer*>(d)) {
  follower = d;
}

DrawerWindow::~DrawerWindow() {
  // Ending the subscription first keeps a late change from reaching a window or drawer that is
  // already released.
  drawerSubscription = nullptr;
  window = nullptr;
  follower = nullptr;
  drawer = nullptr;
}

void DrawerWindow::onDrawerChanged(IEvent*) {
  if (window) window->invalidate(false);
}

Size DrawerWindow::getPreferredSize(int32_t width, int32_t height) {
  return Size(width > 100 ? width : 100, height > 100 ? height : 100);
}

bool DrawerWindow::onMessage(uint32_t message, WPARAM, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ERASEBKGND:
      // The paint covers the whole window.
      *result = 1;
      return true;
    case WM_PAINT: {
      Ptr<DC> dc(newPaintDC(window));
      if (drawer) drawer->paintTo(dc, window->getClientRect().size());
      *result = 0;
      return true;
    }
    case WM_MOUSEMOVE: {
      Point p = Point::fromLParam((uint64_t)lParam);
      if (follower) follower->pointerMoved(p.x, p.y);
      *result = 0;
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
      *result = 0;
      return true;
  }
  return false;
}
