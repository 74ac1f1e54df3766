/*
 * Answers what chart drawers ask of a series: bounds, value range, the value at an x and a walk
 * over the samples. The sample-based classes get their answers by calling find and then next, so
 * each such question moves the one cursor a series has, and a reader in the middle of a loop loses
 * its place. The proxy passes questions on to a replaceable series, while the spectrum computes
 * positions from its span and bin count, which is why its span must be set before its bins.
 */
#include "client/charts/core/chart_data.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/log.h"
#include "base/ostream.h"

// ---- the interface -------------------------------------------------------------------------

double ChartData::getRange(double, double) {
  ZELK_ASSERT_TEXT(false, "0");
  return -CHART_MAX;
}

// ---- series kept as samples ----------------------------------------------------------------

ChartDataBase::ChartDataBase(ChartPair fixed) : fixedRange(fixed), changed(new Dependee) {}

ChartDataBase::~ChartDataBase() {}

// Relies on find falling back to the last sample when x lies beyond it. An empty series yields the
// end pair both times, so the result equals none().
ChartPair ChartDataBase::getBounds() {
  find(-CHART_MAX);
  double first = next().first;
  find(CHART_MAX);
  double last = next().first;
  return ChartPair(first, last);
}

namespace {

// Samples before the end of the interval.
class BeforeEnd : public RunLimit {
public:
  explicit BeforeEnd(double to) : to(to) {}
  // Strictly before the end: a sample exactly at the end must be left for next(), which decides
  // whether it closes the line.
  bool within(double x) override { return x < to; }

private:
  double to;
};

}  // namespace

ChartPair ChartDataBase::getValueRange(ChartPair interval) {
  double from = interval.first, to = interval.second;
  // Starts inverted so that the first value sets both ends; if it is still inverted at the end,
  // nothing counted.
  ChartPair range(CHART_MAX, -CHART_MAX);
  if (!(fixedRange == ChartPair::none())) range = fixedRange;
  bool gapBefore = true;
  // A gap leaves the range alone and only raises the flag; a real value clears it. For the
  // interval (10, 20), samples 8:5, 12:7, 22:9 give 5 to 9, but with a gap at 15 the sample at 22
  // is not reached by a line and the result is 5 to 7.
  auto add = [&](double y) {
    if (y == CHART_MAX) {
      gapBefore = true;
      return;
    }
    if (y < range.first) range.first = y;
    if (y > range.second) range.second = y;
    gapBefore = false;
  };
  find(from);
  ChartPair p = next();
  if (!p.isEnd()) {
    bool done = false;
    if (p.first >= from) {
      add(p.second);
    } else {
      // The cursor starts before the interval: that sample counts, and so does the next.
      ChartPair q = next();
      add(p.second);
      if (q.isEnd()) {
        done = true;
      } else {
        add(q.second);
        p = q;
      }
    }
    // The first sample at or after the interval's end closes the line and counts, unless a
    // gap comes before it.
    if (p.first >= to) done = true;
    BeforeEnd beforeEnd(to);
    while (!done) {
      // The values before the end all count, read a run at a time where the series can.
      SampleRun run;
      // The extremes of a run are enough to widen the range. A series without runs returns false
      // here, and the loop advances through next() alone; otherwise next() picks up the gap, the
      // end or the closing sample that stopped the run.
      while (nextRun(beforeEnd, run) && run.count) {
        add(run.low.second);
        add(run.high.second);
        run = SampleRun();
      }
      p = next();
      if (p.isEnd() || (gapBefore && p.first >= to)) break;
      add(p.second);
      if (p.first >= to) break;
    }
  }
  if (range.first == CHART_MAX && range.second == -CHART_MAX) return ChartPair::none();
  return range;
}

double ChartDataBase::valueAt(double x) {
  find(x);
  ChartPair a = next();
  if (a.first == x) return a.second;
  ChartPair b = next();
  // The -MAX tests also catch the end pair, so an empty series or a missing second sample gives no
  // value.
  if (a.second == CHART_MAX || a.second == -CHART_MAX || b.second == CHART_MAX || b.second == -CHART_MAX)
    return CHART_MAX;
  return a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first);
}

// ---- local samples -------------------------------------------------------------------------

LocalChartData::LocalChartData(const string& n, const string& u, ChartPair fixed)
    : ChartDataBase(fixed), name(n), unit(u) {
  // Until the first find, next() reports the end.
  cursor = samples.end();
}

