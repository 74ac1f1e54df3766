// The force-directed layout: coarser levels, placing the dropped nodes, the three forces
// worked out by hand for small graphs, the final shift and clamping, and a multi-level run
// over a random graph that stays inside the map.
#include "client/map/core/layout_engine.h"
#include "client/map/core/layout_run.h"
#include "tests/client/map/core/network_graphs.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

Ptr<LayoutEngine> graph(std::initializer_list<std::pair<uint32_t, uint32_t>> links, uint32_t nodes) {
  Ptr<LayoutEngine> e = newLayoutEngine();
  for (uint32_t i = 1; i <= nodes; ++i) e->addNode(i, i * 10, i * 20, false);
  uint32_t id = 100;
  for (auto& l : links) e->addEdge(id++, l.first, l.second);
  return e;
}

LayoutPoint at(int32_t x, int32_t y) { return LayoutPoint{x, y}; }

// Positions of a test's own (the 15-bit recurrence, seed 9).
struct Random15Like {
  uint32_t state = 9;
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  }
};

}  // namespace

TEST(LayoutEngine, CoarserLevels) {
  // A ring has no node of degree 1: no coarser level.
  Ptr<LayoutEngine> ring = graph({{1, 2}, {2, 3}, {3, 4}, {4, 1}}, 4);
  EXPECT_EQ(ring->makeCoarser(), nullptr);
  // A star keeps its centre alone, and then nothing more.
  Ptr<LayoutEngine> star = graph({{1, 2}, {1, 3}, {1, 4}}, 4);
  Ptr<LayoutEngine> centre = star->makeCoarser();
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->nodeCount(), 1u);
  EXPECT_EQ(centre->edgeCount(), 0u);
  EXPECT_EQ(centre->getPosition(1), at(10, 20));
  // The centre has no edge left there: the next level is empty, and only then none.
  Ptr<LayoutEngine> empty = centre->makeCoarser();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->nodeCount(), 0u);
  EXPECT_EQ(empty->makeCoarser(), nullptr);
  // A triangle with a tail keeps the triangle and its edges; fixed nodes stay fixed.
  Ptr<LayoutEngine> tail = newLayoutEngine();
  tail->addNode(1, 5, 5, true);
  tail->addNode(2, 6, 6, false);
  tail->addNode(3, 7, 7, false);
  tail->addNode(4, 8, 8, false);
  tail->addEdge(10, 1, 2);
  tail->addEdge(11, 2, 3);
  tail->addEdge(12, 3, 1);
  tail->addEdge(13, 3, 4);
  tail->addEdge(14, 3, 99);  // unknown node: dropped
  EXPECT_EQ(tail->edgeCount(), 4u);
  Ptr<LayoutEngine> triangle = tail->makeCoarser();
  ASSERT_TRUE(triangle);
  EXPECT_EQ(triangle->nodeCount(), 3u);
  EXPECT_EQ(triangle->edgeCount(), 3u);
  EXPECT_TRUE(triangle->isFixed(1));
  EXPECT_FALSE(triangle->isFixed(2));
  EXPECT_TRUE(triangle->isFixed(4));  // unknown there
  EXPECT_EQ(triangle->getPosition(4), at(0, 0));
}

TEST(LayoutEngine, FinerLevelStartsFromTheCoarserOne) {
  // A triangle 1-2-3 and a pair 4-5 joined only to each other.
  Ptr<LayoutEngine> fine = graph({{1, 2}, {2, 3}, {3, 1}, {4, 5}}, 5);
  Ptr<LayoutEngine> coarse = fine->makeCoarser();
  ASSERT_TRUE(coarse);
  EXPECT_EQ(coarse->nodeCount(), 3u);
  coarse->setRepulsion(0, 0);
  coarse->step(0);  // all movable: moved so that the smallest x is 75 and y 50
  EXPECT_EQ(coarse->getPosition(1), at(75, 50));
  EXPECT_EQ(coarse->getPosition(3), at(95, 90));
  fine->initFromCoarser(coarse);
  EXPECT_EQ(fine->getPosition(1), at(75, 50));
  EXPECT_EQ(fine->getPosition(2), at(85, 70));
  // 4 (40, 80) goes next to its neighbour 5 (50, 100), at most 5 away each way, and 5 then
  // next to 4's new place: a leaf never lands at the sum of the two positions.
  LayoutPoint p4 = fine->getPosition(4), p5 = fine->getPosition(5);
  EXPECT_NEAR(p4.x, 50, 6);
  EXPECT_NEAR(p4.y, 100, 6);
  EXPECT_NEAR(p5.x, p4.x, 6);
  EXPECT_NEAR(p5.y, p4.y, 6);
}

