// Waterfall arithmetic: colours of levels through the table (white for no level, the end
// colours beyond the scale), the rows of a history (the maximum of a row's own spectra, the
// spectrum before a row without any, white after the newest and for unmeasured spectra),
// the reading positioned past the newest spectrum, and the zoom steps.
#include "client/charts/core/waterfall_grid.h"
#include "tests/client/charts/core/scan_test_util.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace clienttest;
using namespace scantest;

namespace {

// Spectra at given times; find positions on the first at or after t and, past the newest,
// on the oldest, as the real history does.
struct ListHistory : WaterfallHistory {
  std::vector<std::pair<double, Ptr<SpectrumSeries>>> lines;
  size_t cursor = 0;
  int finds = 0;
  void add(double t, std::initializer_list<int> levels) {
    Ptr<SpectrumSeries> s(new SpectrumSeries("line", "hz", "dbm"));
    s->setSpan(0, 400);
    vector<int8_t> v;
    for (int l : levels) v.push_back((int8_t)l);
    s->setBins(v);
    lines.push_back({t, s});
  }
  ChartPair getBounds() override {
    return lines.empty() ? ChartPair(0, 0) : ChartPair(lines.front().first, lines.back().first);
  }
  void find(double t, double) override {
    ++finds;
    cursor = 0;
    while (cursor < lines.size() && lines[cursor].first < t) ++cursor;
    if (cursor == lines.size()) cursor = 0;
  }
  TimedSpectrum next() override {
    if (cursor >= lines.size()) return TimedSpectrum{0, nullptr};
    auto& l = lines[cursor++];
    return TimedSpectrum{l.first, l.second.get()};
  }
};

// Levels -100 .. 0 over a table whose entry i is 0xFF000000 | i, so that pixels tell the
// level they show.
struct Scale {
  uint32_t table[256];
  WaterfallColours colours;
  Scale() {
    for (uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | i;
    colours.table = table;
    colours.first = -100;
    colours.last = 0;
    colours.inverseStep = 256 / 100.0;
    colours.firstColour = 0xFF000000u;
    colours.lastColour = 0xFF0000FFu;
  }
};

struct Image {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  Image(int32_t w, int32_t h) : width(w), height(h), pixels((size_t)w * h, 0x12345678u) {}
  uint8_t* data() { return (uint8_t*)pixels.data(); }
  int32_t stride() const { return width * 4; }
  uint32_t at(int32_t x, int32_t y) const { return pixels[(size_t)y * width + x]; }
};

uint32_t levelPixel(const Scale& s, double level) { return waterfallColour(s.colours, level); }

}  // namespace

TEST(WaterfallColour, ThroughTheTable) {
  Scale s;
  EXPECT_EQ(waterfallColour(s.colours, -CHART_MAX), WATERFALL_WHITE);
  EXPECT_EQ(waterfallColour(s.colours, -120), 0xFF000000u);
  EXPECT_EQ(waterfallColour(s.colours, -100), 0xFF000000u);
  EXPECT_EQ(waterfallColour(s.colours, 0), 0xFF0000FFu);
  EXPECT_EQ(waterfallColour(s.colours, 20), 0xFF0000FFu);
  EXPECT_EQ(waterfallColour(s.colours, -50), 0xFF000000u | 128);
  EXPECT_EQ(waterfallColour(s.colours, -0.001), 0xFF000000u | 255);
  WaterfallColours none;
  EXPECT_EQ(waterfallColour(none, -50), WATERFALL_WHITE);
}

TEST(WaterfallGrid, RowsAndColumns) {
  WaterfallGrid g;
  g.start = 100;
  g.secondsPerRow = 0.5;
  g.detail = 4;
  g.from = 1000;
  g.to = 2000;
  g.width = 10;
  g.height = 20;
  EXPECT_DOUBLE_EQ(g.rowTime(0), 100);
  EXPECT_DOUBLE_EQ(g.rowTime(3), 106);
  EXPECT_EQ(g.rowOf(105.9), 2);
  EXPECT_EQ(g.rowOf(106), 3);
  EXPECT_EQ(g.rowOf(99), -1);
  EXPECT_DOUBLE_EQ(g.columnFrequency(0), 1000);
  EXPECT_DOUBLE_EQ(g.columnFrequency(10), 2000);
  EXPECT_DOUBLE_EQ(g.columnFrequency(3), 1300);
}

TEST(WaterfallRows, OwnSpectraMaxedEarlierRepeatedLaterWhite) {
  DrivenTimers timers;
  Ptr<ListHistory> h(new ListHistory);
  // Four bins of 100 Hz; one image column per bin.
  h->add(0.2, {-90, -80, -70, -60});
  h->add(0.7, {-50, -85, 127, -60});
  h->add(3.5, {-40, -40, -40, -40});
  h->add(4.5, {127, 127, 127, 127});
  Scale s;
  WaterfallGrid g;
  g.start = 0;
  g.secondsPerRow = 1;
  g.detail = 1;
  g.from = 0;
  g.to = 400;
  g.width = 4;
  g.height = 7;
  Image img(4, 7);
  vector<double> scratch;
  fillWaterfallRows(h, g, s.colours, img.data(), img.stride(), scratch, 0, 6);
  // Row 0: the maximum of the two spectra in it, an unmeasured bin counting for nothing.
  EXPECT_EQ(img.at(0, 0), levelPixel(s, -50));
  EXPECT_EQ(img.at(1, 0), levelPixel(s, -80));
  EXPECT_EQ(img.at(2, 0), levelPixel(s, -70));
  EXPECT_EQ(img.at(3, 0), levelPixel(s, -60));
  // Rows 1 and 2 repeat the spectrum before them.
  for (int32_t y = 1; y <= 2; ++y) EXPECT_EQ(img.at(0, y), levelPixel(s, -50)) << y;
  EXPECT_EQ(img.at(2, 1), WATERFALL_WHITE);
  // Row 3 its own; row 4 a spectrum without measurements: white.
  EXPECT_EQ(img.at(1, 3), levelPixel(s, -40));
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(img.at(x, 4), WATERFALL_WHITE) << x;
  // After the newest spectrum: white.
  for (int32_t y = 5; y <= 6; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(img.at(x, y), WATERFALL_WHITE) << x << "," << y;

  // Rows filled one range at a time give the same picture; each range positions once.
  Image parts(4, 7);
  int before = h->finds;
  fillWaterfallRows(h, g, s.colours, parts.data(), parts.stride(), scratch, 0, 1);
  fillWaterfallRows(h, g, s.colours, parts.data(), parts.stride(), scratch, 2, 3);
  fillWaterfallRows(h, g, s.colours, parts.data(), parts.stride(), scratch, 4, 100);
  EXPECT_EQ(h->finds - before, 3);
  // Row 2 starts on the first spectrum after it; the one before it is not read again.
  for (int32_t y = 0; y < 7; ++y) {
    if (y == 2) continue;
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(parts.at(x, y), img.at(x, y)) << x << "," << y;
  }
  EXPECT_EQ(parts.at(0, 2), WATERFALL_WHITE);
}

TEST(WaterfallRows, APositionPastTheNewestDoesNotMergeTheWholeHistory) {
  DrivenTimers timers;
  Ptr<ListHistory> h(new ListHistory);
  h->add(0.5, {-10, -10, -10, -10});
  h->add(1.5, {-90, -90, -90, -90});
  h->add(2.5, {-80, -80, -80, -80});
  Scale s;
  WaterfallGrid g;
  g.start = 2;
  g.secondsPerRow = 1;
  g.detail = 1;
  g.to = 400;
  g.width = 4;
  g.height = 3;
  Image img(4, 3);
  vector<double> scratch;
  // Row 0 is [2, 3): the history positions at 2 on 2.5; later rows lie after the newest.
  fillWaterfallRows(h, g, s.colours, img.data(), img.stride(), scratch, 0, 2);
  EXPECT_EQ(img.at(0, 0), levelPixel(s, -80));
  EXPECT_EQ(img.at(0, 1), WATERFALL_WHITE);
  // Filling row 1 alone positions past the newest (on the oldest, -10): still white, and
  // none of the older spectra shows.
  Image one(4, 3);
  fillWaterfallRows(h, g, s.colours, one.data(), one.stride(), scratch, 1, 1);
  EXPECT_EQ(one.at(0, 1), WATERFALL_WHITE);
  // A row positioned on its own spectrum shows that one only.
  g.start = 1.6;
  g.height = 1;
  Image later(4, 1);
  fillWaterfallRows(h, g, s.colours, later.data(), later.stride(), scratch, 0, 0);
  EXPECT_EQ(later.at(0, 0), levelPixel(s, -80));
}

TEST(WaterfallRows, RangesAreClampedToTheImage) {
  DrivenTimers timers;
  Ptr<ListHistory> h(new ListHistory);
  h->add(0.5, {-50});
  Scale s;
  WaterfallGrid g;
  g.to = 400;
  g.width = 2;
  g.height = 2;
  Image img(2, 2);
  vector<double> scratch;
  fillWaterfallRows(h, g, s.colours, img.data(), img.stride(), scratch, -5, 10);
  EXPECT_NE(img.at(0, 0), 0x12345678u);
  EXPECT_NE(img.at(1, 1), 0x12345678u);
  // Nothing to do: no history, no columns, an empty range.
  fillWaterfallRows(nullptr, g, s.colours, img.data(), img.stride(), scratch, 0, 1);
  fillWaterfallRows(h, g, s.colours, img.data(), img.stride(), scratch, 1, 0);
}

TEST(WaterfallZoom, StepsOfTheSlider) {
  EXPECT_NEAR(waterfallStepOfZoom(0), 0.01, 1e-12);
  EXPECT_NEAR(waterfallStepOfZoom(500), 1, 1e-12);
  EXPECT_NEAR(waterfallStepOfZoom(1000), 100, 1e-9);
  EXPECT_NEAR(waterfallStepOfZoom(5000), 100, 1e-9);
  EXPECT_EQ(waterfallZoomOfStep(0.01), 0u);
  EXPECT_EQ(waterfallZoomOfStep(0.001), 0u);
  EXPECT_EQ(waterfallZoomOfStep(100), 1000u);
  EXPECT_EQ(waterfallZoomOfStep(1e9), 1000u);
  EXPECT_EQ(waterfallZoomOfStep(10), 750u);
  EXPECT_EQ(waterfallZoomOfStep(std::nan("")), 0u);
}

namespace {

// One history of the kinds a scan makes: lines at a spacing with some jitter, of one band
// or alternating between two (bands and bin counts), levels of a noise floor with a band
// of strong signals, unmeasured bins and levels beyond the scale at the rates asked.
struct HistoryCase {
  uint32_t seed;
  uint32_t lines, bins;
  double spacing;
  double from, to;             // the band in Hz
  uint32_t otherBins;          // 0: every line of the one band; else every third line
  double otherFrom, otherTo;   // of this band and bin count
  uint32_t unmeasuredPercent;  // bins of 127
  bool fullRange;              // levels anywhere in -128 .. 126
  // The grid.
  double gridFrom, gridTo;
  int32_t width, height;
  double secondsPerRow, detail, startOffset;  // start = first line's time + offset
  bool noTable;
};

Ptr<ListHistory> historyOf(const HistoryCase& c) {
  Ptr<ListHistory> h(new ListHistory);
  Lcg rng(c.seed);
  double t = 1000;
  for (uint32_t i = 0; i < c.lines; ++i) {
    const bool other = c.otherBins && i % 3 == 2;
    const uint32_t n = other ? c.otherBins : c.bins;
    vector<int8_t> v = scanLevels(rng, n, c.unmeasuredPercent, c.fullRange);
    Ptr<SpectrumSeries> s(new SpectrumSeries("line", "hz", "dbm"));
    s->setSpan(other ? c.otherFrom : c.from, other ? c.otherTo : c.to);
    s->setBins(v);
    h->lines.push_back({t, s});
    t += c.spacing * (0.5 + (rng.next() % 1000) / 1000.0);
  }
  return h;
}

}  // namespace

// The rows of many histories, hashed: the pixels the waterfall has always drawn for them
// (each row the columns' highest levels read line by line through the spectrum's range
// reading, coloured through the table), kept bit for bit by any faster way of filling.
TEST(WaterfallRows, ThePixelsOfManyHistoriesStayTheSame) {
  DrivenTimers timers;
  const HistoryCase cases[] = {
      // A 5 GHz scan as the window shows it: 1,200 bins on 800 columns, a line a millisecond.
      {1, 400, 1200, 0.001, 4800e6, 6000e6, 0, 0, 0, 0, false, 4800e6, 6000e6, 800, 300, 0.001, 1, -0.05, false},
      // Several lines a row (the maximum), detail 3, unmeasured bins.
      {2, 600, 1200, 0.001, 4800e6, 6000e6, 0, 0, 0, 5, false, 4800e6, 6000e6, 800, 120, 0.004, 3, 0, false},
      // More columns than bins: levels read between the bins' centres.
      {3, 150, 100, 0.01, 2400e6, 2500e6, 0, 0, 0, 3, false, 2400e6, 2500e6, 700, 200, 0.01, 1, 0, false},
      // As many columns as bins, every level of a byte.
      {4, 200, 1200, 0.01, 4800e6, 6000e6, 0, 0, 0, 10, true, 4800e6, 6000e6, 1200, 250, 0.01, 1, 0, false},
      // Two bands of other bin counts in one history, the grid over both and beyond them.
      {5, 300, 100, 0.01, 2400e6, 2500e6, 73, 2410e6, 2490e6, 2, true, 2300e6, 2600e6, 333, 320, 0.01, 1, -0.2, false},
      {6, 300, 1200, 0.01, 4800e6, 6000e6, 350, 5000e6, 5350e6, 0, false, 4800e6, 6000e6, 917, 320, 0.007, 2, 0.5,
       false},
      // Lines far apart: rows repeat the line before them; white after the newest.
      {7, 40, 64, 0.5, 0, 6400, 0, 0, 0, 20, true, -100, 6500, 50, 200, 0.1, 1, -1, false},
      // Narrow images, two bins, no colour table.
      {8, 50, 2, 0.02, 100, 300, 0, 0, 0, 10, true, 100, 300, 1, 60, 0.02, 1, 0, false},
      {9, 50, 3, 0.02, 100, 400, 0, 0, 0, 10, true, 100, 400, 2, 60, 0.02, 1, 0, false},
      {10, 100, 1200, 0.01, 4800e6, 6000e6, 0, 0, 0, 0, false, 4800e6, 6000e6, 400, 100, 0.01, 1, 0, true},
      // Many bins a column.
      {11, 200, 1200, 0.01, 4800e6, 6000e6, 0, 0, 0, 5, true, 4800e6, 6000e6, 250, 150, 0.01, 1, 0, false},
  };
  const uint64_t expected[] = {
      6609998696600754632ull, 15704735264883440964ull, 6674912058836210211ull, 12918292848440331471ull,
      2644506194524491050ull, 11657974641605964316ull, 217619330982070317ull, 13635681453616164509ull,
      7084087337819142275ull, 16644747853580519427ull, 16337860609823779704ull};
  GradedTable table;
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    const HistoryCase& c = cases[k];
    Ptr<ListHistory> h = historyOf(c);
    WaterfallColours colours;
    if (!c.noTable) {
      colours.table = table.entries;
      colours.first = -100;
      colours.last = -20;
      colours.inverseStep = 255 / 80.0;
      colours.firstColour = 0xFF102030u;
      colours.lastColour = 0xFFF0E0D0u;
    }
    WaterfallGrid g;
    g.start = h->lines.front().first + c.startOffset;
    g.secondsPerRow = c.secondsPerRow;
    g.detail = c.detail;
    g.from = c.gridFrom;
    g.to = c.gridTo;
    g.width = c.width;
    g.height = c.height;
    Image img(c.width, c.height);
    vector<double> scratch;
    PixelHash hash;
    // The whole image, then a middle range again (positioned inside the history).
    fillWaterfallRows(h, g, colours, img.data(), img.stride(), scratch, 0, c.height - 1);
    for (uint32_t p : img.pixels) hash.add(p);
    Image part(c.width, c.height);
    fillWaterfallRows(h, g, colours, part.data(), part.stride(), scratch, c.height / 3, c.height / 2);
    for (uint32_t p : part.pixels) hash.add(p);
    EXPECT_EQ(hash.h, expected[k]) << "case " << k << " (seed " << c.seed << ")";
  }
}
