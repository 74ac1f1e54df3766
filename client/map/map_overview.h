// A small pane that shows a whole network map scaled to fit, with a frame around the part
// that the map editor shows; pressing or dragging with the left button in it centres the
// editor on the map point under the pointer. It is a drawer of its own over the same map
// (it loads like any drawer and paints "Loading..." until then), a pane (ViewPane: its
// container window is what a host places, its title is the pane's default) and the widget
// of the canvas inside that container. Only the editor makes it, once, and hosts it as its
// companion pane.
//
//   Ptr<NetMapOverview> o = new NetMapOverview(session, parentWindow, map, editor,
//                                              [editor](int32_t axis, int32_t delta) { ... });
//   IPane* pane = o.get();                         // what the editor returns as its companion
//   // after each paint of the editor:
//   o->viewportRect[0] = topLeftInMapUnits; o->viewportRect[1] = bottomRightInMapUnits;
//   o->updateFrame();
//
// The map is rendered into the back buffer at most about once a second (the render timer),
// on a resize and on a change of the clip box; every other repaint copies the buffer and
// draws the frame. One reference count serves the drawer and the pane. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/timer.h"
#include "client/map/netmap_drawer.h"
#include "client/panes/view_pane.h"
#include "gui/window.h"
#include <cstdint>

class NetworkMap;

class NetMapOverview : public NetMapDrawer, public ViewPane, public IWidget {
public:
  // Scrolls the editor's axis (0 horizontal, 1 vertical) by a number of content pixels.
  typedef function<void(int32_t, int32_t)> ScrollCallback;
  static const uint32_t RENDER_DELAY_MS = 1000;

  NetMapOverview(Session* session, IWindow* parent, NetworkMap* map, NetMapDrawer* editor, const ScrollCallback& scroll);
  ~NetMapOverview() override;

  // One count for the drawer, the pane and the widget.
  void addRef() override { NetMapDrawer::addRef(); }
  void release() override { NetMapDrawer::release(); }
  uint32_t refCount() const { return NetMapDrawer::refCount(); }
  // The pane's: 1 is its container window.
  void* queryInterface(int id) override { return ViewPane::queryInterface(id); }
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The size proposed by the layout.
  Size getPreferredSize(int32_t width, int32_t height) override { return Size(width, height); }

  // The drawer's hooks: any change asks for a render; a new extent refits the zoom.
  void invalidate(const Rect& r) override;
  void onViewChanged(Size painted, Size extent) override;

  // Takes a new viewportRect (map units) into the frame (this view's pixels).
  void updateFrame();
  void detachEditor();
  void centreEditorAt(Point p);
  void onPaint();
  void onRenderTimer();
  void onParentDestroyed(IEvent* event);

  // The canvas inside the pane's container.
  IWindow* getWindow() const { return window; }
  bool isRenderNeeded() const { return renderNeeded; }
  bool isRenderTimerArmed() const { return renderTimer != nullptr; }
  Point frame[2];
  Point viewportRect[2];

private:
  void armRenderTimer();

  Ptr<NetMapDrawer> editor;
  ScrollCallback scrollEditor;
  Ptr<IBase> parentSubscription;
  Ptr<IWindow> window;
  Ptr<ISurface> backBuffer;
  Rect bufferRect;
  Rect lastClipBox;
  Ptr<Timer> renderTimer;
  bool renderNeeded;
};
