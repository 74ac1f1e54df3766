// The layout arithmetic without windows: stand-in children with chosen minimum and maximum
// sizes are asked through a SizeSource, and the answers and placements of the flow, grid,
// border, deck, side and split arrangements are compared with values worked out by hand.
// A seeded sweep of random rows checks that a row never overlaps, never leaves its pane
// and never asks a child below its minimum.
#include "gui/core/layout_calc.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace layout_calc_test {

namespace {

const int32_t U = UNBOUNDED_SIZE;

// A child like most controls: the minimum for an offer of 0 or less (and no offer), the
// maximum for an unbounded offer, a real bound kept between the two.
struct Child {
  Size least, most;
  bool present = true;
  static int32_t answer(int32_t offer, int32_t lo, int32_t hi) {
    if (offer <= 0) return lo;
    if (offer >= U) return hi;
    return std::max(lo, std::min(offer, hi));
  }
  Size ask(int32_t w, int32_t h) const {
    return Size(answer(w, least.width, most.width), answer(h, least.height, most.height));
  }
};
Child fixed(int32_t w, int32_t h) { return {Size(w, h), Size(w, h)}; }
Child growing(Size least, Size most) { return {least, most}; }
Child absent() {
  Child c{Size(), Size()};
  c.present = false;
  return c;
}

// The stand-in children, recording every offer.
struct Children : SizeSource {
  std::vector<Child> items;
  std::vector<std::pair<int32_t, int32_t>> offers;
  explicit Children(std::vector<Child> c) : items(std::move(c)) {}
  uint32_t count() override { return (uint32_t)items.size(); }
  bool has(uint32_t i) override { return i < items.size() && items[i].present; }
  Size ask(uint32_t i, int32_t w, int32_t h) override {
    offers.push_back({w, h});
    return items[i].ask(w, h);
  }
};

std::string text(const Rect& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

// The placements in child order, as rectangles.
std::vector<Rect> rects(const vector<Placement>& placed) {
  std::vector<Rect> out;
  for (const Placement& p : placed) out.push_back(p.rect);
  return out;
}

void expectRects(const vector<Placement>& placed, const std::vector<Rect>& expected, const std::string& context) {
  std::vector<Rect> got = rects(placed);
  ASSERT_EQ(got.size(), expected.size()) << context;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], expected[i]) << context << ": child " << i << " at " << text(got[i]) << ", expected "
                                   << text(expected[i]);
}

}  // namespace

TEST(LayoutCalc, RealBounds) {
  EXPECT_FALSE(isRealBound(-1));
  EXPECT_FALSE(isRealBound(0));
  EXPECT_TRUE(isRealBound(1));
  EXPECT_TRUE(isRealBound(0x3FFF));
  EXPECT_FALSE(isRealBound(U));
}

TEST(LayoutCalc, FlowRows) {
  struct Case {
    const char* name;
    bool leftPacked;
    Rect margins;
    int32_t growTo;  // the children's largest width; 0: they never grow
    std::vector<Rect> expected;
  } cases[] = {
      {"packed", true, Rect(), 0, {{0, 10, 40, 30}, {46, 10, 96, 30}, {102, 10, 162, 30}}},
      {"packed with margins", true, Rect(6, 6, 5, 5), 0, {{6, 10, 46, 30}, {52, 10, 102, 30}, {108, 10, 168, 30}}},
      // Shifted right by the whole free width, 300 - 162.
      {"not packed", false, Rect(), 0, {{138, 10, 178, 30}, {184, 10, 234, 30}, {240, 10, 300, 30}}},
      // The free width goes to the children in order as far as each takes it.
      {"packed, growing", true, Rect(), 100, {{0, 10, 100, 30}, {106, 10, 206, 30}, {212, 10, 300, 30}}},
      // The last child takes what it can (up to 100); the rest goes before the first.
      {"not packed, last grows", false, Rect(), 100, {{98, 10, 138, 30}, {144, 10, 194, 30}, {200, 10, 300, 30}}},
  };
  for (const Case& c : cases) {
    std::vector<Child> row;
    for (int32_t w : {40, 50, 60}) row.push_back(growing(Size(w, 20), Size(c.growTo ? c.growTo : w, 20)));
    Children children(row);
    vector<Placement> placed;
    flowLayout(children, 6, c.leftPacked, c.margins, Size(300, 40), placed);
    expectRects(placed, c.expected, c.name);
  }
}

