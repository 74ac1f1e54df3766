// The area under a chart line as exact pixel coverage: known shapes pixel by pixel, the
// total against the line's integral for random lines (above, below and across the base),
// coordinates far outside the mask, clearing, and the mask of columns against the mask of rows.
#include "client/charts/core/area_coverage.h"
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Mask {
  int32_t width, height, stride;
  std::vector<uint8_t> bytes;
  Mask(int32_t w, int32_t h) : width(w), height(h), stride(w + 3), bytes((size_t)(w + 3) * h, 0) {}
  uint8_t at(int32_t x, int32_t y) const { return bytes[(size_t)y * stride + x]; }
  double total() const {
    double t = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) t += at(x, y);
    return t / 255;
  }
  bool zero() const {
    for (uint8_t b : bytes)
      if (b) return false;
    return true;
  }
};

// The area between the line and the base: each segment's trapezoid, split where it
// crosses the base.
double exactArea(const std::vector<AreaPoint>& p, double base) {
  double a = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    double x0 = p[i].x, x1 = p[i + 1].x, d0 = p[i].y - base, d1 = p[i + 1].y - base;
    if (!(x1 > x0)) continue;
    if (d0 * d1 < 0) {
      double xm = x0 + d0 / (d0 - d1) * (x1 - x0);
      a += std::fabs(d0) * (xm - x0) / 2 + std::fabs(d1) * (x1 - xm) / 2;
    } else {
      a += (std::fabs(d0) + std::fabs(d1)) * (x1 - x0) / 2;
    }
  }
  return a;
}

}  // namespace

TEST(AreaCoverage, KnownShapesPixelByPixel) {
  // A level line at 10.5 from 2.5 to 5.5 over the base 20.5 (pixel centres, as the charts
  // draw): half a pixel at each end and at the top and bottom rows, whole pixels inside.
  Mask m(10, 30);
  AreaCoverage area(m.bytes.data(), m.stride, m.width, m.height);
  std::vector<AreaPoint> level = {{2.5, 10.5}, {5.5, 10.5}};
  area.fill(level.data(), 2, 20.5);
  struct Pixel {
    int32_t x, y;
    int expected;
  };
  const Pixel pixels[] = {{3, 10, 128}, {3, 15, 255}, {4, 19, 255}, {3, 20, 128}, {3, 21, 0}, {3, 9, 0},
                          {2, 15, 128}, {5, 15, 128}, {2, 10, 64},  {1, 15, 0},   {6, 15, 0}};
  for (const Pixel& p : pixels) EXPECT_EQ(m.at(p.x, p.y), p.expected) << p.x << "," << p.y;
  EXPECT_NEAR(m.total(), 3 * 10, 0.1);
  int32_t from = 0, to = 0;
  ASSERT_TRUE(area.written(from, to));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 5);

  // A slope across one pixel column: the triangle's share of each pixel.
  area.clear();
  EXPECT_TRUE(m.zero());
  EXPECT_FALSE(area.written(from, to));
  std::vector<AreaPoint> slope = {{4, 2}, {5, 4}};
  area.fill(slope.data(), 2, 4);
  EXPECT_EQ(m.at(4, 2), 64);   // the line leaves the row at x 4.5: a quarter of the pixel
  EXPECT_EQ(m.at(4, 3), 191);  // three quarters
  EXPECT_EQ(m.at(4, 4), 0);
  EXPECT_NEAR(m.total(), 1, 0.01);

  // The line below the base: the area between them all the same.
  area.clear();
  std::vector<AreaPoint> below = {{1, 8}, {3, 8}};
  area.fill(below.data(), 2, 5);
  EXPECT_EQ(m.at(1, 5), 255);
  EXPECT_EQ(m.at(2, 7), 255);
  EXPECT_EQ(m.at(2, 8), 0);
  EXPECT_EQ(m.at(2, 4), 0);
  EXPECT_NEAR(m.total(), 6, 0.01);
}

