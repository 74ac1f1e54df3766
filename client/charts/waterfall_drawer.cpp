/*
 * Turns the spectra of a WaterfallHistory into a picture with time running downwards, and wraps it
 * in a scrolling window with sliders. Two units of height run through the code: secondsPerRow is
 * the time of one screen pixel, while a row of the cached image covers secondsPerRow * detail and
 * is painted detail pixels high. The drawer's setters and incoming spectra change its state and
 * fire its change source, the view answers by invalidating its window, and each WM_PAINT first
 * settles the start time and scroll bar and then draws. The controls poll their widgets on a timer
 * and push into the drawer what differs from it.
 */
#include "client/charts/waterfall_drawer.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "base/timer.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/graph_drawer.h"
#include "client/session/session.h"
#include "gui/combobox.h"
#include "gui/dc.h"
#include "gui/layout.h"
#include "gui/textview.h"
#include "gui/trackbar.h"
#include "model/enum.h"
#include "model/types/config.h"
#include <cmath>

namespace {

// The newest spectrum of the finest level and the time of the one before it (MAX without).
bool newestLines(WaterfallHistory* history, TimedSpectrum* newest, double* before) {
  SpectrumTimeSeries* level = history->level(0);
  if (!level || level->spectra.empty()) return false;
  // The key of the last entry is the newest time. The spectrum is handed out as a plain pointer,
  // so use it only while the history still holds it.
  auto last = level->spectra.last();
  *newest = TimedSpectrum{last->key, last->value.get()};
  *before = CHART_MAX;
  // With a single entry there is nothing to step back to, and *before keeps CHART_MAX as the mark
  // for that.
  if (level->spectra.size() > 1) {
    auto previous = last;
    --previous;
    *before = previous->key;
  }
  return true;
}

}  // namespace

// The frequency range starts reversed, so the first spectrum compared with it sets both ends. A
// start time of 0 means not placed yet; WaterfallView::updateScrollState() then moves it to the
// start of the history.
WaterfallDrawer::WaterfallDrawer(Session* session)
    : session(session),
      frequencyRange(CHART_MAX, -CHART_MAX),
      colourLabelWidth(0),
      timeLabelWidth(0),
      secondsPerRow(1),
      startTime(0),
      detail(1),
      timeRepresentation(ABSOLUTE_TIME),
      rowsFilled(0),
      lineHeight(0) {
  // The time layout of the chart drawers, bound to the session's server clock.
  Ptr<ChartDrawer> times(new ChartDrawer(session));
  // Holding the layout itself lets it outlive the temporary drawer, which is released when this
  // constructor ends.
  absoluteTimes = times->getXAxisLayout();
}

// Ends the events before the members go, so none reaches a half destroyed drawer.
WaterfallDrawer::~WaterfallDrawer() { historySubscription = nullptr; }

void WaterfallDrawer::redraw() { getChangeSource()->fire(nullptr); }

// The next draw() builds an image of the right size. rowsFilled counts rows of that image, so the
// two are reset together.
void WaterfallDrawer::dropImage() {
  image = nullptr;
  rowsFilled = 0;
}

void WaterfallDrawer::setHistory(WaterfallHistory* h) {
  // The old subscription goes first, so no event of the old history can arrive while the fields
  // below are being reset.
  historySubscription = nullptr;
  history = h;
  if (history)
    historySubscription = subscribe(history->getDependee(), makeMemberListener(this, &WaterfallDrawer::onHistoryChanged));
  frequencyUnit = levelUnit = string();
  frequencyRange = ChartPair(CHART_MAX, -CHART_MAX);
  startTime = 0;
  secondsPerRow = 1;
  // Under WaterfallControls the detail, time step and time representation set here last until its
  // next apply(), which finds them different from its controls and sets them again.
  detail = 1;
  timeRepresentation = ABSOLUTE_TIME;
  colourLabelWidth = timeLabelWidth = 0;
  dropImage();
  redraw();
}

void WaterfallDrawer::setColourScale(const ColourScale& s) {
  scale = s;
  // The image holds finished colours, not levels, so a new scale makes every row of it stale.
  dropImage();
  redraw();
}

void WaterfallDrawer::setDetail(int32_t d) {
  ZELK_ASSERT(d > 0);
  detail = d;
  dropImage();
  redraw();
}

