// One series laid on pixels in one pass: the compositor's arithmetic on known values, and
// the pass over random pixels, layers and coverage (rows of every length, so that both the
// four-pixel way and the single pixels at the ends are taken) against the arithmetic pixel
// by pixel: the line at its alpha, then the area in its colour; the layer zeroed where laid
// on and only there. Given bars and a box of the layer, the same pass reads the line
// through them.
#include "client/charts/core/series_blend.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace {

// The channel arithmetic written out: (c * a + 128) * 257 >> 16, and s + d * (255 - sa).
uint32_t channelTimes(uint32_t c, uint32_t a) { return ((c * a + 128) * 257) >> 16; }
uint32_t timesByChannel(uint32_t p, uint32_t a) {
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) out |= channelTimes((p >> k) & 0xFF, a) << k;
  return out;
}
uint32_t overByChannel(uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int k = 0; k < 32; k += 8) {
    const uint32_t v = ((s >> k) & 0xFF) + channelTimes((d >> k) & 0xFF, 255 - (s >> 24));
    out |= (v > 255 ? 255 : v) << k;
  }
  return out;
}
// A premultiplied pixel: no channel above its alpha.
uint32_t premultiplied(std::mt19937& rng, uint32_t alpha) {
  return alpha << 24 | (timesByChannel((uint32_t)rng(), alpha) & 0xFFFFFF);
}

}  // namespace

TEST(SeriesBlend, TheCompositorsArithmetic) {
  struct Case {
    uint32_t pixel, alpha, times;
  } cases[] = {{0xFFFFFFFF, 76, 0x4C4C4C4C}, {0xFF102030, 255, 0xFF102030}, {0x80FF4001, 0, 0}, {0x01010101, 128, 0x01010101}};
  for (const Case& c : cases) EXPECT_EQ(SeriesBlend::times(c.pixel, c.alpha), c.times) << std::hex << c.pixel;
  // An opaque source replaces the pixel; nothing leaves it; half of white over black.
  EXPECT_EQ(SeriesBlend::over(0xFF123456, 0xFFABCDEF), 0xFF123456u);
  EXPECT_EQ(SeriesBlend::over(0, 0xFFABCDEF), 0xFFABCDEFu);
  EXPECT_EQ(SeriesBlend::over(0x80808080, 0xFF000000), 0xFF808080u);
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t p = (uint32_t)rng(), a = rng() & 0xFF;
    ASSERT_EQ(SeriesBlend::times(p, a), timesByChannel(p, a));
    const uint32_t s = premultiplied(rng, rng() & 0xFF), d = (uint32_t)rng();
    ASSERT_EQ(SeriesBlend::over(s, d), overByChannel(s, d));
  }
}

TEST(SeriesBlend, OnePassIsTheLineThenTheAreaPixelByPixel) {
  std::mt19937 rng(9);
  for (int round = 0; round < 60; ++round) {
    const int32_t width = 13 + round, height = 9, columnStride = height + 3;
    const int32_t left = round % 5, top = 1, right = width - round % 3, bottom = height - 1;
    const bool withLine = round % 4 != 1, withArea = round % 4 != 2;
    const uint32_t lineColour = 0xFF000000 | (uint32_t)rng(), alpha = rng() & 0xFF;
    const uint32_t areaColour = premultiplied(rng, rng() & 0xFF);
    std::vector<uint32_t> pixels((size_t)width * height), layer((size_t)width * height);
    std::vector<uint8_t> coverage((size_t)width * columnStride);
    for (uint32_t& p : pixels) p = premultiplied(rng, rng() % 2 ? 255 : rng() & 0xFF);
    // Runs of the line's inside and of whole coverage among edges and nothing.
    for (uint32_t& l : layer) {
      const int kind = rng() % 4;
      l = kind == 0 ? 0 : kind == 1 ? lineColour : premultiplied(rng, rng() & 0xFF);
    }
    for (uint8_t& m : coverage) m = rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : rng() & 0xFF;
    // Every third round the line's bars and the layer's box: the layer is zero outside it.
    const bool withBars = round % 3 == 0;
    std::vector<int32_t> barTop(width), barBottom(width);
    const int32_t boxLeft = 2 + round % 7, boxTop = 2, boxRight = width - 1 - round % 5, boxBottom = height - 2;
    if (withBars) {
      // Half the columns a bar from top to bottom (a dense chart's), the rest anything.
      for (int32_t x = 0; x < width; ++x) {
        barTop[x] = (int32_t)(rng() % (height + 2)) - 1;
        barBottom[x] = rng() % 4 == 0 ? barTop[x] - (int32_t)(rng() % 2)
                                      : barTop[x] + (int32_t)(rng() % (height + 1 - barTop[x]));
        if (rng() % 2) barTop[x] = -(int32_t)(rng() % 2), barBottom[x] = height + (int32_t)(rng() % 2);
      }
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          if (y < boxTop || y >= boxBottom || x < boxLeft || x >= boxRight) layer[(size_t)y * width + x] = 0;
    }
    auto lineAt = [&](int32_t x, int32_t y) {
      return withBars && y >= barTop[x] && y < barBottom[x] ? lineColour : layer[(size_t)y * width + x];
    };
    auto coverageAt = [&](int32_t x, int32_t y) -> uint32_t { return coverage[(size_t)x * columnStride + y]; };
    std::vector<uint32_t> expected = pixels, expectedLayer = layer;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) {
        uint32_t& d = expected[(size_t)y * width + x];
        if (withLine) {
          d = overByChannel(timesByChannel(lineAt(x, y), alpha), d);
          expectedLayer[(size_t)y * width + x] = 0;
        }
        if (withArea) d = overByChannel(timesByChannel(areaColour, coverageAt(x, y)), d);
      }
    SeriesBlend blend(pixels.data(), width * 4);
    if (withLine) blend.setLine(layer.data(), width * 4, alpha, lineColour);
    if (withArea) blend.setArea(coverage.data(), columnStride, areaColour);
    if (withBars) {
      blend.setBars(barTop.data(), barBottom.data());
      blend.setLineBox(boxLeft, boxTop, boxRight, boxBottom);
    }
    blend.apply(left, top, right, bottom);
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] != expected[i]) ++differing;
    EXPECT_EQ(differing, 0) << "round " << round;
    EXPECT_TRUE(layer == expectedLayer) << "round " << round << ": the layer was not zeroed where laid on, or elsewhere";
  }
}