TEST(LayoutCalc, FlowSizeProtocol) {
  Children row({growing(Size(40, 20), Size(100, 20)), growing(Size(50, 20), Size(100, 20)),
                growing(Size(60, 20), Size(100, 20))});
  struct Case {
    int32_t w, h;
    Size expected;
  } cases[] = {
      {0, 0, Size(162, 20)},    // the minimum
      {-1, -1, Size(162, 20)},  // no offer
      {300, 40, Size(300, 20)}, // a real bound the children would grow past
      {400, 40, Size(312, 20)}, // a real bound wider than they grow
      {U, U, Size(312, 20)},    // unbounded
  };
  for (const auto& c : cases)
    EXPECT_EQ(flowPreferredSize(row, 6, Rect(), c.w, c.h), c.expected) << c.w << " x " << c.h;
  // A real bound asks the children for their minimum width first.
  row.offers.clear();
  flowPreferredSize(row, 6, Rect(), 100, 40);
  ASSERT_GE(row.offers.size(), 3u);
  EXPECT_EQ(row.offers[0], std::make_pair(0, 40));

  Children none({});
  EXPECT_EQ(flowPreferredSize(none, 6, Rect(6, 6, 5, 5), 0, 0), Size()) << "margins count only with a child";
  Children one({fixed(10, 10)});
  EXPECT_EQ(flowPreferredSize(one, 6, Rect(6, 6, 5, 5), 0, 0), Size(21, 21));
  // Results are capped at 0x4000.
  Children huge({fixed(0x3000, 10), fixed(0x3000, 10)});
  EXPECT_EQ(flowPreferredSize(huge, 6, Rect(), U, U).width, U);
  // A negative height counts as the tallest (unsigned comparison) and then becomes 0.
  Children odd({fixed(10, 10), fixed(10, -5)});
  EXPECT_EQ(flowPreferredSize(odd, 0, Rect(), 0, 0), Size(20, 0));
}

TEST(LayoutCalc, GridCells) {
  std::vector<Child> five(5, growing(Size(30, 10), Size(80, 20)));
  Children grid(five);
  vector<Placement> placed;
  // 5 children in 2 columns: 3 rows; cells (206 - 6) / 2 = 100 wide, (100 - 12) / 3 = 29 high.
  gridLayout(grid, 6, 6, 2, Size(206, 100), placed);
  expectRects(placed, {{0, 0, 80, 20}, {106, 0, 186, 20}, {0, 35, 80, 55}, {106, 35, 186, 55}, {0, 70, 80, 90}},
              "grid");
  struct Case {
    int32_t w, h;
    Size expected;
  } cases[] = {
      {0, 0, Size(66, 42)},
      {206, 100, Size(166, 72)},
      {U, U, Size(U, 72)},  // the unbounded cell offer is the width's floor
  };
  for (const auto& c : cases)
    EXPECT_EQ(gridPreferredSize(grid, 6, 6, 2, c.w, c.h), c.expected) << c.w << " x " << c.h;
  Children empty({});
  EXPECT_EQ(gridPreferredSize(empty, 6, 6, 2, 100, 100), Size());
  placed.clear();
  gridLayout(empty, 6, 6, 2, Size(100, 100), placed);
  EXPECT_TRUE(placed.empty());
  // Cells smaller than a child clip it to the cell.
  Children big({fixed(500, 500), fixed(500, 500)});
  placed.clear();
  gridLayout(big, 0, 0, 2, Size(100, 50), placed);
  expectRects(placed, {{0, 0, 50, 50}, {50, 0, 100, 50}}, "clipped");
}

