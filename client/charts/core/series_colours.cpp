/*
 * Looks a colour up by index; past the list's end each call draws afresh, so repeating an index
 * can change its colour.
 */
#include "client/charts/core/series_colours.h"
#include "base/random15.h"

uint32_t randomChartColour() {
  // Separate statements fix the order of the draws; operands of one expression could be evaluated
  // in any order.
  const uint32_t blue = random15() & 0xFF;
  const uint32_t green = random15() & 0xFF;
  const uint32_t red = random15() & 0xFF;
  return blue << 16 | green << 8 | red;
}

uint32_t seriesColour(const vector<uint32_t>& configured, uint32_t n) {
  if (n < configured.size()) return configured[n];
  return randomChartColour();
}
