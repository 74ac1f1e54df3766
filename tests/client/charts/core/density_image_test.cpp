// The density picture computed from a histogram: percentages per pixel through the colour
// scale, cells summed into smaller images, a window without spectra, and a known
// interference band showing where it was put.
#include "client/charts/core/density_image.h"
#include "tests/client/charts/core/scan_test_util.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

using namespace clienttest;
using namespace scantest;

namespace {

// The density scale's ends as the spectral scan window has them: 0 % white, 15 % and above
// red; between them a table entry (one colour here).
struct Scale {
  uint32_t table[256];
  WaterfallColours colours;
  Scale() {
    for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF00C0C0;
    colours.table = table;
    colours.first = 0;
    colours.last = 15;
    colours.inverseStep = 255.0 / 15;
    colours.firstColour = 0xFFFFFFFF;
    colours.lastColour = 0xFFFF0000;
  }
};

// 20 spectra of 50 bins over 2400-2500 MHz: -90 dBm everywhere, and -40 dBm in bins 20-24
// (a band at 2440-2450 MHz) in every spectrum.
Ptr<SpectrumTimeSeries> bandSource() {
  Ptr<SpectrumTimeSeries> source = new SpectrumTimeSeries;
  for (uint32_t i = 0; i < 20; ++i) {
    Ptr<SpectrumSeries> s = new SpectrumSeries("max", "hz", "dbm");
    s->setSpan(2400e6, 2500e6);
    vector<int8_t> v;
    for (uint32_t b = 0; b < 50; ++b) v.push_back(b >= 20 && b < 25 ? -40 : -90);
    s->setBins(v);
    source->insert(i, s);
  }
  return source;
}

}  // namespace

TEST(DensityImage, TheInterferenceBandIsWhereItWasPut) {
  Scale scale;
  Ptr<SpectrumTimeSeries> source = bandSource();
  Ptr<DensityHistogram> d = new DensityHistogram(source);
  d->init(50, 2400e6, 2500e6);
  DensityImage image;
  computeDensityImage(d, 0, 19, scale.colours, 50, 100, image);
  ASSERT_EQ(image.pixels.size(), 5000u);
  EXPECT_EQ(d->spectrumCount(), 20u);
  // Every spectrum reached -40 dBm (row 39) in the band: 100 % there, the last colour. A
  // bin's level is read at its lower edge, between the centres of the bins around it: the
  // first bin has none, and the band's edge bins read a level between -40 and -90.
  for (int32_t x = 1; x < 50; ++x) {
    if (x == 20 || x == 25) continue;
    uint32_t at40 = image.pixels[39 * 50 + x], at90 = image.pixels[89 * 50 + x];
    bool inBand = x >= 20 && x < 25;
    EXPECT_EQ(at40, inBand ? 0xFFFF0000u : 0xFFFFFFFFu) << x;
    EXPECT_EQ(at90, inBand ? 0xFFFFFFFFu : 0xFFFF0000u) << x;
  }
  // A level nobody reached: 0 %, white.
  EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
}

