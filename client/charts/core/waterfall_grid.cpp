#include "client/charts/core/waterfall_grid.h"
#include "base/format.h"
#include "base/log.h"
#include "client/draw/core/pixels.h"
#include <cmath>

uint32_t waterfallColour(const WaterfallColours& c, double value) {
  if (value == -CHART_MAX || !c.table) return WATERFALL_WHITE;
  if (value <= c.first) return c.firstColour;
  if (value >= c.last) return c.lastColour;
  double index = std::trunc((value - c.first) * c.inverseStep);
  if (!(index >= 0)) index = 0;
  if (index > 255) index = 255;
  return c.table[(uint32_t)index];
}

int64_t WaterfallGrid::rowOf(double t) const {
  double per = detail * secondsPerRow;
  if (!(per > 0)) return 0;
  double r = std::floor((t - start) / per);
  if (r > 1e15) return (int64_t)1e15;
  if (r < -1e15) return (int64_t)-1e15;
  return (int64_t)r;
}

namespace {

// A colour 0xAARRGGBB as a cairo pixel (premultiplied, native byte order).
uint32_t toPixel(uint32_t argb) {
  uint8_t a = (uint8_t)(argb >> 24);
  uint8_t r = premultiply((uint8_t)(argb >> 16), a), g = premultiply((uint8_t)(argb >> 8), a),
          b = premultiply((uint8_t)argb, a);
  return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

// Per column the line's highest level over the column's frequencies; the first merge of a
// row copies, later ones keep the maximum.
void merge(SpectrumSeries* line, const WaterfallGrid& grid, vector<double>& row, bool first) {
  for (int32_t c = 0; c < grid.width; ++c) {
    double v = line->getRange(grid.columnFrequency(c), grid.columnFrequency(c + 1));
    if (first || v > row[c]) row[c] = v;
  }
}

}  // namespace

void fillWaterfallRows(WaterfallHistory* history, const WaterfallGrid& grid, const WaterfallColours& colours,
                       uint8_t* pixels, int32_t stride, vector<double>& scratch, int32_t from, int32_t to) {
  logLine(formatString("WaterfallDrawer: fill %d-%d, %d,%d", from, to, grid.width, grid.height));
  if (from < 0) from = 0;
  if (to > grid.height - 1) to = grid.height - 1;
  if (!history || !pixels || grid.width <= 0 || from > to) return;
  if (scratch.size() < (uint32_t)grid.width) scratch.resize(grid.width);
  const uint32_t white = toPixel(WATERFALL_WHITE);

  history->find(grid.rowTime(from), grid.secondsPerRow * grid.detail);
  TimedSpectrum current = history->next();
  TimedSpectrum following = current.spectrum ? history->next() : TimedSpectrum{0, nullptr};
  for (int32_t r = from; r <= to; ++r) {
    uint32_t* out = (uint32_t*)(pixels + (size_t)r * stride);
    const double rowStart = grid.rowTime(r), rowEnd = grid.rowTime(r + 1);
    // The reading may start on a line well before the row (a position past the newest
    // spectrum starts on the oldest): lines before the row's start that have a successor
    // before the row's start are not the row's.
    while (following.spectrum && following.time < rowStart) {
      current = following;
      following = history->next();
    }
    if (!current.spectrum || current.time >= rowEnd || (!following.spectrum && current.time < rowStart)) {
      for (int32_t c = 0; c < grid.width; ++c) out[c] = white;
      continue;
    }
    // A current line before the row gives way to the row's own first line.
    if (following.spectrum && following.time < rowEnd && current.time < rowStart) {
      current = following;
      following = history->next();
    }
    merge(current.spectrum, grid, scratch, true);
    while (following.spectrum && following.time < rowEnd) {
      current = following;
      following = history->next();
      merge(current.spectrum, grid, scratch, false);
    }
    for (int32_t c = 0; c < grid.width; ++c) out[c] = toPixel(waterfallColour(colours, scratch[c]));
  }
}

double waterfallStepOfZoom(uint32_t zoom) {
  if (zoom > 1000) zoom = 1000;
  return std::pow(10.0, -2 + 4.0 * zoom / 1000);
}

uint32_t waterfallZoomOfStep(double seconds) {
  if (!(seconds >= 0.01)) seconds = 0.01;
  if (seconds > 100) seconds = 100;
  double z = std::trunc((std::log10(seconds) + 2) / 4 * 1000);
  if (z < 0) z = 0;
  if (z > 1000) z = 1000;
  return (uint32_t)z;
}
