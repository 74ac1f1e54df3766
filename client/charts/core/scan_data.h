// The data of a spectral scan: single spectra for the graph (current maximum, average,
// held peak), spectra kept by time at six resolutions for the waterfall, how many spectra
// of a time window reached each level at each frequency (the density view), and the
// detected interference sources as labelled frequency bands.
//
// Spectra are SpectrumSeries: signed-byte levels in dBm over evenly spaced bins between
// two frequencies in Hz, 127 for a bin without a measurement. Changes are announced
// through 30 ms delayed notifiers, so a burst of samples makes one event.
#pragma once
#include "base/event.h"
#include "base/map.h"
#include "base/timer.h"
#include "client/charts/core/chart_data.h"

// A named spectrum whose changes are announced once per 30 ms.
class SpectrumLine : public SpectrumSeries {
public:
  explicit SpectrumLine(const string& name);
  EventSource* getDependee() override { return events; }
  string getName() override { return lineName; }
  void rename(const string& name) { lineName = name; }
  // Asks for the change event (at most one per 30 ms).
  void changed();

private:
  string lineName;
  Ptr<Dependee> events;
  Ptr<DelayedNotifier> notifier;
};

// A spectrum and its time (seconds), as the cursors of the time series give them.
struct TimedSpectrum {
  double time;
  SpectrumSeries* spectrum;  // null at the end
};

// Spectra by time (equal times kept in arrival order).
class SpectrumTimeSeries : public IBase {
public:
  SpectrumTimeSeries();
  ~SpectrumTimeSeries() override;
  virtual EventSource* getDependee() { return events; }
  virtual string getTimeUnit() { return "s"; }
  // (first time, last time); (0, 0) when empty.
  virtual ChartPair getBounds();
  // The cursor on the first spectrum at or after t; past the last, on the first.
  virtual void find(double t);
  virtual TimedSpectrum next();

  void insert(double time, SpectrumSeries* spectrum);
  void removeOldest();
  uint32_t size() const { return spectra.size(); }
  // (last - first) / count; MAX with fewer than two spectra.
  double averageSpacing();
  // Asks for the change event.
  void changed();

  double timeBase;  // added to the sample times to make calendar times; 0 until set
  map<double, Ptr<SpectrumSeries>> spectra;

private:
  map<double, Ptr<SpectrumSeries>>::iterator cursor;
  Ptr<Dependee> events;
  Ptr<DelayedNotifier> notifier;
};

// The waterfall's history: level k keeps the per-bin maximum of 3^k samples at their mean
// time (1, 3, 9, 27, 81, 243 samples).
class WaterfallHistory : public IBase {
public:
  static const uint32_t LEVELS = 6;

  WaterfallHistory();
  ~WaterfallHistory() override;
  virtual EventSource* getDependee() { return events; }
  virtual string getTimeUnit() { return "s"; }
  // Those of level 0.
  virtual ChartPair getBounds();
  // Chooses the level whose spectra lie about `spacing` seconds apart (at most the first
  // coarser than the spacing asks), then finds t on it.
  virtual void find(double t, double spacing);
  virtual TimedSpectrum next();

  // One sample: its time in seconds, the band and the levels of its bins. A new band
  // flushes every level first.
  void addSample(double time, double from, double to, const vector<int8_t>& levels);
  // From now on each level keeps only its newest spectra as new ones come (the memory
  // limit was passed).
  void dropOldest() { dropOldestFlag = true; }
  SpectrumTimeSeries* level(uint32_t k) const { return levels[k].series; }
  uint32_t levelInUse() const { return inUse; }
  uint32_t aggregatesMade(uint32_t k) const { return levels[k].made; }

private:
  struct Level {
    Ptr<SpectrumTimeSeries> series;
    uint32_t count;
    double sum;
    vector<int8_t> held;
    uint32_t made;
  };
  void flush(uint32_t k);

