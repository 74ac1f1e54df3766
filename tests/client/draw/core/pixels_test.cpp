// Pixel rows between gdk-pixbuf's byte order and cairo's premultiplied 32-bit pixels, and the
// row scrolling of a pixel buffer.
#include "client/draw/core/pixels.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

TEST(Pixels, PremultiplyRoundsTheExactQuotientForEveryPair) {
  // The reference: c * a / 255 rounded half up, in exact rational arithmetic.
  for (uint32_t c = 0; c < 256; ++c)
    for (uint32_t a = 0; a < 256; ++a) {
      uint32_t expected = (2 * c * a + 255) / 510;
      ASSERT_EQ(premultiply((uint8_t)c, (uint8_t)a), expected) << c << " " << a;
    }
}

TEST(Pixels, RgbaBecomesPremultipliedBgra) {
  const uint8_t rgba[] = {255, 0, 0, 128, 10, 20, 30, 255, 200, 100, 50, 0};
  uint8_t cairo[12];
  rgbaToCairoRow(rgba, cairo, 3);
  const uint8_t expected[] = {0, 0, 128, 128, 30, 20, 10, 255, 0, 0, 0, 0};
  EXPECT_EQ(0, memcmp(cairo, expected, sizeof expected));
}

TEST(Pixels, RgbBecomesOpaqueBgrx) {
  const uint8_t rgb[] = {1, 2, 3, 250, 251, 252};
  uint8_t cairo[8];
  rgbToCairoRow(rgb, cairo, 2);
  const uint8_t expected[] = {3, 2, 1, 255, 252, 251, 250, 255};
  EXPECT_EQ(0, memcmp(cairo, expected, sizeof expected));
}

TEST(Pixels, CairoToRgbDropsAlphaWithoutUnpremultiplying) {
  // A transparent pixel comes out black, a half-transparent red at half strength.
  const uint8_t cairo[] = {0, 0, 0, 0, 0, 0, 128, 128, 9, 8, 7, 255};
  uint8_t rgb[9];
  cairoToRgbRow(cairo, rgb, 3);
  const uint8_t expected[] = {0, 0, 0, 128, 0, 0, 7, 8, 9};
  EXPECT_EQ(0, memcmp(rgb, expected, sizeof expected));
}

namespace {
// Four rows of two bytes: row r holds (r, r).
std::vector<uint8_t> rows(int height) {
  std::vector<uint8_t> v;
  for (int r = 0; r < height; ++r) v.insert(v.end(), {(uint8_t)r, (uint8_t)r});
  return v;
}
std::vector<uint8_t> rowIds(const std::vector<uint8_t>& v) {
  std::vector<uint8_t> ids;
  for (size_t i = 0; i < v.size(); i += 2) {
    EXPECT_EQ(v[i], v[i + 1]);
    ids.push_back(v[i]);
  }
  return ids;
}
}  // namespace

TEST(Pixels, ScrollRows) {
  struct Case {
    int n;
    std::vector<uint8_t> expected;
  } cases[] = {
      {0, {0, 1, 2, 3}},   {4, {0, 1, 2, 3}},  {5, {0, 1, 2, 3}},  {-4, {0, 1, 2, 3}},
      {-9, {0, 1, 2, 3}},  {1, {1, 2, 3, 3}},  {3, {3, 1, 2, 3}},  {-1, {0, 0, 1, 2}},
      {-3, {0, 1, 2, 0}},  {2, {2, 3, 2, 3}},  {-2, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> v = rows(4);
    scrollRows(v.data(), 2, 4, c.n);
    EXPECT_EQ(rowIds(v), c.expected) << "n = " << c.n;
  }
  // An empty buffer is left alone.
  scrollRows(nullptr, 2, 0, 1);
}