TEST(DensityImage, SmallerImagesSumTheirCellsAndAnEmptyWindowIsZeroPercent) {
  Scale scale;
  Ptr<SpectrumTimeSeries> source = bandSource();
  Ptr<DensityHistogram> d = new DensityHistogram(source);
  d->init(50, 2400e6, 2500e6);
  DensityImage image;
  computeDensityImage(d, 0, 19, scale.colours, 10, 10, image);
  ASSERT_EQ(image.pixels.size(), 100u);
  // Bins 21-24 fall into column 4; rows 30-39 into row 3: 5 cells of 100 %.
  EXPECT_EQ(image.pixels[3 * 10 + 4], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
  // The window before the first spectrum holds none: white, not a division by zero.
  Ptr<DensityHistogram> empty = new DensityHistogram(new SpectrumTimeSeries);
  empty->init(50, 2400e6, 2500e6);
  computeDensityImage(empty, 0, 10, scale.colours, 20, 20, image);
  for (uint32_t p : image.pixels) ASSERT_EQ(p, 0xFFFFFFFFu);
  computeDensityImage(d, 0, 19, scale.colours, 0, 10, image);
  EXPECT_EQ(image.pixels.size(), 0u);
}

TEST(DensityImage, AHalfWindowHalvesThePercentages) {
  Scale scale;
  Ptr<SpectrumTimeSeries> source = bandSource();
  // Ten more spectra without the band.
  for (uint32_t i = 20; i < 40; ++i) {
    Ptr<SpectrumSeries> s = new SpectrumSeries("max", "hz", "dbm");
    s->setSpan(2400e6, 2500e6);
    vector<int8_t> v;
    for (uint32_t b = 0; b < 50; ++b) v.push_back(-90);
    s->setBins(v);
    source->insert(i, s);
  }
  Ptr<DensityHistogram> d = new DensityHistogram(source);
  d->init(50, 2400e6, 2500e6);
  DensityImage image;
  computeDensityImage(d, 0, 39, scale.colours, 50, 100, image);
  EXPECT_EQ(d->spectrumCount(), 40u);
  // 50 % in the band at -40: still above the last point (15 %).
  EXPECT_EQ(image.pixels[39 * 50 + 22], 0xFFFF0000u);
  // The window moved past the band's spectra: none reached -40 any more.
  computeDensityImage(d, 20, 39, scale.colours, 50, 100, image);
  EXPECT_EQ(d->spectrumCount(), 20u);
  EXPECT_EQ(image.pixels[39 * 50 + 22], 0xFFFFFFFFu);
}

namespace {

// Spectra a millisecond apart over the histogram's band, or (every fourth) over another band
// or bin count; levels of a noise floor with a band of strong signals, or anywhere in a byte.
struct DensityCase {
  uint32_t seed;
  uint32_t spectra, bins;
  double from, to;
  uint32_t otherBins;  // 0: none
  double otherFrom, otherTo;
  uint32_t histogramBins;  // the histogram's own bins over from .. to
  uint32_t unmeasuredPercent;
  bool fullRange;
};

}  // namespace

// The counts and pictures of many histograms, hashed as a moving window goes back and forth
// over them: the cells each spectrum adds (its level read per bin through the range
// reading) and the pictures of several sizes, kept bit for bit by any faster way.
TEST(DensityImage, TheCountsAndPicturesOfManyHistogramsStayTheSame) {
  DrivenTimers timers;
  const DensityCase cases[] = {
      // A 5 GHz scan: 1,200 bins, the histogram of the same bins.
      {1, 400, 1200, 4800e6, 6000e6, 0, 0, 0, 1200, 0, false},
      {2, 300, 1200, 4800e6, 6000e6, 0, 0, 0, 1200, 5, true},
      // Fewer bins than the histogram's: levels read between the bins' centres.
      {3, 200, 100, 2400e6, 2500e6, 0, 0, 0, 333, 3, false},
      // More bins than the histogram's, and spectra of another band and bin count.
      {4, 300, 500, 2400e6, 2500e6, 77, 2410e6, 2480e6, 120, 4, true},
      {5, 300, 1200, 4800e6, 6000e6, 1150, 4800e6, 6000e6, 1200, 0, true},
      {6, 100, 2, 100, 300, 0, 0, 0, 2, 10, true},
      // Spectra of the histogram's bin count over a band a little higher: each bin reads another.
      {7, 200, 1200, 4800e6, 6000e6, 1200, 4810e6, 6010e6, 1200, 3, true},
  };
  const uint64_t expected[] = {
      4435114094924061474ull, 14291112063820726255ull, 7552636078063762012ull, 3762987571053839495ull,
      7230566897908001806ull, 9867997852652591867ull, 2083286258787906993ull};
  GradedTable table;
  WaterfallColours colours;
  colours.table = table.entries;
  colours.first = 0;
  colours.last = 15;
  colours.inverseStep = 255 / 15.0;
  colours.firstColour = 0xFFFFFFFFu;
  colours.lastColour = 0xFFFF0000u;
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    const DensityCase& c = cases[k];
    Ptr<SpectrumTimeSeries> source = new SpectrumTimeSeries;
    Lcg rng(c.seed);
    for (uint32_t i = 0; i < c.spectra; ++i) {
      const bool other = c.otherBins && i % 4 == 3;
      const uint32_t n = other ? c.otherBins : c.bins;
      vector<int8_t> v = scanLevels(rng, n, c.unmeasuredPercent, c.fullRange);
      Ptr<SpectrumSeries> s = new SpectrumSeries("max", "hz", "dbm");
      s->setSpan(other ? c.otherFrom : c.from, other ? c.otherTo : c.to);
      s->setBins(v);
      source->insert(i * 0.001, s);
    }
    Ptr<DensityHistogram> d = new DensityHistogram(source);
    d->init(c.histogramBins, c.from, c.to);
    PixelHash hash;
    const double last = (c.spectra - 1) * 0.001;
    const double windows[][2] = {{0, last / 4},         {last / 8, last / 2}, {0, last},  {last / 2, last},
                                 {last / 3, last / 3}, {-1, 0.0005},         {0, last}, {last, 0}};
    const int32_t sizes[][2] = {{(int32_t)c.histogramBins, 100}, {(int32_t)(c.histogramBins + 2) / 3, 37}, {7, 100}};
    for (auto& w : windows) {
      for (auto& size : sizes) {
        DensityImage image;
        computeDensityImage(d, w[0], w[1], colours, size[0], size[1], image);
        for (uint32_t p : image.pixels) hash.add(p);
      }
      hash.add(d->spectrumCount());
      for (uint32_t n : d->getCounts()) hash.add(n);
    }
    EXPECT_EQ(hash.h, expected[k]) << "case " << k << " (seed " << c.seed << ")";
  }
}
