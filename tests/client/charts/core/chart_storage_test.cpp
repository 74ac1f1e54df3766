// The storage estimate of keep times, with defaults, and far past what 32 bits hold; and
// the colours of chart lines nobody chose.
#include "client/charts/core/chart_storage.h"
#include "base/random15.h"
#include "client/charts/core/series_colours.h"
#include <gtest/gtest.h>

TEST(ChartStorage, TheEstimateOfKeepTimes) {
  const uint32_t day = 86400, year = 365 * day;
  struct Case {
    uint32_t keep[4];
    bool defaults;
    uint64_t bytes;
  } cases[] = {
      // 1 day, 30 days, 1 year, 10 years: 25 * (8640 + 4320 + 4380 + 3650), about 525 kB.
      {{day, 30 * day, year, 3650 * day}, false, 25ull * (8640 + 4320 + 4380 + 3650)},
      // Keep times of 0 with defaults: the server configuration's (2 h, 2 days, 30 days,
      // 10 years).
      {{0, 0, 0, 0}, true, 25ull * (720 + 288 + 360 + 3650)},
      {{0, 0, 0, 0}, false, 0},
      {{day, 0, 0, 0}, true, 25ull * (8640 + 288 + 360 + 3650)},
      // The longest keep times: far more than 32 bits hold.
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, false,
       25ull * (429496729ull + 7158278ull + 596523ull + 49710ull)},
      // Less than a step keeps nothing.
      {{9, 599, 7199, 86399}, false, 0},
  };
  const uint32_t defaults[4] = {7200, 172800, 2592000, 315360000};
  for (const Case& c : cases)
    EXPECT_EQ(chartStorageEstimate(c.keep, c.defaults ? defaults : nullptr), c.bytes) << c.keep[0];
  EXPECT_GT(chartStorageEstimate(cases[4].keep, nullptr), 0xFFFFFFFFull);
}

TEST(SeriesColours, ConfiguredColoursFirstThenTheSameRandomColoursOnAnyMachine) {
  vector<uint32_t> configured;
  configured.push_back(0x0000FF);
  configured.push_back(0x00FF00);
  seedRandom15(1);
  EXPECT_EQ(seriesColour(configured, 0), 0x0000FFu);
  EXPECT_EQ(seriesColour(configured, 1), 0x00FF00u);
  // The Windows runtime's generator from seed 1 gives 41, 18467, 6334: blue 0x29, green
  // 0x23, red 0xBE.
  EXPECT_EQ(seriesColour(configured, 2), 0x2923BEu);
  Random15 r(1);
  EXPECT_EQ(r.next(), 41u);
  EXPECT_EQ(r.next(), 18467u);
  EXPECT_EQ(r.next(), 6334u);
  seedRandom15(1);
  EXPECT_EQ(randomChartColour(), 0x2923BEu);
  // Without configured colours every series gets a random one.
  seedRandom15(1);
  EXPECT_EQ(seriesColour(vector<uint32_t>(), 0), 0x2923BEu);
}
