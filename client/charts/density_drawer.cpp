// The density picture of a spectral scan.
#include "client/charts/density_drawer.h"
#include "base/member_listener.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/legend_box.h"
#include "client/charts/waterfall_drawer.h"
#include "client/session/session.h"
#include "model/types/config.h"
#include <cairo.h>

// Paints a spectral scan's density histogram as a scaled bitmap with a colour legend, a level
// axis, a frequency axis and a grid. The costly step, turning the histogram into pixels, is kept
// apart from painting: its result stays in a member image that later draws reuse. The plot's size
// is known only while drawing, so draw sets the image's size and computes it when that size
// changes. New data in the histogram or a new time window recomputes at the size already set, then
// fires the change source to ask for a repaint.
SpectralDensityDrawer::SpectralDensityDrawer(Session* s)
    : session(s), legendLabelWidth(0), levelLabelWidth(0), windowFrom(0), windowTo(0), computations(0) {}

// The listener holds a pointer to this drawer, so the subscription is dropped first, before the
// other members go.
SpectralDensityDrawer::~SpectralDensityDrawer() { subscription = nullptr; }

void SpectralDensityDrawer::redraw() { getChangeSource()->fire(nullptr); }

void SpectralDensityDrawer::setData(DensityHistogram* d) {
  // The old histogram's subscription goes before the new one is made, so its changes no longer
  // reach this drawer; null data simply leaves it unsubscribed.
  subscription = nullptr;
  data = d;
  if (data) {
    subscription = subscribe(data->getDependee(), makeMemberListener(this, &SpectralDensityDrawer::onDataChanged));
    xUnit = data->getXUnit();
    yUnit = data->getLevelUnit();
  }
  image = DensityImage();
  redraw();
}

void SpectralDensityDrawer::setColourScale(const ColourScale& s) {
  scale = s;
  image = DensityImage();
  redraw();
}

void SpectralDensityDrawer::setTimeWindow(double from, double to) {
  windowFrom = from;
  windowTo = to;
  // Draw recomputes only on a change of size, so without this call a moved window would keep
  // showing the old picture.
  compute();
  redraw();
}

ChartPair SpectralDensityDrawer::getTimeBounds() { return data ? data->getTimeBounds() : ChartPair(0, 0); }

void SpectralDensityDrawer::onDataChanged(IEvent*) {
  compute();
  redraw();
}

void SpectralDensityDrawer::compute() {
  // Before the first draw has given the image a size there is nothing to fill; the window is
  // stored already and is used once draw sets the size.
  if (!data || !image.width || !image.height) return;
  computeDensityImage(data, windowFrom, windowTo, waterfallColours(scale), image.width, image.height, image);
  ++computations;
}

