// The canvas of the graph drawer: strokes and fills the runs of one series with cairo in
// the series' style. A column of many samples is a bar of the line's width rather than a
// stroke up and down its heights: the same pixels (but for the bar's square ends, where a
// stroke's are round), at a fraction of the stroker's cost when every column of a year's
// samples reaches over most of the plot.
//
//   CairoSeriesCanvas canvas(cr, style);
//   SeriesPainter painter(&canvas, plotLeft, plotBottom, xscale, yscale);
//   paintSeries(data, xmin, xmax, ymin, painter);
#pragma once
#include "base/vector.h"
#include "client/charts/core/series_painter.h"
#include "base/geometry.h"
#include <cairo.h>

class SeriesStyle;

class CairoSeriesCanvas : public SeriesCanvas {
public:
  CairoSeriesCanvas(cairo_t* cr, SeriesStyle* style) : cr(cr), style(style) {}
  void moveTo(int32_t x, int32_t y) override { cairo_move_to(cr, x, y); }
  void lineTo(int32_t x, int32_t y) override { cairo_line_to(cr, x, y); }
  bool drawsSpans() const override { return true; }
  void span(int32_t x, int32_t topY, int32_t bottomY) override { spans.push_back(Span{x, topY, bottomY}); }
  void areaTo(int32_t x, int32_t y) override { area.push_back(Point(x, y)); }
  void fillRun(int32_t startX, int32_t endX, int32_t bottom) override;
  void dropRun() override;

private:
  struct Span {
    int32_t x, top, bottom;
  };
  cairo_t* cr;
  SeriesStyle* style;
  vector<Span> spans;
  vector<Point> area;
};
