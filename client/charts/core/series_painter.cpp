#include "client/charts/core/series_painter.h"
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

}  // namespace

SeriesPainter::SeriesPainter(SeriesCanvas* canvas, int32_t plotLeft, int32_t plotBottom, double xscale, double yscale)
    : canvas(canvas),
      plotLeft(plotLeft),
      plotBottom(plotBottom),
      xscale(xscale),
      yscale(yscale),
      started(false),
      startX(0),
      endX(0) {}

int32_t SeriesPainter::pixelX(double dx) const { return plotLeft + toPixel(dx * xscale, false); }
int32_t SeriesPainter::pixelY(double dy) const { return plotBottom - toPixel(dy * yscale, true); }

void SeriesPainter::point(double dx, double dy) {
  int32_t x = pixelX(dx), y = pixelY(dy);
  if (!started) {
    canvas->moveTo(x, y);
    started = true;
    startX = x;
  } else {
    canvas->lineTo(x, y);
  }
  endX = x;
}

void SeriesPainter::finishRun() {
  if (!started) return;
  started = false;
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
    s = data->next();
  }
  painter.finishRun();
}