TEST(LayoutEngine, PlacedLeavesStayBesideTheirNeighbourAndFixedNodesStay) {
  // A layout of the selection: a hub at (5000, 6000) with two selected leaves and one fixed
  // leaf far away; the hub has degree 3 and is in the coarser level, where it moved.
  Ptr<LayoutEngine> fine = newLayoutEngine();
  fine->addNode(1, 5000, 6000, false);
  fine->addNode(2, 5100, 6000, false);
  fine->addNode(3, 4900, 6000, false);
  fine->addNode(4, 9000, 9000, true);
  fine->addEdge(10, 1, 2);
  fine->addEdge(11, 1, 3);
  fine->addEdge(12, 1, 4);
  Ptr<LayoutEngine> coarse = newLayoutEngine();
  coarse->addNode(1, 5200, 6100, false);
  coarse->addNode(4, 123, 456, true);  // a fixed node takes nothing from the coarser level
  fine->initFromCoarser(coarse);
  EXPECT_EQ(fine->getPosition(1), at(5200, 6100));
  for (uint32_t leaf : {2u, 3u}) {
    LayoutPoint p = fine->getPosition(leaf);
    EXPECT_NEAR(p.x, 5200, 6) << leaf;
    EXPECT_NEAR(p.y, 6100, 6) << leaf;
  }
  EXPECT_EQ(fine->getPosition(4), at(9000, 9000));
  fine->setRepulsion(100, 400);
  fine->setSpring(200, 400);
  fine->setGravity(30);
  fine->step(300);
  EXPECT_EQ(fine->getPosition(4), at(9000, 9000));
}

TEST(LayoutEngine, ForcesWorkedOutByHand) {
  // A spring longer than its length pulls with its full strength: 10 each way (k = 1).
  Ptr<LayoutEngine> spring = newLayoutEngine();
  spring->addNode(1, 100, 100, false);
  spring->addNode(2, 300, 100, false);
  spring->addEdge(1, 1, 2);
  spring->setSpring(10, 50);
  spring->step(1);
  EXPECT_EQ(spring->getPosition(1), at(75, 50));
  EXPECT_EQ(spring->getPosition(2), at(255, 50));
  // Repulsion within the range: (200 - 50) * 100 / 200 = 75 each way.
  Ptr<LayoutEngine> push = newLayoutEngine();
  push->addNode(1, 100, 100, false);
  push->addNode(2, 150, 100, false);
  push->setRepulsion(100, 200);
  push->step(1);
  EXPECT_EQ(push->getPosition(1), at(75, 50));
  EXPECT_EQ(push->getPosition(2), at(275, 50));
  // Gravity towards the centre of all nodes; fixed nodes stay, and nothing is shifted.
  Ptr<LayoutEngine> fall = newLayoutEngine();
  fall->addNode(1, 0, 0, true);
  fall->addNode(2, 200, 0, true);
  fall->addNode(3, 100, 100, false);
  fall->setGravity(30);
  fall->step(1);  // centre (100, 33.3): a pull of 30 straight up, k = 2/3
  EXPECT_EQ(fall->getPosition(3), at(100, 80));
  EXPECT_EQ(fall->getPosition(1), at(0, 0));
  EXPECT_EQ(fall->getPosition(2), at(200, 0));
  // A single movable node sits on the centre: no force at all.
  Ptr<LayoutEngine> single = newLayoutEngine();
  single->addNode(1, 500, 600, false);
  single->setGravity(30);
  single->setRepulsion(100, 200);
  single->step(10);
  EXPECT_EQ(single->getPosition(1), at(75, 50));
}

TEST(LayoutEngine, StepZeroOnlyShiftsAndClamps) {
  Ptr<LayoutEngine> e = newLayoutEngine();
  e->addNode(1, 70000, 10, true);
  e->addNode(2, 5, 80000, false);
  e->setGravity(1000);
  e->step(0);
  EXPECT_EQ(e->getPosition(1), at(65535, 10));
  EXPECT_EQ(e->getPosition(2), at(5, 65535));
  Ptr<LayoutEngine> empty = newLayoutEngine();
  empty->step(5);
  EXPECT_EQ(empty->nodeCount(), 0u);
}

