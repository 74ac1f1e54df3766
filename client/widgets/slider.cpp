// The cairo sliders: drawing over the axis label layout with the chart font and colour,
// and the mouse.
#include "client/widgets/slider.h"
#include "client/charts/graph_drawer.h"
#include "client/draw/font_manager.h"
#include "client/session/session.h"
#include "client/widgets/core/slider_values.h"
#include "gui/dc.h"
#include "model/types/config.h"
#include <algorithm>
#include <windowsx.h>

namespace {

// The slider's drawing; it does not count its owner, which owns it.
class SliderDrawer : public CairoDrawer {
public:
  explicit SliderDrawer(SliderBase* owner) : owner(owner) {}
  void draw(cairo_t* cr, const Size& size) override { owner->draw(cr, size); }

private:
  SliderBase* owner;
};

// A COLORREF keeps each channel as a byte while cairo takes 0 to 1, so 255 becomes 1.0 and 51
// becomes 0.2.
void setColour(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

int32_t textWidth(cairo_t* cr, const string& text) { return measureText(cr, text).width; }

void showText(cairo_t* cr, double x, double baseline, const string& text) {
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
}

// The outline of a handle or bar drawn the sliders' way: stroked in the accent colour,
// stroked white one pixel up and left, filled with the face colour half a pixel back, and
// the translation undone.
template <class Path>
void drawRaised(cairo_t* cr, uint32_t accentColour, Path path) {
  // cairo_stroke and cairo_fill clear the current path, and a path is placed by the translation in
  // force when it is built. So path() runs anew for each of the three passes; the shifts -1, +0.5
  // and +0.5 add up to 0.
  path();
  setColour(cr, accentColour);
  cairo_stroke(cr);
  cairo_translate(cr, -1, -1);
  path();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke(cr);
  cairo_translate(cr, 0.5, 0.5);
  path();
  setColour(cr, GetSysColor(COLOR_BTNFACE));
  cairo_fill(cr);
  cairo_translate(cr, 0.5, 0.5);
}

// The pentagon of a handle at x = a whose point touches the track at y = tip: (a, tip),
// (a + c, tip - c), (a + c, top), (a - c, top), (a - c, tip - c).
void handlePath(cairo_t* cr, double a, double tip, double c, double top) {
  cairo_move_to(cr, a, tip);
  cairo_line_to(cr, a + c, tip - c);
  cairo_line_to(cr, a + c, top);
  cairo_line_to(cr, a - c, top);
  cairo_line_to(cr, a - c, tip - c);
  cairo_close_path(cr);
}

}  // namespace

// ---- SliderBase ----------------------------------------------------------------------------

SliderBase::SliderBase(IBase* parent, AxisLabelLayout* l, Session* s)
    : layout(l), session(s), enabled(true), drawer(new SliderDrawer(this)) {
  window = createCanvasWindow(parent, this, 0x50010000, 0, false, true);
}

SliderBase::~SliderBase() {}

// Answers null for the window too once onWindowDestroyed has cleared it.
void* SliderBase::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

// The cast is unchecked: out must point to a vector<double> here, but to an int32_t for
// IntTrackSelect, which overrides this.
void SliderBase::getValue(void* out) { *(vector<double>*)out = values; }

ScaledFont* SliderBase::font() { return chartFont(session, chartConfig(session)); }

uint32_t SliderBase::accent() {
  Config* config = chartConfig(session);
  return config ? config->chartTextColor : 0;
}

int32_t SliderBase::lineHeight() {
  ScaledFont* f = font();
  return f ? (int32_t)f->getLineHeight() : 0;
}

// The background is filled before the font is looked up and before the translation, so it covers
// the exact client area even when there is no font. A caller must stop at a result of 0, since no
// font, line width or shift has been set then.
int32_t SliderBase::begin(cairo_t* cr, const Size& size) {
  setColour(cr, GetSysColor(COLOR_BTNFACE));
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  ScaledFont* f = font();
  int32_t h = f ? (int32_t)f->getLineHeight() : 0;
  if (h <= 0) return 0;
  cairo_set_scaled_font(cr, f->getHandle());
  cairo_set_line_width(cr, 1);
  // A line one pixel wide on whole coordinates would straddle two pixel rows and come out blurred.
  // Shifted by half a pixel it fills exactly one. The shift stays in force for the rest of the
  // paint.
  cairo_translate(cr, 0.5, 0.5);
  return h;
}

// The axis gets the width less a margin of h on each side: 300 wide with h = 16 leaves 268. The
// minimum and maximum are entries 0 and 1 in both the four-value and the five-value form, so one
// function serves both sliders.
bool SliderBase::layOut(cairo_t* cr, int32_t h, int32_t W) {
  ScaledFont* f = font();
  if (!layout || !f) return false;
  ScaledAxisFont axisFont(f);
  return layout->layout(ChartPair(values[0], values[1]), h, W - 2 * h, h, &axisFont, true);
}

// Counted from the left end of the track, without the margin: drawing code adds h to get a window
// coordinate, while the press tests take the bare offset together with h.
int32_t SliderBase::px(double v) { return layout ? sliderPixel(v, layout->min, layout->scale) : 0; }

double SliderBase::snap(int32_t x) {
  // The step is the last entry in both forms, index 3 of four or index 4 of five. A new entry
  // appended to either vector would be read as the step here.
  double step = values[values.size() - 1];
  return layout ? sliderSnap(x, lineHeight(), layout->min, layout->scale, step) : values[0];
}

void SliderBase::changedByUser() { changed->fire(nullptr); }

void SliderBase::repaint() {
  if (window) window->invalidate(false);
}

bool SliderBase::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Messages that arrive before the constructor has stored the window, or after it is destroyed,
  // are answered with false and leave result untouched.
  if (!window) return false;
  // The mouse handlers fire the change event, and a listener may drop the last outside reference.
  // This one keeps the object alive until the switch is done.
  Ptr<SliderBase> keep(this);
  switch (message) {
    case WM_PAINT: {
      Ptr<DC> dc(newPaintDC(window));
      if (dc) drawer->paintTo(dc, window->getClientRect().size());
      *result = 0;
      return true;
    }
    // begin fills the whole client area at each paint, so erasing first would only add flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_LBUTTONDOWN:
      if (enabled) onButtonDown(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      if (enabled) onMove(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      if (enabled) onButtonUp();
      *result = 0;
      return true;
    case WM_MOUSEWHEEL:
      onWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      *result = 0;
      return true;
  }
  return false;
}

// ---- TrackSelect ---------------------------------------------------------------------------

TrackSelect::TrackSelect(IBase* parent, AxisLabelLayout* layout, Session* session, bool show)
    : SliderBase(parent, layout, session), showValue(show), dragging(false) {
  // resize fills the entries with 0, so every index is readable before the first setValue.
  values.resize(4);
  values[SLIDER_STEP] = 1;
}

void TrackSelect::setValue(const void* value) {
  values = *(const vector<double>*)value;
  // Only a correction made by normalising fires here, not an ordinary new value. An owner that
  // listens and also calls setValue has to ignore this event, as the combo views do with their
  // updating flag.
  if (normalizeTrackValues(values)) changed->fire(nullptr);
  repaint();
}

void TrackSelect::setValueText(const string& text) {
  if (text == valueText) return;
  valueText = text;
  repaint();
}

// Needs a layout whose ticks are laid out; draw calls it after layOut has succeeded. Both value
// and text must match a tick for the text to be dropped, so a handle on the tick "10" shows
// nothing, but with a differing valueText it still shows that.
string TrackSelect::shownValueText() {
  if (!showValue) return string();
  const double v = values[SLIDER_VALUE];
  string text = valueText.empty() ? layout->format(v) : valueText;
  // The tick beneath the handle already says it: once is enough (a preset slider's handle
  // stands on its preset's tick).
  for (uint32_t i = 0, n = layout->tickCount(); i < n; ++i) {
    AxisTick tick = layout->tick(i);
    if (tick.value == v && tick.text == text) return string();
  }
  return text;
}

// With h = 16 and the value shown, the track top is 32 and the height 8 + 32 + 32 = 72. The tick
// labels have their baseline at 64, and the last h / 2 leaves room for descenders. The offered
// height is ignored.
Size TrackSelect::getPreferredSize(int32_t width, int32_t) {
  int32_t h = lineHeight();
  return Size(std::max(width, 12 * h), h / 2 + 2 * h + trackTop(h));
}

void TrackSelect::drawHandle(cairo_t* cr, int32_t X, int32_t T, int32_t b) {
  // With T = 32 and b = 8 the tip is at y = 40, on the track line, the shoulders are at 32 and the
  // flat top at 24.
  drawRaised(cr, accent(), [&] { handlePath(cr, X, T + b, b, T - b); });
}

void TrackSelect::draw(cairo_t* cr, const Size& size) {
  int32_t h = begin(cr, size);
  if (h <= 0) return;
  const uint32_t colour = accent();
  const int32_t W = size.width, T = trackTop(h);
  // The white line one pixel below the accent line gives the track its engraved look; the ticks
  // repeat it sideways. The track is drawn before the layout is tried, so it appears even when
  // that fails.
  cairo_set_source_rgb(cr, 1, 1, 1);
  line(cr, h, T + h / 2 + 1, W - h, T + h / 2 + 1);
  setColour(cr, colour);
  line(cr, h, T + h / 2, W - h, T + h / 2);
  // Must come before any px call in this paint: it refreshes the first value and the scale that px
  // reads. The mouse handlers later work with the same figures, so presses match what was last
  // painted.
  if (!layOut(cr, h, W)) return;
  const double start = layout->min, scale = layout->scale;
  const uint32_t n = layout->tickCount();
  for (uint32_t i = 0; i < n; ++i) {
    int32_t x = h + px(layout->tick(i).value);
    cairo_set_source_rgb(cr, 1, 1, 1);
    line(cr, x, T + h / 2 + 1, x, T + h);
    setColour(cr, colour);
    line(cr, x - 1, T + h / 2, x - 1, T + h);
  }
  const int32_t X = h + px(values[SLIDER_VALUE]);
  drawHandle(cr, X, T, h / 2);
  setColour(cr, colour);
  for (uint32_t i = 0; i < n; ++i) {
    AxisTick tick = layout->tick(i);
    int32_t w = textWidth(cr, tick.text), k = w / 2;
    // The label is centred on its tick, then pushed inside the window. With W = 300 and a text 40
    // wide, a tick at 290 is moved to 280, so the text runs from 260 to 300. On the left the text
    // starts at 0 at the earliest.
    double E = (tick.value - start) * scale + h;
    E = std::min(E, (double)(W - k));
    double left = E - k < 0 ? 0 : E - k;
    showText(cr, left, 2 * h + T, tick.text);
  }
  if (showValue) {
    string text = shownValueText();
    int32_t w = textWidth(cr, text);
    // Centred above the handle and kept inside the window, the right edge having the last word.
    // With W = 300, X = 284 and a text 40 wide, x = 264 would end at 304, so it becomes 259.
    int32_t x = std::max(X - w / 2, 0);
    if (x + w >= W) x = W - w - 1;
    showText(cr, x, h, text);
  }
}

void TrackSelect::onButtonDown(Point p) {
  // Windows sends wheel messages to the focus window, so a click makes the slider respond to the
  // wheel.
  window->setFocus();
  const int32_t h = lineHeight();
  switch (trackPressAt(p.x, p.y, px(values[SLIDER_VALUE]), trackTop(h), h)) {
    case TRACK_DRAG:
      dragging = true;
      // With the capture, moves and the button release still arrive when the mouse leaves the
      // window during a drag.
      window->setCapture();
      break;
    case TRACK_PAGE_UP:
      // The clamp shortens the last page: from 95 with a page of 10 and a maximum of 100 the value
      // becomes 100. The event fires even if the clamp leaves the value unchanged, so listeners
      // compare values themselves.
      values[SLIDER_VALUE] = std::min(values[SLIDER_VALUE] + sliderPageStep(values[0], values[1], values[3]), values[1]);
      repaint();
      changedByUser();
      break;
    case TRACK_PAGE_DOWN:
      values[SLIDER_VALUE] = std::max(values[SLIDER_VALUE] - sliderPageStep(values[0], values[1], values[3]), values[0]);
      repaint();
      changedByUser();
      break;
    case TRACK_NONE:
      break;
  }
  last = p;
}

void TrackSelect::onMove(Point p) {
  // Purely vertical moves, and the repeated WM_MOUSEMOVE messages Windows sends for a resting
  // mouse, change nothing and fire nothing.
  if (!dragging || p.x == last.x) return;
  bool limited = trackDrag(values, snap(p.x));
  repaint();
  changedByUser();
  if (!limited) last = p;
}

void TrackSelect::onButtonUp() {
  // The capture is released only by the drag that took it; a press that merely paged never had it.
  if (!dragging) return;
  window->releaseCapture();
  dragging = false;
}

void TrackSelect::onWheel(int32_t delta) {
  trackWheel(values, delta);
  repaint();
}

// ---- IntTrackSelect ------------------------------------------------------------------------

IntTrackSelect::IntTrackSelect(IBase* parent, Session* session, AxisLabelLayout* layout, bool showValue, double mn,
                               double mx, double st)
    : TrackSelect(parent, layout, session, showValue), minimum(mn), maximum(mx), step(st) {}

// Takes a uint32_t, not the vector of the base class, and rebuilds the whole vector from the fixed
// limits each time. A double holds every 32-bit integer exactly, so nothing is lost on the way in.
void IntTrackSelect::setValue(const void* value) {
  vector<double> v;
  v.push_back(minimum);
  v.push_back(maximum);
  v.push_back(*(const uint32_t*)value);
  v.push_back(step);
  TrackSelect::setValue(&v);
}

void IntTrackSelect::getValue(void* out) {
  // The range is tested before the cast because converting a double beyond the int range is
  // undefined in C++. Inside it 7.9 gives 7 and -7.9 gives -7.
  double v = values[SLIDER_VALUE];
  // Truncated; values outside the int range are kept at its ends.
  *(int32_t*)out = v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? (-2147483647 - 1) : (int32_t)v;
}

// ---- RangeSelect ---------------------------------------------------------------------------

RangeSelect::RangeSelect(IBase* parent, AxisLabelLayout* layout, Session* session)
    : SliderBase(parent, layout, session), draggingLow(false), draggingHigh(false), draggingRange(false) {
  // Five entries here, so the step sits at index 4 and not at 3 as in TrackSelect.
  values.resize(5);
  values[RANGE_STEP] = 1;
}

void RangeSelect::setValue(const void* value) {
  values = *(const vector<double>*)value;
  if (normalizeRangeValues(values)) changed->fire(nullptr);
  repaint();
}

Size RangeSelect::getPreferredSize(int32_t width, int32_t) {
  int32_t h = lineHeight();
  // With h = 16 this is at least 320 wide and 88 high: value texts on baseline 16, the track at
  // 48, tick labels on baseline 80 and 8 below for descenders.
  return Size(std::max(width, 20 * h), 5 * h + h / 2);
}

void RangeSelect::draw(cairo_t* cr, const Size& size) {
  int32_t h = begin(cr, size);
  if (h <= 0) return;
  const uint32_t colour = accent();
  const int32_t W = size.width;
  cairo_set_source_rgb(cr, 1, 1, 1);
  line(cr, h, 3 * h + 1, W - h, 3 * h + 1);
  setColour(cr, colour);
  line(cr, h, 3 * h, W - h, 3 * h);
  if (!layOut(cr, h, W)) return;
  const double start = layout->min, scale = layout->scale;
  const uint32_t n = layout->tickCount();
  for (uint32_t i = 0; i < n; ++i) {
    int32_t x = h + px(layout->tick(i).value);
    cairo_set_source_rgb(cr, 1, 1, 1);
    line(cr, x, 3 * h + 1, x, 4 * h);
    setColour(cr, colour);
    line(cr, x - 1, 3 * h, x - 1, 4 * h);
  }
  const int32_t D = h + px(values[RANGE_LOW]), E = h + px(values[RANGE_HIGH]);
  const int32_t c = h / 2;
  // The bar goes first so that the handles lie over it. With h = 16 it spans y = 40 to 56 around
  // the track at 48, and the handles span 24 to 40 with their tips on its upper edge.
  drawRaised(cr, colour, [&] { cairo_rectangle(cr, D, 2 * h + c, E - D, h); });
  drawRaised(cr, colour, [&] { handlePath(cr, D, 2 * h + c, c, h + c); });
  drawRaised(cr, colour, [&] { handlePath(cr, E, 2 * h + c, c, h + c); });
  setColour(cr, colour);
  for (uint32_t i = 0; i < n; ++i) {
    AxisTick tick = layout->tick(i);
    int32_t w = textWidth(cr, tick.text);
    showText(cr, (tick.value - start) * scale + h - w / 2, 5 * h, tick.text);
  }
  string lowText = layout->format(values[RANGE_LOW]), highText = layout->format(values[RANGE_HIGH]);
  int32_t H = textWidth(cr, lowText), I = textWidth(cr, highText);
  int32_t L = E - I / 2;
  if (L + I >= W) L = W - I - 1;
  int32_t M = std::max(D - H / 2, 0);
  // The texts need a gap of at least h. With h = 16, handles at 100 and 130 and both texts 30
  // wide, M = 85 and L = 115; 115 is less than 16 + 30 + 85 = 131, so they are merged. A merged
  // text 70 wide then starts at (230 - 70) / 2 = 80, centred between the handles.
  if (L < h + H + M) {
    // The two would collide: one text.
    string text = values[RANGE_LOW] == values[RANGE_HIGH] ? lowText : lowText + " - " + highText;
    int32_t width = textWidth(cr, text);
    int32_t x = D + E - width < -1 ? 0 : (D + E - width) / 2;
    if (x + width >= W) x = W - width - 1;
    showText(cr, x, h, text);
  } else {
    showText(cr, M, h, lowText);
    showText(cr, L, h, highText);
  }
}

void RangeSelect::onButtonDown(Point p) {
  window->setFocus();
  const int32_t h = lineHeight();
  // The ends of the drawn axis are used when there is a layout, otherwise the ends of the value
  // range.
  double first = layout ? layout->min : values[RANGE_MIN], lastValue = layout ? layout->max : values[RANGE_MAX];
  RangePress press =
      rangePressAt(p.x, p.y, px(values[RANGE_LOW]), px(values[RANGE_HIGH]), h, values[RANGE_LOW], first, lastValue);
  switch (press) {
    case RANGE_DRAG_LOW:
      draggingLow = true;
      window->setCapture();
      break;
    case RANGE_DRAG_HIGH:
      draggingHigh = true;
      window->setCapture();
      break;
    case RANGE_DRAG_BAR:
      draggingRange = true;
      window->setCapture();
      break;
    case RANGE_PAGE_UP:
    case RANGE_PAGE_DOWN:
      rangePage(values, press == RANGE_PAGE_UP);
      repaint();
      changedByUser();
      break;
    case RANGE_NONE:
      break;
  }
  // The press point is the reference for the first move of a drag; the bar in particular is moved
  // relative to it.
  last = p;
}

void RangeSelect::onMove(Point p) {
  if (!(draggingLow || draggingHigh || draggingRange) || p.x == last.x) return;
  double v = snap(p.x);
  // If several flags were set, low would win over high and high over the bar, the same order as in
  // dragState. Handles need only the new position; the bar also needs the snapped previous one.
  bool limited = draggingLow ? rangeDragLow(values, v) : draggingHigh ? rangeDragHigh(values, v)
                                                                      : rangeDragBar(values, v, snap(last.x));
  repaint();
  changedByUser();
  if (!limited) last = p;
}

void RangeSelect::onButtonUp() {
  if (draggingLow || draggingHigh || draggingRange) window->releaseCapture();
  draggingLow = draggingHigh = draggingRange = false;
}

void RangeSelect::onWheel(int32_t delta) {
  rangeWheel(values, delta);
  repaint();
}

TrackSelect* newTrackSelect(IBase* parent, AxisLabelLayout* layout, Session* session, bool showValue) {
  return new TrackSelect(parent, layout, session, showValue);
}
RangeSelect* newRangeSelect(IBase* parent, AxisLabelLayout* layout, Session* session) {
  return new RangeSelect(parent, layout, session);
}
// The session comes before the layout here, the reverse of the two factories above.
IntTrackSelect* newIntTrackSelect(IBase* parent, Session* session, AxisLabelLayout* layout, bool showValue,
                                  double minimum, double maximum, double step) {
  return new IntTrackSelect(parent, session, layout, showValue, minimum, maximum, step);
}
