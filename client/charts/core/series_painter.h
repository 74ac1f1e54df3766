// Turning one series into the runs of a line graph: the samples inside the visible x
// interval, cut at its two edges by straight-line interpolation, broken at gaps, each run
// a path of pixel points that the canvas strokes and fills down to the plot's bottom.
// Pure arithmetic; the graph drawer's canvas draws with cairo.
//
//   SeriesPainter painter(&canvas, plotLeft, plotBottom, xscale, yscale);
//   paintSeries(data, xmin, xmax, ymin, painter);
//
// Pixel x is truncated and pixel y rounded, as the grid lines are, so that a value on a
// tick lies on its grid line.
//
// The cost follows the pixels, not the samples. Points on one pixel column add nothing to
// the picture but the column's vertical extent: the painter hands the canvas, per column,
// only the column's first point, its topmost and bottommost points and its last point (the
// canvas's round joins and caps stroke the same pixels, and the area under the line is
// the same polygon), and paintSeries reads the samples of one column as one run
// (ChartData::nextRun) where the series can, so a column of a thousand samples costs what
// one costs.
#pragma once
#include "client/charts/core/chart_data.h"
#include <cstdint>

// What a painter draws on.
class SeriesCanvas {
public:
  virtual ~SeriesCanvas() {}
  virtual void moveTo(int32_t x, int32_t y) = 0;
  virtual void lineTo(int32_t x, int32_t y) = 0;
  // The run's path is complete: stroke it (unless the style has no line) and fill the area
  // between it and the bottom, from endX back to startX.
  virtual void fillRun(int32_t startX, int32_t endX, int32_t bottom) = 0;
  // The run is not drawn (all its points on one pixel column): forget the path.
  virtual void dropRun() = 0;

  // A canvas that draws a column's vertical extent as a bar of its own says so; the
  // painter then hands it, per column that holds more than one height, the bar (span), a
  // line path without the column's ups and downs (and without the links between two such
  // columns that the bars already cover), and the outline of the area under the line
  // apart (areaTo: the column's first and last point, which enclose what the full path
  // encloses, since its ups and downs have no width).
  virtual bool drawsSpans() const { return false; }
  // The line covers x from topY to bottomY, both ends included, at its own width.
  virtual void span(int32_t, int32_t, int32_t) {}
  // The next point of the area's outline (its first one starts it).
  virtual void areaTo(int32_t, int32_t) {}
};

class SeriesPainter {
public:
  SeriesPainter(SeriesCanvas* canvas, int32_t plotLeft, int32_t plotBottom, double xscale, double yscale);
  // A point (dx, dy) relative to (xmin, ymin): the first of a run moves there, later
  // ones draw lines (per pixel column: its first, topmost, bottommost and last point).
  void point(double dx, double dy);
  // Ends the run: nothing without points, no drawing when it starts and ends on the same
  // pixel column, else stroked and filled.
  void finishRun();

  int32_t pixelX(double dx) const;
  int32_t pixelY(double dy) const;
  // The pixel column of the run's newest point (meaningful while a run is open).
  bool inRun() const { return started; }
  int32_t columnX() const { return column.x; }

private:
  struct Column {
    int32_t x;
    int32_t firstY, topY, bottomY, lastY;
  };
  // Hands the open column's points to the canvas.
  void flushColumn();
  void emit(int32_t x, int32_t y);
  // The same for a canvas that draws spans.
  void flushSpanColumn();
  void lineFromPen(int32_t x, int32_t y);

  SeriesCanvas* canvas;
  int32_t plotLeft, plotBottom;
  double xscale, yscale;
  bool started;
  bool columnOpen;
  bool emitted;
  int32_t startX, endX;
  int32_t lastEmittedX, lastEmittedY;
  Column column;
  // Spans: the column before (valid while a run has one), the line's pen and whether the
  // canvas's path ends at it, and the line's width (what a span covers either side).
  Column previous;
  bool havePrevious;
  int32_t penX, penY;
  bool penDown;
};

// Paints the series over the visible interval [xmin, xmax] (values relative to ymin).
void paintSeries(ChartData* data, double xmin, double xmax, double ymin, SeriesPainter& painter);
