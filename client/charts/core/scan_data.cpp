/*
 * Collects measured spectra over time and prepares them for drawing. WaterfallHistory::addSample
 * feeds a sample to every level; a level merges its group into one spectrum of highest values and
 * flushes that into its own SpectrumTimeSeries, and find picks the level that next() reads.
 * DensityHistogram counts the spectra of a series by frequency column and level row, changing only
 * what enters or leaves its window. InterferenceBands walks its records with a cursor that also
 * has a position past the last.
 */
#include "client/charts/core/scan_data.h"
#include "base/format.h"
#include "base/timeutil.h"

namespace {

const int32_t NOTIFY_MS = 30;

}  // namespace

// ---- one spectrum --------------------------------------------------------------------------

SpectrumLine::SpectrumLine(const string& name)
    : SpectrumSeries(name, "hz", "dbm"), lineName(name), events(new Dependee) {
  setSpan(-CHART_MAX, -CHART_MAX);
  notifier = createDelayedNotifier(events, NOTIFY_MS);
}

void SpectrumLine::changed() { notifier->onEvent(nullptr); }

// ---- spectra by time -----------------------------------------------------------------------

SpectrumTimeSeries::SpectrumTimeSeries() : timeBase(0), events(new Dependee) {
  cursor = spectra.end();
  notifier = createDelayedNotifier(events, NOTIFY_MS);
}

SpectrumTimeSeries::~SpectrumTimeSeries() {}

ChartPair SpectrumTimeSeries::getBounds() {
  if (spectra.empty()) return ChartPair(0, 0);
  return ChartPair(spectra.first()->key, spectra.last()->key);
}

// Stops at the first spectrum at or after t, or at the oldest when all are earlier: with spectra
// at 10 and 20, 15 finds 20 and 25 finds 10.
void SpectrumTimeSeries::find(double t) {
  cursor = spectra.lowerBound(t);
  if (cursor == spectra.end()) cursor = spectra.begin();
}

TimedSpectrum SpectrumTimeSeries::next() {
  if (cursor == spectra.end()) return TimedSpectrum{0, nullptr};
  TimedSpectrum s{cursor->key, cursor->value};
  ++cursor;
  return s;
}

// Spectra of equal time are kept side by side. The cursor moves to the new one, so a reading under
// way has to call find again.
void SpectrumTimeSeries::insert(double time, SpectrumSeries* spectrum) {
  cursor = spectra.insertEqual(time, Ptr<SpectrumSeries>(spectrum));
}

void SpectrumTimeSeries::removeOldest() {
  if (spectra.empty()) return;
  auto oldest = spectra.begin();
  // The cursor must leave the entry before it is erased, or it would refer to a removed node.
  if (cursor == oldest) ++cursor;
  spectra.erase(oldest);
}

double SpectrumTimeSeries::averageSpacing() {
  // Too few spectra for a distance; the largest value keeps WaterfallHistory::find from moving on
  // to this level.
  if (spectra.size() < 2) return CHART_MAX;
  return (spectra.last()->key - spectra.first()->key) / spectra.size();
}

void SpectrumTimeSeries::changed() { notifier->onEvent(nullptr); }

// ---- the waterfall's history ---------------------------------------------------------------

WaterfallHistory::WaterfallHistory() : spanFrom(0), spanTo(0), inUse(0), dropOldestFlag(false), events(new Dependee) {
  for (uint32_t k = 0; k < LEVELS; ++k) {
    levels[k].series = new SpectrumTimeSeries;
    levels[k].count = 0;
    levels[k].sum = 0;
    levels[k].made = 0;
  }
  notifier = createDelayedNotifier(events, NOTIFY_MS);
}

WaterfallHistory::~WaterfallHistory() {}

ChartPair WaterfallHistory::getBounds() { return levels[0].series->getBounds(); }

// Moves to a coarser level while the spacing asked for exceeds that level's average: for spacing
// 5, a next level averaging 3 is taken and one averaging 9 ends the search.
void WaterfallHistory::find(double t, double spacing) {
  uint32_t k = 0;
  while (k + 1 < LEVELS && spacing > levels[k + 1].series->averageSpacing()) ++k;
  inUse = k;
  levels[k].series->find(t);
}

TimedSpectrum WaterfallHistory::next() { return levels[inUse].series->next(); }