ostream& LocalChartData::log() { return cout << "LocalChartData(" << name << ":" << unit << "): "; }

void LocalChartData::add(double x, double value) {
  samples[x] = value;
  log() << "add " << formatDouble(x) << " " << formatDouble(value) << " " << samples.size() << endl;
  // Fired after the sample is stored, so a listener that reads the series at once finds it there.
  changed->fire(nullptr);
}

void LocalChartData::addGap() {
  if (samples.empty()) return;
  auto last = samples.last();
  if (last->value == CHART_MAX) return;
  // The gap needs a key of its own because the map holds one value per x; the tiny offset places
  // it right behind the last sample.
  samples.insert(last->key + 0.00001, CHART_MAX);
}

void LocalChartData::find(double x) {
  log() << "find " << formatDouble(x) << endl;
  // With samples at 10 and 20, both find(15) and find(25) land on 20; valueAt tells the two apart
  // by comparing the key with x.
  cursor = samples.lowerBound(x);
  if (cursor == samples.end()) cursor = samples.last();
}

ChartPair LocalChartData::next() {
  if (cursor == samples.end()) {
    log() << "getNext end" << endl;
    return ChartPair::none();
  }
  ChartPair p(cursor->key, cursor->value);
  log() << "getNext <" << formatDouble(p.first) << "," << formatDouble(p.second) << ">" << endl;
  ++cursor;
  return p;
}

double LocalChartData::valueAt(double x) {
  find(x);
  // Saved because next() moves the cursor on, and the earlier neighbour is reached by stepping
  // back from here.
  auto at = cursor;
  ChartPair a = next();
  if (a.isEnd()) return CHART_MAX;
  if (a.first == x) return a.second;
  // Past the last sample (find stays on it) or before the first: no line there.
  if (a.first < x || at == samples.begin()) return CHART_MAX;
  auto before = at;
  --before;
  if (before->value == CHART_MAX || a.second == CHART_MAX) return CHART_MAX;
  // Samples 10:100 and 20:200 at x = 15 give 100 + 100 * 5 / 10 = 150.
  return before->value + (a.second - before->value) * (x - before->key) / (a.first - before->key);
}

// ---- proxy ---------------------------------------------------------------------------------

ChartDataProxy::ChartDataProxy(const string& n, const string& t, const string& u)
    : name(n), timeUnit(t), unit(u), changed(new Dependee) {}

ChartDataProxy::~ChartDataProxy() {}

void ChartDataProxy::setInner(ChartData* series) {
  inner = series;
  changed->fire(nullptr);
}

ChartPair ChartDataProxy::getBounds() { return inner ? inner->getBounds() : ChartPair::none(); }

ChartPair ChartDataProxy::getValueRange(ChartPair interval) {
  return inner ? inner->getValueRange(interval) : ChartPair::none();
}

void ChartDataProxy::find(double x) {
  if (inner) inner->find(x);
}

ChartPair ChartDataProxy::next() { return inner ? inner->next() : ChartPair::none(); }

// Without an inner series "no value" is MAX, but a spectrum inside answers -MAX, so a caller has
// to expect both.
double ChartDataProxy::valueAt(double x) { return inner ? inner->valueAt(x) : CHART_MAX; }

double ChartDataProxy::getRange(double from, double to) { return inner ? inner->getRange(from, to) : -CHART_MAX; }

// ---- spectrum ------------------------------------------------------------------------------

SpectrumSeries::SpectrumSeries(const string& n, const string& x, const string& u)
    : name(n), xUnit(x), unit(u), from(0), to(0), width(0), inverseWidth(0), cursor(0) {}

void SpectrumSeries::setSpan(double f, double t) {
  from = f;
  to = t;
}

void SpectrumSeries::setBins(const vector<int8_t>& b) {
  bins = b;
  uint32_t n = bins.size();
  width = n ? (to - from) / n : 0;
  // Zero stands in for the inverse when there are no bins or the span is empty, which avoids a
  // division by zero.
  inverseWidth = width != 0 ? 1 / width : 0;
  cursor = n;
}

EventSource* SpectrumSeries::getDependee() { return nullDependee(); }

