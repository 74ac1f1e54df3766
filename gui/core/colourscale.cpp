/*
 * Turns values into colours in two ways: colourAt searches the stops and blends the two
 * neighbours, while lookup reads a table of 256 samples that addStop refills from colourAt after
 * each new stop.
 */
#include "gui/core/colourscale.h"
#include <cmath>

ColourScale::ColourScale() : scale(0) {
  for (uint32_t& c : table) c = 0;
}

double ColourScale::addStop(double position, uint32_t colour) {
  stops.push_back(ColourStop{position, colour});
  double first, last;
  range(&first, &last);
  // Stops at -100 and -20 give a step of 0.3125 and a scale of 3.2, so -60 maps to entry 128;
  // entry 255 samples one step before the last stop.
  double step = (last - first) / 256;
  for (int i = 0; i < 256; ++i) table[i] = colourAt(first + i * step);
  scale = 1 / step;
  return scale;
}

uint32_t ColourScale::colourAt(double x) const {
  uint32_t n = stops.size();
  if (n == 0) return 0;
  uint32_t i = 0;
  while (i < n && stops[i].position < x) ++i;
  if (i == n) return stops[n - 1].colour;
  if (i == 0) return stops[0].colour;
  const ColourStop& p = stops[i - 1];
  const ColourStop& s = stops[i];
  // Here p.position < x <= s.position, so the divisor is above zero.
  double f = (x - p.position) / (s.position - p.position);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int32_t a = (int32_t)((p.colour >> shift) & 0xFF);
    int32_t b = (int32_t)((s.colour >> shift) & 0xFF);
    // Truncation is toward zero, so halfway 0 to 255 gives 127 but 255 to 0 gives 128.
    int32_t c = a + (int32_t)std::trunc(f * (b - a));
    out |= (uint32_t)(c & 0xFF) << shift;
  }
  return out;
}

void ColourScale::range(double* first, double* last) const {
  if (stops.empty()) {
    *first = *last = 0;
    return;
  }
  *first = stops[0].position;
  *last = stops.back().position;
}

uint32_t ColourScale::lookup(double value) const {
  double first, last;
  range(&first, &last);
  double index = (value - first) * scale;
  // NaN (a single stop or a NaN value) and values before the range take the first entry.
  if (!(index >= 0)) return table[0];
  if (index >= 255) return table[255];
  return table[(int)index];
}