void WaterfallHistory::addSample(double time, double from, double to, const vector<int8_t>& values) {
  if (from != spanFrom || to != spanTo) {
    // What was gathered belongs to the old span, which flush reads from spanFrom and spanTo, so it
    // must go out before they change, even when a group is incomplete.
    for (uint32_t k = 0; k < LEVELS; ++k) flush(k);
    spanFrom = from;
    spanTo = to;
  }
  bool inUseFlushed = false;
  // Samples per stored spectrum: 1 at level 0, then 3, 9 and so on.
  uint32_t factor = 1;
  for (uint32_t k = 0; k < LEVELS; ++k, factor *= 3) {
    Level& l = levels[k];
    l.count += 1;
    l.sum += time;
    if (l.count == 1) {
      l.held = values;
    } else {
      // The merge runs over the held bins; a shorter spectrum is not read past its end.
      uint32_t n = l.held.size() < values.size() ? l.held.size() : values.size();
      for (uint32_t i = 0; i < n; ++i) {
        int8_t v = values[i];
        // An unmeasured bin leaves the held one alone, while a measured bin fills an unmeasured
        // place: -90 and unmeasured, merged with -80 and -70, become -80 and -70.
        if (v == SpectrumSeries::NO_LEVEL) continue;
        if (l.held[i] == SpectrumSeries::NO_LEVEL || l.held[i] <= v) l.held[i] = v;
      }
    }
    if (l.count >= factor) {
      flush(k);
      if (k == inUse) inUseFlushed = true;
    }
  }
  if (inUseFlushed) notifier->onEvent(nullptr);
}

void WaterfallHistory::flush(uint32_t k) {
  Level& l = levels[k];
  if (l.count == 0) return;
  Ptr<SpectrumSeries> spectrum = new SpectrumSeries("max", "hz", "dbm");
  spectrum->setSpan(spanFrom, spanTo);
  spectrum->setBins(l.held);
  double mean = l.sum / l.count;
  SpectrumTimeSeries* series = l.series;
  // The first flush of a series ties sample times to the clock and later ones keep that offset: a
  // first mean of 5 at clock time 1000 sets 995, so a mean of 7 is stored at 1002.
  if (series->timeBase == 0) series->timeBase = (double)(uint32_t)currentTime() - mean;
  series->insert(mean + series->timeBase, spectrum);
  series->changed();
  if (dropOldestFlag && series->size() > 1) series->removeOldest();
  l.made += 1;
  l.held = vector<int8_t>();
  l.sum = 0;
  l.count = 0;
}

// ---- density -------------------------------------------------------------------------------

DensityHistogram::DensityHistogram(SpectrumTimeSeries* s)
    : source(s), from(0), to(0), width(0), bins(0), readingsKnown(false), oneBinEach(false), ownBinEach(false),
      frequencyRange(CHART_MAX, -CHART_MAX), windowStart(0), windowEnd(0) {
  for (int32_t& at : cellsOfValue) at = -1;
}

DensityHistogram::~DensityHistogram() {}

// This moves the source's own cursor, which disturbs a reading under way there. Without a spectrum
// the range is inverted.
ChartPair DensityHistogram::getFrequencyRange() {
  source->find(0);
  TimedSpectrum first = source->next();
  frequencyRange = first.spectrum ? first.spectrum->getBounds() : ChartPair(CHART_MAX, -CHART_MAX);
  return frequencyRange;
}

// Rows count whole steps above -100 from the bottom: -100 to just under -99 is the last row, -30
// is row ROWS - 71. NaN fails the >= test and gets -1.
int32_t DensityHistogram::rowOf(double level) {
  if (level == -CHART_MAX || !(level >= -100) || level >= 0) return -1;
  int32_t d = (int32_t)(level + 100);
  if (d < 0 || d >= (int32_t)ROWS) return -1;
  return (int32_t)ROWS - 1 - d;
}

void DensityHistogram::readingsFor(SpectrumSeries* spectrum) {
  SpectrumShape shape = spectrum->getShape();
  // The readings depend on the spectrum's shape and on the columns, so spectra of one shape share
  // them until init changes the columns.
  if (readingsKnown && shape == readingShape) return;
  readings.resize(bins);
  binRead.resize(bins);
  oneBinEach = ownBinEach = true;
  for (uint32_t b = 0; b < bins; ++b) {
    readings[b] = spectrum->readingOf(from + b * width, from + (b + 1) * width);
    binRead[b] = readings[b].first;
    if (readings[b].kind != SpectrumReading::HIGHEST || readings[b].end != readings[b].first + 1) oneBinEach = false;
    if (binRead[b] != b) ownBinEach = false;
  }
  readingShape = shape;
  readingsKnown = true;
}

