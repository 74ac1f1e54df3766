// The data of a spectral scan: the waterfall history's levels of maxima (with a driven
// clock for the 30 ms notices), the level chosen for a spacing, the density counts of a
// moving time window against counts made from scratch, and the interference bands.
#include "client/charts/core/scan_data.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace clienttest;

TEST(SpectrumLine, ChangesAreAnnouncedOncePerThirtyMilliseconds) {
  // The driven clock is declared before the objects that may set timers on it, so it is destroyed
  // after them.
  DrivenTimers timers;
  Ptr<SpectrumLine> line = new SpectrumLine("max");
  EXPECT_EQ(line->getName(), string("max"));
  EXPECT_EQ(line->getTimeUnit(), string("hz"));
  EXPECT_EQ(line->getUnit(), string("dbm"));
  Ptr<EventCounter> counter = new EventCounter;
  Ptr<IBase> sub = subscribe(line->getDependee(), counter);
  line->changed();
  line->changed();
  line->changed();
  // No notice goes out at the first change: the count is still 0 after 29 ms, and the 30th
  // millisecond brings one notice for all three changes.
  timers.tick(29);
  EXPECT_EQ(counter->fired, 0);
  timers.tick(1);
  EXPECT_EQ(counter->fired, 1);
}

TEST(WaterfallHistory, LevelsKeepTheMaximaOfThreeToTheK) {
  DrivenTimers timers;
  Ptr<WaterfallHistory> h = new WaterfallHistory;
  // Nine samples are 3 * 3, so level 1 gets three aggregates, level 2 one, and level 3 none, as it
  // needs 27. Bin 0 falls from -50, bin 1 is measured only in sample 4, and bin 3 only in the even
  // samples, rising from -70 to -62 at i = 8.
  for (int i = 0; i < 9; ++i)
    h->addSample(100 + i, 2.4e9, 2.5e9, levels({-50 - i, i == 4 ? -10 : 127, -90, (i % 2) ? 127 : -70 + i}));
  EXPECT_EQ(h->level(0)->size(), 9u);
  EXPECT_EQ(h->level(1)->size(), 3u);
  EXPECT_EQ(h->level(2)->size(), 1u);
  EXPECT_EQ(h->level(3)->size(), 0u);
  // Level 2 holds the per-bin maximum of all nine at their mean time; 127 never wins.
  SpectrumTimeSeries* l2 = h->level(2);
  l2->find(0);
  TimedSpectrum s = l2->next();
  ASSERT_TRUE(s.spectrum);
  // The mean of 100 .. 108 is 104. The cursor hands out times with timeBase added, so it is taken
  // off before comparing.
  EXPECT_DOUBLE_EQ(s.time - l2->timeBase, 104);
  EXPECT_EQ(s.spectrum->getBins()[0], -50);
  EXPECT_EQ(s.spectrum->getBins()[1], -10);
  EXPECT_EQ(s.spectrum->getBins()[2], -90);
  EXPECT_EQ(s.spectrum->getBins()[3], -62);
  EXPECT_EQ(s.spectrum->getName(), string("max"));
  EXPECT_EQ(s.spectrum->getBounds(), ChartPair(2.4e9, 2.5e9));
  EXPECT_FALSE(l2->next().spectrum);
  // Level 1's second aggregate is samples 3..5 at their mean 104.
  SpectrumTimeSeries* l1 = h->level(1);
  l1->find(0);
  l1->next();
  TimedSpectrum second = l1->next();
  EXPECT_DOUBLE_EQ(second.time - l1->timeBase, 104);
  EXPECT_EQ(second.spectrum->getBins()[1], -10);
  // Past the last spectrum the cursor goes back to the first.
  l1->find(1e12);
  // 101 is the mean of the times 100, 101 and 102, the first aggregate.
  EXPECT_DOUBLE_EQ(l1->next().time - l1->timeBase, 101);
}