void WaterfallDrawer::setTimeStep(double seconds) {
  // Keeps the rendered image when nothing changes.
  if (seconds == secondsPerRow) return;
  secondsPerRow = seconds;
  dropImage();
  redraw();
}

void WaterfallDrawer::setTimeRepresentation(uint32_t mode) {
  // Affects just the labels of the time axis, so the image stays.
  timeRepresentation = mode;
  redraw();
}

WaterfallGrid WaterfallDrawer::grid() const {
  WaterfallGrid g;
  g.start = startTime;
  g.secondsPerRow = secondsPerRow;
  g.detail = detail;
  g.from = frequencyRange.first;
  g.to = frequencyRange.second;
  // Width and height come from the image, so an image must be assigned before its rows can be
  // rendered.
  if (image) {
    g.width = image->getSize().width;
    g.height = image->getSize().height;
  }
  return g;
}

WaterfallColours waterfallColours(const ColourScale& scale) {
  WaterfallColours c;
  const vector<ColourStop>& stops = scale.getStops();
  // Without stops there is no first or last colour to read, and size() - 1 would wrap around.
  if (stops.size() == 0) return c;
  c.table = scale.getTable();
  scale.range(&c.first, &c.last);
  c.inverseStep = scale.getScale();
  c.firstColour = stops[0].colour;
  c.lastColour = stops[stops.size() - 1].colour;
  return c;
}

// Both ends are inclusive. The rows are computed from the current start time, step, detail and
// frequency range, so change those before calling. scratch must already have the width of the
// image, which draw() sees to.
void WaterfallDrawer::fillRows(int32_t from, int32_t to) {
  if (!image) return;
  fillWaterfallRows(history, grid(), waterfallColours(scale), image->getPixels(), image->getStride(), scratch, from, to);
}

// The units are set here alone, and draw() paints just the background while levelUnit is empty. An
// existing image gets its new rows at once; without one, the next draw() renders them all.
void WaterfallDrawer::onHistoryChanged(IEvent*) {
  TimedSpectrum newest;
  double before;
  if (!history || !newestLines(history, &newest, &before)) return;
  frequencyUnit = newest.spectrum->getTimeUnit();
  levelUnit = newest.spectrum->getUnit();
  ChartPair span = newest.spectrum->getBounds();
  if (span.first < frequencyRange.first) frequencyRange.first = span.first;
  if (span.second > frequencyRange.second) frequencyRange.second = span.second;
  redraw();
  if (!image) return;
  const WaterfallGrid g = grid();
  int64_t from = rowsFilled;
  // Goes back to the row of the spectrum before, so it and the rows up to the new one are rendered
  // again. With rowsFilled 11, the previous spectrum in row 10 and the new one in row 13, rows 10
  // to 13 are rendered and rowsFilled becomes 14.
  if (before != CHART_MAX && g.rowOf(before) < from) from = g.rowOf(before);
  int64_t to = g.rowOf(newest.time);
  if (to > g.height - 1) to = g.height - 1;
  if (from < 0) from = 0;
  // Nothing to render when the new spectrum lies above the image, or when the first row to render
  // lies below it.
  if (to < from) return;
  fillRows((int32_t)from, (int32_t)to);
  rowsFilled = (int32_t)to + 1;
}

// Does not fire a redraw; scrollTo() does that after calling it.
void WaterfallDrawer::scrollRows(int32_t n) {
  // Must come before fillRows(), which takes the times of the uncovered rows from startTime.
  startTime += secondsPerRow * detail * n;
  if (!image || n == 0) return;
  const int32_t N = image->getSize().height;
  image->scroll(n);
  // With 100 rows, n = 3 uncovers rows 97 to 99 and n = -3 uncovers rows 0 to 2. A move by the
  // whole height or more leaves nothing to reuse.
  if (n >= N || -n >= N)
    fillRows(0, N - 1);
  else if (n < 0)
    fillRows(0, -n - 1);
  else
    fillRows(N - n, N - 1);
  // The boundary moves with the picture: 40 filled rows become 37 after n = 3. Uncovered rows at
  // the bottom are not counted, so later spectra render them again.
  rowsFilled -= n;
  if (rowsFilled < 0) rowsFilled = 0;
  if (rowsFilled > N) rowsFilled = N;
}

