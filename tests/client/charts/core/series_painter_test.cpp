// The runs of a line graph's series: edges cut by interpolation, gaps, one-column runs,
// samples outside the visible interval, pixel rounding. A canvas that records its calls.
#include "client/charts/core/series_painter.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Recorder : SeriesCanvas {
  std::ostringstream out;
  void moveTo(int32_t x, int32_t y) override { out << "M" << x << "," << y << " "; }
  void lineTo(int32_t x, int32_t y) override { out << "L" << x << "," << y << " "; }
  void fillRun(int32_t startX, int32_t endX, int32_t bottom) override {
    out << "F" << startX << "-" << endX << "@" << bottom << " ";
  }
  void dropRun() override { out << "D "; }
};

const double GAP = CHART_MAX;

struct Sample {
  double x, y;
};

// Samples as given (gaps at their own x); find goes to the newest sample at or before x,
// as the server's series do, else to the first.
struct Samples : ChartDataBase {
  std::vector<Sample> samples;
  size_t cursor = 0;
  Samples() : ChartDataBase(ChartPair::none()) {}
  string getName() override { return "s"; }
  string getUnit() override { return "u"; }
  void find(double x) override {
    cursor = 0;
    while (cursor + 1 < samples.size() && samples[cursor + 1].x <= x) ++cursor;
  }
  ChartPair next() override {
    if (cursor >= samples.size()) return ChartPair::none();
    const Sample& s = samples[cursor++];
    return ChartPair(s.x, s.y);
  }
};

Ptr<Samples> series(std::initializer_list<Sample> samples) {
  Ptr<Samples> d(new Samples);
  d->samples.assign(samples.begin(), samples.end());
  return d;
}

// Plot from x 10 (xmin) at 2 pixels per unit, bottom at 100 (ymin 0) at 1 pixel per unit.
std::string paint(ChartData* d, double xmin, double xmax) {
  Recorder r;
  SeriesPainter p(&r, 10, 100, 2, 1);
  paintSeries(d, xmin, xmax, 0, p);
  return r.out.str();
}

}  // namespace

TEST(SeriesPainter, RunsOfSeries) {
  struct Case {
    const char* what;
    std::initializer_list<Sample> samples;
    double xmin, xmax;
    const char* expected;
  };
  const Case cases[] = {
      {"empty series", {}, 0, 50, ""},
      {"inside", {{10, 10}, {20, 30}, {30, 20}}, 0, 50, "M30,90 L50,70 L70,80 F30-70@100 "},
      // One sample left of xmin and one inside: the line starts exactly at the left edge.
      {"cut at the left edge", {{0, 0}, {20, 40}}, 10, 50, "M10,80 L30,60 F10-30@100 "},
      // Cut at the right edge on the line from the previous point.
      {"cut at the right edge", {{10, 0}, {30, 40}}, 0, 20, "M30,100 L50,80 F30-50@100 "},
      {"both edges", {{0, 0}, {40, 40}}, 10, 30, "M10,90 L50,70 F10-50@100 "},
      {"all left of the interval", {{0, 5}, {5, 6}}, 10, 50, ""},
      {"all right of the interval: the lone point at the edge draws nothing", {{60, 5}, {70, 6}}, 10, 50, ""},
      // A gap ends the first run; the next starts at the next sample.
      {"gap", {{10, 10}, {20, 10}, {21, GAP}, {30, 20}, {40, 20}}, 0, 50,
       "M30,90 L50,90 F30-50@100 M70,80 L90,80 F70-90@100 "},
      // A lone sample between gaps makes a one-column run: not drawn.
      {"one column", {{10, 10}, {11, GAP}, {20, 5}, {21, GAP}}, 0, 50, "M30,90 D M50,95 D "},
      {"run on one pixel column", {{10.1, 10}, {10.3, 20}}, 0, 50, "M30,90 L30,80 D "},
      {"leading gap skipped", {{1, GAP}, {20, 10}, {30, 10}}, 0, 50, "M50,90 L70,90 F50-70@100 "},
      // Left sample, then a gap: the left point is only the previous point; the run starts after.
      {"left sample before a gap", {{0, 10}, {1, GAP}, {20, 10}, {30, 10}}, 10, 50, "M30,90 L50,90 F30-50@100 "},
      // A sample exactly on xmax ends the series there.
      {"sample on xmax", {{10, 10}, {20, 10}, {30, 10}}, 0, 20, "M30,90 L50,90 F30-50@100 "},
      // Right of xmax directly after a gap: nothing.
      {"gap before the right edge", {{10, 10}, {12, 10}, {13, GAP}, {40, 10}}, 0, 20, "M30,90 L34,90 F30-34@100 "},
  };
  for (const Case& c : cases) {
    Ptr<Samples> d = series(c.samples);
    EXPECT_EQ(paint(d, c.xmin, c.xmax), c.expected) << c.what;
  }
}

