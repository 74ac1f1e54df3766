// Reading a data source's values a run at a time: the runs hold exactly the samples that
// reading one by one gives, value ranges and drawn paths come out the same either way, the
// value summaries follow new and expiring rows without being rebuilt, and rows the chart
// cannot place (not a number, infinite, the series' markers) read as gaps. The rows go
// straight into the four indexes of a series without a session.
#include "client/charts/core/db_chart_data.h"
#include "client/charts/core/series_painter.h"
#include "common/dbobjs.h"
#include "tests/client/client_test_util.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace chart_runs_test {

namespace {

const uint32_t SOURCE = 5;
const uint32_t B = 1699999200;  // a midnight
const double MAX = CHART_MAX;

struct Row {
  uint32_t time;
  double value;
};

std::string record(uint32_t source, uint32_t time, double value) {
  uint8_t r[16];
  writeBE32(r, source);
  writeBE32(r + 4, time);
  uint64_t bits;
  memcpy(&bits, &value, 8);
  writeBE64(r + 8, bits);
  return std::string((const char*)r, 16);
}

// The rows of one level, newest first as the server sends them.
std::string newestFirst(std::vector<Row> rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
  std::string out;
  for (const Row& r : rows) out += record(SOURCE, r.time, r.value);
  return out;
}

void fill(DBChartData* d, uint32_t level, const std::string& rows) {
  SortedIndex* index = d->index(level);
  index->reset();
  index->load((const uint8_t*)rows.data(), (uint32_t)rows.size());
  index->loaded();
}

// The same series read only sample by sample: its own find and next, no runs. The
// reference of every comparison here.
struct OneByOne : ChartDataBase {
  Ptr<ChartData> inner;
  explicit OneByOne(ChartData* d) : ChartDataBase(ChartPair::none()), inner(d) {}
  string getName() override { return inner->getName(); }
  string getUnit() override { return inner->getUnit(); }
  void find(double x) override { inner->find(x); }
  ChartPair next() override { return inner->next(); }
};

Ptr<OneByOne> oneByOne(ChartData* d) { return Ptr<OneByOne>(new OneByOne(d)); }

std::vector<ChartPair> readFrom(ChartData* d, double from) {
  std::vector<ChartPair> out;
  d->find(from);
  for (ChartPair s = d->next(); !s.isEnd(); s = d->next()) out.push_back(s);
  return out;
}

struct Below : RunLimit {
  double end;
  explicit Below(double e) : end(e) {}
  bool within(double x) override { return x < end; }
};

// Random levels: raw rows every 30 s for some hours, 10-minute rows further back, and so
// on, with a few gaps of each kind among the values.
Ptr<DBChartData> randomSeries(std::mt19937& rng, bool withGaps) {
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  std::uniform_real_distribution<double> value(-50, 150);
  std::uniform_int_distribution<int> pick(0, 99);
  const double odd[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), MAX, -MAX};
  auto v = [&]() { return withGaps && pick(rng) < 3 ? odd[pick(rng) % 5] : std::round(value(rng) * 4) / 4; };
  const uint32_t steps[4] = {30, 600, 7200, 86400};
  const uint32_t counts[4] = {uint32_t(200 + pick(rng) * 40), uint32_t(100 + pick(rng) * 2), uint32_t(50 + pick(rng)),
                              uint32_t(10 + pick(rng) / 4)};
  const uint32_t newest = B + 40 * 86400;
  for (uint32_t l = 0; l < 4; ++l) {
    std::vector<Row> rows;
    uint32_t t = newest - (l ? steps[l] / 2 : 0);
    for (uint32_t i = 0; i < counts[l]; ++i, t -= steps[l]) rows.push_back({t - t % (l ? steps[l] : 1), v()});
    fill(d, l, newestFirst(rows));
  }
  return d;
}

struct Recorder : SeriesCanvas {
  std::ostringstream out;
  void moveTo(int32_t x, int32_t y) override { out << "M" << x << "," << y << " "; }
  void lineTo(int32_t x, int32_t y) override { out << "L" << x << "," << y << " "; }
  void fillRun(int32_t startX, int32_t endX, int32_t bottom) override { out << "F" << startX << "-" << endX << " "; }
  void dropRun() override { out << "D "; }
};

std::string paint(ChartData* d, double xmin, double xmax, double ymin, double xscale, double yscale) {
  Recorder r;
  SeriesPainter p(&r, 40, 300, xscale, yscale);
  paintSeries(d, xmin, xmax, ymin, p);
  return r.out.str();
}

}  // namespace

