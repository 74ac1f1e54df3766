// The tab strip's arithmetic: positions in a row and in a column, the selected tab's
// enlargement, the sliding range with its "..." button, hits and the preferred strip;
// and, over many random strips, that every answer stays within the tabs.
#include "gui/core/tabbedpane_calc.h"
#include <gtest/gtest.h>
#include <random>

namespace {

TabStripInput strip(std::vector<int32_t> widths, int32_t selected, bool vertical = false) {
  TabStripInput in;
  for (int32_t w : widths) {
    in.titles.push_back(Size(w, 13));
    in.shown.push_back(1);
  }
  in.selected = selected;
  in.vertical = vertical;
  in.dots = Size(9, 13);
  return in;
}

TEST(TabStripCalc, ARowStartsAtTwoAndTheSelectedTabStandsOut) {
  TabStrip s = tabStripRects(strip({30, 40, 50}, 1));
  ASSERT_EQ(s.rects.size(), 3u);
  EXPECT_EQ(s.rects[0], Rect(2, 2, 44, 23));
  EXPECT_EQ(s.rects[1], Rect(44 - 2, 0, 44 + 52 + 2, 23)) << "left, top and right grow by 2";
  EXPECT_EQ(s.rects[2], Rect(96, 2, 158, 23)) << "the next tab starts at the unenlarged end";
  EXPECT_EQ(tabStripEdge(s, false), 23);
}

TEST(TabStripCalc, AColumnHasOneWidth) {
  TabStrip s = tabStripRects(strip({30, 60}, 0, true));
  EXPECT_EQ(s.rects[0], Rect(0, 0, 2 + 72, 2 + 21 + 2));
  EXPECT_EQ(s.rects[1], Rect(2, 23, 74, 44));
  EXPECT_EQ(tabStripEdge(s, true), 74);
  EXPECT_EQ(tabStripPreferredSize(strip({30, 60}, 0, true), 0), Size(74, 44 + 2));
}

TEST(TabStripCalc, ATabNotShownTakesNoRoom) {
  TabStripInput in = strip({30, 40, 50}, 0);
  in.shown[1] = 0;
  TabStrip s = tabStripRects(in);
  EXPECT_TRUE(s.rects[1].isEmpty());
  EXPECT_EQ(s.rects[1].left, 44);
  EXPECT_EQ(s.rects[2].left, 44);
  // A last tab not shown does not make the strip flat.
  in.shown[1] = 1;
  in.shown[2] = 0;
  EXPECT_EQ(tabStripEdge(tabStripRects(in), false), 23);
}

// Three tabs of equal width that need 184 pixels, in a 130-pixel pane with tab 2 selected.
TEST(TabStripCalc, ANarrowRowSlidesToTheSelectedTab) {
  TabStripInput in = strip({48, 48, 48}, 2);
  EXPECT_EQ(tabStripRects(in).rects[2].right, 184);
  TabStrip s = tabStripLayout(in, 130);
  ASSERT_TRUE(s.hasButton(3));
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.last, 2);
  EXPECT_EQ(s.rects[1].left, 2) << "tab 1 starts where tab 0 started";
  EXPECT_EQ(s.rects[3], Rect(122, 2, 122 + 21, 23)) << "the button right after tab 2";
  EXPECT_EQ(tabStripHit(s, 3, 2, Point(130, 10)), 3);
  EXPECT_EQ(tabStripHit(s, 3, 2, Point(5, 10)), 1);
  EXPECT_EQ(tabStripHit(s, 3, 2, Point(70, 1)), 2) << "the selected tab's enlarged top";
  // Wide enough: no sliding, no button.
  TabStrip wide = tabStripLayout(in, 184);
  EXPECT_FALSE(wide.hasButton(3));
  EXPECT_EQ(wide.first, 0);
  EXPECT_EQ(wide.last, 2);
}

TEST(TabStripCalc, TheRangeEndsBeforeTheFirstTabThatDoesNotFit) {
  TabStripInput in = strip({48, 48, 48, 48, 48, 48}, 0);
  TabStrip s = tabStripLayout(in, 260);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.last, 2) << "three tabs of 60 fit into 260 - 21, a fourth does not";
  EXPECT_EQ(s.rects[6].left, s.rects[3].left) << "the button where tab 3 would start";
  // Near the end the range takes in earlier tabs while they fit: from tab 4 back to 3.
  in.selected = 5;
  s = tabStripLayout(in, 260);
  EXPECT_EQ(s.last, 5);
  EXPECT_EQ(s.first, 3);
  EXPECT_EQ(s.rects[3].left, 2);
}

TEST(TabStripCalc, ANarrowOfferAsksForThreeTabsAndTheButton) {
  TabStripInput in = strip({48, 48, 80, 48}, 0);
  Size full = tabStripPreferredSize(in, UNBOUNDED_SIZE);
  EXPECT_EQ(full.width, tabStripRects(in).rects[3].right);
  Size narrow = tabStripPreferredSize(in, 0);
  // The widest run of three: tabs 0 to 2, from the selected tab's enlarged left edge at 0.
  EXPECT_EQ(narrow.width, 214 + 4 + 21);
  EXPECT_EQ(tabStripPreferredSize(strip({48, 48, 48}, 0), 0).width, 2 + 3 * 60) << "fewer than four: all";
}

// Random strips: ranges within the tabs, the selected tab inside the range when it fits,
// the button after the range and inside the hit test, no rectangle left of the pane.
TEST(TabStripCalc, RandomStripsStayWithinTheirTabs) {
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    uint32_t n = random() % 9;
    TabStripInput in;
    for (uint32_t i = 0; i < n; ++i) {
      in.titles.push_back(Size(random() % 120, 13));
      in.shown.push_back(random() % 5 != 0);
    }
    in.selected = n ? (int32_t)(random() % (n + 1)) - 1 : -1;
    in.vertical = random() % 4 == 0;
    in.dots = Size(9, 13);
    int32_t width = (int32_t)(random() % 400);
    TabStrip s = tabStripLayout(in, width);
    ASSERT_GE(s.rects.size(), n);
    ASSERT_LE(s.rects.size(), n + 1);
    if (n == 0) continue;
    ASSERT_GE(s.first, 0);
    ASSERT_LE(s.last, (int32_t)n - 1);
    ASSERT_LE(s.first, s.last);
    if (s.hasButton(n)) {
      EXPECT_FALSE(in.vertical);
      EXPECT_GE(s.rects[s.first].left, 0);
      if (in.selected > 0) {
        EXPECT_LE(s.first, in.selected);
      }
      // (The selected tab may reach 2 pixels into the button.)
      EXPECT_EQ(tabStripHit(s, n, in.selected, Point(s.rects[n].right - 3, s.rects[n].top + 3)), (int32_t)n);
    }
    for (uint32_t i = 0; i < n; ++i)
      if (!s.rects[i].isEmpty() && (int32_t)i >= s.first && (int32_t)i <= s.last) {
        int32_t hit = tabStripHit(s, n, in.selected, Point(s.rects[i].left + 3, s.rects[i].top + 3));
        EXPECT_GE(hit, 0);
        EXPECT_LT(hit, (int32_t)n);
      }
    Size p = tabStripPreferredSize(in, width);
    EXPECT_GE(p.width, 0);
    EXPECT_GE(p.height, 0);
  }
}

}  // namespace
