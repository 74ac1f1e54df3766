// The colours of chart lines that nobody chose: the server configuration's "chartLineColors"
// in their order, and past their end a random colour. Random colours come from the
// program's own 15-bit generator (base/random15.h), three draws whose low bytes are the
// blue, the green and the red (colours are 0x00BBGGRR), so that the same seed gives the
// same colours on any machine.
//
//   uint32_t c = seriesColour(config->chartLineColors, binder->seriesCount());
#pragma once
#include "base/vector.h"
#include <cstdint>

// Blue from the first draw, green from the second, red from the third.
uint32_t randomChartColour();
// Element n of the configured colours, else a random colour.
uint32_t seriesColour(const vector<uint32_t>& configured, uint32_t n);