TEST(ChartRuns, RunsHoldExactlyTheSamplesReadOneByOne) {
  std::mt19937 rng(11);
  for (int round = 0; round < 10; ++round) {
    Ptr<DBChartData> d = randomSeries(rng, round % 2 == 1);
    const std::vector<ChartPair> whole = readFrom(d, -MAX);
    ASSERT_GT(whole.size(), 100u);
    const double first = whole.front().first, last = whole.back().first;
    std::uniform_real_distribution<double> at(first - 1000, last + 1000);
    for (int k = 0; k < 8; ++k) {
      const double from = at(rng), step = std::fabs(at(rng) - from) / 50 + 1;
      const std::vector<ChartPair> all = readFrom(d, from);
      // Runs below ever later limits, one sample read in between when a run is empty: the
      // samples covered are those one by one reading gives, each run's first, last and
      // extremes those of its samples.
      std::vector<ChartPair> covered;
      d->find(from);
      double limit = from;
      for (;;) {
        limit += step;
        Below below(limit);
        SampleRun run;
        ASSERT_TRUE(d->nextRun(below, run));
        if (run.count) {
          const size_t q = covered.size();
          ASSERT_LE(q + run.count, all.size());
          ASSERT_EQ(all[q], run.first);
          ASSERT_EQ(all[q + run.count - 1], run.last);
          ASSERT_LT(run.last.first, limit);
          double low = MAX, high = -MAX;
          for (size_t r = q; r < q + run.count; ++r) {
            ASSERT_NE(all[r].second, MAX) << "a gap inside a run";
            low = std::min(low, all[r].second);
            high = std::max(high, all[r].second);
            covered.push_back(all[r]);
          }
          ASSERT_EQ(low, run.low.second);
          ASSERT_EQ(high, run.high.second);
          continue;
        }
        ChartPair s = d->next();
        if (s.isEnd()) break;
        covered.push_back(s);
      }
      ASSERT_EQ(covered.size(), all.size()) << "round " << round << " from " << from;
      for (size_t q = 0; q < covered.size(); ++q) ASSERT_EQ(covered[q], all[q]) << q;
    }
  }
}

TEST(ChartRuns, ValueRangesAndDrawnPathsAreTheSameReadEitherWay) {
  std::mt19937 rng(5);
  for (int round = 0; round < 14; ++round) {
    Ptr<DBChartData> d = randomSeries(rng, round % 3 == 0);
    Ptr<OneByOne> plain = oneByOne(d);
    const ChartPair bounds = d->getBounds();
    const double first = bounds.first, last = bounds.second;
    std::uniform_real_distribution<double> at(first - 5000, last + 5000);
    std::uniform_real_distribution<double> scale(0.00001, 2);
    for (int k = 0; k < 25; ++k) {
      double a = at(rng), b = at(rng);
      if (a > b) std::swap(a, b);
      ChartPair interval(a, b);
      ASSERT_EQ(d->getValueRange(interval), plain->getValueRange(interval)) << round << " " << a << " " << b;
      // The path painted at any scale: the same points reach the canvas.
      double xs = std::min(scale(rng), 2000 / (b - a)), ys = scale(rng) * 3;
      std::string byRuns = paint(d, a, b, -50, xs, ys), byOne = paint(plain, a, b, -50, xs, ys);
      ASSERT_TRUE(byRuns == byOne) << round << " " << a << " " << b << ": " << byRuns.size() << " and "
                                   << byOne.size() << " characters";
    }
    // The whole series, as the "all" interval shows it.
    ASSERT_EQ(d->getValueRange(bounds), plain->getValueRange(bounds));
    ASSERT_TRUE(paint(d, first, last, -50, 900 / (last - first), 1) == paint(plain, first, last, -50, 900 / (last - first), 1));
  }
}

TEST(ChartRuns, AColumnOfManySamplesCostsOneRun) {
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  std::vector<Row> rows;
  for (uint32_t i = 0; i < 100000; ++i) rows.push_back({B + i * 30, (double)(i % 97)});
  fill(d, 0, newestFirst(rows));
  // 100,000 samples over 100 columns: the path has at most four points a column.
  std::string path = paint(d, B, B + 99999 * 30, 0, 100.0 / (99999 * 30), 1);
  EXPECT_LE(std::count(path.begin(), path.end(), 'L'), 400) << path.substr(0, 200);
  EXPECT_TRUE(path == paint(oneByOne(d), B, B + 99999 * 30, 0, 100.0 / (99999 * 30), 1));
}

