#include "client/charts/core/series_painter.h"
#include <algorithm>
#include <cmath>

namespace {

// Far beyond any drawing, yet safely inside int32: values outside a fixed range and
// infinities from huge scales still convert without overflow.
const double PIXEL_LIMIT = 1e7;

int32_t toPixel(double v, bool rounded) {
  if (std::isnan(v)) return 0;
  if (v > PIXEL_LIMIT) v = PIXEL_LIMIT;
  if (v < -PIXEL_LIMIT) v = -PIXEL_LIMIT;
  return (int32_t)(rounded ? std::round(v) : std::trunc(v));
}

bool isValue(double y) { return y != CHART_MAX && y != -CHART_MAX; }

// The samples of one pixel column left of the right edge.
class SameColumn : public RunLimit {
public:
  SameColumn(const SeriesPainter& painter, double xmin, double xmax, int32_t column)
      : painter(painter), xmin(xmin), xmax(xmax), column(column) {}
  bool within(double x) override { return x < xmax && painter.pixelX(x - xmin) <= column; }

private:
  const SeriesPainter& painter;
  double xmin, xmax;
  int32_t column;
};

}  // namespace

SeriesPainter::SeriesPainter(SeriesCanvas* canvas, int32_t plotLeft, int32_t plotBottom, double xscale, double yscale)
    : canvas(canvas),
      plotLeft(plotLeft),
      plotBottom(plotBottom),
      xscale(xscale),
      yscale(yscale),
      started(false),
      columnOpen(false),
      emitted(false),
      startX(0),
      endX(0),
      lastEmittedX(0),
      lastEmittedY(0),
      column(),
      previous(),
      havePrevious(false),
      penX(0),
      penY(0),
      penDown(false) {}

int32_t SeriesPainter::pixelX(double dx) const { return plotLeft + toPixel(dx * xscale, false); }
int32_t SeriesPainter::pixelY(double dy) const { return plotBottom - toPixel(dy * yscale, true); }

void SeriesPainter::emit(int32_t x, int32_t y) {
  if (!emitted) {
    canvas->moveTo(x, y);
    emitted = true;
  } else if (x != lastEmittedX || y != lastEmittedY) {
    canvas->lineTo(x, y);
  }
  lastEmittedX = x;
  lastEmittedY = y;
}

void SeriesPainter::lineFromPen(int32_t x, int32_t y) {
  if (!penDown) {
    canvas->moveTo(penX, penY);
    penDown = true;
  }
  if (x != penX || y != penY) canvas->lineTo(x, y);
  penX = x;
  penY = y;
}

void SeriesPainter::flushSpanColumn() {
  const Column c = column;
  const bool span = c.topY < c.bottomY;
  canvas->areaTo(c.x, c.firstY);
  if (c.lastY != c.firstY) canvas->areaTo(c.x, c.lastY);
  if (!havePrevious) {
    penX = c.x;
    penY = c.firstY;
    penDown = false;
  } else {
    // The link from the column before lies within both bars when both its ends lie
    // within the heights that the two columns share: a bar reaches half the line's width
    // either side of its column, as the link's own stroke does, and the two neighbouring
    // bars meet (widths are whole pixels, at least one).
    const bool prevSpan = previous.topY < previous.bottomY;
    const int32_t top = std::max(previous.topY, c.topY), bottom = std::min(previous.bottomY, c.bottomY);
    const bool covered = span && prevSpan && c.x == previous.x + 1 && previous.lastY >= top &&
                         previous.lastY <= bottom && c.firstY >= top && c.firstY <= bottom;
    if (covered) {
      penX = c.x;
      penY = c.firstY;
      penDown = false;
    } else {
      lineFromPen(c.x, c.firstY);
    }
  }
  if (span) {
    canvas->span(c.x, c.topY, c.bottomY);
    // The bar covers the column's ups and downs: the line goes on from its last point.
    if (c.lastY != penY) {
      penY = c.lastY;
      penDown = false;
    }
  }
  previous = c;
  havePrevious = true;
}

void SeriesPainter::flushColumn() {
  if (!columnOpen) return;
  columnOpen = false;
  if (canvas->drawsSpans()) {
    flushSpanColumn();
    return;
  }
  // From the first point over both ends of the column to the last point: the end farther
  // from the last point first, so that the path turns as little as it can.
  emit(column.x, column.firstY);
  if (column.lastY - column.topY >= column.bottomY - column.lastY) {
    emit(column.x, column.topY);
    emit(column.x, column.bottomY);
  } else {
    emit(column.x, column.bottomY);
    emit(column.x, column.topY);
  }
  emit(column.x, column.lastY);
}

void SeriesPainter::point(double dx, double dy) {
  int32_t x = pixelX(dx), y = pixelY(dy);
  if (!started) {
    started = true;
    startX = x;
  }
  endX = x;
  if (columnOpen && x == column.x) {
    if (y < column.topY) column.topY = y;
    if (y > column.bottomY) column.bottomY = y;
    column.lastY = y;
    return;
  }
  flushColumn();
  columnOpen = true;
  column.x = x;
  column.firstY = column.topY = column.bottomY = column.lastY = y;
}

void SeriesPainter::finishRun() {
  if (!started) return;
  flushColumn();
  started = false;
  emitted = false;
  havePrevious = false;
  penDown = false;
  if (startX == endX) canvas->dropRun();
  else canvas->fillRun(startX, endX, plotBottom);
}

void paintSeries(ChartData* data, double xmin, double xmax, double ymin, SeriesPainter& painter) {
  data->find(xmin);
  ChartPair s = data->next();
  while (s.second == CHART_MAX) s = data->next();
  if (s.second == -CHART_MAX) return;

  // The previous point: the line to a sample beyond the right edge is cut there.
  bool havePrevious = false;
  ChartPair previous;
  if (s.first < xmin) {
    ChartPair n = data->next();
    if (isValue(n.second) && n.first > s.first) {
      double y = s.second + (n.second - s.second) * (xmin - s.first) / (n.first - s.first);
      painter.point(0, y - ymin);
      previous = ChartPair(xmin, y);
    } else {
      previous = s;
    }
    havePrevious = true;
    s = n;
  }
  for (;;) {
    if (s.second == -CHART_MAX) break;
    if (s.second == CHART_MAX) {
      // A gap: the run ends; the next one starts at the next sample.
      painter.finishRun();
      havePrevious = false;
      s = data->next();
      continue;
    }
    if (s.first > xmax) {
      if (havePrevious && s.first > previous.first) {
        double y = previous.second + (s.second - previous.second) * (xmax - previous.first) / (s.first - previous.first);
        painter.point(xmax - xmin, y - ymin);
      }
      break;
    }
    painter.point(s.first - xmin, s.second - ymin);
    previous = s;
    havePrevious = true;
    if (s.first == xmax) break;
    // The rest of the sample's pixel column at once: its extremes and its last sample are
    // all the column shows.
    SameColumn column(painter, xmin, xmax, painter.columnX());
    SampleRun run;
    if (data->nextRun(column, run) && run.count) {
      if (run.low.first <= run.high.first) {
        painter.point(run.low.first - xmin, run.low.second - ymin);
        painter.point(run.high.first - xmin, run.high.second - ymin);
      } else {
        painter.point(run.high.first - xmin, run.high.second - ymin);
        painter.point(run.low.first - xmin, run.low.second - ymin);
      }
      painter.point(run.last.first - xmin, run.last.second - ymin);
      previous = run.last;
    }
    s = data->next();
  }
  painter.finishRun();
}
