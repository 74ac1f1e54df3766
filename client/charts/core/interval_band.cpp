#include "client/charts/core/interval_band.h"

ChartPair InterferenceIntervals::interval() {
  ChartPair i = bands->interval();
  if (i.first == CHART_MAX && i.second == -CHART_MAX) return ChartPair::none();
  return i;
}

bool placeIntervalBand(double start, double end, double xmin, double xmax, int32_t plotLeft, int32_t plotRight,
                       IntervalBand* band) {
  if (end < xmin || start > xmax) return false;
  // An empty visible range has no pixels per unit: every band is a line at the left edge.
  const double k = xmax > xmin ? (double)(plotRight - plotLeft) / (xmax - xmin) : 0;
  band->left = plotLeft + ((start > xmin ? start : xmin) - xmin) * k;
  band->right = plotLeft + ((end < xmax ? end : xmax) - xmin) * k;
  band->labelX = plotLeft + ((start - xmin) + (end - xmin)) / 2 * k;
  return true;
}
