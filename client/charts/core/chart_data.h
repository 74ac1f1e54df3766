// Series of measured values as every chart drawer reads them: (x, value) pairs in
// ascending x through a cursor, the value at an x, the bounds and the value range, and a
// change source. x is a time in seconds for time charts, a frequency for spectra.
//
// Sentinels (MAX is the largest finite double):
//   next() == (-MAX, -MAX)        the end; the cursor stays there
//   value == MAX                  a gap: the line breaks before the next sample
//   next() == (MAX, MAX)          a gap (spectra)
//   valueAt == MAX (-MAX spectra) no value at this x
//   bounds, value range (-MAX, -MAX): an empty series; as a fixed range: none
//
// The cursor belongs to the series: a reader calls find before its next loop, and
// getBounds, getValueRange and valueAt move the cursor too. GUI thread only.
//
//   Ptr<LocalChartData> rate = new LocalChartData("tx", "bps", ChartPair::none());
//   rate->add(now, 1e6);
//   rate->find(from);
//   for (ChartPair p = rate->next(); !p.isEnd(); p = rate->next()) ...
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/ostream.h"
#include "base/string.h"
#include "base/vector.h"
#include <cfloat>
#include <cstdint>

const double CHART_MAX = DBL_MAX;

// A sample (x, value), an interval (from, to), bounds (first, last) or a range (min, max).
struct ChartPair {
  double first;
  double second;
  ChartPair() : first(-CHART_MAX), second(-CHART_MAX) {}
  ChartPair(double a, double b) : first(a), second(b) {}
  // (-MAX, -MAX): the end of a series, an empty range, no fixed range.
  static ChartPair none() { return ChartPair(-CHART_MAX, -CHART_MAX); }
  bool isEnd() const { return first == -CHART_MAX && second == -CHART_MAX; }
  bool operator==(const ChartPair& o) const { return first == o.first && second == o.second; }
};

// Where a run of samples ends (ChartData::nextRun): a run takes samples while within(x)
// holds, which must hold for a prefix of ascending x (false at some x, false beyond it).
class RunLimit {
public:
  virtual ~RunLimit() {}
  virtual bool within(double x) = 0;
};

// A run of samples read at once: how many, the first and the last, and the first samples of
// the smallest and of the largest value (in reading order).
struct SampleRun {
  uint64_t count;
  ChartPair first, last, low, high;
  SampleRun() : count(0) {}
};

class ChartData : public IBase {
public:
  // The source fired when the data change (no reference added).
  virtual EventSource* getDependee() = 0;
  virtual string getName() = 0;
  // The unit of x; "s" unless the series says otherwise.
  virtual string getTimeUnit() = 0;
  virtual string getUnit() = 0;
  // (first x, last x); (-MAX, -MAX) when empty.
  virtual ChartPair getBounds() = 0;
  // (min, max) of the values drawn over the interval (from, to).
  virtual ChartPair getValueRange(ChartPair interval) = 0;
  virtual void find(double x) = 0;
  virtual ChartPair next() = 0;
  virtual double valueAt(double x) = 0;
  // The largest value in [from, to]. Only spectra (and proxies of them) answer it; asking
  // any other series is a programming error.
  virtual double getRange(double from, double to);
  // Reads from the cursor, as next() would, the samples that are values (neither gaps nor
  // the end) and lie within the limit, and stops before the first that does not (or
  // earlier: a reader asks again until a run comes back empty); the cursor ends after the
  // run. So a reader's cost follows the runs it asks for, not the samples in them. False
  // when the series reads only sample by sample (the base): the reader uses next().
  virtual bool nextRun(RunLimit& limit, SampleRun& run) { return false; }
};

// The shared behaviour of the series kept as samples: bounds, value range, interpolation.
class ChartDataBase : public ChartData {
public:
  // fixedRange: the range the value range always includes; ChartPair::none() for none.
  explicit ChartDataBase(ChartPair fixedRange);

  ~ChartDataBase() override;
  EventSource* getDependee() override { return changed; }
  string getTimeUnit() override { return "s"; }
  ChartPair getBounds() override;
  // The range of the values drawn over the interval: the samples in it, the sample the
  // cursor starts on before it, and the first sample at or after its end unless a gap
  // comes first. Read in runs where the series has them.
  //
  // A first sample (or the second, when the first lies before the interval) that already
  // lies at or after the end closes the interval: the samples after it are never drawn
  // there and do not count.
  ChartPair getValueRange(ChartPair interval) override;
  double valueAt(double x) override;

protected:
  ChartPair fixedRange;
  Ptr<Dependee> changed;
};

// Samples added by the client itself (the rates of a bandwidth test).
class LocalChartData : public ChartDataBase {
public:
  LocalChartData(const string& name, const string& unit, ChartPair fixedRange);
  // Sets the sample at x (a second add at the same x replaces its value), logs it and
  // fires the change source.
  void add(double x, double value);
  // Ends the line before the next sample: a gap just after the last sample, unless the
  // series is empty or already ends with a gap. Fires nothing.
  void addGap();
  uint32_t size() const { return samples.size(); }

