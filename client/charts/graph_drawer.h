// Line graphs drawn with cairo: GraphDrawer draws one or more series (ChartData) with a
// background, a legend, tick labels on both axes and a grid, each series a stroked line
// with its area filled down to the bottom of the plot. ChartDrawer is the graph whose x
// axis shows calendar times of the server's day; ObjectGraphDrawer stacks several graphs
// vertically in one drawing.
//
//   Ptr<ChartDrawer> chart = new ChartDrawer(session);
//   chart->addSeries(rate, newSeriesStyle(0x0000FF, 50, 0xFFFFFFFF));
//   chart->setFixedX(ChartPair(now - 3600, now));        // else the data's bounds
//   chart->paintTo(dc, size);                            // or exportToFile, renderToBuffer
//
// Colours and the font come from the server configuration at every drawing
// ("chartBackgroundColor", "chartGridColor", "chartTextColor", "chartFont" through the
// session's font manager). An interval (-MAX, -MAX) is "not set": a fixed range that is not
// set follows the data. Any change of a series or its style fires the drawer's change
// source; the views that show it repaint later. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/charts/cairo_series_canvas.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/legend_box.h"
#include "client/draw/font_manager.h"
#include "client/draw/image.h"
#include "model/marks.h"
#include <cstdint>

class Session;
class Config;

// A colour 0xAARRGGBB as the cairo source.
void setSourceArgb(cairo_t* cr, uint32_t argb);

// What the chart views ask of any chart drawer.
class AbstractDrawer : public CairoDrawer {
public:
  // Legend positions: 0 hidden, 1 top, 2 bottom, 3 left, 4 right.
  virtual void setLegendPosition(int32_t position) = 0;
  // Union of the series' bounds: (MAX, -MAX) when no series has data.
  virtual ChartPair getDataBounds() = 0;
  // Union of the series' value ranges over the interval: (-MAX, -MAX) when none has one.
  virtual ChartPair getValueRange(ChartPair interval) = 0;
  virtual void setFixedX(ChartPair interval) = 0;
  virtual void setFixedY(ChartPair interval) = 0;
  virtual int32_t getLegendPosition() = 0;
  virtual ChartPair getFixedX() = 0;
  virtual ChartPair getFixedY() = 0;
  // The x and value intervals and the plot rectangle of the last drawing; (-MAX, -MAX) and
  // all zero when it did not get that far.
  virtual ChartPair getVisibleX() = 0;
  virtual ChartPair getVisibleY() = 0;
  virtual Rect getPlotRect() = 0;
  virtual void pointerMoved(int32_t x, int32_t y) = 0;
};

// The chart font as the axis label layouts measure it.
class ScaledAxisFont : public AxisFont {
public:
  explicit ScaledAxisFont(ScaledFont* font) : font(font) {}
  int32_t textWidth(const string& text) override;
  int32_t lineHeight() override;

private:
  ScaledFont* font;
};

// An absolute time axis on the session's server clock (the local clock until the session
// is connected); new, count 0.
AxisLabelLayout* newSessionTimeAxisLayout(Session* session);
// The server configuration of a session that has one (connected), else null.
Config* chartConfig(Session* session);
// The configuration's "chartFont" through the session's font manager; null without either.
ScaledFont* chartFont(Session* session, Config* config);

class GraphDrawer : public AbstractDrawer {
public:
  explicit GraphDrawer(Session* session);
  ~GraphDrawer() override;

  // Appends a series (the same data may be added twice) and fires.
  void addSeries(ChartData* data, SeriesStyle* style);
  // Removes the first entry holding the data and fires.
  void removeSeries(ChartData* data);
  uint32_t seriesCount() const { return series.size(); }
  // The data and the style of the i-th series (null past the end).
  ChartData* seriesData(uint32_t i) const { return i < series.size() ? series[i].data.get() : nullptr; }
  SeriesStyle* seriesStyle(uint32_t i) const { return i < series.size() ? series[i].style.get() : nullptr; }
  // Replace a layout and fire. Until set, the first drawing makes value layouts.
  void setXAxisLayout(AxisLabelLayout* layout);
  void setYAxisLayout(AxisLabelLayout* layout);
  AxisLabelLayout* getXAxisLayout() const { return xLayout; }
  AxisLabelLayout* getYAxisLayout() const { return yLayout; }
  Point getPointer() const { return pointer; }

  void draw(cairo_t* cr, const Size& size) override;

  void setLegendPosition(int32_t position) override;
  ChartPair getDataBounds() override;
  ChartPair getValueRange(ChartPair interval) override;
  void setFixedX(ChartPair interval) override;
  void setFixedY(ChartPair interval) override;
  int32_t getLegendPosition() override { return legendPosition; }
  ChartPair getFixedX() override { return fixedX; }
  ChartPair getFixedY() override { return fixedY; }
  ChartPair getVisibleX() override { return visibleX; }
  ChartPair getVisibleY() override { return visibleY; }
  Rect getPlotRect() override { return plotRect; }
  void pointerMoved(int32_t x, int32_t y) override;

protected:
  void onChanged(IEvent* event);
  void fire();

  // Each entry's subscriptions have a listener of their own.
  struct Entry {
    Ptr<ChartData> data;
    Ptr<SeriesStyle> style;
    Ptr<IBase> dataSubscription;
    Ptr<IBase> styleSubscription;
  };
  Ptr<Session> session;
  vector<Entry> series;
  int32_t legendPosition;
  Ptr<AxisLabelLayout> xLayout;
  Ptr<AxisLabelLayout> yLayout;
  ChartPair fixedX, fixedY;
  ChartPair visibleX, visibleY;
  Rect plotRect;
  Point pointer;
  CairoAreaMask areaMask;
  CairoAreaMask lineLayer{CAIRO_FORMAT_ARGB32};
};

// The graph of time charts: calendar times of the server's clock on the x axis.
class ChartDrawer : public GraphDrawer {
public:
  explicit ChartDrawer(Session* session);
};

// Several graphs one above the other, each given an equal share of the height.
class ObjectGraphDrawer : public AbstractDrawer {
public:
  explicit ObjectGraphDrawer(Session* session);
  ~ObjectGraphDrawer() override;

  // Appends the graph; its redraw requests become the stack's.
  void addGraph(AbstractDrawer* drawer);
  // Removes the first entry holding the graph.
  void removeGraph(AbstractDrawer* drawer);
  uint32_t graphCount() const { return graphs.size(); }
  AbstractDrawer* graph(uint32_t i) const { return i < graphs.size() ? graphs[i].drawer.get() : nullptr; }

  void draw(cairo_t* cr, const Size& size) override;

  void setLegendPosition(int32_t position) override;
  ChartPair getDataBounds() override;
  ChartPair getValueRange(ChartPair interval) override;
  void setFixedX(ChartPair interval) override;
  void setFixedY(ChartPair interval) override;
  int32_t getLegendPosition() override;
  ChartPair getFixedX() override;
  ChartPair getFixedY() override;
  ChartPair getVisibleX() override;
  ChartPair getVisibleY() override;
  Rect getPlotRect() override;
  void pointerMoved(int32_t x, int32_t y) override {}

private:
  void onChanged(IEvent* event);

  struct Entry {
    Ptr<AbstractDrawer> drawer;
    Ptr<IBase> subscription;
  };
  Ptr<Session> session;
  vector<Entry> graphs;
};