TEST(LayoutCalc, BorderRegions) {
  // North, south, west, east, centre (the order of BorderRegion).
  Children regions({growing(Size(50, 20), Size(U, 20)), fixed(60, 10), growing(Size(30, 10), Size(40, U)),
                    growing(Size(20, 5), Size(20, 100)), growing(Size(100, 50), Size(U, U))});
  vector<Placement> placed;
  borderLayout(regions, 4, 2, Rect(2, 3, 4, 5), Rect(0, 0, 400, 300), placed);
  expectRects(placed, {{2, 3, 396, 23}, {2, 285, 62, 295}, {2, 25, 32, 283}, {376, 25, 396, 125}, {36, 25, 372, 283}},
              "five regions");
  EXPECT_EQ(borderPreferredSize(regions, 4, 2, Rect(2, 3, 4, 5), Size(), 0, 0), Size(164, 92));
  // The centre's offer is the bound less frame, margins and sides.
  regions.offers.clear();
  borderPreferredSize(regions, 4, 2, Rect(2, 3, 4, 5), Size(10, 30), 400, 300);
  EXPECT_EQ(regions.offers.back(), std::make_pair(400 - 10 - 6 - 58, 300 - 30 - 8 - 34));

  // Only a centre that takes everything: the client less the margins.
  Children centreOnly({absent(), absent(), absent(), absent(), growing(Size(10, 10), Size(U, U))});
  placed.clear();
  borderLayout(centreOnly, 0, 0, Rect(2, 3, 4, 5), Rect(0, 0, 400, 300), placed);
  expectRects(placed, {{2, 3, 396, 295}}, "centre only");
  EXPECT_EQ(placed[0].index, (uint32_t)BORDER_CENTER);
  // A centre that wants less keeps its size at the top left.
  Children small({absent(), absent(), absent(), absent(), fixed(50, 40)});
  placed.clear();
  borderLayout(small, 0, 0, Rect(), Rect(0, 0, 400, 300), placed);
  expectRects(placed, {{0, 0, 50, 40}}, "small centre");
  Children nothing({absent(), absent(), absent(), absent(), absent()});
  placed.clear();
  borderLayout(nothing, 0, 0, Rect(), Rect(0, 0, 400, 300), placed);
  EXPECT_TRUE(placed.empty());
  EXPECT_EQ(borderPreferredSize(nothing, 0, 0, Rect(1, 1, 1, 1), Size(), 0, 0), Size(2, 2));
}

TEST(LayoutCalc, DeckTakesTheLargest) {
  Children deck({fixed(50, 80), fixed(120, 30), fixed(-4, -4)});
  EXPECT_EQ(deckPreferredSize(deck, 0, 0), Size(120, 80));
  Children negative({fixed(-4, -4)});
  EXPECT_EQ(deckPreferredSize(negative, 0, 0), Size()) << "floored at 0";
}

TEST(LayoutCalc, SideSplitsTheRest) {
  // Left, middle, right (the order of SideSlot).
  Children side({growing(Size(30, 20), Size(200, 20)), fixed(40, 20), growing(Size(30, 20), Size(200, 20))});
  vector<Placement> placed;
  // rest = 300 - 40 - 10 = 250: 125 on each side, the middle after the left half and the border.
  sideLayout(side, 5, Size(300, 60), placed);
  expectRects(placed, {{0, 20, 125, 40}, {175, 20, 300, 40}, {130, 20, 170, 40}}, "side");
  EXPECT_EQ(sidePreferredSize(side, 5, 0, 0), Size(110, 20));
  EXPECT_EQ(sidePreferredSize(side, 5, 300, 60), Size(300, 20));
  // An odd rest: the left side gets the extra pixel.
  Children odd({growing(Size(0, 10), Size(U, 10)), absent(), growing(Size(0, 10), Size(U, 10))});
  placed.clear();
  sideLayout(odd, 0, Size(101, 10), placed);
  expectRects(placed, {{0, 0, 51, 10}, {51, 0, 101, 10}}, "odd");
  // Nothing is placed without a left or right child, not even the middle.
  Children middleOnly({absent(), fixed(40, 20), absent()});
  placed.clear();
  sideLayout(middleOnly, 5, Size(300, 60), placed);
  EXPECT_TRUE(placed.empty());
}