TEST(WaterfallHistory, ANewBandFlushesEveryLevelFirst) {
  DrivenTimers timers;
  Ptr<WaterfallHistory> h = new WaterfallHistory;
  h->addSample(1, 100, 200, levels({-40, -40}));
  h->addSample(2, 100, 200, levels({-30, -30}));
  EXPECT_EQ(h->level(1)->size(), 0u);
  // The change of band ends the unfinished group; otherwise levels of different frequencies would
  // be merged bin by bin. This sample then starts a new group in the band 300 .. 400.
  h->addSample(3, 300, 400, levels({-20, -20, -20}));
  // The two pending samples were flushed as aggregates of the old band.
  EXPECT_EQ(h->level(1)->size(), 1u);
  // Even level 5, which normally needs 243 samples for one spectrum, gets its partial aggregate.
  EXPECT_EQ(h->level(5)->size(), 1u);
  h->level(1)->find(0);
  SpectrumSeries* old = h->level(1)->next().spectrum;
  EXPECT_EQ(old->getBounds(), ChartPair(100, 200));
  EXPECT_EQ(old->getBins()[0], -30);
  // A shorter spectrum in the same band merges only over its own bins.
  h->addSample(4, 300, 400, levels({-10}));
  // This completes the group of samples 3, 4 and 5. Bin 0 is the maximum of -20, -10 and -60; bin
  // 2 has no value from sample 4, so it is the maximum of -20 and -60.
  h->addSample(5, 300, 400, levels({-60, -60, -60}));
  h->level(1)->find(0);
  // Steps over the aggregate of the old band, which still comes first.
  h->level(1)->next();
  SpectrumSeries* merged = h->level(1)->next().spectrum;
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->getBins().size(), 3u);
  EXPECT_EQ(merged->getBins()[0], -10);
  EXPECT_EQ(merged->getBins()[2], -20);
}

TEST(WaterfallHistory, LevelChoiceAndDropOldest) {
  DrivenTimers timers;
  Ptr<WaterfallHistory> h = new WaterfallHistory;
  // One sample a second gives levels 0 to 5 sizes of 300, 100, 33, 11, 3 and 1.
  for (int i = 0; i < 300; ++i) h->addSample(i, 0, 10, levels({-50}));
  // A spacing finer than the samples' own 1 s still gets level 0. Otherwise the coarsest level
  // whose spacing does not exceed the one asked is taken: 5 lies between 3 and 9, 10 between 9 and
  // 27.
  h->find(0, 0.5);
  EXPECT_EQ(h->levelInUse(), 0u);
  h->find(0, 5);  // level 1 spectra lie about 3 s apart, level 2 about 9 s
  EXPECT_EQ(h->levelInUse(), 1u);
  h->find(0, 10);
  EXPECT_EQ(h->levelInUse(), 2u);
  h->find(0, 1e9);  // level 5 holds one spectrum: no spacing of its own
  EXPECT_EQ(h->levelInUse(), 4u);
  EXPECT_EQ(h->getBounds(), h->level(0)->getBounds());
  h->dropOldest();
  // The size is read after dropOldest, so an equal size after the next sample means that an old
  // spectrum made room for it.
  uint32_t before = h->level(0)->size();
  h->addSample(300, 0, 10, levels({-50}));
  EXPECT_EQ(h->level(0)->size(), before);
}

TEST(DensityHistogram, RowsOfLevels) {
  // Row r takes levels from -(r + 1) up to but not including -r: -50.5 lies in -51 .. -50 and goes
  // to row 50. Levels of 0 and above, or below -100, have no row and give -1.
  EXPECT_EQ(DensityHistogram::rowOf(-1), 99 - 99);
  EXPECT_EQ(DensityHistogram::rowOf(-0.5), 0);
  EXPECT_EQ(DensityHistogram::rowOf(-100), 99);
  EXPECT_EQ(DensityHistogram::rowOf(-50.5), 50);
  EXPECT_EQ(DensityHistogram::rowOf(0), -1);
  EXPECT_EQ(DensityHistogram::rowOf(5), -1);
  EXPECT_EQ(DensityHistogram::rowOf(-101), -1);
  EXPECT_EQ(DensityHistogram::rowOf(-CHART_MAX), -1);
}

