// The time arithmetic of a chart on screen: how a chart view scrolls a visible interval of
// fixed length through the data and follows the newest sample while it stands at the right
// end (ChartScroll), the zoom slider's logarithmic scale from 10 s to 1000 days, the preset
// intervals of the frame's box and Scale menu, and the valid range of each persisted chart
// setting. Pure arithmetic; client/charts/chart_view.h puts it on screen.
//
//   ChartScroll scroll;
//   scroll.setInterval(3600);
//   ChartScrollState s = scroll.update(drawer->getDataBounds(), true);   // before a paint
//   drawer->setFixedX(s.fixedX);                       // and the scroll bar from s
//   if (scroll.scrollBy(-900)) drawer->setFixedX(scroll.shifted(drawer->getFixedX()));
//
// Intervals are seconds; MAX and 0 both mean "all data". Positions are whole seconds from
// the start of the data to the left end of the view.
#pragma once
#include "client/charts/core/chart_data.h"
#include <cstdint>

// What one update asks of the view: the drawer's fixed x interval, and the scroll bar.
struct ChartScrollState {
  // False: nothing changes (no data yet): the drawer and the scroll bar stay as they are.
  bool apply;
  ChartPair fixedX;
  // False: the scroll bar is hidden (range 0 to 0); else range 0 to total - 1, the page
  // and the position.
  bool showBar;
  int32_t total, page, position;
  ChartScrollState() : apply(false), fixedX(ChartPair::none()), showBar(false), total(0), page(0), position(0) {}
};

class ChartScroll {
public:
  ChartScroll();
  // Floored to whole seconds (and clamped with clampChartInterval); true when it changed.
  bool setInterval(double seconds);
  double getInterval() const { return interval; }
  bool showsAll() const;

  // Before every paint, for the data bounds (first x, last x) of the drawer. With no data
  // (bounds empty or reversed) the state is left alone.
  ChartScrollState update(ChartPair bounds, bool scrollBarShown);
  // Moves the view by whole seconds, clamped to the data: false when it did not move (or
  // the view shows all data). Following stops when it moves back, and starts again when
  // the move reaches (or passes) the right end.
  bool scrollBy(int64_t seconds);
  // The interval x shifted by the last scrollBy's move.
  ChartPair shifted(ChartPair x) const { return ChartPair(x.first + lastMove, x.second + lastMove); }
  // trunc(interval / 4): a line of the scroll bar; a wheel notch is a line.
  int64_t lineStep() const;
  // The seconds of a wheel turn: trunc(-delta / 120 * interval / 4).
  int64_t wheelStep(int32_t delta) const;

  bool isFollowing() const { return follow; }
  int32_t getTotal() const { return total; }
  int32_t getPage() const { return page; }
  int32_t getPosition() const { return position; }

private:
  double interval;
  int32_t total, page, position;
  bool follow;
  int64_t lastMove;
};

// The zoom slider: positions 0 to 200; 200 is "all" (interval 0), the others
// 10 ^ (1 + p * K / 200) seconds, K = log10(1000 days) - 1.
const double CHART_ZOOM_K = 6.936513742478893;
const uint32_t CHART_ZOOM_POSITIONS = 200;
double chartIntervalOfZoom(uint32_t position);
// trunc((log10(x) - 1) / K * 200) within 0 .. 199; 200 for 0 or MAX ("all").
uint32_t chartZoomOfInterval(double seconds);

// The preset intervals in the order of the box and the Scale menu.
struct ChartPreset {
  uint32_t seconds;
  const char* text;
};
extern const ChartPreset CHART_PRESETS[];
extern const uint32_t CHART_PRESET_COUNT;
// The box's text of an interval: "all" for 0 (and MAX), else formatInterval.
string chartIntervalText(double seconds);

// The longest interval a chart shows other than "all": 1000 days.
const double CHART_LONGEST_INTERVAL = 86400000.0;
// Any number read from a store to a valid interval: "all" (MAX) for not a number, 0, MAX
// or anything below a second; at most 1000 days otherwise.
double clampChartInterval(double seconds);
// Legend positions 0 (hidden) to 4 (right): larger values become 4.
uint32_t clampLegendPosition(uint32_t position);
