// Series of measured values: the cursor, bounds, value ranges with gaps and fixed ranges,
// interpolation, the proxy and spectra with their unmeasured bins.
#include "client/charts/core/chart_data.h"
#include "tests/client/client_test_util.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using clienttest::EventCounter;

namespace {

// Marks a gap when it stands as a sample's value. LocalChartData also answers valueAt with it
// where there is no value, while a spectrum answers with -MAX.
const double MAX = CHART_MAX;

// Moves the series' single cursor and leaves it at the end. Only isEnd stops the loop, so gaps
// land in the result beside the samples.
std::vector<ChartPair> readAll(ChartData* d, double from) {
  std::vector<ChartPair> out;
  d->find(from);
  for (ChartPair p = d->next(); !p.isEnd(); p = d->next()) out.push_back(p);
  return out;
}

// Each add writes a log line to cout, so the capture is in place before the samples go in.
Ptr<LocalChartData> series(std::initializer_list<ChartPair> samples, ChartPair fixed = ChartPair::none()) {
  Ptr<LocalChartData> d = new LocalChartData("rx", "bps", fixed);
  StreamCapture quiet(cout);
  for (const ChartPair& s : samples) d->add(s.first, s.second);
  return d;
}

// The bins split the span evenly: 100 to 108 with eight levels gives bins 1 wide. Levels are
// narrowed to int8_t, so they must lie in -128 .. 127, and 127 stands for an unmeasured bin.
Ptr<SpectrumSeries> spectrum(double from, double to, std::initializer_list<int> levels) {
  Ptr<SpectrumSeries> s = new SpectrumSeries("scan", "MHz", "dBm");
  s->setSpan(from, to);
  vector<int8_t> bins;
  for (int l : levels) bins.push_back((int8_t)l);
  s->setBins(bins);
  return s;
}

}  // namespace

TEST(LocalChartData, EmptySeries) {
  Ptr<LocalChartData> d = series({});
  StreamCapture capture(cout);
  EXPECT_EQ(d->getBounds(), ChartPair::none());
  EXPECT_EQ(d->getValueRange(ChartPair(0, 100)), ChartPair::none());
  EXPECT_TRUE(d->next().isEnd());
  EXPECT_EQ(d->valueAt(5), MAX);
  EXPECT_NE(capture.text().find("LocalChartData(rx:bps): getNext end"), std::string::npos) << capture.text();
  // With no last sample to follow, the gap is dropped and the series stays empty.
  d->addGap();
  EXPECT_EQ(d->size(), 0u);
}

TEST(LocalChartData, AddFindNextAndTheirLogLines) {
  Ptr<LocalChartData> d = new LocalChartData("rx", "bps", ChartPair::none());
  Ptr<EventCounter> counter = new EventCounter;
  Ptr<IBase> sub = subscribe(d->getDependee(), counter);
  StreamCapture capture(cout);
  d->add(10, 1);
  d->add(30, 3);
  d->add(20, 2);
  d->add(20, 2.5);  // replaces
  // The replacing add notifies as well: four events, yet only three samples.
  EXPECT_EQ(counter->fired, 4);
  EXPECT_EQ(d->size(), 3u);
  EXPECT_NE(capture.text().find("LocalChartData(rx:bps): add 20 2.5 3\n"), std::string::npos) << capture.text();
  EXPECT_EQ(d->getName(), string("rx (bps)"));
  EXPECT_EQ(d->getTimeUnit(), string("s"));
  // find between two samples: the later one; after the last: the last one.
  d->find(15);
  EXPECT_EQ(d->next(), ChartPair(20, 2.5));
  EXPECT_EQ(d->next(), ChartPair(30, 3));
  EXPECT_TRUE(d->next().isEnd());
  EXPECT_TRUE(d->next().isEnd());  // stays at the end
  // A find after the end brings the cursor back, here onto the last sample because nothing lies at
  // or after 99.
  d->find(99);
  EXPECT_EQ(d->next(), ChartPair(30, 3));
  EXPECT_NE(capture.text().find("LocalChartData(rx:bps): find 99\n"), std::string::npos);
  EXPECT_NE(capture.text().find("LocalChartData(rx:bps): getNext <30,3>\n"), std::string::npos);
  EXPECT_EQ(d->getBounds(), ChartPair(10, 30));
}

