// Interval series marked as bands over a chart: the source of labelled x intervals that a
// band drawer reads, and where a band and its label go on the plot. Pure code: the native
// tests run it under the sanitizers; client/charts/interval_band_drawer.h draws with it.
//
//   IntervalBand band;
//   if (placeIntervalBand(start, end, xmin, xmax, plotLeft, plotRight, &band))
//     fill (band.left .. band.right) x (plotTop .. plotBottom), label centred on band.labelX
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/core/scan_data.h"

// Labelled intervals in the x units of a chart.
class IntervalSource : public IBase {
public:
  virtual EventSource* getDependee() = 0;
  // Before the first interval.
  virtual void rewind() = 0;
  // To the next interval.
  virtual void advance() = 0;
  // (start, end) of the current interval; (-MAX, -MAX) after the last.
  virtual ChartPair interval() = 0;
  virtual string label() = 0;
};

// The detected interference sources as an interval source.
class InterferenceIntervals : public IntervalSource {
public:
  explicit InterferenceIntervals(InterferenceBands* bands) : bands(bands) {}
  EventSource* getDependee() override { return bands->getDependee(); }
  void rewind() override { bands->reset(); }
  void advance() override { bands->advance(); }
  // Their end (MAX, -MAX) reads as the end of the source.
  ChartPair interval() override;
  string label() override { return bands->label(); }

private:
  Ptr<InterferenceBands> bands;
};

// A band on the plot: its pixel edges and the x its label is centred on.
struct IntervalBand {
  double left, right;
  double labelX;
};

// True when the interval reaches into [xmin, xmax] (end >= xmin and start <= xmax): the
// band runs from the clipped start to the clipped end, k = trunc(plot width) / (xmax -
// xmin) pixels per unit (0 when the range is empty); the label is centred on the middle of
// the whole interval, even when that lies outside the plot.
bool placeIntervalBand(double start, double end, double xmin, double xmax, int32_t plotLeft, int32_t plotRight,
                       IntervalBand* band);