TEST(AreaCoverage, TotalsOfRandomLinesMatchTheirIntegral) {
  std::mt19937 rng(5);
  for (int round = 0; round < 200; ++round) {
    Mask m(120, 90);
    AreaCoverage area(m.bytes.data(), m.stride, m.width, m.height);
    // Points on pixel centres, several to a column (the columns of many samples), up and
    // down across the base.
    std::vector<AreaPoint> points;
    double x = 0.5 + rng() % 10;
    const double base = 10 + rng() % 70 + (round % 2 ? 0.5 : 0);
    while (x < 115) {
      points.push_back({x, 0.5 + rng() % 89});
      if (rng() % 3 == 0) points.push_back({x, 0.5 + rng() % 89});
      x += rng() % 3;
    }
    area.fill(points.data(), (uint32_t)points.size(), base);
    // Each pixel rounds to the nearest of 255 levels.
    EXPECT_NEAR(m.total(), exactArea(points, base), 120 * 90 * 0.5 / 255) << "round " << round;
    for (uint8_t b : m.bytes) ASSERT_LE(b, 255);
    area.clear();
    EXPECT_TRUE(m.zero()) << "round " << round;
  }
}

TEST(AreaCoverage, CoordinatesFarOutsideTheMask) {
  Mask m(40, 30);
  AreaCoverage area(m.bytes.data(), m.stride, m.width, m.height);
  // Values clamped far above and below, x before and after the mask, a segment of no
  // width, a value that is no number: the mask holds what lies inside it.
  std::vector<AreaPoint> points = {{-50, 5}, {10.5, -1e7}, {10.5, 1e7}, {20.5, NAN}, {20.5, 15.5}, {1e6, 15.5}};
  area.fill(points.data(), (uint32_t)points.size(), 20.5);
  EXPECT_EQ(m.at(30, 17), 255);
  EXPECT_EQ(m.at(30, 15), 128);
  EXPECT_EQ(m.at(30, 25), 0);
  // The line from before the mask climbs far above it: everything down to the base.
  EXPECT_EQ(m.at(5, 0), 255);
  EXPECT_EQ(m.at(5, 20), 128);
  EXPECT_EQ(m.at(5, 25), 0);
  area.clear();
  EXPECT_TRUE(m.zero());
}

// A mask of columns (a column's rows side by side) holds byte for byte what a mask of rows
// holds, the rows written are reported, and clearing leaves zeros, also where a second
// fill (a run after a gap) shares a column with the first.
TEST(AreaCoverage, AMaskOfColumnsHoldsTheMaskOfRows) {
  std::mt19937 rng(7);
  for (int round = 0; round < 100; ++round) {
    const int32_t width = 90, height = 70, columnStride = height + 5;
    Mask rows(width, height);
    std::vector<uint8_t> columns((size_t)width * columnStride, 0);
    AreaCoverage byRows(rows.bytes.data(), rows.stride, width, height);
    AreaCoverage byColumns(columns.data(), columnStride, width, height, AreaCoverage::COLUMNS);
    const double base = 5 + rng() % 60 + (round % 2 ? 0.5 : 0);
    double x = -5.5 + rng() % 10;
    for (int run = 0; run < 2; ++run) {
      // Steep and level links, several heights a column, above and below the base.
      std::vector<AreaPoint> points;
      const double end = x + 20 + rng() % 60;
      while (x < end) {
        points.push_back({x, -3.5 + rng() % 78});
        if (rng() % 2) points.push_back({x, -3.5 + rng() % 78});
        x += rng() % 3;
      }
      byRows.fill(points.data(), (uint32_t)points.size(), base);
      byColumns.fill(points.data(), (uint32_t)points.size(), base);
    }
    int32_t top = 0, bottom = -1, from = 0, to = -1;
    const bool wrote = byColumns.writtenRows(top, bottom);
    byColumns.written(from, to);
    int differing = 0, covered = 0, outside = 0;
    for (int32_t c = 0; c < width; ++c)
      for (int32_t r = 0; r < height; ++r) {
        const uint8_t v = columns[(size_t)c * columnStride + r];
        if (v != rows.at(c, r)) ++differing;
        if (v) ++covered;
        if (v && (r < top || r > bottom || c < from || c > to)) ++outside;
      }
    EXPECT_EQ(differing, 0) << "round " << round;
    EXPECT_TRUE(wrote && covered > 0) << "round " << round;
    EXPECT_EQ(outside, 0) << "round " << round << ": coverage outside the rows reported";
    byColumns.clear();
    for (uint8_t b : columns) ASSERT_EQ(b, 0) << "round " << round;
  }
}
