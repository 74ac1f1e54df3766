// Pie arithmetic: the largest groups kept and the rest in "other" whatever the order they
// come in, colours taken round the table and given back, fixed counters, and the sectors
// of a drawing (the largest slice keeps its middle angle and is drawn last).
#include "client/charts/core/pie_slices.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

vector<PieGroup> groupsOf(std::initializer_list<std::pair<const char*, uint32_t>> list) {
  vector<PieGroup> g;
  for (auto& p : list) addToPieGroup(g, p.first, p.second);
  return g;
}

std::map<std::string, uint32_t> asMap(const vector<PieGroup>& g) {
  std::map<std::string, uint32_t> m;
  for (const PieGroup& x : g) m[x.name.c_str()] = x.value;
  return m;
}

vector<uint32_t> fourColours() { return vector<uint32_t>{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF}; }

}  // namespace

TEST(PieGroups, SumsByNameAndSaturates) {
  vector<PieGroup> g = groupsOf({{"a", 1}, {"b", 2}, {"a", 3}});
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(asMap(g), (std::map<std::string, uint32_t>{{"a", 4}, {"b", 2}}));
  addToPieGroup(g, "b", 0xFFFFFFF0u);
  addToPieGroup(g, "b", 0x100);
  EXPECT_EQ(asMap(g)["b"], 0xFFFFFFFFu);
}

TEST(PieGroups, KeepsTheLargestAndSumsTheRestIntoOther) {
  const std::map<std::string, uint32_t> expected{{"s50", 50}, {"s40", 40}, {"s30", 30}, {"s20", 20}, {"other", 15}};
  std::vector<std::pair<const char*, uint32_t>> sources{{"s50", 50}, {"s40", 40}, {"s30", 30},
                                                        {"s20", 20}, {"s10", 10}, {"s5", 5}};
  // Every order of the six sources gives the same slices.
  std::sort(sources.begin(), sources.end());
  int orders = 0;
  do {
    vector<PieGroup> g;
    for (auto& s : sources) addToPieGroup(g, s.first, s.second);
    pieGroupSmall(g, 4);
    ASSERT_EQ(asMap(g), expected);
    EXPECT_EQ(g.back().name, string("other"));
    ++orders;
  } while (std::next_permutation(sources.begin(), sources.end()) && orders < 200);
}

TEST(PieGroups, ZerosDropTiesKeepTheFirstAndNothingLeftMeansNoOther) {
  vector<PieGroup> g = groupsOf({{"z", 0}, {"a", 5}, {"b", 5}, {"c", 5}});
  pieGroupSmall(g, 2);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].name, string("a"));
  EXPECT_EQ(g[1].name, string("b"));
  EXPECT_EQ(g[2].name, string("other"));
  EXPECT_EQ(g[2].value, 5u);
  g = groupsOf({{"a", 1}, {"b", 2}});
  pieGroupSmall(g, 4);
  EXPECT_EQ(asMap(g), (std::map<std::string, uint32_t>{{"a", 1}, {"b", 2}}));
  g = groupsOf({{"a", 0}, {"b", 0}});
  pieGroupSmall(g, 4);
  EXPECT_EQ(g.size(), 0u);
  // Without colours every slice goes to "other".
  g = groupsOf({{"a", 1}, {"b", 2}});
  pieGroupSmall(g, PieColours(vector<uint32_t>(), 7).namedSliceLimit());
  EXPECT_EQ(asMap(g), (std::map<std::string, uint32_t>{{"other", 3}}));
}

TEST(PieColours, TakenRoundTheTableFromTheStartAndGivenBack) {
  PieColours c(fourColours(), 6);  // 6 mod 4
  EXPECT_EQ(c.next(), 2u);
  EXPECT_EQ(c.namedSliceLimit(), 4u);
  EXPECT_EQ(c.take(), 2);
  EXPECT_EQ(c.take(), 3);
  EXPECT_EQ(c.take(), 0);
  c.release(3);
  EXPECT_EQ(c.take(), 1);
  EXPECT_EQ(c.take(), 3);
  // Every colour in use: grey instead of stopping.
  EXPECT_EQ(c.take(), -1);
  EXPECT_EQ(c.colour(-1), PIE_OTHER_COLOUR);
  EXPECT_EQ(c.colour(99), PIE_OTHER_COLOUR);
  EXPECT_EQ(c.colour(2), 0xFF0000u);
  c.release(-1);
  c.release(99);
  EXPECT_EQ(c.addUsed(0x123456), 4);
  EXPECT_TRUE(c.isUsed(4));
  EXPECT_EQ(PieColours(vector<uint32_t>{1, 2}, 0).namedSliceLimit(), 2u);
  EXPECT_EQ(PieColours(vector<uint32_t>(), 5).next(), 0u);
}

