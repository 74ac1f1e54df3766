// The ranked tree: ranks and positions against a plain vector kept in the same order, over
// random insertions, moves and removals, with the red-black shape and the weights checked
// after every step.
#include "base/ranked_tree.h"
#include "tests/base/tree_check.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Node : ranked_node {
  uint32_t key = 0;
  uint32_t serial = 0;  // tells equal keys apart in the model
};

bool nodeLess(const tree_node* a, const tree_node* b) {
  return static_cast<const Node*>(a)->key < static_cast<const Node*>(b)->key;
}

class RankedTreeTest : public ::testing::Test {
protected:
  ranked_tree tree;
  std::vector<Node*> model;  // the linked nodes in the tree's order
  uint32_t serial = 0;

  void insert(Node* n) {
    auto it = std::find(model.begin(), model.end(), n);
    if (it != model.end()) model.erase(it);
    n->serial = ++serial;
    // After every equal key, as insertEqual places it.
    auto at = std::upper_bound(model.begin(), model.end(), n->key, [](uint32_t k, const Node* m) { return k < m->key; });
    model.insert(at, n);
    tree.insertEqual(nodeLess, n);
  }
  void remove(Node* n) {
    model.erase(std::find(model.begin(), model.end(), n));
    tree.unlink(n);
  }
  // Shape, weights, and every rank and position against the model.
  void verify() {
    ASSERT_EQ(treecheck::check(tree.end(), tree.size(), nodeLess, false), "");
    ASSERT_TRUE(tree.weightsConsistent());
    ASSERT_EQ(tree.size(), model.size());
    for (uint32_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(tree.rank(model[i]), i);
      ASSERT_EQ(tree.at(i), model[i]) << i;
    }
    EXPECT_EQ(tree.at((uint32_t)model.size()), nullptr);
  }
};

TEST_F(RankedTreeTest, EmptyTreeHasNoPositions) {
  EXPECT_EQ(tree.at(0), nullptr);
  EXPECT_TRUE(tree.weightsConsistent());
  Node n;
  tree.unlink(&n);  // not linked: nothing happens
  EXPECT_EQ(n.weight, 0u);
  verify();
}

// Equal keys keep the order of insertion; a node inserted again moves behind its equals.
TEST_F(RankedTreeTest, EqualKeysAndReinsertion) {
  std::vector<Node> nodes(6);
  for (uint32_t i = 0; i < nodes.size(); ++i) {
    nodes[i].key = i % 2;
    insert(&nodes[i]);
  }
  verify();
  EXPECT_EQ(tree.at(0), &nodes[0]);
  EXPECT_EQ(tree.at(2), &nodes[4]);
  insert(&nodes[0]);  // linked already: taken out and placed after the last 0
  verify();
  EXPECT_EQ(tree.at(2), &nodes[0]);
  nodes[5].key = 0;
  insert(&nodes[5]);
  verify();
  EXPECT_EQ(tree.rank(&nodes[5]), 3u);
}

// Random insertions, key changes and removals in sizes that exercise every rotation case.
TEST_F(RankedTreeTest, RandomOperationsKeepRanks) {
  uint32_t x = 12345;
  auto next = [&x] {
    x = x * 214013 + 2531011;
    return (x >> 16) & 0x7fff;
  };
  std::vector<std::unique_ptr<Node>> pool;
  for (uint32_t i = 0; i < 400; ++i) {
    pool.emplace_back(new Node);
    pool.back()->key = next() % 100;
  }
  for (uint32_t step = 0; step < 3000; ++step) {
    Node* n = pool[next() % pool.size()].get();
    uint32_t what = next() % 3;
    if (what == 0 && n->parentWord) {
      remove(n);
      EXPECT_EQ(n->weight, 0u);
      EXPECT_TRUE(n->unlinked());
    } else {
      if (what == 1) n->key = next() % 100;
      insert(n);
    }
    if (step % 50 == 0 || step > 2950) verify();
  }
  verify();
  // Emptied one by one from the middle, then refilled after a detachAll.
  while (!model.empty()) {
    remove(model[model.size() / 2]);
    if (model.size() % 37 == 0) verify();
  }
  verify();
  for (auto& n : pool) insert(n.get());
  verify();
  tree.detachAll();
  model.clear();
  verify();
  for (uint32_t i = 0; i < 50; ++i) insert(pool[i].get());
  verify();
}

// Nodes linked at either end without comparisons (the smallest key yet before the first, the
// largest after the last), among ordinary insertions and removals: the same shape, order and
// positions as the model.
TEST_F(RankedTreeTest, NodesLinkedAtEitherEndKeepRanks) {
  std::vector<std::unique_ptr<Node>> pool;
  uint32_t low = 100000, high = 100000, x = 777;
  for (uint32_t step = 0; step < 1500; ++step) {
    x = x * 214013 + 2531011;
    const uint32_t what = (x >> 16) % 8;
    if (what == 0 && !model.empty()) {
      remove(model[(x >> 8) % model.size()]);
    } else {
      pool.emplace_back(new Node);
      Node* n = pool.back().get();
      const bool front = what < 4;
      if (what == 7) {
        n->key = low + (x >> 4) % (high - low + 1);
        insert(n);
      } else {
        n->key = front ? --low : ++high;
        n->serial = ++serial;
        model.insert(front ? model.begin() : model.end(), n);
        tree.insertAtEnd(front, n);
      }
    }
    if (step % 50 == 0) verify();
  }
  verify();
  // Into an empty tree, either end.
  tree.detachAll();
  model.clear();
  Node only;
  tree.insertAtEnd(false, &only);
  model.push_back(&only);
  verify();
}

// A sorted run linked at once as a balanced tree, for every size up to a few full levels;
// ordinary insertions and removals then go on from it.
TEST_F(RankedTreeTest, AssignSortedThenEdit) {
  std::vector<std::unique_ptr<Node>> pool;
  for (uint32_t n = 0; n <= 70; ++n) {
    pool.clear();
    std::vector<ranked_node*> sorted;
    model.clear();
    for (uint32_t i = 0; i < n; ++i) {
      pool.emplace_back(new Node);
      pool.back()->key = i / 3;  // runs of equal keys
      sorted.push_back(pool.back().get());
      model.push_back(pool.back().get());
    }
    tree.assignSorted(sorted.data(), n);
    verify();
    if (n > 2) {
      remove(model[1]);
      Node extra;
      extra.key = 0;
      insert(&extra);
      verify();
      remove(&extra);
    }
    tree.detachAll();
  }
}

}  // namespace
