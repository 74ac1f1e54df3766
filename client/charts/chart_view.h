// A chart on screen. ChartView is the child window that paints a chart drawer (a
// GraphDrawer, ChartDrawer or ObjectGraphDrawer) and scrolls it through time: it shows a
// visible interval of fixed length, follows the newest data while it stands at the right
// end, and scrolls with a horizontal scroll bar and the mouse wheel (a notch a quarter of
// the interval; away from the operator goes back in time). A release of the right button
// asks for the context menu through getMenuRequests (ChartFrame shows it).
//
// Showing the series of objects in a view of one's own (the device popup, a map's hover
// chart):
//
//   Ptr<ObjectGraphDrawer> stack = new ObjectGraphDrawer(session);
//   Ptr<ChartView> view = new ChartView(parentWindow, stack, Size(400, 300));
//   view->setInterval(3600);                        // one hour; 0 or CHART_MAX: all data
//   view->showScrollbar(false);
//   Ptr<SeriesFeeder> feeder = new SeriesFeeder(session, stack);   // client/charts/series_binders.h
//   feeder->bind(servicesOfTheDevice, ZELK_FIELD_OFFSET(Service, dataSourceID));
//
// and with a frame around it (toolbar, menu, export, persisted choices) see ChartFrame in
// client/charts/chart_frame.h. queryInterface(1) gives the view's window; its preferred
// size is the larger of the minimum size and what the layout offers. Before every paint the
// view sets the drawer's fixed x interval from the scroll state (ChartScroll,
// client/charts/core/chart_scroll.h); the drawer's own change events invalidate the window,
// so a live series repaints as its rows arrive. GUI thread only.
#pragma once
#include "client/charts/core/chart_scroll.h"
#include "client/charts/graph_drawer.h"
#include "gui/sent_scroll_bar.h"
#include "gui/window.h"

class ChartView : public WidgetBase {
public:
  // Makes the canvas window (child, visible) in the parent.
  ChartView(IBase* parent, AbstractDrawer* drawer, Size minimumSize);
  ~ChartView() override;

  // Seconds shown, floored to whole seconds; 0 or CHART_MAX shows all data. Invalidates
  // when it changed.
  void setInterval(double seconds);
  double getInterval() const { return scroll.getInterval(); }
  void showScrollbar(bool on);
  bool isScrollbarShown() const { return scrollbarShown; }
  // Moves the visible interval by whole seconds (clamped to the data); following stops
  // when it moves back and starts again at the right end.
  void scrollBy(int64_t seconds);
  // Sets the drawer's fixed x interval and the scroll bar from the data (run before every
  // paint; public for tests).
  void updateScrollState();

  AbstractDrawer* getDrawer() const { return drawer; }
  const ChartScroll& getScroll() const { return scroll; }
  bool isFollowing() const { return scroll.isFollowing(); }
  // Fired (no event object) when the right button is released over the chart.
  Dependee* getMenuRequests() const { return menuRequests; }

  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  Size getPreferredSize(int32_t width, int32_t height) override;

private:
  void onDrawerChanged(IEvent*);
  // Paints what a scroll by the operator's input left invalid, at once.
  void paintScrolled();

  Ptr<AbstractDrawer> drawer;
  Ptr<IBase> drawerSubscription;
  Ptr<Dependee> menuRequests;
  Size minimumSize;
  bool scrollbarShown;
  ChartScroll scroll;
  SentScrollBar hBar{true};
  // While the view sets the drawer's interval itself (before a paint), the drawer's change
  // event asks for no second paint.
  bool updating;
};