// A position is the centre of its node's box: the shift to (75, 50) goes further where a
// box would reach left of 0 or above 0, and the clamp keeps every movable node's box on the
// map (a fixed node's position alone, as the operator placed it).
TEST(LayoutEngine, TheShiftAndTheClampKeepTheBoxesOnTheMap) {
  struct Node {
    uint32_t x, y;
    bool fixed;
    uint32_t width, height;
    LayoutPoint after;
  };
  struct Case {
    const char* what;
    std::vector<Node> nodes;
  };
  const Case cases[] = {
      {"narrow boxes: the smallest place is (75, 50)",
       {{5, 5, false, 140, 90, at(75, 50)}, {305, 5, false, 60, 24, at(375, 50)}}},
      {"a wide box alone goes as far as its half", {{5, 5, false, 200, 40, at(100, 50)}}},
      {"the widest half and the tallest half count, wherever they are",
       {{0, 0, false, 60, 24, at(75, 100)},
        {1000, 0, false, 300, 200, at(1075, 100)},
        {40, 30, false, 20, 140, at(115, 130)}}},
      {"a wide box leftmost and a narrow one close to it: the wide box's half moves both",
       {{0, 0, false, 400, 20, at(200, 50)}, {30, 0, false, 20, 20, at(230, 50)}}},
      {"a tall box topmost and a short one close below it: the tall box's half moves both",
       {{0, 0, false, 20, 300, at(75, 150)}, {0, 30, false, 20, 20, at(75, 180)}}},
      {"an odd width: its half rounded up", {{0, 0, false, 201, 101, at(101, 51)}}},
      {"past the right and bottom edges",
       {{0, 0, false, 10, 10, at(75, 50)}, {70000, 70000, false, 400, 300, at(65335, 65385)}}},
      {"with a fixed node nothing shifts; the movable box is clamped, the fixed place kept",
       {{500, 500, true, 400, 400, at(500, 500)},
        {10, 65530, false, 200, 100, at(100, 65485)},
        {20, 20, true, 100, 100, at(20, 20)}}},
      {"a box wider than the map sits in its middle", {{9, 9, false, 70000, 20, at(32767, 50)}}},
  };
  for (const Case& c : cases) {
    Ptr<LayoutEngine> e = newLayoutEngine();
    for (uint32_t i = 0; i < c.nodes.size(); ++i) {
      e->addNode(i + 1, c.nodes[i].x, c.nodes[i].y, c.nodes[i].fixed);
      e->setNodeSize(i + 1, c.nodes[i].width, c.nodes[i].height);
    }
    e->step(0);
    for (uint32_t i = 0; i < c.nodes.size(); ++i)
      EXPECT_EQ(e->getPosition(i + 1), c.nodes[i].after) << c.what << ", node " << i + 1;
  }
}

TEST(LayoutEngine, RandomStartsAndReplacedNodes) {
  Ptr<LayoutEngine> e = newLayoutEngine();
  for (uint32_t i = 0; i < 50; ++i) e->addNode(i, LAYOUT_RANDOM, LAYOUT_RANDOM, false);
  for (uint32_t i = 0; i < 50; ++i) {
    LayoutPoint p = e->getPosition(i);
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 100);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 100);
  }
  e->addNode(3, 1, 2, true);  // replaces node 3, now fixed
  EXPECT_TRUE(e->isFixed(3));
  EXPECT_EQ(e->getPosition(3), at(1, 2));
  EXPECT_EQ(e->nodeCount(), 50u);
}

TEST(LayoutEngine, ZeroRangeAndLengthStayFinite) {
  Ptr<LayoutEngine> e = graph({{1, 2}, {2, 3}}, 3);
  e->addNode(4, 10, 20, false);  // on top of node 1
  e->addEdge(200, 4, 1);
  e->setRepulsion(100, 0);
  e->setSpring(10, 0);
  e->setGravity(5);
  e->step(20);
  for (uint32_t i = 1; i <= 4; ++i) {
    LayoutPoint p = e->getPosition(i);
    EXPECT_GE(p.x, 0);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.x, 65535);
  }
}

TEST(LayoutEngine, MultiLevelRunOverARandomGraphStaysOnTheMap) {
  std::mt19937 rng(11);
  Ptr<LayoutEngine> fine = newLayoutEngine();
  const uint32_t N = 120;
  for (uint32_t i = 1; i <= N; ++i) fine->addNode(i, LAYOUT_RANDOM, LAYOUT_RANDOM, i == 1);
  // A tree (every node hangs from an earlier one) plus a few cross links.
  uint32_t edge = 1;
  for (uint32_t i = 2; i <= N; ++i) fine->addEdge(edge++, i, 1 + rng() % (i - 1));
  for (int i = 0; i < 20; ++i) fine->addEdge(edge++, 1 + rng() % N, 1 + rng() % N);
  fine->setRepulsion(400, 300);
  fine->setSpring(60, 120);
  fine->setGravity(10);
  std::vector<Ptr<LayoutEngine>> chain{fine};
  for (;;) {
    Ptr<LayoutEngine> next = chain.back()->makeCoarser();
    if (!next) break;
    EXPECT_LT(next->nodeCount(), chain.back()->nodeCount());
    chain.push_back(next);
  }
  EXPECT_GE(chain.size(), 2u);
  for (size_t level = chain.size(); level-- > 0;) {
    if (level + 1 < chain.size()) chain[level]->initFromCoarser(chain[level + 1]);
    chain[level]->step(200);
  }
  uint32_t spread = 0;
  for (uint32_t i = 1; i <= N; ++i) {
    LayoutPoint p = fine->getPosition(i);
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 65535);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 65535);
    if (p.x > 300 || p.y > 300) ++spread;
  }
  EXPECT_GT(spread, N / 4);  // repulsion spread the nodes out of their 100 x 100 start
  EXPECT_TRUE(fine->isFixed(1));
}

