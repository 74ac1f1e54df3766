// The presets of the preset views, natively and under wine: the default counts, the
// intervals from none to ten years, and the presets a view with limits offers.
#include "client/widgets/core/presets.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<uint32_t> S(const vector<uint32_t>& v) { return std::vector<uint32_t>(v.begin(), v.end()); }
vector<uint32_t> V(const std::vector<uint32_t>& v) { return vector<uint32_t>(v.data(), v.data() + v.size()); }

TEST(Presets, NoPresetsGiveTheDefaultCounts) {
  EXPECT_EQ(S(defaultChoices(vector<uint32_t>())),
            (std::vector<uint32_t>{0,  1,  2,  3,   4,   5,   6,    7,    8,    9,    10,   12,   14,   16,  18,
                                   20, 25, 50, 100, 250, 500, 1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000}));
  EXPECT_EQ(S(defaultChoices(V({7, 3}))), (std::vector<uint32_t>{7, 3})) << "the caller's, as given";
}

TEST(Presets, IntervalsFromNoneToTenYears) {
  std::vector<uint32_t> seconds = S(intervalPresets());
  ASSERT_EQ(seconds.size(), 35u);
  EXPECT_EQ(seconds.front(), 0u);
  EXPECT_EQ(seconds[7], 60u);
  EXPECT_EQ(seconds[13], 3600u);
  EXPECT_EQ(seconds[18], 86400u);
  EXPECT_EQ(seconds.back(), 10u * 365 * 86400);
  for (size_t i = 1; i < seconds.size(); ++i) EXPECT_LT(seconds[i - 1], seconds[i]) << i;
}

TEST(Presets, OnlyThoseWithinTheLimitsInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<uint32_t> presets;
    uint32_t minimum, maximum;
    std::vector<uint32_t> kept;
  } cases[] = {
      {"a minimum of 60 skips 0 to 30", S(intervalPresets()), 60, 600, {60, 120, 300, 600}},
      {"a maximum of 3600 ends there", S(intervalPresets()), 1800, 3600, {1800, 3600}},
      {"no upper limit", {5, 0xFFFFFFFEu, 0xFFFFFFFFu}, 5, PRESET_NO_MAXIMUM, {5, 0xFFFFFFFEu, 0xFFFFFFFFu}},
      {"the order and repeats stay", {9, 2, 9, 1}, 2, 9, {9, 2, 9}},
      {"limits compared unsigned", {0x80000000u, 1}, 2, 0xFFFFFFFFu, {0x80000000u}},
      {"nothing in range", {1, 2}, 3, 4, {}},
      {"minimum above maximum", {1, 2, 3}, 3, 1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(S(presetsInRange(V(c.presets), c.minimum, c.maximum)), c.kept) << c.what;
}

TEST(Presets, AValueStandsAtItsPlaceAmongThePresets) {
  // The probe's packet sizes: 56 lies between 32 and 64.
  vector<uint32_t> sizes = V({28, 32, 64, 128, 256, 512, 1024, 1500, 2500, 5000, 10000, 65535});
  struct Case {
    uint32_t value;
    double position;
  };
  const Case cases[] = {
      {28, 0}, {32, 1}, {56, 1.75}, {64, 2}, {96, 2.5}, {65535, 11}, {30000, 10 + 20000.0 / 55535},
      {10, 12},     // below the first: the last position, none of the presets
      {70000, 12},  // past the last
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(presetPosition(sizes, c.value), c.position) << c.value;
  // With the "default" key 0 first.
  EXPECT_DOUBLE_EQ(presetPosition(V({0, 1, 2, 5, 10}), 0), 0);
  EXPECT_DOUBLE_EQ(presetPosition(V({0, 1, 2, 5, 10}), 4), 3 - 1.0 / 3);
  // Keys out of order place no value between them; no keys, the position 0.
  EXPECT_DOUBLE_EQ(presetPosition(V({30, 10, 20}), 15), 1.5);
  EXPECT_DOUBLE_EQ(presetPosition(V({30, 10, 20}), 25), 3);
  EXPECT_DOUBLE_EQ(presetPosition(V({}), 25), 0);
}

}  // namespace
