// The child window that shows one cairo drawer: painted through the drawer's back buffer at
// the window's size and repainted whenever the drawer asks. A drawer that follows the
// pointer (the graphs of the spectral scan) gets every mouse move in client pixels. The
// left button, the right button's release, the wheel and the keys are taken and do
// nothing, so that no click or key of the view reaches its parents.
//
//   Ptr<DrawerWindow> view(new DrawerWindow(pane, drawer));   // at least 100 x 100
//
// The canvas has the arrow cursor and no double clicks. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/draw/image.h"
#include "gui/window.h"

class AbstractDrawer;

class DrawerWindow : public WidgetBase {
public:
  DrawerWindow(IBase* parent, CairoDrawer* drawer);
  // The same for a drawer that follows the pointer.
  DrawerWindow(IBase* parent, AbstractDrawer* drawer);
  // Releases the subscription, the window and the drawer, in this order.
  ~DrawerWindow() override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // (max(width, 100), max(height, 100)).
  Size getPreferredSize(int32_t width, int32_t height) override;
  CairoDrawer* getDrawer() const { return drawer; }

private:
  void onDrawerChanged(IEvent*);

  Ptr<CairoDrawer> drawer;
  AbstractDrawer* follower;  // the drawer again when it follows the pointer, else null
  Ptr<IBase> drawerSubscription;
};