// The client's own series find the first sample at or after x: one left of the interval is
// only reached when nothing lies inside.
TEST(SeriesPainter, LocalSeries) {
  Ptr<LocalChartData> d(new LocalChartData("s", "u", ChartPair::none()));
  d->add(0, 0);
  EXPECT_EQ(paint(d, 10, 50), "");
  d->add(20, 40);
  d->add(30, 40);
  d->addGap();
  d->add(40, 10);
  EXPECT_EQ(paint(d, 10, 50), "M30,60 L50,60 F30-50@100 M70,90 D ");
}

TEST(SeriesPainter, PixelsTruncatedAndRounded) {
  Recorder r;
  SeriesPainter p(&r, 10, 100, 1, 1);
  EXPECT_EQ(p.pixelX(2.9), 12);
  EXPECT_EQ(p.pixelX(-0.5), 10);
  EXPECT_EQ(p.pixelY(2.5), 97);
  EXPECT_EQ(p.pixelY(2.4), 98);
  // Far outside the plot: kept inside int32 instead of overflowing.
  EXPECT_LT(p.pixelY(1e300), -1000000);
  EXPECT_GT(p.pixelX(1e300), 1000000);
  EXPECT_EQ(p.pixelY(std::nan("")), 100);
  // finishRun without points draws nothing.
  p.finishRun();
  EXPECT_EQ(r.out.str(), "");
}

// A canvas that draws spans: per column the area's outline (A), then the line (M, L) and
// for a column of more than one height a bar (S x,top-bottom); the line goes without the column's ups and downs and
// without the links that two neighbouring bars cover.
namespace {

struct SpanRecorder : Recorder {
  bool drawsSpans() const override { return true; }
  void span(int32_t x, int32_t top, int32_t bottom) override { out << "S" << x << "," << top << "-" << bottom << " "; }
  void areaTo(int32_t x, int32_t y) override { out << "A" << x << "," << y << " "; }
};

// Plot from x 0 at 1 pixel per unit, bottom at 100 at 1 pixel per unit: a sample (x, y)
// lies on pixel (x, 100 - y).
std::string paintSpans(std::initializer_list<Sample> samples) {
  Ptr<Samples> d = series(samples);
  SpanRecorder r;
  SeriesPainter p(&r, 0, 100, 1, 1);
  paintSeries(d, 0, 50, 0, p);
  return r.out.str();
}

}  // namespace

TEST(SeriesPainter, ColumnsOfManyHeightsAsSpans) {
  struct Case {
    const char* what;
    std::initializer_list<Sample> samples;
    const char* expected;
  };
  const Case cases[] = {
      // One height a column: the same line as without spans, the area through every point.
      {"no column of two heights", {{1, 10}, {2, 30}, {3, 20}}, "A1,90 A2,70 M1,90 L2,70 A3,80 L3,80 F1-3@100 "},
      // Column 1 from 90 up to 50 and back to 80: a bar; the link to column 2 starts from
      // its last point, and the area goes from its first point to its last.
      {"a column of many heights",
       {{1, 10}, {1.3, 50}, {1.6, 20}, {2, 30}},
       "A1,90 A1,80 S1,50-90 A2,70 M1,80 L2,70 F1-2@100 "},
      // Columns 1 and 2 share the heights 60 to 85, where both ends of their link lie: the
      // bars cover the link, and nothing is stroked.
      {"a link the bars cover",
       {{1, 20}, {1.5, 50}, {1.7, 30}, {2, 25}, {2.5, 40}, {2.7, 10}},
       "A1,80 A1,70 S1,50-80 A2,75 A2,90 S2,60-90 F1-2@100 "},
      // Column 2 lies wholly above column 1: its link is stroked.
      {"a link beyond the shared heights",
       {{1, 10}, {1.5, 20}, {2, 60}, {2.5, 70}},
       "A1,90 A1,80 S1,80-90 A2,40 A2,30 M1,80 L2,40 S2,30-40 F1-2@100 "},
      // A column between two others with a pixel column free: the link is stroked.
      {"bars apart",
       {{1, 10}, {1.5, 30}, {3, 10}, {3.5, 30}},
       "A1,90 A1,70 S1,70-90 A3,90 A3,70 M1,70 L3,90 S3,70-90 F1-3@100 "},
      // The last point of a bar equal to its first: the line goes on from there.
      {"a bar that ends where it starts",
       {{1, 10}, {1.5, 30}, {1.7, 10}, {2, 20}},
       "A1,90 S1,70-90 A2,80 M1,90 L2,80 F1-2@100 "},
  };
  for (const Case& c : cases) EXPECT_EQ(paintSpans(c.samples), c.expected) << c.what;
}