namespace {

// The graph laid out as the layout dialog does at its defaults (quality q, density 40).
Ptr<LayoutEngine> layOut(const layoutgraphs::Graph& g, uint32_t quality, uint32_t seed,
                         const std::vector<uint32_t>& fixedIds = {}) {
  Ptr<LayoutEngine> e = newLayoutEngine();
  e->setSeed(seed);
  for (uint32_t i = 1; i <= g.nodes; ++i) {
    bool fixed = std::find(fixedIds.begin(), fixedIds.end(), i) != fixedIds.end();
    e->addNode(i, fixed ? 1000 + i * 300 : LAYOUT_RANDOM, fixed ? 2000 + i * 100 : LAYOUT_RANDOM, fixed);
  }
  uint32_t id = g.nodes + 1;
  for (auto& l : g.links) e->addEdge(id++, l.first, l.second);
  for (uint32_t i = 1; i <= g.nodes; ++i) e->setNodeSize(i, g.boxes[i - 1].first, g.boxes[i - 1].second);
  e->setGravity(30);
  e->setRepulsion(100, 400);
  e->setSpring(200, 400);
  Ptr<LayoutRun> run = new LayoutRun(e, quality * 100, LAYOUT_SLICE_WORK, 10);
  while (!run->slice()) {
  }
  return e;
}

// Pairs of element boxes that overlap (centred on the positions).
uint32_t overlappingBoxes(LayoutEngine* e, const layoutgraphs::Graph& g) {
  uint32_t count = 0;
  for (uint32_t a = 1; a <= g.nodes; ++a)
    for (uint32_t b = a + 1; b <= g.nodes; ++b) {
      LayoutPoint p = e->getPosition(a), q = e->getPosition(b);
      if (std::abs(p.x - q.x) * 2 < (int32_t)(g.boxes[a - 1].first + g.boxes[b - 1].first) &&
          std::abs(p.y - q.y) * 2 < (int32_t)(g.boxes[a - 1].second + g.boxes[b - 1].second))
        ++count;
    }
  return count;
}

}  // namespace

TEST(LayoutEngine, SameGraphAndSeedGiveTheSameLayout) {
  layoutgraphs::Graph g = layoutgraphs::networkGraph(150, 3);
  Ptr<LayoutEngine> a = layOut(g, 2, 5), b = layOut(g, 2, 5), c = layOut(g, 2, 6);
  bool differs = false;
  for (uint32_t i = 1; i <= g.nodes; ++i) {
    EXPECT_EQ(a->getPosition(i), b->getPosition(i)) << i;
    differs = differs || !(a->getPosition(i) == c->getPosition(i));
  }
  EXPECT_TRUE(differs);  // the seed is what chose the start
  // The generator is the project's own: seed 1 starts at 41 * 100 / 32767 (0.125: 0).
  Ptr<LayoutEngine> first = newLayoutEngine();
  first->addNode(1, LAYOUT_RANDOM, 7, false);
  EXPECT_EQ(first->getPosition(1), at(0, 7));
}

TEST(LayoutEngine, NetworkGraphsEndWithoutOverlappingBoxesAndFixedNodesInPlace) {
  struct Case {
    uint32_t nodes, seed;
    std::vector<uint32_t> fixed;
  } cases[] = {{120, 1, {}}, {300, 2, {}}, {200, 4, {1, 2, 3, 50, 51}}};
  for (const Case& c : cases) {
    layoutgraphs::Graph g = layoutgraphs::networkGraph(c.nodes, c.seed);
    Ptr<LayoutEngine> e = layOut(g, 3, 1, c.fixed);
    EXPECT_EQ(overlappingBoxes(e, g), 0u) << c.nodes;
    for (uint32_t id : c.fixed) EXPECT_EQ(e->getPosition(id), at(1000 + id * 300, 2000 + id * 100)) << id;
    int32_t spread = 0;
    for (uint32_t i = 1; i <= g.nodes; ++i) {
      LayoutPoint p = e->getPosition(i);
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 65535);
      spread = std::max(spread, std::max(p.x, p.y));
    }
    EXPECT_GT(spread, 1000) << c.nodes;  // spread out of the 100 x 100 start
  }
}