TEST(PieSlices, ANewLeaderTakesTheColourTheDroppedOneGaveBack) {
  PieColours colours(fourColours(), 0);
  PieSlices pie;
  vector<PieGroup> g = groupsOf({{"a", 50}, {"b", 40}, {"c", 30}, {"d", 20}, {"e", 10}});
  pieGroupSmall(g, colours.namedSliceLimit());
  pie.merge(g, colours);
  ASSERT_EQ(pie.size(), 5u);
  EXPECT_EQ(pie.get("other")->colour, -1);
  EXPECT_EQ(pie.get("other")->value, 10u);
  int32_t dColour = pie.get("d")->colour;
  EXPECT_GE(dColour, 0);
  // e rises into the top four; d drops out and gives its colour back, which e takes.
  g = groupsOf({{"a", 50}, {"b", 40}, {"c", 30}, {"d", 20}, {"e", 25}});
  pieGroupSmall(g, colours.namedSliceLimit());
  pie.merge(g, colours);
  EXPECT_EQ(pie.get("d"), nullptr);
  ASSERT_NE(pie.get("e"), nullptr);
  EXPECT_EQ(pie.get("e")->colour, dColour);
  EXPECT_EQ(pie.get("other")->value, 20u);
  // Everything gone: no slices, every colour free again.
  g = vector<PieGroup>();
  pie.merge(g, colours);
  EXPECT_EQ(pie.size(), 0u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(colours.isUsed(i));
  EXPECT_EQ(pie.sectors().size(), 0u);
}

TEST(PieSlices, FixedCountersLeaveZerosOut) {
  PieSlices pie;
  pie.setFixed({{"up", 3, 0}, {"down", 0, 1}, {"unknown", 1, 2}});
  EXPECT_EQ(pie.size(), 2u);
  EXPECT_EQ(pie.get("down"), nullptr);
  pie.sectors();
  double upMiddle = pie.get("up")->middle;
  pie.setFixed({{"up", 3, 0}, {"down", 2, 1}, {"unknown", 1, 2}});
  EXPECT_EQ(pie.size(), 3u);
  EXPECT_EQ(pie.get("down")->colour, 1);
  EXPECT_EQ(pie.get("up")->middle, upMiddle);
}

TEST(PieSlices, TheLargestKeepsItsMiddleAndIsDrawnLast) {
  PieSlices pie;
  pie.setFixed({{"a", 1, 0}, {"b", 2, 1}, {"c", 1, 2}});
  vector<PieSector> s = pie.sectors();
  ASSERT_EQ(s.size(), 3u);
  // Starting at b's end (middle 0 + half its share of a turn): c, a, then b.
  EXPECT_EQ(s[0].name, string("c"));
  EXPECT_EQ(s[1].name, string("a"));
  EXPECT_EQ(s[2].name, string("b"));
  EXPECT_DOUBLE_EQ(s[0].start, M_PI / 2);
  double total = 0;
  for (const PieSector& x : s) total += x.sweep;
  EXPECT_NEAR(total, 2 * M_PI, 1e-12);
  EXPECT_DOUBLE_EQ(s[0].sweep, M_PI / 2);
  EXPECT_DOUBLE_EQ(s[2].sweep, M_PI);
  EXPECT_NEAR(pie.get("b")->middle, 0, 1e-12);
  EXPECT_NEAR(pie.get("c")->middle, 3 * M_PI / 4, 1e-12);
  EXPECT_NEAR(pie.get("a")->middle, 5 * M_PI / 4, 1e-12);
  // Drawn again and again, the angles stay where they are.
  for (int i = 0; i < 5; ++i) s = pie.sectors();
  EXPECT_NEAR(pie.get("b")->middle, 0, 1e-9);
  EXPECT_NEAR(s[0].start, M_PI / 2, 1e-9);
  // Among equal values the first in name order leads.
  PieSlices even;
  even.setFixed({{"x", 1, 0}, {"y", 1, 1}});
  s = even.sectors();
  EXPECT_EQ(s.back().name, string("x"));
}
