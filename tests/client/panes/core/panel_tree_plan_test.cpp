// The plan of a panel's tree from its records: ordinary trees, missing records, a record
// that names itself, a cycle through an ancestor, a child shared by two splits, a chain
// deeper than any screen, ids already taken by the rest of a tree, and a large random
// graph of records whose plan is checked against its own invariants.
#include "client/panes/core/panel_tree_plan.h"
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

struct Records {
  std::map<uint32_t, PanelElementShape> shapes;
  mutable uint32_t lookups = 0;
  void leaf(uint32_t id) { shapes[id] = PanelElementShape{false, NONE, NONE}; }
  void split(uint32_t id, uint32_t first, uint32_t second) { shapes[id] = PanelElementShape{true, first, second}; }
  PanelElementLookup lookup() const {
    return PanelElementLookup([this](uint32_t id, PanelElementShape& shape) {
      ++lookups;
      auto it = shapes.find(id);
      if (it == shapes.end()) return false;
      shape = it->second;
      return true;
    });
  }
};

// The plan as text, depth first: a leaf "5", an empty leaf "5?" (missing), "5!" (repeated),
// "5^" (too deep), a split "5(first,second)".
std::string text(const PanelTreePlan& plan, int32_t index = 0) {
  const PanelTreePlan::Node& n = plan.nodes()[index];
  std::string id = n.elementId == NONE ? std::string("-") : std::to_string(n.elementId);
  switch (n.outcome) {
    case PanelTreePlan::MISSING: return id + "?";
    case PanelTreePlan::REPEATED: return id + "!";
    case PanelTreePlan::TOO_DEEP: return id + "^";
    default: break;
  }
  if (!n.split) return id;
  return id + "(" + text(plan, n.first) + "," + text(plan, n.second) + ")";
}

TEST(PanelTreePlan, Shapes) {
  struct {
    const char* what;
    std::vector<std::vector<uint32_t>> records;  // {id} a leaf, {id, first, second} a split
    uint32_t top;
    const char* plan;
    uint32_t problems;
  } cases[] = {
      {"one leaf", {{1}}, 1, "1", 0},
      {"no top element", {{1}}, NONE, "-?", 0},
      {"a missing top", {{1}}, 9, "9?", 0},
      {"a split of two leaves", {{1, 2, 3}, {2}, {3}}, 1, "1(2,3)", 0},
      {"nested", {{1, 2, 3}, {2, 4, 5}, {3}, {4}, {5}}, 1, "1(2(4,5),3)", 0},
      {"a missing child", {{1, 2, 3}, {2}}, 1, "1(2,3?)", 0},
      {"children of none", {{1, NONE, NONE}}, 1, "1(-?,-?)", 0},
      {"names itself", {{1, 1, 2}, {2}}, 1, "1(1!,2)", 1},
      {"names itself second", {{1, 2, 1}, {2}}, 1, "1(2,1!)", 1},
      {"a cycle through the grandparent", {{1, 2, 3}, {2, 4, 1}, {3}, {4}}, 1, "1(2(4,1!),3)", 1},
      {"a two-element cycle", {{1, 2, 3}, {2, 3, 1}, {3, 2, 1}}, 1, "1(2(3(2!,1!),1!),3!)", 4},
      {"a shared child: the first claims it", {{1, 2, 3}, {2, 4, 5}, {3, 4, 6}, {4}, {5}, {6}}, 1,
       "1(2(4,5),3(4!,6))", 1},
      {"the same leaf twice", {{1, 2, 2}, {2}}, 1, "1(2,2!)", 1},
  };
  for (auto& c : cases) {
    Records r;
    for (auto& rec : c.records) {
      if (rec.size() == 1)
        r.leaf(rec[0]);
      else
        r.split(rec[0], rec[1], rec[2]);
    }
    PanelTreePlan plan;
    plan.build(c.top, r.lookup());
    EXPECT_EQ(text(plan), c.plan) << c.what;
    EXPECT_EQ(plan.problemCount(), c.problems) << c.what;
  }
}

TEST(PanelTreePlan, NoLookupPlansAnEmptyLeaf) {
  PanelTreePlan plan;
  plan.build(5, PanelElementLookup());
  EXPECT_EQ(text(plan), "5?");
}

