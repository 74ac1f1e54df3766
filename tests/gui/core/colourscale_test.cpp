// The colour scale: interpolation between stops, channel by channel, and its 256-entry
// table checked against an independent evaluation of the same rule.
#include "gui/core/colourscale.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The rule written out once more, for the whole table.
uint32_t expectedColour(const std::vector<std::pair<double, uint32_t>>& stops, double x) {
  size_t i = 0;
  while (i < stops.size() && stops[i].first < x) ++i;
  if (i == stops.size()) return stops.back().second;
  if (i == 0) return stops[0].second;
  double f = (x - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int a = (stops[i - 1].second >> shift) & 0xFF, b = (stops[i].second >> shift) & 0xFF;
    out |= (uint32_t)((a + (int)(f * (b - a))) & 0xFF) << shift;
  }
  return out;
}

TEST(ColourScale, BlackToWhite) {
  ColourScale s;
  s.addStop(0, 0xFF000000);
  double scale = s.addStop(10, 0xFFFFFFFF);
  EXPECT_DOUBLE_EQ(25.6, scale);
  EXPECT_EQ(0xFF7F7F7Fu, s.colourAt(5));
  EXPECT_EQ(0xFFFFFFFFu, s.colourAt(10));
  EXPECT_EQ(0xFFFFFFFFu, s.colourAt(1e9));
  EXPECT_EQ(0xFF000000u, s.colourAt(0));
  EXPECT_EQ(0xFF000000u, s.colourAt(-3));
  double first, last;
  s.range(&first, &last);
  EXPECT_EQ(0, first);
  EXPECT_EQ(10, last);
}

TEST(ColourScale, ChannelsIncludingAlphaAreInterpolatedIndependently) {
  ColourScale s;
  s.addStop(0, 0x10FF2000);
  s.addStop(1, 0xF0004080);
  // alpha 0x10 -> 0xF0, red 0xFF -> 0x00, green 0x20 -> 0x40, blue 0x00 -> 0x80, at 1/4;
  // each step is truncated towards zero.
  EXPECT_EQ(0x48C02820u, s.colourAt(0.25));
  // Falling channels truncate towards zero too: 255 - 63.75 -> 255 - 63.
  EXPECT_EQ(0xC0u, (s.colourAt(0.25) >> 16) & 0xFF);
}

TEST(ColourScale, TableHolds256SamplesOverTheRange) {
  std::vector<std::pair<double, uint32_t>> stops = {
      {-120, 0xFF000080}, {-90, 0xFF0000FF}, {-70, 0xFF00FFFF}, {-50, 0xFFFFFF00}, {-30, 0xFFFF0000}, {-20, 0x80FFFFFF}};
  ColourScale s;
  for (auto& st : stops) s.addStop(st.first, st.second);
  double step = 100.0 / 256;
  EXPECT_DOUBLE_EQ(1 / step, s.getScale());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(expectedColour(stops, -120 + i * step), s.getTable()[i]) << i;
  // The fast look-up picks the entry (value - first) * scale, kept inside the table.
  EXPECT_EQ(s.getTable()[0], s.lookup(-500));
  EXPECT_EQ(s.getTable()[128], s.lookup(-70 + 1e-9));
  EXPECT_EQ(s.getTable()[255], s.lookup(-20.1));
  EXPECT_EQ(s.getTable()[255], s.lookup(40));
  EXPECT_EQ(s.getTable()[0], s.lookup(NAN));
}

TEST(ColourScale, TableIsRebuiltAfterEveryStop) {
  ColourScale s;
  s.addStop(0, 0xFF000000);
  s.addStop(1, 0xFF0000FF);
  EXPECT_EQ(0xFF00007Fu, s.getTable()[128]);
  s.addStop(2, 0xFFFF00FF);
  EXPECT_DOUBLE_EQ(128, s.getScale());
  EXPECT_EQ(0xFF0000FFu, s.getTable()[128]);
  EXPECT_EQ(0xFF7F00FFu, s.getTable()[192]);
}

TEST(ColourScale, OneStopGivesItsColourEverywhere) {
  ColourScale s;
  double scale = s.addStop(3, 0x12345678);
  EXPECT_FALSE(std::isfinite(scale));
  for (double x : {-1e9, 2.9, 3.0, 3.1, 1e9}) EXPECT_EQ(0x12345678u, s.colourAt(x));
  EXPECT_EQ(0x12345678u, s.getTable()[0]);
  double first, last;
  s.range(&first, &last);
  EXPECT_EQ(3, first);
  EXPECT_EQ(3, last);
}

TEST(ColourScale, NoStops) {
  ColourScale s;
  double first = 1, last = 1;
  s.range(&first, &last);
  EXPECT_EQ(0, first);
  EXPECT_EQ(0, last);
  EXPECT_EQ(0u, s.colourAt(5));
}

}  // namespace