// A layout of a map with wide elements (as wide as a network's cloud) ends with every box
// of a movable element on the map, and the layout as near (75, 50) as the boxes allow: its
// smallest x is 75 unless a box then reached left of 0, where the leftmost box touches 0
// (and likewise for y and 50).
TEST(LayoutEngine, ALayoutOfWideElementsEndsWithEveryBoxOnTheMap) {
  struct Case {
    uint32_t nodes, seed, wideEvery;  // every wideEvery-th element is wide (0: none)
    std::vector<uint32_t> fixed;
  } cases[] = {{120, 1, 5, {}}, {60, 3, 2, {}}, {30, 5, 1, {}}, {120, 2, 0, {}}, {200, 4, 3, {1, 2, 3, 50, 51}}};
  for (const Case& c : cases) {
    layoutgraphs::Graph g = layoutgraphs::networkGraph(c.nodes, c.seed);
    for (uint32_t i = 0; c.wideEvery && i < g.nodes; i += c.wideEvery)
      g.boxes[i] = {400 + i % 7 * 30, 120 + i % 5 * 10};
    Ptr<LayoutEngine> e = layOut(g, 3, c.seed, c.fixed);
    double minX = 1e9, minY = 1e9, minLeft = 1e9, minTop = 1e9;
    for (uint32_t i = 1; i <= g.nodes; ++i) {
      if (e->isFixed(i)) continue;
      LayoutPoint p = e->getPosition(i);
      double halfW = g.boxes[i - 1].first / 2.0, halfH = g.boxes[i - 1].second / 2.0;
      EXPECT_GE(p.x - halfW, 0) << c.nodes << " node " << i;
      EXPECT_GE(p.y - halfH, 0) << c.nodes << " node " << i;
      EXPECT_LE(p.x + halfW, 65535) << c.nodes << " node " << i;
      EXPECT_LE(p.y + halfH, 65535) << c.nodes << " node " << i;
      minX = std::min(minX, (double)p.x);
      minY = std::min(minY, (double)p.y);
      minLeft = std::min(minLeft, p.x - halfW);
      minTop = std::min(minTop, p.y - halfH);
    }
    EXPECT_EQ(overlappingBoxes(e, g), 0u) << c.nodes;
    if (!c.fixed.empty()) continue;
    EXPECT_TRUE(minX == 75 || (minX > 75 && minLeft < 1)) << c.nodes << ": " << minX << " " << minLeft;
    EXPECT_TRUE(minY == 50 || (minY > 50 && minTop < 1)) << c.nodes << ": " << minY << " " << minTop;
    if (!c.wideEvery) {
      EXPECT_EQ(minX, 75) << c.nodes;
      EXPECT_EQ(minY, 50) << c.nodes;
    }
  }
}

TEST(LayoutEngine, OverlapsAreRemovedAroundFixedBoxes) {
  // Ten movable boxes piled on one fixed box: all leave it, the fixed one stays.
  Ptr<LayoutEngine> e = newLayoutEngine();
  e->addNode(1, 500, 500, true);
  e->setNodeSize(1, 100, 40);
  for (uint32_t i = 2; i <= 11; ++i) {
    e->addNode(i, 500, 500, false);
    e->setNodeSize(i, 80, 30);
  }
  EXPECT_EQ(e->removeOverlaps(10), 0u);
  EXPECT_EQ(e->getPosition(1), at(500, 500));
  for (uint32_t a = 1; a <= 11; ++a)
    for (uint32_t b = a + 1; b <= 11; ++b) {
      LayoutPoint p = e->getPosition(a), q = e->getPosition(b);
      bool apart = std::abs(p.x - q.x) >= (a == 1 ? 90 : 80) + 9 || std::abs(p.y - q.y) >= (a == 1 ? 35 : 30) + 9;
      EXPECT_TRUE(apart) << a << " " << b;
    }
  // In parts of little work: several calls, the same end.
  Ptr<LayoutEngine> pile = newLayoutEngine();
  for (uint32_t i = 1; i <= 30; ++i) {
    pile->addNode(i, 1000, 1000, false);
    pile->setNodeSize(i, 80, 30);
  }
  uint32_t calls = 1;
  while (!pile->removeOverlapsStep(10, 40)) ++calls;
  EXPECT_GT(calls, 3u);
  EXPECT_EQ(pile->removeOverlaps(10), 0u);
  for (uint32_t a = 1; a <= 30; ++a)
    for (uint32_t b = a + 1; b <= 30; ++b) {
      LayoutPoint p = pile->getPosition(a), q = pile->getPosition(b);
      EXPECT_TRUE(std::abs(p.x - q.x) >= 89 || std::abs(p.y - q.y) >= 39) << a << " " << b;
    }
  // Two fixed boxes on each other stay so, and are reported.
  Ptr<LayoutEngine> two = newLayoutEngine();
  two->addNode(1, 100, 100, true);
  two->addNode(2, 110, 100, true);
  two->setNodeSize(1, 50, 20);
  two->setNodeSize(2, 50, 20);
  EXPECT_EQ(two->removeOverlaps(0), 1u);
  EXPECT_EQ(two->getPosition(2), at(110, 100));
}