TEST(ChartRuns, SummariesFollowNewAndExpiringRowsWithoutRebuilding) {
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  std::vector<Row> rows;
  for (uint32_t i = 0; i < 5000; ++i) rows.push_back({B + i * 30, (double)(i % 50)});
  fill(d, 0, newestFirst(rows));
  ChartPair bounds = d->getBounds();
  EXPECT_EQ(d->getValueRange(bounds), ChartPair(0, 49));
  EXPECT_EQ(d->summaryRebuilds(0), 1u);
  // New values at the newest end, the oldest ones going: the server's live table.
  for (uint32_t i = 5000; i < 5200; ++i) {
    std::string add = record(SOURCE, B + i * 30, i == 5100 ? 500.0 : 7.0);
    d->index(0)->insert((const uint8_t*)add.data(), 16);
    std::string old = record(SOURCE, B + (i - 5000) * 30, (double)((i - 5000) % 50));
    d->index(0)->remove((const uint8_t*)old.data(), 16);
    if (i % 50 == 0) {
      ChartPair now = d->getBounds();
      ASSERT_EQ(d->getValueRange(now), oneByOne(d)->getValueRange(now)) << i;
    }
  }
  EXPECT_EQ(d->getValueRange(d->getBounds()), ChartPair(0, 500));
  EXPECT_EQ(d->summaryRebuilds(0), 1u);
  // A row in between: summarised again at the next reading.
  std::string between = record(SOURCE, B + 3000 * 30 + 7, -9);
  d->index(0)->insert((const uint8_t*)between.data(), 16);
  EXPECT_EQ(d->getValueRange(d->getBounds()), ChartPair(-9, 500));
  EXPECT_EQ(d->summaryRebuilds(0), 2u);
}

// Rows of one time twice or more (the index keeps them all, newest first among them, and
// a removal takes the newest): removing one of them from the oldest end of the series is
// not the oldest row leaving, and the value range still holds the ones that stay.
TEST(ChartRuns, ARemovedRowOfATimeThatStaysIsNotTheOldestLeaving) {
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  std::vector<Row> rows = {{B, -57}, {B + 30, 74}};
  fill(d, 0, newestFirst(rows));
  EXPECT_EQ(d->getValueRange(d->getBounds()), ChartPair(-57, 74));
  // More rows of the oldest time, among them the lowest value, then the newest of them goes.
  for (double v : {-110.0, -115.0, -110.0, 101.0}) {
    std::string add = record(SOURCE, B, v);
    d->index(0)->insert((const uint8_t*)add.data(), 16);
  }
  // Read once, so that the summary holds them all when one goes.
  EXPECT_EQ(d->getValueRange(ChartPair(B - 100, B + 100)), oneByOne(d)->getValueRange(ChartPair(B - 100, B + 100)));
  std::string gone = record(SOURCE, B, 101);
  d->index(0)->remove((const uint8_t*)gone.data(), 16);
  ASSERT_EQ(d->rowCount(0), 5u);
  for (ChartPair interval : {ChartPair(B - 100, B + 100), d->getBounds(), ChartPair(0, B + 1000)})
    EXPECT_EQ(d->getValueRange(interval), oneByOne(d)->getValueRange(interval)) << interval.first << " " << interval.second;
}

TEST(ChartRuns, ValuesTheChartCannotPlaceReadAsGaps) {
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  const double odd[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), MAX, -MAX};
  std::vector<Row> rows = {{B, 1}, {B + 30, odd[0]}, {B + 60, 2}, {B + 90, odd[1]}, {B + 120, 3},
                           {B + 150, odd[2]}, {B + 180, 4}, {B + 210, odd[3]}, {B + 240, 5}, {B + 270, odd[4]},
                           {B + 300, 6}};
  fill(d, 0, newestFirst(rows));
  d->find(0);
  std::vector<double> values;
  for (ChartPair s = d->next(); !s.isEnd(); s = d->next()) values.push_back(s.second);
  EXPECT_EQ(values, (std::vector<double>{1, MAX, 2, MAX, 3, MAX, 4, MAX, 5, MAX, 6}));
  // The range stays finite (the last sample, on the interval's end after a gap, does not
  // count), and each value stands alone between gaps: six runs of one point, none drawn.
  EXPECT_EQ(d->getValueRange(d->getBounds()), ChartPair(1, 5));
  EXPECT_EQ(paint(d, B, B + 300, 0, 1, 1), "M40,299 D M100,298 D M160,297 D M220,296 D M280,295 D M340,294 D ");
}

TEST(ChartRuns, RowsOutOfOrderAreSortedWhenTheLoadCompletes) {
  Ptr<DBChartData> d(new DBChartData(nullptr, SOURCE));
  std::string rows = record(SOURCE, B + 60, 3) + record(SOURCE, B, 1) + record(SOURCE, B + 30, 2);
  StreamCapture capture(cout);
  fill(d, 0, rows);
  EXPECT_NE(capture.text().find("SortedIndex(bySourceID): 1 of 3 records arrived out of the index's order; sorted"),
            std::string::npos)
      << capture.text();
  d->find(0);
  EXPECT_EQ(d->next(), ChartPair(B, 1));
  EXPECT_EQ(d->next(), ChartPair(B + 30, 2));
  EXPECT_EQ(d->next(), ChartPair(B + 60, 3));
  EXPECT_TRUE(d->next().isEnd());
}

}  // namespace chart_runs_test
