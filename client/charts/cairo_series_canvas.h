// The canvas of the graph drawer: strokes and fills the runs of one series with cairo in
// the series' style. A column of many samples is a bar of the line's width rather than a
// stroke up and down its heights: the same pixels (but for the bar's square ends, where a
// stroke's are round), at a fraction of the stroker's cost when every column of a year's
// samples reaches over most of the plot; and the area under the line goes into pixels
// through its exact coverage.
//
//   CairoSeriesCanvas canvas(cr, style);
//   SeriesPainter painter(&canvas, plotLeft, plotBottom, xscale, yscale);
//   paintSeries(data, xmin, xmax, ymin, painter);
#pragma once
#include "base/vector.h"
#include "client/charts/core/area_coverage.h"
#include "client/charts/core/series_painter.h"
#include <vector>
#include "base/geometry.h"
#include <cairo.h>

class SeriesStyle;

// A scratch surface of the canvases, of the target's size and all zeros between uses: the
// coverage mask (A8) that the area under a line is filled through, or the layer (ARGB32)
// that a line of less than full opacity is drawn whole into. One of each for all the lines
// of a drawer, kept from paint to paint (a year's chart of ten lines would otherwise make
// and clear ten surfaces of the window's size at every paint).
class CairoAreaMask {
public:
  explicit CairoAreaMask(cairo_format_t format = CAIRO_FORMAT_A8) : format(format), surface(nullptr) {}
  ~CairoAreaMask();
  CairoAreaMask(const CairoAreaMask&) = delete;
  CairoAreaMask& operator=(const CairoAreaMask&) = delete;
  // A surface of the size, all zeros between uses (null when none can be had).
  cairo_surface_t* sized(int32_t width, int32_t height);

private:
  cairo_format_t format;
  cairo_surface_t* surface;
};

class CairoSeriesCanvas : public SeriesCanvas {
public:
  // The mask and the layer are the drawer's shared ones, or the canvas's own without them.
  CairoSeriesCanvas(cairo_t* cr, SeriesStyle* style, CairoAreaMask* mask = nullptr, CairoAreaMask* layer = nullptr)
      : cr(cr), style(style), ownLayer(CAIRO_FORMAT_ARGB32), mask(mask ? mask : &ownMask), layer(layer ? layer : &ownLayer) {}
  void moveTo(int32_t x, int32_t y) override { cairo_move_to(cr, x, y); }
  void lineTo(int32_t x, int32_t y) override { cairo_line_to(cr, x, y); }
  bool drawsSpans() const override { return true; }
  void span(int32_t x, int32_t topY, int32_t bottomY) override { spans.push_back(Span{x, topY, bottomY}); }
  void areaTo(int32_t x, int32_t y) override { area.push_back(Point(x, y)); }
  void fillRun(int32_t startX, int32_t endX, int32_t bottom) override;
  void dropRun() override;
  // A line of less than full opacity with bars is drawn whole into the layer over its own
  // extents and laid on from there; with groups, through a group of the whole clip, as a
  // document gets it.
  void useGroups(bool on) { groups = on; }

private:
  struct Span {
    int32_t x, top, bottom;
  };
  // The area under the line into pixels through its exact coverage (AreaCoverage): the
  // filled path of a year's ups and downs costs the rasteriser far more. False where the
  // target is no pixel surface of the context's own scale.
  bool fillByCoverage(int32_t bottom, double opacity);
  // The line's stroke and bars drawn whole into the layer over their extents (the group
  // of those pixels only, the one surface kept from line to line), then laid on at the
  // opacity: the picture of a group of the whole clip at the cost of the line's own
  // pixels. False where the target is no pixel surface of the context's own scale, or the
  // clip no list of rectangles.
  bool lineByLayer(int32_t width, double opacity);

  cairo_t* cr;
  SeriesStyle* style;
  vector<Span> spans;
  vector<Point> area;
  CairoAreaMask ownMask, ownLayer;
  CairoAreaMask* mask;
  CairoAreaMask* layer;
  bool groups = false;
  std::vector<AreaPoint> points;
};
