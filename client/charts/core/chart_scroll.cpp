/*
 * Keeps a window of fixed length over a growing time range and converts between intervals, slider
 * positions and text. update() derives total, page and position from the data's bounds, and
 * scrollBy() moves within those stored values, so an update has to come first. The follow flag
 * links the two: while it is set, update() pins the window to the newest data.
 */
#include "client/charts/core/chart_scroll.h"
#include "base/sizetext.h"
#include <cmath>

namespace {

const int64_t INT32_LIMIT = 0x7FFFFFFF;

// The range is symmetric, so the result can be negated without overflow.
int32_t clampToInt32(int64_t v) {
  if (v > INT32_LIMIT) return (int32_t)INT32_LIMIT;
  if (v < -INT32_LIMIT) return (int32_t)-INT32_LIMIT;
  return (int32_t)v;
}

}  // namespace

// ---- scrolling -----------------------------------------------------------------------------

ChartScroll::ChartScroll() : interval(CHART_MAX), total(0), page(0), position(0), follow(true), lastMove(0) {}

bool ChartScroll::showsAll() const { return interval == CHART_MAX || interval == 0; }

bool ChartScroll::setInterval(double seconds) {
  double x = clampChartInterval(seconds);
  // The clamped value is at least 1, so flooring cannot turn it into 0, which would mean all data.
  if (x != CHART_MAX) x = std::floor(x);
  if (x == interval) return false;
  interval = x;
  return true;
}

ChartScrollState ChartScroll::update(ChartPair bounds, bool scrollBarShown) {
  ChartScrollState s;
  if (showsAll()) {
    // All data: the drawer follows the data's bounds; nothing to scroll.
    s.apply = true;
    s.fixedX = ChartPair::none();
    follow = true;
    return s;
  }
  const double first = bounds.first, last = bounds.second;
  // No data yet (the empty bounds are (MAX, -MAX) or (-MAX, -MAX)): nothing to scroll to.
  if (!(first <= last) || !std::isfinite(first) || !std::isfinite(last) || first == -CHART_MAX || last == CHART_MAX)
    return s;
  const double lo = std::floor(first), hi = std::ceil(last);
  page = clampToInt32((int64_t)interval);
  const double span = hi - lo;
  // Compared as a double first, because casting a value outside the int32_t range is undefined.
  total = span >= (double)INT32_LIMIT ? (int32_t)INT32_LIMIT : (int32_t)span;
  // Negative when the data is shorter than the page; the window then starts before the first
  // sample.
  const int32_t maxPos = total - page;
  if (follow) {
    position = maxPos;
  } else if (maxPos < position) {
    // The right end now lies left of the window, so the window is pulled back to it and follows
    // again.
    position = maxPos;
    follow = true;
  }
  // Bounds 100.5 to 1000.2 with interval 300 give lo 100, hi 1001, total 901 and maxPos 601.
  // Position 400 then puts right at 1001 - 201 = 800, a window of 500 to 800.
  const double right = hi - ((double)maxPos - (double)position);
  s.apply = true;
  s.fixedX = ChartPair(right - interval, right);
  s.total = total;
  s.page = page;
  s.position = position;
  if (scrollBarShown && interval < (double)total) {
    s.showBar = true;
    if (position == total - page) follow = true;
  }
  return s;
}

bool ChartScroll::scrollBy(int64_t seconds) {
  // Cleared before any return, so shifted() leaves an interval unchanged after a refused move.
  lastMove = 0;
  if (showsAll()) return false;
  int64_t a = (int64_t)position + seconds;
  if (a < 0) a = 0;
  const int64_t end = (int64_t)total - page;
  const int64_t p = a < end ? a : end;
  if (p == position) return false;
  if (p < position) follow = false;
  // Tests the requested place, not the clamped one. With total 901 and page 300, moving by 700
  // from 0 is cut to 601 and resumes following.
  if (a >= end) follow = true;
  lastMove = p - position;
  position = (int32_t)p;
  return true;
}

int64_t ChartScroll::lineStep() const { return showsAll() ? 0 : (int64_t)(interval / 4); }

int64_t ChartScroll::wheelStep(int32_t delta) const {
  if (showsAll()) return 0;
  // Turning by +120 with interval 3600 gives -900, towards older data.
  return (int64_t)(-(double)delta / 120 * interval / 4);
}

// ---- zoom, presets, settings ---------------------------------------------------------------

double chartIntervalOfZoom(uint32_t p) {
  if (p >= CHART_ZOOM_POSITIONS) return 0;
  // Position 0 gives 10 s and position 100 about 29394 s; equal slider steps multiply the interval
  // by equal factors.
  return std::pow(10.0, 1 + p * CHART_ZOOM_K / CHART_ZOOM_POSITIONS);
}

uint32_t chartZoomOfInterval(double x) {
  // The negated comparison also catches NaN, which must not reach the cast below.
  if (x == 0 || x == CHART_MAX || !(x > 0)) return CHART_ZOOM_POSITIONS;
  // For 3600 s: (3.556 - 1) / 6.937 * 200 is about 73.7, so position 73. Intervals under 10 s come
  // out negative and end at 0.
  double p = std::trunc((std::log10(x) - 1) / CHART_ZOOM_K * CHART_ZOOM_POSITIONS);
  if (p < 0) return 0;
  if (p > CHART_ZOOM_POSITIONS - 1) return CHART_ZOOM_POSITIONS - 1;
  return (uint32_t)p;
}

const ChartPreset CHART_PRESETS[] = {
    {10, "00:00:10"},         {20, "00:00:20"},          {30, "00:00:30"},           {60, "00:01:00"},
    {120, "00:02:00"},        {180, "00:03:00"},         {240, "00:04:00"},          {300, "00:05:00"},
    {600, "00:10:00"},        {900, "00:15:00"},         {1200, "00:20:00"},         {1800, "00:30:00"},
    {2700, "00:45:00"},       {3600, "01:00:00"},        {7200, "02:00:00"},         {10800, "03:00:00"},
    {21600, "06:00:00"},      {43200, "12:00:00"},       {86400, "24:00:00"},        {172800, "2d 00:00:00"},
    {259200, "3d 00:00:00"},  {604800, "7d 00:00:00"},   {1209600, "14d 00:00:00"},  {2592000, "30d 00:00:00"},
    {5184000, "60d 00:00:00"}, {7776000, "90d 00:00:00"}, {15552000, "180d 00:00:00"}, {31536000, "365d 00:00:00"},
};
const uint32_t CHART_PRESET_COUNT = sizeof CHART_PRESETS / sizeof CHART_PRESETS[0];

string chartIntervalText(double seconds) {
  if (seconds == 0 || seconds == CHART_MAX) return string("all");
  return formatInterval((uint32_t)clampChartInterval(seconds), 1);
}

double clampChartInterval(double seconds) {
  // CHART_MAX is tested before the upper limit, which would otherwise turn "all" into 1000 days.
  if (!(seconds >= 1) || seconds == CHART_MAX) return CHART_MAX;
  if (seconds > CHART_LONGEST_INTERVAL) return CHART_LONGEST_INTERVAL;
  return seconds;
}

uint32_t clampLegendPosition(uint32_t position) { return position > 4 ? 4 : position; }