void WaterfallDrawer::scrollTo(double t) {
  const double per = secondsPerRow * detail;
  // Written this way round to turn away NaN as well as zero and negative steps.
  if (!(per > 0)) return;
  // Rounds to the nearest image row, so the start time may miss t by up to half a row. With start
  // 100, 4 s a row and t = 109, 2.25 becomes 2 rows and the start 108.
  double rows = std::round((t - startTime) / per);
  if (rows == 0 || !std::isfinite(rows)) return;
  // Keeps the cast within int32_t, with room left for scrollRows() to subtract the count from
  // rowsFilled.
  if (rows > 2e9) rows = 2e9;
  if (rows < -2e9) rows = -2e9;
  scrollRows((int32_t)rows);
  redraw();
}

ChartPair WaterfallDrawer::valueAtPoint(int32_t x, int32_t y) {
  if (!image || !history) return ChartPair(0, 0);
  const Size s = image->getSize();
  // Relative to where the last draw() put the image. dy counts screen pixels, hence the height
  // times detail below and secondsPerRow without detail in the time.
  const int32_t dx = x - imageOrigin.x, dy = y - imageOrigin.y;
  if (dx < 0 || dy < 0 || dx >= s.width || dy >= (int32_t)(s.height * detail)) return ChartPair(0, 0);
  const double time = startTime + dy * secondsPerRow;
  ChartPair bounds = history->getBounds();
  if (time < bounds.first || time > bounds.second) return ChartPair(0, 0);
  // For a range of 100 to 200 over 400 columns, dx = 100 gives 125.
  return ChartPair(frequencyRange.first + (frequencyRange.second - frequencyRange.first) / s.width * dx, time);
}

// Reads the current font rather than lineHeight, because updateScrollState() needs the height
// before the first drawing has set it.
int32_t WaterfallDrawer::chartLineHeight() {
  ScaledFont* font = chartFont(session, chartConfig(session));
  return font ? (int32_t)font->getLineHeight() : 0;
}