  Level levels[LEVELS];
  double spanFrom, spanTo;
  uint32_t inUse;
  bool dropOldestFlag;
  Ptr<Dependee> events;
  Ptr<DelayedNotifier> notifier;
};

// How many spectra of a time window reached each level (rows of 1 dB from -1 down to
// -100 dBm) at each frequency bin.
class DensityHistogram : public IBase {
public:
  static const uint32_t ROWS = 100;

  explicit DensityHistogram(SpectrumTimeSeries* source);
  ~DensityHistogram() override;
  virtual EventSource* getDependee() { return source->getDependee(); }
  virtual string getXUnit() { return "hz"; }
  virtual string getLevelUnit() { return "dbm"; }
  virtual string getTimeUnit() { return "s"; }
  // The span of the source's first spectrum; (MAX, -MAX) without one.
  virtual ChartPair getFrequencyRange();
  virtual ChartPair getLevelRange() { return ChartPair(-100, 0); }
  virtual ChartPair getTimeBounds() { return source->getBounds(); }
  // Moves the window (clamped to the source's times), counting the spectra that enter it
  // and uncounting those that leave.
  virtual void setTimeRange(double from, double to);
  virtual uint32_t spectrumCount() { return counted.size(); }
  virtual uint32_t binCount() { return bins; }
  virtual const vector<uint32_t>& getCounts() { return counts; }

  // bins over [from, to]; the window back to [0, 0].
  void init(uint32_t bins, double from, double to);
  ChartPair getWindow() const { return ChartPair(windowStart, windowEnd); }
  uint32_t count(uint32_t bin, uint32_t row) const { return counts[bin + row * bins]; }
  // The row of a level: 99 - integer part of (level + 100), none (-1) outside [-100, 0).
  static int32_t rowOf(double level);

private:
  void apply(SpectrumSeries* spectrum, int32_t delta);
  // Counts the spectra of the source in [a, b] not counted yet.
  void enter(double a, double b);
  // How spectra of this one's shape read each bin's interval: worked out once per shape.
  void readingsFor(SpectrumSeries* spectrum);

  Ptr<SpectrumTimeSeries> source;
  double from, to, width;
  uint32_t bins;
  SpectrumShape readingShape;
  bool readingsKnown;
  vector<SpectrumReading> readings;
  // When every bin reads one bin of the spectrum: which one; whether each reads its own (as
  // a spectrum of the histogram's own bins does).
  bool oneBinEach, ownBinEach;
  vector<uint32_t> binRead;
  // Of each bin value (-128 .. 127 at 0 .. 255) the offset of its row's cells, -1 for none.
  int32_t cellsOfValue[256];
  ChartPair frequencyRange;
  double windowStart, windowEnd;
  vector<uint32_t> counts;
  // The spectra counted now, held so that the counts can be taken back even after the
  // source has dropped them.
  map<SpectrumSeries*, Ptr<SpectrumSeries>> counted;
  // The same spectra by time, so that a moving window touches only its ends.
  map<double, Ptr<SpectrumSeries>> byTime;
};

// One detected interference source.
struct InterferenceRecord {
  uint32_t kind;
  uint32_t number;
  uint32_t startKhz;
  uint32_t endKhz;
};

// "Bluetooth headset", ... "WiFi"; "none" for an unknown class.
string interferenceClassName(uint32_t kind);

// The interference sources as bands: a cursor over the records.
class InterferenceBands : public IBase {
public:
  InterferenceBands() : cursor(0) {}
  EventSource* getDependee() { return nullDependee(); }
  // The cursor at the end.
  void reset() { cursor = records.size(); }
  // From the end to the first record, else to the next one.
  void advance();
  // (start, end) in Hz; (MAX, -MAX) at the end.
  ChartPair interval() const;
  // "<class> (<number>)"; empty at the end.
  string label() const;
  void setRecords(const vector<InterferenceRecord>& r);

private:
  vector<InterferenceRecord> records;
  uint32_t cursor;
};
