// The canvas of the graph drawer: strokes and fills the runs of one series with cairo in
// the series' style. A column of many samples is a bar of the line's width rather than a
// stroke up and down its heights: the same pixels (but for the bar's square ends, where a
// stroke's are round), at a fraction of the stroker's cost when every column of a year's
// samples reaches over most of the plot; and the area under the line goes into pixels
// through its exact coverage. On a pixel surface the canvas lays the line (one of less
// than full opacity drawn whole into a layer first) and the area on itself, one pass over
// their pixels (SeriesBlend) with the toolkit's own arithmetic: the picture of a group and
// a mask, at the cost of the pixels once where those pass over the plot twice a line.
//
//   CairoSeriesCanvas canvas(cr, style);
//   SeriesPainter painter(&canvas, plotLeft, plotBottom, xscale, yscale);
//   paintSeries(data, xmin, xmax, ymin, painter);
#pragma once
#include "base/vector.h"
#include "client/charts/core/area_coverage.h"
#include "client/charts/core/series_painter.h"
#include "base/geometry.h"
#include <vector>
#include <cairo.h>

class SeriesStyle;

// A scratch surface of the canvases, of the target's size and all zeros between uses: the
// coverage mask (A8) that the area under a line is filled through, or the layer (ARGB32)
// that a line of less than full opacity is drawn whole into; and the area's coverage column
// by column, where the canvas lays the line and the area on itself. One of each for all the
// lines of a drawer, kept from paint to paint (a year's chart of ten lines would otherwise
// make and clear ten surfaces of the window's size at every paint).
class CairoAreaMask {
public:
  explicit CairoAreaMask(cairo_format_t format = CAIRO_FORMAT_A8) : format(format), surface(nullptr) {}
  ~CairoAreaMask();
  CairoAreaMask(const CairoAreaMask&) = delete;
  CairoAreaMask& operator=(const CairoAreaMask&) = delete;
  // A surface of the size, all zeros between uses (null when none can be had).
  cairo_surface_t* sized(int32_t width, int32_t height);
  // Coverage bytes of the size column by column (height bytes a column), all zeros
  // between uses (null for no pixels).
  uint8_t* columns(int32_t width, int32_t height);
  // count arrays of width entries side by side (rows by column), all zeros between uses
  // (null for no columns).
  int32_t* rows(int32_t width, uint32_t count);

private:
  cairo_format_t format;
  cairo_surface_t* surface;
  std::vector<uint8_t> columnBytes;
  std::vector<int32_t> rowArrays;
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
  // On pixels, the canvas lays a line of less than full opacity with bars (drawn whole
  // into the layer over its own extents) and the area under it on in one pass of its own;
  // with groups, the toolkit lays them on (a group of the whole clip for the line, the
  // mask for the area), as a document gets them.
  void useGroups(bool on) { groups = on; }

private:
  struct Span {
    int32_t x, top, bottom;
  };
  // The area under the line into pixels through its exact coverage (AreaCoverage): the
  // filled path of a year's ups and downs costs the rasteriser far more. False where the
  // target is no pixel surface of the context's own scale.
  bool fillByCoverage(int32_t bottom, double opacity);
  // A rectangle of device pixels [left, right) x [top, bottom).
  struct Box {
    int32_t left, top, right, bottom;
  };
  // The line's stroke and its bars at the alpha in the line's colour and width, on the
  // context.
  void strokeLine(cairo_t* context, int32_t width, double alpha);
  // The run laid on by the canvas itself (SeriesBlend): the line at its opacity from the
  // layer (a plain stroke, at full opacity or without bars, goes straight on), then the
  // area by its coverage, one pass over their pixels; the picture of the group and the
  // mask. False, with nothing drawn, where the target is no ARGB32 pixel surface of the
  // context's own scale or the clip no rectangles between whole pixels.
  bool blendRun(int32_t width, double opacity, double fillOpacity, int32_t bottom);
  // The stroke and the bars drawn whole into the layer over their extents within the
  // clip (inside); box: the pixels of the line. Where the clip is one rectangle and each
  // pixel column's bars are one run of rows, the bars are not drawn but said: rows
  // [bars[x], bars[width + x]) of column x (bars: two arrays of zeros of the layer's
  // width), and apart is set; layerBox: the pixels of the layer drawn. False when no
  // context could be had.
  bool drawLineLayer(cairo_surface_t* pixels, int32_t width, const std::vector<Box>& inside, int32_t* bars, Box& box,
                     Box& layerBox, bool& apart);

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
