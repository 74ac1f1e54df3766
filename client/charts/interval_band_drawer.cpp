/*
 * Draws an inner chart and lays translucent bands with labels over its plot, one band for each
 * interval of the added sources. The inner drawing must come first, because it leaves the plot
 * rectangle and visible x interval by which the bands are placed. Changes of the inner drawer are
 * passed on as this drawer's own.
 */
#include "client/charts/interval_band_drawer.h"
#include "base/member_listener.h"
#include "client/session/session.h"
#include "model/types/config.h"

IntervalBandDrawer::IntervalBandDrawer(Session* session, AbstractDrawer* inner) : session(session), inner(inner) {
  innerSubscription =
      subscribe(inner->getChangeSource(), makeMemberListener(this, &IntervalBandDrawer::onInnerChanged));
}

IntervalBandDrawer::~IntervalBandDrawer() { innerSubscription = nullptr; }

void IntervalBandDrawer::onInnerChanged(IEvent*) { getChangeSource()->fire(nullptr); }

void IntervalBandDrawer::addSeries(IntervalSource* source, SeriesStyle* style) {
  bands.push_back(Band{source, style});
  getChangeSource()->fire(nullptr);
}

void IntervalBandDrawer::draw(cairo_t* cr, const Size& size) {
  inner->draw(cr, size);
  const Rect plot = inner->getPlotRect();
  // The inner drawing stopped early, so there is no axis to place intervals on.
  if (plot.left == 0 && plot.top == 0 && plot.right == 0 && plot.bottom == 0) return;
  const ChartPair visible = inner->getVisibleX();
  const double xmin = visible.first, xmax = visible.second;
  Config* config = chartConfig(session);
  ScaledFont* font = chartFont(session, config);
  cairo_save(cr);
  if (font) cairo_set_scaled_font(cr, font->getHandle());
  // Calls each(placed) for every interval of the band that falls in the plot, from the first.
  auto eachPlaced = [&](Band& band, auto each) {
    IntervalBand placed;
    // A source has a single cursor and is walked twice per band, for the fill and for the labels,
    // so each walk starts over.
    band.source->rewind();
    for (;;) {
      band.source->advance();
      ChartPair i = band.source->interval();
      if (i.isEnd()) break;
      if (placeIntervalBand(i.first, i.second, xmin, xmax, plot.left, plot.right, &placed)) each(placed);
    }
  };
  for (Band& band : bands) {
    // The series' intervals filled at once.
    setSourceColour(cr, band.style->getFillColor(), band.style->getFillOpacity() / 100.0);
    // One path for all rectangles means overlapping intervals are not blended twice.
    cairo_new_path(cr);
    eachPlaced(band, [&](const IntervalBand& placed) {
      cairo_rectangle(cr, placed.left, plot.top, placed.right - placed.left, plot.bottom - plot.top);
    });
    cairo_fill(cr);
    // The fill needs neither configuration nor font; the labels need both.
    if (!config || !font) continue;
    setSourceColour(cr, config->chartTextColor);
    eachPlaced(band, [&](const IntervalBand& placed) {
      // label() belongs to the interval the cursor stands on, so it is read during the walk.
      string label = band.source->label();
      // Centred on labelX, with the baseline on the plot's top edge: a 30 pixel label at 100
      // starts at 85.
      cairo_move_to(cr, placed.labelX - font->measure(label).width / 2.0, plot.top);
      cairo_show_text(cr, label.c_str());
    });
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}