void DensityHistogram::apply(SpectrumSeries* spectrum, int32_t delta) {
  // Each column counts the level the spectrum reached across the column (over as many
  // bins as the spectrum has, exactly its bin's level): read at the column's left edge, the
  // first column would lie before the first bin's centre and never count, and the others
  // would mix two bins' levels. The highest of whole bins is taken from their values, whose
  // rows are known (an unmeasured bin's none); a level between two bins' centres is worked
  // out.
  readingsFor(spectrum);
  const int8_t* values = spectrum->getBins().data();
  uint32_t* cells = counts.data();
  if (oneBinEach && ownBinEach) {
    for (uint32_t b = 0; b < bins; ++b) {
      int32_t at = cellsOfValue[values[b] + 128];
      // A delta of -1 becomes 0xFFFFFFFF, and adding that to an unsigned cell subtracts 1. The two
      // cancel out only while the spectrum's bins are the same as when it was counted.
      if (at >= 0) cells[b + (uint32_t)at] += (uint32_t)delta;
    }
    return;
  }
  if (oneBinEach) {
    const uint32_t* read = binRead.data();
    for (uint32_t b = 0; b < bins; ++b) {
      int32_t at = cellsOfValue[values[read[b]] + 128];
      if (at >= 0) cells[b + (uint32_t)at] += (uint32_t)delta;
    }
    return;
  }
  const SpectrumReading* r = readings.data();
  for (uint32_t b = 0; b < bins; ++b) {
    int32_t at;
    if (r[b].kind == SpectrumReading::HIGHEST) {
      // Lies below every int8_t value, so it remains only when no bin was measured.
      int32_t highest = -129;
      for (uint32_t i = r[b].first; i < r[b].end; ++i)
        if (values[i] != SpectrumSeries::NO_LEVEL && values[i] > highest) highest = values[i];
      at = highest < -128 ? -1 : cellsOfValue[highest + 128];
    } else {
      int32_t row = rowOf(spectrum->levelOf(r[b]));
      at = row < 0 ? -1 : row * (int32_t)bins;
    }
    if (at >= 0) cells[b + (uint32_t)at] += (uint32_t)delta;
  }
}

void DensityHistogram::init(uint32_t n, double f, double t) {
  bins = n;
  from = f;
  to = t;
  width = n ? (t - f) / n : 0;
  readingsKnown = false;
  for (int32_t v = -128; v < 128; ++v) {
    int32_t row = rowOf(SpectrumSeries::level((int8_t)v));
    // The start of the value's row in counts; adding the column gives the cell. With 200 bins, row
    // 2 starts at 400 and its column 5 is cell 405.
    cellsOfValue[v + 128] = row < 0 ? -1 : row * (int32_t)n;
  }
  counts = vector<uint32_t>();
  for (uint32_t i = 0; i < bins * ROWS; ++i) counts.push_back(0);
  counted.clear();
  byTime = map<double, Ptr<SpectrumSeries>>();
  windowStart = windowEnd = 0;
  enter(0.0, 0.0);
}

void DensityHistogram::setTimeRange(double a, double b) {
  ChartPair bounds = source->getBounds();
  // Clamping also pushes out spectra that the source has dropped at its old end; byTime keeps them
  // alive until they are subtracted.
  if (a < bounds.first) a = bounds.first;
  if (b > bounds.second) b = bounds.second;
  // Incremental: out with what left the window at either end, in with what entered it at
  // either end; the spectra between the ends stay counted.
  while (!byTime.empty() && byTime.first()->key < a) {
    auto it = byTime.first();
    apply(it->value, -1);
    counted.erase(counted.find(it->value.get()));
    byTime.erase(it);
  }
  while (!byTime.empty() && byTime.last()->key > b) {
    auto it = byTime.last();
    apply(it->value, -1);
    counted.erase(counted.find(it->value.get()));
    byTime.erase(it);
  }
  if (a <= b) {
    if (byTime.empty()) {
      enter(a, b);
    } else {
      double lo = byTime.first()->key, hi = byTime.last()->key;
      // Both ends are visited again so that another spectrum of the same time is not missed; enter
      // skips those already counted.
      enter(a, lo);
      enter(hi, b);
    }
  }
  windowStart = a;
  windowEnd = b;
}

void DensityHistogram::enter(double a, double b) {
  for (auto it = source->spectra.lowerBound(a); it != source->spectra.end() && it->key <= b; ++it) {
    if (counted.contains(it->value.get())) continue;
    counted.insert(it->value.get(), it->value);
    byTime.insertEqual(it->key, it->value);
    apply(it->value, +1);
  }
}

// ---- interference --------------------------------------------------------------------------

string interferenceClassName(uint32_t kind) {
  static const char* const NAMES[] = {"Bluetooth headset", "Bluetooth stereo", "Cordless phone", "Microwave oven",
                                      "CWA", "Video bridge", "WiFi"};
  return kind < sizeof NAMES / sizeof NAMES[0] ? string(NAMES[kind]) : string("none");
}

// Steps from the last record to the end position, and from there to the first. setRecords leaves
// the cursor at the end, so the next advance reaches the first record.
void InterferenceBands::advance() {
  if (cursor >= records.size())
    cursor = 0;
  else
    ++cursor;
}

ChartPair InterferenceBands::interval() const {
  if (cursor >= records.size()) return ChartPair(CHART_MAX, -CHART_MAX);
  return ChartPair(records[cursor].startKhz * 1000.0, records[cursor].endKhz * 1000.0);
}

string InterferenceBands::label() const {
  if (cursor >= records.size()) return string();
  return interferenceClassName(records[cursor].kind) + " (" + formatString("%u", records[cursor].number) + ")";
}

void InterferenceBands::setRecords(const vector<InterferenceRecord>& r) {
  records = r;
  cursor = records.size();
}