TEST(LocalChartData, GapsAreStoredOnceAfterTheLastSample) {
  Ptr<LocalChartData> d = series({{1, 5}, {2, 6}});
  Ptr<EventCounter> counter = new EventCounter;
  Ptr<IBase> sub = subscribe(d->getDependee(), counter);
  d->addGap();
  d->addGap();
  // Storing a gap does not notify subscribers, unlike add.
  EXPECT_EQ(counter->fired, 0);
  StreamCapture quiet(cout);
  std::vector<ChartPair> all = readAll(d, -MAX);
  ASSERT_EQ(all.size(), 3u);
  // The gap sits 0.00001 after the last sample (2 becomes 2.00001), which keeps it in time order.
  // The second addGap finds one already there and adds nothing.
  EXPECT_DOUBLE_EQ(all[2].first, 2.00001);
  EXPECT_EQ(all[2].second, MAX);
}

TEST(LocalChartData, ValueRanges) {
  StreamCapture quiet(cout);
  struct Case {
    const char* what;
    std::vector<ChartPair> samples;
    ChartPair fixed, interval, expected;
  } cases[] = {
      {"inside", {{1, 5}, {2, 7}, {3, 6}}, ChartPair::none(), {1, 3}, {5, 7}},
      {"fixed range holds the samples", {{1, 20}, {2, 50}}, {0, 100}, {0, 10}, {0, 100}},
      {"fixed range widened", {{1, 120}, {2, 50}}, {0, 100}, {0, 10}, {0, 120}},
      {"first sample at or after the end counts", {{1, 5}, {2, 6}, {3, 9}, {4, 100}}, ChartPair::none(), {1, 2.5}, {5, 9}},
      {"sample after a gap beyond the end does not", {{1, 5}, {2, 6}, {2.1, MAX}, {3, 9}}, ChartPair::none(), {1, 2.5}, {5, 6}},
      {"only gaps", {{1, MAX}}, ChartPair::none(), {0, 10}, ChartPair::none()},
      {"all samples before the interval: the last counts", {{1, 4}, {2, 7}}, ChartPair::none(), {3, 4}, {7, 7}},
  };
  // For the interval 1 to 2.5, reading goes on to the sample at 3, so its 9 counts while the 100
  // at 4 does not. A gap at 2.1 cuts that reach off, leaving 5 to 6. A fixed range only grows: 120
  // raises the top from 100 and the bottom stays 0.
  for (const Case& c : cases) {
    Ptr<LocalChartData> d = new LocalChartData("v", "u", c.fixed);
    // A sample added with the value MAX is a gap too, here at a time of the test's choosing.
    for (const ChartPair& s : c.samples) d->add(s.first, s.second);
    EXPECT_EQ(d->getValueRange(c.interval), c.expected)
        << c.what << ": " << d->getValueRange(c.interval).first << " " << d->getValueRange(c.interval).second;
  }
}

TEST(LocalChartData, ValueAtInterpolatesBetweenSamples) {
  Ptr<LocalChartData> d = series({{10, 100}, {20, 400}, {25, 0}, {30, MAX}, {40, 400}});
  StreamCapture quiet(cout);
  EXPECT_EQ(d->valueAt(10), 100);
  // A quarter of the way from 100 to 400: 100 + 300 * 2.5 / 10 = 175. At 21 the next pair applies:
  // 400 - 400 / 5 = 320.
  EXPECT_DOUBLE_EQ(d->valueAt(12.5), 175);  // between 10 and 20, not on the line from 20 to 25
  EXPECT_DOUBLE_EQ(d->valueAt(21), 320);
  EXPECT_EQ(d->valueAt(27), MAX);  // next to a gap
  EXPECT_EQ(d->valueAt(35), MAX);
  EXPECT_EQ(d->valueAt(50), MAX);  // after the last sample
  EXPECT_EQ(d->valueAt(5), MAX);   // before the first
}

#ifdef ZELK_NATIVE
// The call ends the process, which is why this is a death test and built only for the native
// target. The empty pattern accepts whatever message is printed.
TEST(ChartData, GetRangeOfAnOrdinarySeriesIsAProgrammingError) {
  Ptr<LocalChartData> d = series({{1, 1}});
  EXPECT_DEATH(d->getRange(0, 1), "");
}
#endif