TEST(LayoutEngine, IterationWorkCountsOnlyNearPairs) {
  // 400 nodes on a 20 x 20 grid 1,000 apart with a range of 400: no pair is in range, and
  // the grid compares each node with a handful of others, not with all 399.
  Ptr<LayoutEngine> e = newLayoutEngine();
  for (uint32_t i = 0; i < 400; ++i) e->addNode(i + 1, 1000 * (i % 20), 1000 * (i / 20), false);
  e->setRepulsion(100, 400);
  uint64_t work = e->iterationWork();
  EXPECT_LT(work, 400u * 10);
  EXPECT_GE(work, 400u);
  e->step(5);  // nothing in range, no springs, no gravity: nothing moves but the shift
  EXPECT_EQ(e->getPosition(1), at(75, 50));
  EXPECT_EQ(e->getPosition(400), at(19075, 19050));
}

TEST(LayoutRun, SlicesLevelsAndProgress) {
  // Quality 1 and a ring (no coarser level): one level of 100 iterations in one slice.
  Ptr<LayoutEngine> ring = graph({{1, 2}, {2, 3}, {3, 4}, {4, 1}}, 4);
  Ptr<LayoutRun> one = new LayoutRun(ring, 100, LAYOUT_SLICE_WORK, 10);
  EXPECT_EQ(one->levels(), 1u);
  EXPECT_TRUE(one->slice());
  EXPECT_EQ(one->progress(), 100u);
  EXPECT_EQ(one->lastSliceIterations(), 100u);
  // Quality 12 with three levels (a path 1-2-3-4-5 loses its ends twice, then 3 alone is
  // left and an empty level follows: four): 1,200 a level in slices of 500, 500 and 200.
  Ptr<LayoutEngine> path = graph({{1, 2}, {2, 3}, {3, 4}, {4, 5}}, 5);
  Ptr<LayoutRun> run = new LayoutRun(path, 1200, LAYOUT_SLICE_WORK, 10);
  EXPECT_EQ(run->levels(), 4u);
  std::vector<uint32_t> sizes, progress;
  while (!run->slice()) {
    sizes.push_back(run->lastSliceIterations());
    progress.push_back(run->progress());
  }
  sizes.push_back(run->lastSliceIterations());
  progress.push_back(run->progress());
  EXPECT_EQ(sizes, (std::vector<uint32_t>{500, 500, 200, 500, 500, 200, 500, 500, 200, 500, 500, 200}));
  EXPECT_EQ(progress, (std::vector<uint32_t>{10, 20, 25, 35, 45, 50, 60, 70, 75, 85, 95, 100}));
  EXPECT_TRUE(run->isFinished());
  EXPECT_EQ(run->level(), 4u);
  // A costly iteration makes smaller slices: a work budget of ten iterations of the ring.
  Ptr<LayoutEngine> square = graph({{1, 2}, {2, 3}, {3, 4}, {4, 1}}, 4);
  square->setRepulsion(100, 400);
  Ptr<LayoutRun> cut = new LayoutRun(square, 100, square->iterationWork() * 10, 10);
  EXPECT_FALSE(cut->slice());
  EXPECT_EQ(cut->lastSliceIterations(), 10u);
}

TEST(LayoutEngine, RangedRepulsionMatchesEveryPairWorkedOut) {
  // 300 nodes over 3,000 x 3,000 with a range of 400: one iteration through the grid moves
  // every node as the sum over all pairs within the range does (plus the final shift).
  Random15Like rnd;
  const uint32_t N = 300;
  std::vector<float> x(N), y(N);
  Ptr<LayoutEngine> e = newLayoutEngine();
  for (uint32_t i = 0; i < N; ++i) {
    x[i] = (float)(rnd.next() % 3000);
    y[i] = (float)(rnd.next() % 3000);
    e->addNode(i + 1, (uint32_t)x[i], (uint32_t)y[i], false);
  }
  const float R = 400, S = 100, k = (float)(2 * (1.0 / N));
  e->setRepulsion((uint32_t)S, (uint32_t)R);
  e->step(1);
  std::vector<double> nx(N), ny(N);
  double minX = 1e9, minY = 1e9;
  for (uint32_t n = 0; n < N; ++n) {
    double fx = 0, fy = 0;
    for (uint32_t m = 0; m < N; ++m) {
      double dx = x[n] - x[m], dy = y[n] - y[m], dist = std::fabs(dx) + std::fabs(dy);
      if (dist > R) continue;
      double d = dist > 1 ? dist : 1, w = (R - d) * S / R;
      fx += dx / d * w;
      fy += dy / d * w;
    }
    nx[n] = x[n] + fx * k;
    ny[n] = y[n] + fy * k;
    minX = std::min(minX, nx[n]);
    minY = std::min(minY, ny[n]);
  }
  for (uint32_t n = 0; n < N; ++n) {
    LayoutPoint p = e->getPosition(n + 1);
    EXPECT_NEAR(p.x, nx[n] + 75 - minX, 1.01) << n;
    EXPECT_NEAR(p.y, ny[n] + 50 - minY, 1.01) << n;
  }
}