void SpectralDensityDrawer::draw(cairo_t* cr, const Size& size) {
  Config* config = chartConfig(session);
  if (!config) return;
  ScaledFont* font = chartFont(session, config);
  const int32_t h = font ? (int32_t)font->getLineHeight() : 0;
  // Every margin below is a multiple of the line height, so nothing is painted without one. The
  // returns up to here precede cairo_save; each later one must restore.
  if (h <= 0) return;
  const int32_t W = size.width, H = size.height;
  cairo_save(cr);
  setSourceColour(cr, config->chartBackgroundColor);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_fill(cr);
  ChartPair frequencies = data ? data->getFrequencyRange() : ChartPair(CHART_MAX, -CHART_MAX);
  if (!data || (frequencies.first == CHART_MAX && frequencies.second == -CHART_MAX)) {
    cairo_restore(cr);
    return;
  }
  cairo_set_scaled_font(cr, font->getHandle());
  ScaledAxisFont measure(font);
  const uint32_t text = config->chartTextColor;
  // One line height stays free above and below the plot: H = 300 and h = 12 give P = 276, from y =
  // 12 to y = 288.
  const int32_t P = H - 2 * h;
  if (P <= 0) {
    cairo_restore(cr);
    return;
  }

  // The colour legend: labels in percent, then a bar one line height wide.
  double first = 0, last = 0;
  scale.range(&first, &last);
  Ptr<ValueAxisLabelLayout> legend(new ValueAxisLabelLayout("%", false, false, false));
  if (legend->layout(ChartPair(first, last), h, P, h, &measure, false)) {
    int32_t widest = legend->widestTick(&measure);
    // The label widths are members that only grow, so the plot's left edge does not jump back when
    // a later draw has narrower labels.
    if (widest > legendLabelWidth) legendLabelWidth = widest;
    setSourceColour(cr, text);
    for (uint32_t i = 0; i < legend->tickCount(); ++i) {
      AxisTick tick = legend->tick(i);
      cairo_move_to(cr, legendLabelWidth - measure.textWidth(tick.text), H - h - (tick.value - legend->min) * legend->scale);
      cairo_show_text(cr, tick.text.c_str());
    }
    if (legend->scale > 0) {
      cairo_set_line_width(cr, 1);
      for (int32_t i = 0; i < P; ++i) {
        setSourceArgb(cr, scale.colourAt(legend->min + i / legend->scale));
        // The half pixel centres the line of width 1 on its pixel row, so neighbouring rows of the
        // bar neither overlap nor blur.
        cairo_move_to(cr, legendLabelWidth + h / 2, H - h - i - 0.5);
        cairo_line_to(cr, legendLabelWidth + h / 2 + h, H - h - i - 0.5);
        cairo_stroke(cr);
      }
    }
  }
  const int32_t legendWidth = legendLabelWidth + 2 * h;

  // The level axis right of the bar.
  ChartPair levelRange = data->getLevelRange();
  Ptr<ValueAxisLabelLayout> levels(new ValueAxisLabelLayout(yUnit, false, false, false));
  bool haveLevels = levels->layout(levelRange, 0, P, 0, &measure, false);
  if (haveLevels) {
    int32_t widest = levels->widestTick(&measure);
    if (widest > levelLabelWidth) levelLabelWidth = widest;
    setSourceColour(cr, text);
    for (uint32_t i = 0; i < levels->tickCount(); ++i) {
      AxisTick tick = levels->tick(i);
      cairo_move_to(cr, legendWidth + levelLabelWidth - measure.textWidth(tick.text),
                    h + P - (tick.value - levels->min) * levels->scale + h / 3);
      cairo_show_text(cr, tick.text.c_str());
    }
  }
  const int32_t left = legendWidth + levelLabelWidth + h;

  // The frequency axis under the plot.
  const int32_t B = W - (legendWidth + levelLabelWidth + 4 * h) + 2 * h;
  if (B <= 0) {
    cairo_restore(cr);
    return;
  }
  Ptr<ValueAxisLabelLayout> freq(new ValueAxisLabelLayout(xUnit, false, false, false));
  bool haveFreq = freq->layout(frequencies, 0, B, 0, &measure, true);
  if (haveFreq) {
    setSourceColour(cr, text);
    for (uint32_t i = 0; i < freq->tickCount(); ++i) {
      AxisTick tick = freq->tick(i);
      cairo_move_to(cr, left + (tick.value - freq->min) * freq->scale - measure.textWidth(tick.text) / 2, H - h / 2);
      cairo_show_text(cr, tick.text.c_str());
    }
  }

  // The image, computed when its size changed, scaled to the plot without smoothing.
  int32_t iw = (int32_t)(data->binCount() < (uint32_t)B ? data->binCount() : (uint32_t)B);
  int32_t ih = (int32_t)(DensityHistogram::ROWS < (uint32_t)P ? DensityHistogram::ROWS : (uint32_t)P);
  // The image has at most one column per bin and never more pixels than the plot, so it is only
  // ever enlarged: 200 bins on B = 482 give 200 columns, each 2.41 pixels wide.
  if ((iw != image.width || ih != image.height) && iw > 0 && ih > 0) {
    image.width = iw;
    image.height = ih;
    compute();
  }
  if (image.width > 0 && image.height > 0 && image.pixels.size()) {
    // The surface uses the image's own pixels without copying them, so the image must not be
    // resized or recomputed until the surface is destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data((unsigned char*)&image.pixels[0], CAIRO_FORMAT_ARGB32,
                                                                   image.width, image.height, image.width * 4);
    cairo_save(cr);
    cairo_translate(cr, left, h);
    cairo_scale(cr, (double)B / image.width, (double)P / image.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, image.width, image.height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  }

  // The grid.
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.5);
  if (haveFreq)
    for (uint32_t i = 0; i < freq->tickCount(); ++i) {
      // Truncating and adding a half puts the line on exactly one pixel column: 156.7 becomes
      // 156.5.
      double x = (int32_t)(left + (freq->tick(i).value - freq->min) * freq->scale) + 0.5;
      cairo_move_to(cr, x, h);
      cairo_line_to(cr, x, h + P);
    }
  if (haveLevels)
    for (uint32_t i = 0; i < levels->tickCount(); ++i) {
      double y = (int32_t)(h + P - (levels->tick(i).value - levels->min) * levels->scale) + 0.5;
      cairo_move_to(cr, left, y);
      cairo_line_to(cr, left + B, y);
    }
  // All grid lines form one path stroked once, so the half-transparent grey does not darken where
  // they cross.
  cairo_stroke(cr);
  cairo_restore(cr);
}

SpectralDensityView::SpectralDensityView(Session* session, IBase* parent)
    : DrawerWindow(parent, new SpectralDensityDrawer(session)) {}