TEST(LayoutCalc, SplitGeometryAndRatio) {
  SplitGeometry g = splitGeometry(true, 0.5, Size(400, 300));
  EXPECT_EQ(g.first, Rect(0, 0, 198, 300));
  EXPECT_EQ(g.second, Rect(201, 0, 400, 300));
  EXPECT_EQ(g.divider, Rect(198, 0, 201, 300));
  g = splitGeometry(false, 0.25, Size(400, 300));
  EXPECT_EQ(g.first, Rect(0, 0, 400, 73));
  EXPECT_EQ(g.second, Rect(0, 76, 400, 300));
  EXPECT_EQ(g.divider, Rect(0, 73, 400, 76));

  EXPECT_DOUBLE_EQ(splitRatioAt(5, 400), 0.05) << "not 0.0125";
  EXPECT_DOUBLE_EQ(splitRatioAt(500, 400), 0.95);
  EXPECT_DOUBLE_EQ(splitRatioAt(-20, 400), 0.05);
  EXPECT_DOUBLE_EQ(splitRatioAt(100, 400), 0.25);
  EXPECT_DOUBLE_EQ(splitRatioAt(10, 0), 0.5) << "an empty pane keeps the middle";

  EXPECT_EQ(splitRatioToStored(0.333333), 33333u);
  EXPECT_DOUBLE_EQ(splitRatioFromStored(33333), 0.33333);
  EXPECT_EQ(splitRatioToStored(0.5), 50000u);
  EXPECT_EQ(splitRatioToStored(-1), 0u);
  EXPECT_EQ(splitRatioToStored(1e12), 0xFFFFFFFFu);

  EXPECT_EQ(splitPreferredSize(true, 0, 0), Size(103, 50));
  EXPECT_EQ(splitPreferredSize(false, 0, 0), Size(50, 103));
  EXPECT_EQ(splitPreferredSize(true, 500, 400), Size(500, 400));
}

// Random rows within the size protocol: placed children never overlap, stay in the pane
// when the pane is wide enough for their minimum, and each one gets at least its minimum.
TEST(LayoutCalc, RandomRowsStayInTheirPane) {
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    int n = 1 + random() % 6;
    std::vector<Child> row;
    int32_t leastSum = 0;
    for (int i = 0; i < n; ++i) {
      int32_t lw = random() % 80, lh = random() % 40;
      int32_t mw = random() % 3 == 0 ? U : lw + random() % 120, mh = lh + random() % 30;
      row.push_back(growing(Size(lw, lh), Size(mw, mh)));
      leastSum += lw;
    }
    int32_t gap = random() % 11;
    Rect margins(random() % 8, random() % 8, random() % 8, random() % 8);
    bool packed = random() % 2;
    Size area(margins.left + margins.right + leastSum + gap * (n - 1) + random() % 300, 30 + random() % 100);
    Children children(row);
    vector<Placement> placed;
    flowLayout(children, gap, packed, margins, area, placed);
    ASSERT_EQ(placed.size(), (size_t)n);
    int32_t x = margins.left;
    for (int i = 0; i < n; ++i) {
      const Rect& r = placed[i].rect;
      EXPECT_GE(r.left, x) << "round " << round << " child " << i;
      EXPECT_GE(r.width(), row[i].least.width);
      EXPECT_LE(r.width(), row[i].most.width);
      x = r.right + gap;
    }
    EXPECT_LE(placed[n - 1].rect.right, area.width - margins.right) << "round " << round;
    Size preferred = flowPreferredSize(children, gap, margins, area.width, area.height);
    EXPECT_LE(preferred.width, area.width);
  }
}

}  // namespace layout_calc_test