TEST(ChartDataProxy, ForwardsAndFiresOnlyItsOwnSource) {
  Ptr<ChartDataProxy> proxy = new ChartDataProxy("Spectrum", "MHz", "dBm");
  EXPECT_EQ(proxy->getBounds(), ChartPair::none());  // no inner series yet: empty
  EXPECT_TRUE(proxy->next().isEnd());
  Ptr<EventCounter> counter = new EventCounter;
  Ptr<IBase> sub = subscribe(proxy->getDependee(), counter);
  Ptr<LocalChartData> inner = series({{1, 2}, {3, 4}});
  proxy->setInner(inner);
  // Subscribers hear of the exchanged series only. The add below changes what the proxy returns
  // without firing its dependee, so whoever needs new samples must also subscribe to the inner
  // series.
  EXPECT_EQ(counter->fired, 1);
  StreamCapture quiet(cout);
  inner->add(5, 6);
  EXPECT_EQ(counter->fired, 1);
  EXPECT_EQ(proxy->getBounds(), ChartPair(1, 5));
  EXPECT_EQ(proxy->getName(), string("Spectrum"));
  EXPECT_EQ(proxy->getTimeUnit(), string("MHz"));
  EXPECT_EQ(proxy->getValueRange(ChartPair(0, 10)), ChartPair(2, 6));
  Ptr<SpectrumSeries> s = spectrum(0, 4, {-50, -60, -70, -80});
  proxy->setInner(s);
  EXPECT_EQ(counter->fired, 2);
  // Asked only now that the inner series is a spectrum, since an ordinary one does not survive
  // getRange. The result is the strongest level in the span.
  EXPECT_EQ(proxy->getRange(0, 4), -50);
}

TEST(SpectrumSeries, CursorJoinsRunsOfUnmeasuredBinsIntoOneGap) {
  Ptr<SpectrumSeries> s = spectrum(100, 108, {127, -40, 127, 127, 127, -120, -60, 127});
  std::vector<ChartPair> all = readAll(s, 0);
  // Bin i has its centre at 100 + i + 0.5, so bin 1 reads as 101.5. The unmeasured bin at the
  // start yields no gap, the three in the middle yield one, and so does the last.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], ChartPair(101.5, -40));
  // Here a gap has MAX as its position too, unlike in LocalChartData, and still does not count as
  // the end.
  EXPECT_EQ(all[1], ChartPair(MAX, MAX));
  EXPECT_EQ(all[2], ChartPair(105.5, -100));  // below -100 reads as -100
  EXPECT_EQ(all[3], ChartPair(106.5, -60));
  EXPECT_EQ(all[4], ChartPair(MAX, MAX));
  EXPECT_EQ(s->getBounds(), ChartPair(100, 108));
  EXPECT_EQ(s->getValueRange(ChartPair()), ChartPair(-100, -40));
}

TEST(SpectrumSeries, AllUnmeasured) {
  Ptr<SpectrumSeries> s = spectrum(0, 3, {127, 127, 127});
  s->find(0);
  EXPECT_TRUE(s->next().isEnd());
  // With nothing measured the range comes out inverted, low 127 above high -100, instead of
  // none(). Callers have to expect low > high.
  EXPECT_EQ(s->getValueRange(ChartPair()), ChartPair(127, -100));
  EXPECT_EQ(s->getRange(0, 3), -MAX);
  Ptr<SpectrumSeries> empty = spectrum(0, 3, {});
  empty->find(0);
  EXPECT_TRUE(empty->next().isEnd());
  EXPECT_EQ(empty->valueAt(1), -MAX);
  EXPECT_EQ(empty->getRange(0, 3), -MAX);
}

TEST(SpectrumSeries, ValueAtAndRange) {
  // bins of width 2 from 0: centres 1, 3, 5, 7
  Ptr<SpectrumSeries> s = spectrum(0, 8, {-10, -20, 127, -40});
  struct Case {
    double x, expected;
  } at[] = {{0.5, -MAX}, {1, -10}, {2, -15}, {2.5, -17.5}, {3.5, -MAX}, {6, -MAX}, {7, -40}, {7.5, -MAX}};
  // Values are interpolated between bin centres: 2.5 lies three quarters of the way from 1 to 3,
  // so -10 - 10 * 0.75 = -17.5. Outside the outermost centres, as at 0.5 and 7.5, or beside an
  // unmeasured bin there is no value, but the exact centre 7 needs no neighbour.
  for (const Case& c : at) EXPECT_DOUBLE_EQ(s->valueAt(c.x), c.expected) << c.x;
  struct RangeCase {
    double a, b, expected;
  } ranges[] = {
      {0, 8, -10},      // every bin
      {2.2, 8, -20},    // from the second bin on
      {4.2, 5.8, -MAX}, // only the unmeasured bin
      {1.6, 2.4, -15},  // narrower than a bin: the value at the middle
      {-10, -4, -MAX},  // outside the span
      {9, 12, -MAX},
      {-4, 1.5, -10},   // starts before the span: at least the first bin counts
  };
  // The highest level of the bins counts. From 1.6 to 2.4 the interval touches the bins of -10 and
  // -20 but is narrower than one, so the result is valueAt(2) = -15, not -10.
  for (const RangeCase& c : ranges) EXPECT_DOUBLE_EQ(s->getRange(c.a, c.b), c.expected) << c.a << " " << c.b;
  // Repeated calls must return the same object, or a subscriber could be attached to one that is
  // never fired.
  EXPECT_EQ(s->getDependee(), s->getDependee());
}