// A chain of splits as deep as the server likes: the plan stops at MAX_DEPTH, and a chain
// of any length costs one look-up per planned node (no recursion, no stack to run out of).
TEST(PanelTreePlan, DeepChain) {
  for (uint32_t length : {10u, PanelTreePlan::MAX_DEPTH, PanelTreePlan::MAX_DEPTH + 1, 200000u}) {
    Records r;
    for (uint32_t i = 1; i <= length; ++i) {
      r.split(i, i + 1, 1000000 + i);
      r.leaf(1000000 + i);
    }
    PanelTreePlan plan;
    plan.build(1, r.lookup());
    uint32_t deepest = 0, tooDeep = 0, splits = 0;
    for (const PanelTreePlan::Node& n : plan.nodes()) {
      if (n.outcome == PanelTreePlan::TOO_DEEP) ++tooDeep;
      if (n.outcome == PanelTreePlan::USED && n.depth > deepest) deepest = n.depth;
      if (n.split) ++splits;
    }
    uint32_t shown = length < PanelTreePlan::MAX_DEPTH + 1 ? length : PanelTreePlan::MAX_DEPTH + 1;
    EXPECT_EQ(splits, shown) << length;
    EXPECT_LE(deepest, PanelTreePlan::MAX_DEPTH) << length;
    EXPECT_EQ(tooDeep, length > PanelTreePlan::MAX_DEPTH ? 2u : 0u) << length;
    EXPECT_LE(r.lookups, 2 * (PanelTreePlan::MAX_DEPTH + 1) + 1) << length;
  }
}

TEST(PanelTreePlan, TakenIdsAndStartingDepth) {
  Records r;
  r.split(10, 11, 12);
  r.leaf(11);
  r.leaf(12);
  vector<uint32_t> taken{1, 2, 12};
  PanelTreePlan plan;
  plan.build(10, r.lookup(), &taken, 3);
  EXPECT_EQ(text(plan), "10(11,12!)");
  EXPECT_EQ(plan.nodes()[0].depth, 3u);
  // Planning a child that is an ancestor of itself in the built tree.
  vector<uint32_t> ancestors{10};
  plan.build(10, r.lookup(), &ancestors, 1);
  EXPECT_EQ(text(plan), "10!");
  // Too deep from the start.
  plan.build(10, r.lookup(), nullptr, PanelTreePlan::MAX_DEPTH + 1);
  EXPECT_EQ(text(plan), "10^");
}

// Random graphs of records (any child may be any id, known or not): every plan is a tree
// in which each used id appears once, children follow their split, every node is
// reachable exactly once from the top, and a split's children come from its record.
TEST(PanelTreePlan, RandomGraphs) {
  std::mt19937 rng(20240521);
  for (int round = 0; round < 300; ++round) {
    Records r;
    uint32_t n = 1 + rng() % 40;
    for (uint32_t id = 1; id <= n; ++id) {
      if (rng() % 3 == 0)
        r.leaf(id);
      else
        r.split(id, 1 + rng() % (n + 5), 1 + rng() % (n + 5));
    }
    PanelTreePlan plan;
    plan.build(1 + rng() % n, r.lookup());
    const auto& nodes = plan.nodes();
    std::set<uint32_t> used;
    std::vector<int> parents(nodes.size(), 0);
    for (uint32_t i = 0; i < nodes.size(); ++i) {
      const auto& node = nodes[i];
      if (node.outcome == PanelTreePlan::USED) {
        EXPECT_TRUE(used.insert(node.elementId).second) << "round " << round << " id " << node.elementId;
        const PanelElementShape& shape = r.shapes[node.elementId];
        ASSERT_EQ(node.split, shape.split);
        if (node.split) {
          ASSERT_GT(node.first, (int32_t)i);
          ASSERT_GT(node.second, (int32_t)i);
          EXPECT_EQ(nodes[node.first].elementId, shape.firstId);
          EXPECT_EQ(nodes[node.second].elementId, shape.secondId);
          ++parents[node.first];
          ++parents[node.second];
        }
      } else {
        EXPECT_FALSE(node.split);
        EXPECT_EQ(node.first, -1);
        if (node.outcome == PanelTreePlan::MISSING) { EXPECT_FALSE(r.shapes.count(node.elementId)) << round; }
      }
    }
    // A repeated id is used elsewhere in the plan (anywhere: indices are not claim order).
    for (const auto& node : nodes)
      if (node.outcome == PanelTreePlan::REPEATED) { EXPECT_TRUE(used.count(node.elementId)) << round; }
    EXPECT_EQ(parents[0], 0);
    for (uint32_t i = 1; i < nodes.size(); ++i) EXPECT_EQ(parents[i], 1) << "round " << round << " node " << i;
  }
}

}  // namespace