namespace {

// The chain of ever coarser levels of an engine, finest first.
std::vector<Ptr<LayoutEngine>> chainOf(LayoutEngine* finest) {
  std::vector<Ptr<LayoutEngine>> chain{finest};
  for (Ptr<LayoutEngine> c = finest->makeCoarser(); c; c = c->makeCoarser()) chain.push_back(c);
  return chain;
}

// Pairs of links that cross away from a shared end.
uint32_t crossingLinks(LayoutEngine* e, const std::vector<std::pair<uint32_t, uint32_t>>& links) {
  auto side = [](LayoutPoint p, LayoutPoint q, LayoutPoint r) {
    int64_t v = (int64_t)(q.x - p.x) * (r.y - p.y) - (int64_t)(q.y - p.y) * (r.x - p.x);
    return (v > 0) - (v < 0);
  };
  uint32_t count = 0;
  for (size_t i = 0; i < links.size(); ++i)
    for (size_t j = i + 1; j < links.size(); ++j) {
      uint32_t a = links[i].first, b = links[i].second, c = links[j].first, d = links[j].second;
      if (a == c || a == d || b == c || b == d) continue;
      LayoutPoint p1 = e->getPosition(a), q1 = e->getPosition(b), p2 = e->getPosition(c), q2 = e->getPosition(d);
      if (side(p1, q1, p2) * side(p1, q1, q2) < 0 && side(p2, q2, p1) * side(p2, q2, q1) < 0) ++count;
    }
  return count;
}

}  // namespace

// Dropping leaves alone stops at the graph's rings: a large level where every node has two
// links or more merges neighbours in pairs instead, until a level of at most 100 nodes
// remains; small levels keep to leaves alone (a ring of 4 or of 100 has no coarser level).
TEST(LayoutEngine, LargeLevelsWithoutLeavesMergeNeighbours) {
  struct Case {
    uint32_t ring;   // nodes of the ring
    uint32_t tails;  // a leaf hung from every this-many-th ring node (0: none)
    uint32_t levels; // of the chain
    uint32_t coarsest;
  } cases[] = {
      {4, 0, 1, 4}, {100, 0, 1, 100}, {101, 0, 2, 51}, {400, 0, 3, 100}, {400, 50, 3, 100},
  };
  for (const Case& c : cases) {
    Ptr<LayoutEngine> e = newLayoutEngine();
    for (uint32_t i = 1; i <= c.ring; ++i) e->addNode(i, i * 10, 100, false);
    uint32_t id = 1;
    for (uint32_t i = 1; i <= c.ring; ++i) e->addEdge(id++, i, i % c.ring + 1);
    for (uint32_t i = 1; c.tails && i <= c.ring; i += c.tails) {
      e->addNode(1000 + i, i * 10, 200, false);
      e->addEdge(id++, i, 1000 + i);
    }
    std::vector<Ptr<LayoutEngine>> chain = chainOf(e);
    EXPECT_EQ(chain.size(), c.levels) << c.ring;
    EXPECT_EQ(chain.back()->nodeCount(), c.coarsest) << c.ring;
    for (size_t level = 1; level < chain.size(); ++level) {
      LayoutEngine* fine = chain[level - 1];
      LayoutEngine* coarse = chain[level];
      // A ring stays a ring (no link lost or doubled), each level at most half as large as
      // the one it was made from (its leaves gone first).
      EXPECT_EQ(coarse->edgeCount(), coarse->nodeCount()) << c.ring << " level " << level;
      uint32_t inRing = level == 1 ? c.ring : fine->nodeCount();
      EXPECT_LE(coarse->nodeCount(), (inRing + 1) / 2) << c.ring << " level " << level;
    }
  }
  // The network graphs: every level made from more than 100 nodes has at most four fifths
  // of them, and the coarsest is small.
  for (uint32_t nodes : {1000u, 5000u}) {
    layoutgraphs::Graph g = layoutgraphs::networkGraph(nodes, 7);
    Ptr<LayoutEngine> e = newLayoutEngine();
    for (uint32_t i = 1; i <= g.nodes; ++i) e->addNode(i, LAYOUT_RANDOM, LAYOUT_RANDOM, false);
    uint32_t id = g.nodes + 1;
    for (auto& l : g.links) e->addEdge(id++, l.first, l.second);
    std::vector<Ptr<LayoutEngine>> chain = chainOf(e);
    for (size_t level = 1; level < chain.size(); ++level) {
      if (chain[level - 1]->nodeCount() > 100) {
        EXPECT_LE(chain[level]->nodeCount() * 5, chain[level - 1]->nodeCount() * 4) << nodes << " level " << level;
      }
    }
    EXPECT_LE(chain.back()->nodeCount(), 100u) << nodes;
    EXPECT_LE(chain.size(), 10u) << nodes;
  }
}

