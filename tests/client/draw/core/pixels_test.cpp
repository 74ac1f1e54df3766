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

TEST(Pixels, OpaqueRectLooksAtEveryAlphaInsideAndNoneOutside) {
  // Rows of 7 words, of which the rectangle [1, 5) x [1, 4) is opaque (black, white and a
  // colour) and everything around it transparent; one pixel then changed per case.
  const int32_t W = 7, H = 5;
  struct Case {
    int32_t x, y;
    uint32_t pixel;
    bool opaque;
  } cases[] = {
      {-1, -1, 0, true},                                                           // as made
      {1, 1, 0xFE000000u, false}, {4, 1, 0x80404040u, false}, {1, 3, 0, false},    // corners
      {4, 3, 0xFEFEFEFEu, false}, {2, 2, 0x7FFFFFFFu, false}, {3, 2, 0x01000000u, false},
      {0, 2, 0xFF000000u, true},  {5, 2, 0xFFFFFFFFu, true},                       // beside it
      {2, 0, 0xFFFFFFFFu, true},  {2, 4, 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> p((size_t)W * H, 0);
    for (int32_t y = 1; y < 4; ++y)
      for (int32_t x = 1; x < 5; ++x) p[(size_t)y * W + x] = (x + y) % 3 == 0 ? 0xFF000000u : (x + y) % 3 == 1 ? 0xFFFFFFFFu : 0xFF2080C0u;
    if (c.x >= 0) p[(size_t)c.y * W + c.x] = c.pixel;
    EXPECT_EQ(opaqueRect((const uint8_t*)p.data(), W * 4, 1, 1, 5, 4), c.opaque) << c.x << ", " << c.y;
  }
  // An empty rectangle has no pixel that is not opaque.
  std::vector<uint32_t> none((size_t)W * H, 0);
  EXPECT_TRUE(opaqueRect((const uint8_t*)none.data(), W * 4, 2, 2, 2, 4));
  EXPECT_TRUE(opaqueRect((const uint8_t*)none.data(), W * 4, 2, 3, 5, 3));
  EXPECT_FALSE(opaqueRect((const uint8_t*)none.data(), W * 4, 2, 3, 3, 4));
}
