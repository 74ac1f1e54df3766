#include "client/charts/chart_view.h"
#include "base/event.h"
#include "base/member_listener.h"
#include "gui/dc.h"

ChartView::ChartView(IBase* parent, AbstractDrawer* d, Size minimum)
    : drawer(d), menuRequests(new Dependee), minimumSize(minimum), scrollbarShown(true), updating(false) {
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_CLIPSIBLINGS, 0, false, true);
  if (drawer)
    drawerSubscription = subscribe(drawer->getChangeSource(), makeMemberListener(this, &ChartView::onDrawerChanged));
}

ChartView::~ChartView() { drawerSubscription = nullptr; }

void ChartView::onDrawerChanged(IEvent*) {
  if (!updating && window) window->invalidate(false);
}

Size ChartView::getPreferredSize(int32_t width, int32_t height) {
  return Size(width > minimumSize.width ? width : minimumSize.width,
              height > minimumSize.height ? height : minimumSize.height);
}

void ChartView::setInterval(double seconds) {
  if (scroll.setInterval(seconds) && window) window->invalidate(false);
}

void ChartView::showScrollbar(bool on) {
  if (on == scrollbarShown) return;
  scrollbarShown = on;
  if (window) window->invalidate(false);
}

void ChartView::updateScrollState() {
  if (!drawer) return;
  ChartScrollState s = scroll.update(drawer->getDataBounds(), scrollbarShown);
  if (!s.apply) return;
  updating = true;
  if (!(drawer->getFixedX() == s.fixedX)) drawer->setFixedX(s.fixedX);
  updating = false;
  if (!window) return;
  // Sent only where it changed: a paint that moves nothing leaves the bar alone.
  if (s.showBar) {
    hBar.range(window, s.total - 1, (int32_t)s.page);
    hBar.position(window, s.position);
  } else {
    hBar.none(window);
  }
}

void ChartView::scrollBy(int64_t seconds) {
  if (!drawer || !scroll.scrollBy(seconds)) return;
  drawer->setFixedX(scroll.shifted(drawer->getFixedX()));
  if (window) window->invalidate(false);
}

void ChartView::paintScrolled() {
  // The system makes a paint message only when no input waits in the queue: arrow clicks,
  // an arrow held down or a dragged thumb that come faster than the chart paints (a loaded
  // machine, a year of samples) would leave the old picture on screen until the input stops.
  // Painting here shows each step as it is taken.
  if (window) window->update();
}

bool ChartView::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT: {
      updateScrollState();
      Ptr<DC> dc(newPaintDC(window));
      if (drawer) drawer->paintTo(dc, window->getClientRect().size());
      *result = 0;
      return true;
    }
    case WM_HSCROLL: {
      const int64_t page = scroll.getPage(), total = scroll.getTotal();
      switch (LOWORD(wParam)) {
        case SB_LINELEFT:
          scrollBy(-scroll.lineStep());
          break;
        case SB_LINERIGHT:
          scrollBy(scroll.lineStep());
          break;
        case SB_PAGELEFT:
          scrollBy(-page);
          break;
        case SB_PAGERIGHT:
          scrollBy(page);
          break;
        case SB_THUMBTRACK:
          scrollBy((int64_t)window->getHTrackPos() - scroll.getPosition());
          break;
        case SB_LEFT:
          scrollBy(-(int64_t)scroll.getPosition());
          break;
        case SB_RIGHT:
          scrollBy(total - page);
          break;
      }
      paintScrolled();
      *result = 0;
      return true;
    }
    case WM_MOUSEWHEEL:
      scrollBy(scroll.wheelStep((int16_t)HIWORD(wParam)));
      paintScrolled();
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      if (drawer) drawer->pointerMoved((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
      *result = 0;
      return true;
    case WM_LBUTTONDOWN:
      // The wheel reaches the window that has the focus.
      window->setFocus();
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      *result = 0;
      return true;
    case WM_RBUTTONUP: {
      Ptr<ChartView> self(this);
      menuRequests->fire(nullptr);
      *result = 0;
      return true;
    }
  }
  return false;
}