ChartPair SpectrumSeries::getValueRange(ChartPair) {
  int32_t lowest = NO_LEVEL, highest = -100;
  for (uint32_t i = 0; i < bins.size(); ++i) {
    int32_t b = bins[i];
    // NO_LEVEL is the largest value a signed byte holds, so it can't lower the minimum but would
    // win the maximum; only the maximum needs the test.
    if (b < lowest) lowest = b;
    if (b != NO_LEVEL && b > highest) highest = b;
  }
  return ChartPair(level((int8_t)lowest), highest);
}

void SpectrumSeries::find(double) {
  cursor = 0;
  while (cursor < bins.size() && bins[cursor] == NO_LEVEL) ++cursor;
}

// Bins -60, 127, 127, -70 read as a value, one gap, a value and the end. find skips leading
// unmeasured bins, so a walk doesn't open with a gap.
ChartPair SpectrumSeries::next() {
  uint32_t n = bins.size();
  if (cursor >= n) return ChartPair::none();
  uint32_t i = cursor++;
  if (bins[i] == NO_LEVEL) {
    while (cursor < n && bins[cursor] == NO_LEVEL) ++cursor;
    return ChartPair(CHART_MAX, CHART_MAX);
  }
  return ChartPair(from + i * width + width / 2, level(bins[i]));
}

SpectrumReading SpectrumSeries::readingAt(double x) const {
  uint32_t n = bins.size();
  if (n == 0 || x < from + width / 2 || x > to - width / 2) return SpectrumReading{SpectrumReading::NOTHING, 0, 0, 0};
  // Counted in bin widths from the first centre. With span 0 to 4 and 4 bins, x = 1.75 gives t =
  // 1.25: a quarter of the way from bin 1 to bin 2.
  double t = (x - from - width / 2) * inverseWidth;
  uint32_t i = t > 0 ? (uint32_t)t : 0;
  // The centre of the last bin (or rounding just past it).
  if (i >= n - 1) return SpectrumReading{SpectrumReading::HIGHEST, n - 1, n, 0};
  return SpectrumReading{SpectrumReading::BETWEEN, i, i + 1, t - i};
}

SpectrumReading SpectrumSeries::readingOf(double a, double b) const {
  int64_t n = bins.size();
  if (n == 0) return SpectrumReading{SpectrumReading::NOTHING, 0, 0, 0};
  // An interval narrower than a bin may contain no bin centre, so the line at its midpoint is read
  // instead.
  if (width > b - a) return readingAt((a + b) / 2);
  if (b < from || a > to) return SpectrumReading{SpectrumReading::NOTHING, 0, 0, 0};
  // Rounding selects the bins whose centres lie in the interval: with from 0 and width 1, 1.2 to
  // 3.6 gives bins 1 to 3. The end is rounded the same way, so adjoining intervals inside the span
  // don't share a bin unless one is widened to its minimum of one.
  int64_t i0 = (int64_t)((a - from) * inverseWidth + 0.5);
  if (i0 < 0) i0 = 0;
  if (i0 > n - 1) i0 = n - 1;
  int64_t iend = (int64_t)((b - from) * inverseWidth + 0.5);
  if (iend > n) iend = n;
  if (iend <= i0) iend = i0 + 1;  // the first bin at least
  return SpectrumReading{SpectrumReading::HIGHEST, (uint32_t)i0, (uint32_t)iend, 0};
}

// The indexes are used unchecked, so the reading must come from a series with the same bin count,
// and the bins must not have shrunk since.
double SpectrumSeries::levelOf(const SpectrumReading& r) const {
  switch (r.kind) {
    case SpectrumReading::HIGHEST: {
      double best = -CHART_MAX;
      for (uint32_t i = r.first; i < r.end; ++i)
        if (bins[i] != NO_LEVEL && level(bins[i]) > best) best = level(bins[i]);
      return best;
    }
    case SpectrumReading::BETWEEN: {
      const uint32_t i = r.first;
      // A line needs both ends measured; one missing neighbour means no level, even when x is
      // close to the measured one.
      if (bins[i] == NO_LEVEL || bins[i + 1] == NO_LEVEL) return -CHART_MAX;
      return level(bins[i]) + (level(bins[i + 1]) - level(bins[i])) * r.fraction;
    }
    default:
      return -CHART_MAX;
  }
}

double SpectrumSeries::valueAt(double x) { return levelOf(readingAt(x)); }

double SpectrumSeries::getRange(double a, double b) { return levelOf(readingOf(a, b)); }
