// The force-directed layout: coarser levels, placing the dropped nodes, the three forces
// worked out by hand for small graphs, the final shift and clamping, and a multi-level run
// over a random graph that stays inside the map.
#include "client/map/core/layout_engine.h"
#include <gtest/gtest.h>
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
  EXPECT_EQ(centre->makeCoarser(), nullptr);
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
  srand(7);
  fine->initFromCoarser(coarse);
  EXPECT_EQ(fine->getPosition(1), at(75, 50));
  EXPECT_EQ(fine->getPosition(2), at(85, 70));
  // 4 (40, 80) goes to itself plus its neighbour 5 (50, 100) plus at most 5 of jitter, and
  // 5 to itself plus 4's new place.
  LayoutPoint p4 = fine->getPosition(4), p5 = fine->getPosition(5);
  EXPECT_NEAR(p4.x, 90, 6);
  EXPECT_NEAR(p4.y, 180, 6);
  EXPECT_NEAR(p5.x, 50 + p4.x, 6);
  EXPECT_NEAR(p5.y, 100 + p4.y, 6);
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
