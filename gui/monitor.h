// The monitors' work areas: rectangles placed on the monitor nearest to them.
#pragma once
#include "base/geometry.h"
#include <cstdint>

// Fits the rectangle into the work area of the monitor nearest to it, less margin on each
// side (Rect::fitInto keeping its size); the rectangle itself is changed and returned.
Rect& clampToMonitor(Rect& r, int32_t margin);
// The work area of the monitor nearest to the rectangle; empty when none is known.
Rect monitorWorkArea(const Rect& r);
