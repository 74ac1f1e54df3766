// Time ranges marked over another chart drawer: the inner drawer paints the whole chart,
// then every interval of each band series that reaches into the visible x range is filled
// as a translucent vertical band over the plot (the style's fill colour and opacity), with
// the interval's label above the plot, centred on the whole interval.
//
//   Ptr<IntervalBandDrawer> bands = new IntervalBandDrawer(session, graph);
//   bands->addSeries(new InterferenceIntervals(interference), newSeriesStyle(0xFF8000, 30, -1));
//
// Everything else a chart view asks (legend, bounds, fixed and visible intervals, plot
// rectangle, pointer) is the inner drawer's. GUI thread only.
#pragma once
#include "client/charts/core/interval_band.h"
#include "client/charts/graph_drawer.h"

class IntervalBandDrawer : public AbstractDrawer {
public:
  IntervalBandDrawer(Session* session, AbstractDrawer* inner);
  ~IntervalBandDrawer() override;

  // Appends a band series and asks for a redraw.
  void addSeries(IntervalSource* source, SeriesStyle* style);
  uint32_t seriesCount() const { return bands.size(); }
  AbstractDrawer* getInner() const { return inner; }

  void draw(cairo_t* cr, const Size& size) override;

  void setLegendPosition(int32_t position) override { inner->setLegendPosition(position); }
  ChartPair getDataBounds() override { return inner->getDataBounds(); }
  ChartPair getValueRange(ChartPair interval) override { return inner->getValueRange(interval); }
  void setFixedX(ChartPair interval) override { inner->setFixedX(interval); }
  void setFixedY(ChartPair interval) override { inner->setFixedY(interval); }
  int32_t getLegendPosition() override { return inner->getLegendPosition(); }
  ChartPair getFixedX() override { return inner->getFixedX(); }
  ChartPair getFixedY() override { return inner->getFixedY(); }
  ChartPair getVisibleX() override { return inner->getVisibleX(); }
  ChartPair getVisibleY() override { return inner->getVisibleY(); }
  Rect getPlotRect() override { return inner->getPlotRect(); }
  void pointerMoved(int32_t x, int32_t y) override { inner->pointerMoved(x, y); }

private:
  void onInnerChanged(IEvent*);

  struct Band {
    Ptr<IntervalSource> source;
    Ptr<SeriesStyle> style;
  };
  Ptr<Session> session;
  Ptr<AbstractDrawer> inner;
  Ptr<IBase> innerSubscription;
  vector<Band> bands;
};