// Lays out from left to right: level labels, colour bar, time labels, image. Label widths must be
// known before the image width is, so the order of the sections matters. Every early return has to
// undo the cairo_save() above it.
void WaterfallDrawer::draw(cairo_t* cr, const Size& size) {
  Config* config = chartConfig(session);
  if (!config) return;
  const int32_t W = size.width, H = size.height;
  cairo_save(cr);
  setSourceColour(cr, config->chartBackgroundColor);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_fill(cr);
  ScaledFont* font = chartFont(session, config);
  const int32_t F = font ? (int32_t)font->getLineHeight() : 0;
  if (!history || levelUnit.empty() || F <= 0) {
    cairo_restore(cr);
    return;
  }
  lineHeight = F;
  cairo_set_scaled_font(cr, font->getHandle());
  ScaledAxisFont measure(font);
  const uint32_t text = config->chartTextColor;

  // The colour scale: labels, then the bar from its lowest value upwards.
  double first = 0, last = 0;
  scale.range(&first, &last);
  const int32_t L1 = H - 2 * F;
  Ptr<ValueAxisLabelLayout> levels(new ValueAxisLabelLayout(levelUnit, false, false, false));
  if (levels->layout(ChartPair(first, last), F, L1, F, &measure, false)) {
    int32_t widest = levels->widestTick(&measure);
    // The label columns only widen until the next setHistory(). Shrinking them with each set of
    // labels would shift the image and change its width, which forces a full rendering.
    if (widest > colourLabelWidth) colourLabelWidth = widest;
    setSourceColour(cr, text);
    for (uint32_t i = 0; i < levels->tickCount(); ++i) {
      AxisTick tick = levels->tick(i);
      // Right-aligned, with the baseline half a line below the bar pixel of the same value, which
      // centres the text on it roughly.
      cairo_move_to(cr, colourLabelWidth + F / 2 - measure.textWidth(tick.text),
                    H - F / 2 - (tick.value - levels->min) * levels->scale);
      cairo_show_text(cr, tick.text.c_str());
    }
    if (levels->scale > 0) {
      cairo_save(cr);
      cairo_set_line_width(cr, 1);
      for (int32_t i = 0; i < L1; ++i) {
        // levels->scale is pixels per unit: at 2 pixels per dB, the line for i = 50 shows the
        // colour 25 dB above the minimum. The 0.5 puts each line on the middle of a pixel row.
        setSourceArgb(cr, scale.colourAt(levels->min + i / levels->scale));
        cairo_move_to(cr, F + colourLabelWidth, H - F - i + 0.5);
        cairo_line_to(cr, 2 * F + colourLabelWidth, H - F - i + 0.5);
        cairo_stroke(cr);
      }
      cairo_restore(cr);
    }
  }
  const int32_t cw = colourLabelWidth;

  // The time axis, downwards from the start time.
  const int32_t L2 = L1 - F / 2;
  const double t0 = startTime, t1 = t0 + L2 * secondsPerRow;
  ChartPair bounds = history->getBounds();
  Ptr<AxisLabelLayout> times;
  ChartPair timeRange(t0, t1);
  if (timeRepresentation == ABSOLUTE_TIME) {
    times = absoluteTimes;
  } else {
    times = new RelativeTimeAxisLabelLayout(0);
    const double origin = timeRepresentation == RELATIVE_TO_START ? bounds.first : bounds.second;
    timeRange = ChartPair(t0 - origin, t1 - origin);
    // The newest row reads 00:00:00 when the end lies within one data row of it.
    const double row = secondsPerRow * detail;
    // The start time moves by whole data rows, so the end seldom falls exactly on 0. With 2 s a
    // row, a range of -359.4 to 0.6 is shifted to -360 to 0.
    if (timeRepresentation == RELATIVE_TO_END && timeRange.second != 0 && std::fabs(timeRange.second) < row)
      timeRange = ChartPair(timeRange.first - timeRange.second, 0);
  }
  if (times && L2 > 0 && times->layout(timeRange, 0, L2, F, &measure, false)) {
    int32_t widest = times->widestTick(&measure);
    if (widest > timeLabelWidth) timeLabelWidth = widest;
    setSourceColour(cr, text);
    for (uint32_t i = 0; i < times->tickCount(); ++i) {
      AxisTick tick = times->tick(i);
      cairo_move_to(cr, cw + timeLabelWidth + 3 * F - measure.textWidth(tick.text),
                    F + (tick.value - times->min) * times->scale);
      cairo_show_text(cr, tick.text.c_str());
    }
  } else {
    // Tells the grid below to leave out the time lines; the layout in absoluteTimes is still held
    // by the member.
    times = nullptr;
  }
  const int32_t tw = timeLabelWidth;

  // The frequency axis below the image.
  const int32_t G = W - (cw + tw) - 4 * F;
  Ptr<ValueAxisLabelLayout> frequencies(new ValueAxisLabelLayout(frequencyUnit, false, false, false));
  if (G <= 0 || !frequencies->layout(frequencyRange, F / 2, G, F / 2, &measure, true)) {
    cairo_restore(cr);
    return;
  }
  const int32_t K = cw + tw + 3 * F + F / 2;
  setSourceColour(cr, text);
  for (uint32_t i = 0; i < frequencies->tickCount(); ++i) {
    AxisTick tick = frequencies->tick(i);
    cairo_move_to(cr, K + (tick.value - frequencies->min) * frequencies->scale - measure.textWidth(tick.text) / 2.0,
                  H - F / 2);
    cairo_show_text(cr, tick.text.c_str());
  }

  // The image: rendered when missing or of another size, painted detail pixels a row.
  const int32_t N = L2 / (int32_t)detail;
  if (N <= 0) {
    cairo_restore(cr);
    return;
  }
  if (!image || image->getSize().width != G || image->getSize().height != N) {
    // Assigned before fillRows(), since grid() reads the size from it.
    image = new PixelBuffer(G, N);
    scratch.resize(G);
    fillRows(0, N - 1);
    // Rows after the newest spectrum are rendered again when spectra come.
    TimedSpectrum newest;
    double before;
    rowsFilled = 0;
    if (newestLines(history, &newest, &before)) {
      int64_t next = grid().rowOf(newest.time) + 1;
      // Compared as 64-bit values before the cast, because the newest spectrum may lie far outside
      // the image.
      rowsFilled = next < 0 ? 0 : next > N ? N : (int32_t)next;
    }
  }
  // Kept for valueAtPoint(); it shifts whenever the label columns widen.
  imageOrigin = Point(K, F / 2);
  cairo_surface_t* surface = image->createSurface();
  if (surface) {
    cairo_save(cr);
    cairo_translate(cr, K, F / 2);
    cairo_scale(cr, 1, detail);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Belongs to the pattern made by the call above, so it has to follow it. Nearest keeps each
    // image row a sharp band of detail pixels instead of blending neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, G, N);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  }

  // The grid over the image.
  cairo_save(cr);
  // Together with the truncated positions below, this puts the one-pixel lines on pixel centres,
  // so they are not smeared over two pixels.
  cairo_translate(cr, 0.5, 0.5);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  cairo_new_path(cr);
  // All lines go into one path with one stroke, so the half-transparent grey is not applied twice
  // where they cross.
  for (uint32_t i = 0; i < frequencies->tickCount(); ++i) {
    double x = K + std::trunc((frequencies->tick(i).value - frequencies->min) * frequencies->scale);
    cairo_move_to(cr, x, H - 2 * F);
    cairo_line_to(cr, x, F / 2);
  }
  if (times) {
    for (uint32_t i = 0; i < times->tickCount(); ++i) {
      double y = std::trunc((times->tick(i).value - times->min) * times->scale + F / 2);
      cairo_move_to(cr, cw + tw + 3 * F + F / 2, y);
      cairo_line_to(cr, W - F / 2, y);
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_restore(cr);
}

// ---- WaterfallView -------------------------------------------------------------------------

WaterfallView::WaterfallView(Session* session, IBase* parent)
    : drawer(new WaterfallDrawer(session)), total(0), page(0), position(0), follow(true), reading(0, 0),
      readingChanged(new Dependee) {
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, false, true);
  drawerSubscription = subscribe(drawer->getChangeSource(), makeMemberListener(this, &WaterfallView::onDrawerChanged));
}

// Stops the drawer's events before the window goes; others may still hold the drawer.
WaterfallView::~WaterfallView() { drawerSubscription = nullptr; }

void WaterfallView::onDrawerChanged(IEvent*) {
  if (window) window->invalidate(false);
}

Size WaterfallView::getPreferredSize(int32_t width, int32_t height) {
  return Size(width > 100 ? width : 100, height > 70 ? height : 70);
}

// Everything here counts screen pixels of p seconds each. position is the number of pixels of
// history above the window and total - page the furthest position. With 50 above, 30 below and
// height 400, position is 50, total 480 and the furthest position 80.
void WaterfallView::updateScrollState(int32_t height) {
  page = height;
  position = 0;
  // With no history or no usable step, total stays equal to page and scrollBy() has nowhere to go.
  total = page;
  WaterfallHistory* history = drawer->getHistory();
  if (!history) return;
  const ChartPair bounds = history->getBounds();
  const double first = bounds.first, last = bounds.second;
  const double p = drawer->getTimeStep();
  if (!(p > 0)) return;
  // Places a start time that is still 0 at the beginning of the history.
  if (drawer->getStartTime() == 0 && first != 0) drawer->scrollTo(first - p / 2);
  const int32_t F = drawer->chartLineHeight();
  auto bottomOf = [&]() { return drawer->getStartTime() + (height - 2 * F - F / 2) * p; };
  double top = drawer->getStartTime(), bottom = bottomOf();
  // h is the history hidden above the window and l that hidden below; a negative value is blank
  // space at that end.
  double h = std::ceil((top - first) / p), l = std::ceil((last - bottom) / p);
  // Blank space at one end while data is hidden at the other is closed by the smaller of the two.
  // With first 100, last 500, p = 1, top 90 and bottom 290, h is -10 and l is 210, so the top
  // moves to 100.
  if (h < 0 && l > 0)
    drawer->scrollTo(top + (-h < l ? -h : l) * p);
  else if (h > 0 && l < 0)
    drawer->scrollTo(top - (h < -l ? h : -l) * p);
  // Runs after the blank space is closed and so works from a fresh top and bottom.
  if (follow) {
    top = drawer->getStartTime();
    bottom = bottomOf();
    l = std::ceil((last - bottom) / p);
    if (l > 0) drawer->scrollTo(top + l * p);
  }
  top = drawer->getStartTime();
  bottom = bottomOf();
  // Reversed bounds, or a window too low for an image, leave nothing to scroll.
  if (last >= first && bottom > top) {
    if (first < top) position = (int32_t)std::ceil((top - first) / p);
    if (last > bottom) total = page + position + (int32_t)std::ceil((last - bottom) / p);
    else total = page + position;
  }
  if (!window) return;
  if (page < total) {
    // Windows limits the position to maximum - page + 1, which with total - 1 is exactly total -
    // page.
    window->setVScrollRange(0, total - 1, false);
    window->setVScrollPage((uint32_t)page);
    window->setVScrollPos(position);
    if (position == total - page) follow = true;
  } else {
    window->setVScrollRange(0, 0, true);
    // When everything fits, the view is at the bottom by definition, so it keeps up once the data
    // outgrows the window.
    follow = true;
  }
}

void WaterfallView::scrollBy(int32_t n) {
  const int32_t a = position + n > 0 ? position + n : 0;
  const int32_t q = a < total - page ? a : total - page;
  // Also leaves follow alone, so scrolling up at the very top changes nothing.
  if (q == position) return;
  if (q < position) follow = false;
  if (a >= total - page) follow = true;
  drawer->scrollTo(drawer->getStartTime() + (q - position) * drawer->getTimeStep());
  // Provisional: the drawer rounds to whole image rows, and the next paint works the position out
  // again from its start time.
  position = q;
  if (window) window->invalidate(false);
}

void WaterfallView::updateReading(Point p) {
  ChartPair r = drawer->valueAtPoint(p.x, p.y);
  if (r == reading) return;
  reading = r;
  readingChanged->fire(nullptr);
}

bool WaterfallView::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT: {
      Rect client = window->getClientRect();
      // Comes before the paint DC and the drawing: it may move the start time that draw() uses,
      // and that move invalidates this window.
      updateScrollState(client.height());
      Ptr<DC> dc(newPaintDC(window));
      drawer->paintTo(dc, client.size());
      POINT cursor;
      // New data or scrolling can change what lies under a pointer that has not moved.
      if (GetCursorPos(&cursor)) updateReading(window->screenToClient(Point(cursor.x, cursor.y)));
      *result = 0;
      return true;
    }
    case WM_VSCROLL:
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          scrollBy(-40);
          break;
        case SB_LINEDOWN:
          scrollBy(40);
          break;
        case SB_PAGEUP:
          scrollBy(-page);
          break;
        case SB_PAGEDOWN:
          scrollBy(page);
          break;
        case SB_THUMBTRACK:
          // The message carries just 16 bits of the thumb position, too few for a long history, so
          // it is asked from the window.
          scrollBy(window->getVTrackPos() - position);
          break;
        case SB_TOP:
          scrollBy(-position);
          break;
        case SB_BOTTOM:
          scrollBy(total - page);
          break;
      }
      *result = 0;
      return true;
    case WM_MOUSEMOVE: {
      // Signed, because coordinates left of or above the window are negative while the mouse is
      // captured.
      Point p((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
      Rect client = window->getClientRect();
      bool inside = p.x >= client.left && p.y >= client.top && p.x < client.right && p.y < client.bottom;
      // The capture brings in the first move outside the window too, which resets the reading to
      // (0, 0) and gives the capture back.
      if (inside && !window->hasCapture()) window->setCapture();
      if (!inside && window->hasCapture()) window->releaseCapture();
      updateReading(p);
      *result = 0;
      return true;
    }
    case WM_LBUTTONDOWN:
      // Wheel messages go to the window with the focus.
      window->setFocus();
      *result = 0;
      return true;
    case WM_MOUSEWHEEL:
      // One notch of 120 gives -20, so turning the wheel forward moves 20 pixels back in time.
      scrollBy((int16_t)HIWORD(wParam) / -6);
      *result = 0;
      return true;
  }
  return false;
}

// ---- WaterfallControls ---------------------------------------------------------------------

namespace {

// The codes are those of WaterfallDrawer::TimeRepresentation and go to the drawer unchanged; the
// null entry ends the list.
const MapEntry TIME_REPRESENTATIONS[] = {{0, "absolute"}, {1, "relative to start"}, {2, "relative to end"}, {0, nullptr}};

}  // namespace

WaterfallControls::WaterfallControls(Session* session, IBase* parent)
    : zoom(0), detail(10), timeRepresentation(2) {
  container = newBorderPane(parent, 0, 4);
  rows = newGridPane(container, 4, 2, false);
  rows->setColumns(4);
  // Rows of caption, low-end text, control and high-end text.
  labels.push_back(newPlainTextView(rows, "Zoom", false));
  labels.push_back(newPlainTextView(rows, "less", false));
  zoomBar = newTrackBar(rows, 0, 1000);
  labels.push_back(newPlainTextView(rows, "more", false));
  labels.push_back(newPlainTextView(rows, "Detail", false));
  labels.push_back(newPlainTextView(rows, "less", false));
  detailBar = newTrackBar(rows, 1, 10);
  labels.push_back(newPlainTextView(rows, "more", false));
  labels.push_back(newPlainTextView(rows, "Time Representation", false));
  labels.push_back(newPlainTextView(rows, "", false));
  timeChoices = new ArrayEnum(TIME_REPRESENTATIONS);
  timeBox = newComboBox(rows, timeChoices, false, false, nullptr, -1, -1);
  labels.push_back(newPlainTextView(rows, "", false));
  container->setNorth(rows);
  view = new WaterfallView(session, container);
  container->setCenter(view);
  showValues();
  // Needs the widgets and the view in place, since load() ends in apply(), which uses both.
  persistence = new PersistentDependence(this, this);
  timer = new Timer(100, [this] { tick(); });
}

WaterfallControls::~WaterfallControls() {
  // The timer's callback holds a bare this, so it is stopped first.
  timer = nullptr;
  persistence = nullptr;
}

void* WaterfallControls::queryInterface(int id) { return container ? container->queryInterface(id) : nullptr; }

void WaterfallControls::showValues() {
  zoomBar->setValue(&zoom);
  detailBar->setValue(&detail);
  timeBox->select(timeRepresentation);
}

void WaterfallControls::tick() {
  Ptr<Timer> running = timer;  // alive until this call returns
  apply();
  // Made after apply(), so the next 100 ms start when the work is done.
  timer = new Timer(100, [this] { tick(); });
}

void WaterfallControls::apply() {
  // The sliders' positions as they stand, also while a thumb is dragged.
  zoom = (uint32_t)zoomBar->getWindow()->sendMessage(TBM_GETPOS, 0, 0);
  detail = (uint32_t)detailBar->getWindow()->sendMessage(TBM_GETPOS, 0, 0);
  uint32_t chosen;
  // Without a selection the last choice stays.
  if (timeBox->getSelected(&chosen)) timeRepresentation = chosen;
  WaterfallDrawer* drawer = view->getDrawer();
  if (detail < 1) detail = 1;
  if (detail > 10) detail = 10;
  // The slider runs against the drawer's detail: position 10 gives 1 pixel a row, position 1 gives
  // 10. The clamp above keeps the difference from wrapping and satisfies the assertion in
  // setDetail().
  if (11 - detail != (uint32_t)drawer->getDetail()) drawer->setDetail((int32_t)(11 - detail));
  const double step = waterfallStepOfZoom(zoom);
  // An exact comparison will do, as an unmoved slider gives the same step each time.
  if (step != drawer->getTimeStep()) drawer->setTimeStep(step);
  if (timeRepresentation != drawer->getTimeRepresentation()) drawer->setTimeRepresentation(timeRepresentation);
}

void WaterfallControls::setTimeStep(double seconds) {
  zoom = waterfallZoomOfStep(seconds);
  zoomBar->setValue(&zoom);
  // Takes the step of the slider position rather than seconds itself; otherwise the next apply()
  // would see a difference and replace it.
  view->getDrawer()->setTimeStep(waterfallStepOfZoom(zoom));
}

void WaterfallControls::load(const StringMap& settings) {
  zoom = (uint32_t)settings.getInt("scale", 0);
  detail = (uint32_t)settings.getInt("detail", 0);
  timeRepresentation = (uint32_t)settings.getInt("timeRep", 0);
  // A stored -1 becomes a huge unsigned number, so it ends as 1000 here, as 10 for the detail and
  // as 0 for the time representation.
  if (zoom > 1000) zoom = 1000;
  if (detail < 1) detail = 1;
  if (detail > 10) detail = 10;
  if (timeRepresentation > 2) timeRepresentation = 0;
  // Must precede apply(), which reads the values back from the controls and would otherwise
  // overwrite the loaded ones.
  showValues();
  apply();
}

void WaterfallControls::save(StringMap::Holder& settings) {
  StringMap::set(settings, "scale", zoom);
  StringMap::set(settings, "detail", detail);
  StringMap::set(settings, "timeRep", timeRepresentation);
}
