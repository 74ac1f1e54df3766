// The time window of a spectral scan's density view: the span of the scan's data and the
// part of it shown, as the "Time" row's range selector edits them ({data from, data to,
// shown from, shown to, step 1}). While the shown window ends at the end of the data it
// follows new data: it slides along, or, when it starts at the start of the data, grows.
//
//   SpectralTimeWindow w;
//   if (w.follow(first, last)) timeRow->load();     // every 100 ms with the history's bounds
#pragma once
#include "base/vector.h"

struct SpectralTimeWindow {
  // {data from, data to, shown from, shown to, 1.0}: the layout of the range selector.
  vector<double> values;
  SpectralTimeWindow();
  double dataFrom() const { return values[0]; }
  double dataTo() const { return values[1]; }
  double shownFrom() const { return values[2]; }
  double shownTo() const { return values[3]; }
  // The history now spans (a, b) ((0, 0): no data, every entry 0). True when anything
  // changed (the row shows it again).
  bool follow(double a, double b);
};