  string getName() override { return name + " (" + unit + ")"; }
  string getUnit() override { return unit; }
  // The cursor on the first sample at or after x, else the last sample, else the end.
  void find(double x) override;
  ChartPair next() override;
  // Positions and reads as the shared valueAt does (find, then next: both logged), but
  // draws the straight line between the samples on either side of x: find places the
  // cursor on the later one, so the shared interpolation would extend the line through the
  // two samples after x. MAX outside the samples or next to a gap.
  double valueAt(double x) override;

private:
  ostream& log();
  string name;
  string unit;
  map<double, double> samples;
  map<double, double>::iterator cursor;
};

// A named series whose inner series can be replaced; drawers keep the proxy.
class ChartDataProxy : public ChartData {
public:
  ChartDataProxy(const string& name, const string& timeUnit, const string& unit);
  ~ChartDataProxy() override;
  // Replaces the inner series and fires the proxy's own change source (the inner series'
  // source is not forwarded).
  void setInner(ChartData* series);
  ChartData* getInner() const { return inner; }

  EventSource* getDependee() override { return changed; }
  string getName() override { return name; }
  string getTimeUnit() override { return timeUnit; }
  string getUnit() override { return unit; }
  // The rest is the inner series' answer; without one the proxy is an empty series.
  ChartPair getBounds() override;
  ChartPair getValueRange(ChartPair interval) override;
  void find(double x) override;
  ChartPair next() override;
  double valueAt(double x) override;
  double getRange(double from, double to) override;

private:
  string name;
  string timeUnit;
  string unit;
  Ptr<Dependee> changed;
  Ptr<ChartData> inner;
};

// How a spectrum reads an interval (getRange) or a point (valueAt), worked out from its
// span and bin count alone: the highest level of the bins [first, end), or the straight
// line between the bins first and first + 1 at `fraction` of the way, or nothing. Spectra
// of one shape (SpectrumShape) read an interval alike, so that a reader of many works the
// reading out once.
struct SpectrumReading {
  enum Kind : uint8_t { NOTHING, HIGHEST, BETWEEN };
  Kind kind;
  uint32_t first, end;
  double fraction;
};

// What a reading depends on: the span, the bin width and its inverse as the bins were set,
// and the bin count.
struct SpectrumShape {
  double from, to, width, inverseWidth;
  uint32_t bins;
  bool operator==(const SpectrumShape& o) const {
    return from == o.from && to == o.to && width == o.width && inverseWidth == o.inverseWidth && bins == o.bins;
  }
  bool operator!=(const SpectrumShape& o) const { return !(*this == o); }
};

// One spectrum: a level in dBm (signed byte) per evenly spaced frequency bin; 127 marks a
// bin without a measurement, and a level below -100 reads as -100.
class SpectrumSeries : public ChartData {
public:
  static const int8_t NO_LEVEL = 127;

  SpectrumSeries(const string& name, const string& xUnit, const string& unit);
  // The x of the first bin's lower edge and of the last bin's upper edge; set before the bins.
  void setSpan(double from, double to);
  void setBins(const vector<int8_t>& bins);
  const vector<int8_t>& getBins() const { return bins; }
  double getBinWidth() const { return width; }

  // The shared source that never fires: a new spectrum reaches drawers through a proxy.
  EventSource* getDependee() override;
  string getName() override { return name; }
  string getTimeUnit() override { return xUnit; }
  string getUnit() override { return unit; }
  ChartPair getBounds() override { return ChartPair(from, to); }
  // (lowest level, highest level): the interval is not used.
  ChartPair getValueRange(ChartPair interval) override;
  // The cursor on the first measured bin (x is not used).
  void find(double x) override;
  // (centre, level) of a measured bin; a run of unmeasured bins gives one (MAX, MAX).
  ChartPair next() override;
  // The straight line between the centres of the two bins around x; -MAX outside them or
  // next to an unmeasured bin.
  double valueAt(double x) override;
  // The highest level of the bins in [a, b]; -MAX when none is measured or [a, b] misses
  // the span.
  double getRange(double a, double b) override;

  SpectrumShape getShape() const { return SpectrumShape{from, to, width, inverseWidth, (uint32_t)bins.size()}; }
  // The readings of getRange and valueAt, and the level a reading gives over these bins.
  SpectrumReading readingOf(double a, double b) const;
  SpectrumReading readingAt(double x) const;
  double levelOf(const SpectrumReading& r) const;
  // The level of a bin's value: at least -100.
  static int32_t level(int8_t b) { return b < -100 ? -100 : b; }

private:
  string name;
  string xUnit;
  string unit;
  double from;
  double to;
  double width;
  double inverseWidth;
  vector<int8_t> bins;
  uint32_t cursor;
};
