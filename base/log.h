// The console log's lowest layer: one line to standard output. The console stream routes
// through the same output, so lines from both keep their order.
#pragma once
#include "base/string.h"

void logLine(strview line);