TEST(DensityHistogram, MovingWindowMatchesCountsFromScratch) {
  DrivenTimers timers;
  Ptr<SpectrumTimeSeries> source = new SpectrumTimeSeries;
  std::mt19937 rng(3);
  const uint32_t BINS = 8;
  for (int i = 0; i < 60; ++i) {
    Ptr<SpectrumSeries> s = new SpectrumSeries("max", "hz", "dbm");
    s->setSpan(0, 800);
    vector<int8_t> v;
    // Measured levels run from 0 down to -109, so some fall outside the rows at both ends and must
    // be left out of the counts.
    for (uint32_t b = 0; b < BINS; ++b) v.push_back(rng() % 7 == 0 ? 127 : (int8_t)-(int)(rng() % 110));
    if (i == 30)  // counts as a spectrum, adds to no cell
      for (uint32_t b = 0; b < BINS; ++b) v[b] = 127;
    s->setBins(v);
    source->insert(i * 10, s);
  }
  Ptr<DensityHistogram> d = new DensityHistogram(source);
  EXPECT_EQ(d->getFrequencyRange(), ChartPair(0, 800));
  d->init(BINS, 0, 800);
  auto fromScratch = [&](double a, double b, uint32_t& n) {
    std::vector<uint32_t> c(BINS * DensityHistogram::ROWS, 0);
    n = 0;
    for (auto it = source->spectra.begin(); it != source->spectra.end(); ++it) {
      // Both ends of the window are inclusive.
      if (it->key < a || it->key > b) continue;
      ++n;
      for (uint32_t bin = 0; bin < BINS; ++bin) {
        int32_t row = DensityHistogram::rowOf(it->value->getRange(bin * 100.0, bin * 100.0 + 100.0));
        // A row of -1 has to be skipped, as it would index before the start of the counts.
        if (row >= 0) c[bin + row * BINS]++;
      }
    }
    return c;
  };
  // The windows are applied in turn to one histogram, so each starts from the counts the last one
  // left: overlapping, shrinking, jumping clear, covering everything, a single time, and a
  // reversed range that holds nothing.
  double windows[][2] = {{0, 100}, {50, 300}, {250, 260}, {400, 590}, {-100, 1e9}, {280, 320}, {0, 0}, {100, 90}};
  for (auto& w : windows) {
    d->setTimeRange(w[0], w[1]);
    double a = std::max(w[0], 0.0), b = std::min(w[1], 590.0);
    uint32_t n;
    std::vector<uint32_t> expected = fromScratch(a, b, n);
    EXPECT_EQ(d->spectrumCount(), n) << w[0] << " " << w[1];
    std::vector<uint32_t> got(d->getCounts().begin(), d->getCounts().end());
    EXPECT_EQ(got, expected) << w[0] << " " << w[1];
  }
  // Spectra the source drops are taken out when the window moves next.
  d->setTimeRange(0, 100);
  source->removeOldest();
  // The same range is set again on purpose: the call must still notice the dropped spectrum. The
  // window held eleven spectra, at 0, 10 .. 100, and loses the one at 0.
  d->setTimeRange(0, 100);
  EXPECT_EQ(d->spectrumCount(), 10u);
}

TEST(DensityHistogram, EveryColumnCountsItsOwnBinsLevelTheFirstAndLastIncluded) {
  DrivenTimers timers;
  Ptr<SpectrumTimeSeries> source = new SpectrumTimeSeries;
  const int8_t levels[] = {-10, -20, -30, -40, -50};
  for (int i = 0; i < 3; ++i) {
    Ptr<SpectrumSeries> s = new SpectrumSeries("max", "hz", "dbm");
    s->setSpan(1000, 1500);
    s->setBins(vector<int8_t>(levels, levels + 5));
    source->insert(i, s);
  }
  Ptr<DensityHistogram> d = new DensityHistogram(source);
  d->init(5, 1000, 1500);
  d->setTimeRange(0, 2);
  ASSERT_EQ(d->spectrumCount(), 3u);
  // Each bin has its own level, so a column that read its neighbour's bin would show up. Bin 0 at
  // -10 must hold 3 in row 9 and bin 4 at -50 must hold 3 in row 49, with 0 in the other rows.
  for (uint32_t bin = 0; bin < 5; ++bin) {
    const int32_t row = DensityHistogram::rowOf(levels[bin]);
    for (uint32_t r = 0; r < DensityHistogram::ROWS; ++r)
      EXPECT_EQ(d->count(bin, r), (int32_t)r == row ? 3u : 0u) << "bin " << bin << " row " << r;
  }
}

TEST(InterferenceBands, CursorAndLabels) {
  Ptr<InterferenceBands> bands = new InterferenceBands;
  vector<InterferenceRecord> r;
  r.push_back(InterferenceRecord{3, 1, 2440000, 2460000});
  r.push_back(InterferenceRecord{9, 4, 5000000, 5010000});
  bands->setRecords(r);
  // Before the first advance the cursor stands on no record, and the interval is reversed, its
  // start above its end.
  EXPECT_EQ(bands->interval(), ChartPair(CHART_MAX, -CHART_MAX));
  EXPECT_EQ(bands->label(), string());
  bands->advance();
  // Records hold kilohertz and intervals come out in hertz: 2440000 becomes 2.44e9.
  EXPECT_EQ(bands->interval(), ChartPair(2.44e9, 2.46e9));
  EXPECT_EQ(bands->label(), string("Microwave oven (1)"));
  bands->advance();
  // Class 9 has no name of its own and reads "none"; the number in brackets is the record's second
  // field.
  EXPECT_EQ(bands->label(), string("none (4)"));
  bands->advance();
  EXPECT_EQ(bands->label(), string());
  bands->reset();
  // After reset the cursor is again before the first record, so an advance is needed to reach it.
  bands->advance();
  EXPECT_EQ(bands->label(), string("Microwave oven (1)"));
  EXPECT_EQ(interferenceClassName(6), string("WiFi"));
}
