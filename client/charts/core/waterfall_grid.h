// The arithmetic of the waterfall chart: which times and frequencies each image row and
// column cover, the colour of a level through the colour scale's 256-entry table, and the
// filling of image rows from a waterfall history (each row the highest level of the
// spectra that fall into it, or the spectrum before it, white after the newest). Pure
// code: the native tests run it under the sanitizers; client/charts/waterfall_drawer.h draws with it.
//
//   WaterfallGrid grid;                 // start time, seconds per row, detail, band, size
//   WaterfallColours colours = ...;     // from the colour scale
//   fillWaterfallRows(history, grid, colours, pixels, stride, scratch, 0, grid.height - 1);
#pragma once
#include "base/vector.h"
#include "client/charts/core/scan_data.h"
#include <cstdint>

// The colours of the levels: the scale's points and its table.
struct WaterfallColours {
  const uint32_t* table;  // 256 entries, 0xAARRGGBB; null without a scale
  double first, last;     // the first and the last point's values
  double inverseStep;     // table entries per unit
  uint32_t firstColour, lastColour;
  WaterfallColours() : table(nullptr), first(0), last(0), inverseStep(0), firstColour(0), lastColour(0) {}
};

// Opaque white, the colour of "no level".
const uint32_t WATERFALL_WHITE = 0xFFFFFFFF;

// -MAX (no level) white; at or below the first point its colour; at or above the last the
// last colour; otherwise table entry trunc((value - first) * inverse step).
uint32_t waterfallColour(const WaterfallColours& c, double value);

// What the image rows and columns cover.
struct WaterfallGrid {
  double start;          // the time at the top of the image
  double secondsPerRow;  // p
  double detail;         // d: pixel rows per data row
  double from, to;       // the frequencies of the image's left and right edges
  int32_t width, height;  // columns and data rows
  WaterfallGrid() : start(0), secondsPerRow(1), detail(1), from(0), to(0), width(0), height(0) {}
  // Row r covers [rowTime(r), rowTime(r + 1)).
  double rowTime(int64_t r) const { return start + r * detail * secondsPerRow; }
  // Column c covers [columnFrequency(c), columnFrequency(c + 1)).
  double columnFrequency(int32_t c) const { return width > 0 ? from + c * ((to - from) / width) : from; }
  // The row holding time t (may lie outside 0 .. height - 1).
  int64_t rowOf(double t) const;
};

// Fills the rows from .. to (inclusive, clamped to the image) of ARGB32 premultiplied
// pixels (stride in bytes) from the history; scratch holds one double per column.
void fillWaterfallRows(WaterfallHistory* history, const WaterfallGrid& grid, const WaterfallColours& colours,
                       uint8_t* pixels, int32_t stride, vector<double>& scratch, int32_t from, int32_t to);

// The step the time-step controls give for a zoom position (0 .. 1000): 10^(-2 + 4z/1000)
// seconds, 0.01 s to 100 s; and the zoom position of a step (clamped to 0.01 .. 100).
double waterfallStepOfZoom(uint32_t zoom);
uint32_t waterfallZoomOfStep(double seconds);