TEST(LayoutEngine, MergedNodesStartBesideTheNodeThatStoodForThem) {
  // A ring of 200 with a fixed node: merged pairs are never fixed, and a merged node starts
  // within 5 of its partner's place in the coarser level.
  Ptr<LayoutEngine> fine = newLayoutEngine();
  const uint32_t N = 200;
  for (uint32_t i = 1; i <= N; ++i) fine->addNode(i, 100 + i * 10, 100, i == 7);
  for (uint32_t i = 1; i <= N; ++i) fine->addEdge(i, i, i % N + 1);
  Ptr<LayoutEngine> coarse = fine->makeCoarser();
  ASSERT_TRUE(coarse);
  EXPECT_LE(coarse->nodeCount(), 101u);
  EXPECT_TRUE(coarse->isFixed(7));
  EXPECT_EQ(coarse->getPosition(7), at(170, 100));
  // The coarser level moves its nodes far away (to y 5000 + 10 × id).
  for (uint32_t i = 1; i <= N; ++i)
    if (!coarse->isFixed(i) || i == 7) coarse->addNode(i, 100 + i * 10, 5000 + i * 10, i == 7);
  fine->initFromCoarser(coarse);
  EXPECT_EQ(fine->getPosition(7), at(170, 100));
  for (uint32_t i = 1; i <= N; ++i) {
    if (i == 7) continue;
    LayoutPoint p = fine->getPosition(i);
    if (!coarse->isFixed(i)) {
      EXPECT_EQ(p, at(100 + i * 10, 5000 + i * 10)) << i;
      continue;
    }
    // Merged into a ring neighbour that the coarser level holds.
    uint32_t before = i == 1 ? N : i - 1, after = i % N + 1;
    uint32_t partner = !coarse->isFixed(before) ? before : after;
    ASSERT_FALSE(coarse->isFixed(partner)) << i;
    LayoutPoint q = coarse->getPosition(partner);
    EXPECT_NEAR(p.x, q.x, 6) << i;
    EXPECT_NEAR(p.y, q.y, 6) << i;
  }
}

// A crowded layout is spread as a whole before its boxes are pushed apart, so the drawing
// stays what it was: a lattice whose every neighbouring box overlaps ends with no overlap,
// no crossing link and each row and column in its order. A layout with few overlaps is not
// spread.
TEST(LayoutEngine, CrowdedBoxesAreSpreadApartKeepingTheDrawing) {
  const uint32_t side = 20;
  Ptr<LayoutEngine> e = newLayoutEngine();
  std::vector<std::pair<uint32_t, uint32_t>> links;
  auto node = [](uint32_t r, uint32_t c) { return r * side + c + 1; };
  for (uint32_t r = 0; r < side; ++r)
    for (uint32_t c = 0; c < side; ++c) {
      e->addNode(node(r, c), 1000 + c * 40, 1000 + r * 20, false);
      e->setNodeSize(node(r, c), 60, 24);
      if (c) links.push_back({node(r, c - 1), node(r, c)});
      if (r) links.push_back({node(r - 1, c), node(r, c)});
    }
  uint32_t id = 1;
  for (auto& l : links) e->addEdge(id++, l.first, l.second);
  EXPECT_EQ(e->removeOverlaps(10), 0u);
  EXPECT_EQ(crossingLinks(e, links), 0u);
  for (uint32_t r = 0; r < side; ++r)
    for (uint32_t c = 1; c < side; ++c) {
      EXPECT_LT(e->getPosition(node(r, c - 1)).x, e->getPosition(node(r, c)).x) << r << " " << c;
      EXPECT_LT(e->getPosition(node(c - 1, r)).y, e->getPosition(node(c, r)).y) << r << " " << c;
    }
  // Three boxes apart and one pair on each other: only the pair moves.
  Ptr<LayoutEngine> few = newLayoutEngine();
  const LayoutPoint places[] = {at(75, 50), at(1000, 150), at(2000, 250), at(3000, 350), at(3040, 350)};
  for (uint32_t i = 0; i < 5; ++i) {
    few->addNode(i + 1, places[i].x, places[i].y, false);
    few->setNodeSize(i + 1, 60, 24);
  }
  EXPECT_EQ(few->removeOverlaps(10), 0u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(few->getPosition(i + 1), places[i]) << i;
}
