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

// No level in a column: below every bin value.
const int32_t NO_VALUE = -129;

// One row's levels per column, the highest of the lines merged into it. While every line
// merged reads the highest of whole bins, a column keeps the highest bin value (NO_VALUE for
// none), whose colour is known ahead; a line read between two bins' centres turns the row
// into levels as doubles. The first merge of a row copies, later ones keep the maximum.
class RowLevels {
public:
  RowLevels(const WaterfallGrid& grid, const WaterfallColours& colours, vector<double>& levels)
      : grid(grid), levels(levels), readingsKnown(false), inLevels(false) {
    if (levels.size() < (uint32_t)grid.width) levels.resize(grid.width);
    values.resize(grid.width);
    for (int32_t v = NO_VALUE; v < 128; ++v) pixelOfValue[v - NO_VALUE] = toPixel(waterfallColour(colours, levelOf(v)));
    for (int32_t v = -128; v < 128; ++v) valueOf[v + 128] = (int16_t)(v == SpectrumSeries::NO_LEVEL ? NO_VALUE : v);
  }

  void merge(SpectrumSeries* line, bool first) {
    const SpectrumReading* r = readingsFor(line);
    const int32_t n = grid.width;
    if (wholeBins && (first || !inLevels)) {
      inLevels = false;
      const int8_t* bins = line->getBins().data();
      int16_t* out = values.data();
      if (oneOrTwoBins) {
        const uint32_t *a = firstBin.data(), *b = lastBin.data();
        for (int32_t c = 0; c < n; ++c) {
          int32_t x = valueOf[bins[a[c]] + 128], y = valueOf[bins[b[c]] + 128];
          int32_t highest = x > y ? x : y;
          if (first || highest > out[c]) out[c] = (int16_t)highest;
        }
        return;
      }
      for (int32_t c = 0; c < n; ++c) {
        int32_t highest = NO_VALUE;
        for (uint32_t i = r[c].first; i < r[c].end; ++i)
          if (bins[i] != SpectrumSeries::NO_LEVEL && bins[i] > highest) highest = bins[i];
        if (first || highest > out[c]) out[c] = (int16_t)highest;
      }
      return;
    }
    if (!first && !inLevels)
      for (int32_t c = 0; c < n; ++c) levels[c] = levelOf(values[c]);
    inLevels = true;
    for (int32_t c = 0; c < n; ++c) {
      double v = line->levelOf(r[c]);
      if (first || v > levels[c]) levels[c] = v;
    }
  }

  void paint(uint32_t* out, const WaterfallColours& colours) const {
    const int32_t n = grid.width;
    if (inLevels) {
      for (int32_t c = 0; c < n; ++c) out[c] = toPixel(waterfallColour(colours, levels[c]));
      return;
    }
    for (int32_t c = 0; c < n; ++c) out[c] = pixelOfValue[values[c] - NO_VALUE];
  }

private:
  static double levelOf(int32_t value) {
    return value == NO_VALUE ? -CHART_MAX : (double)SpectrumSeries::level((int8_t)value);
  }

  // How lines of this one's shape read the columns: worked out once per shape.
  const SpectrumReading* readingsFor(SpectrumSeries* line) {
    SpectrumShape s = line->getShape();
    if (readingsKnown && s == shape) return readings.data();
    readings.resize(grid.width);
    firstBin.resize(grid.width);
    lastBin.resize(grid.width);
    wholeBins = oneOrTwoBins = true;
    for (int32_t c = 0; c < grid.width; ++c) {
      const SpectrumReading r = readings[c] = line->readingOf(grid.columnFrequency(c), grid.columnFrequency(c + 1));
      if (r.kind == SpectrumReading::BETWEEN) wholeBins = false;
      if (r.kind != SpectrumReading::HIGHEST || r.end - r.first > 2) oneOrTwoBins = false;
      firstBin[c] = r.first;
      lastBin[c] = r.end - 1;
    }
    shape = s;
    readingsKnown = true;
    return readings.data();
  }

  const WaterfallGrid& grid;
  vector<double>& levels;
  vector<int16_t> values;
  SpectrumShape shape;
  bool readingsKnown, wholeBins, inLevels;
  vector<SpectrumReading> readings;
  // When every column reads one or two whole bins: the first and the last of them.
  bool oneOrTwoBins;
  vector<uint32_t> firstBin, lastBin;
  uint32_t pixelOfValue[128 - NO_VALUE];
  // A bin's value, NO_VALUE for an unmeasured one.
  int16_t valueOf[256];
};

}  // namespace

void fillWaterfallRows(WaterfallHistory* history, const WaterfallGrid& grid, const WaterfallColours& colours,
                       uint8_t* pixels, int32_t stride, vector<double>& scratch, int32_t from, int32_t to) {
  logLine(formatString("WaterfallDrawer: fill %d-%d, %d,%d", from, to, grid.width, grid.height));
  if (from < 0) from = 0;
  if (to > grid.height - 1) to = grid.height - 1;
  if (!history || !pixels || grid.width <= 0 || from > to) return;
  RowLevels row(grid, colours, scratch);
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
    row.merge(current.spectrum, true);
    while (following.spectrum && following.time < rowEnd) {
      current = following;
      following = history->next();
      row.merge(current.spectrum, false);
    }
    row.paint(out, colours);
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
