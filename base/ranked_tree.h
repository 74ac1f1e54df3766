// An intrusive red-black tree that also knows positions: every node keeps the number of
// nodes of its subtree, so the index of a node (rank) and the node at an index (at) take
// O(log n) steps instead of a walk from the first node. The tree engine is tree_head's;
// after each insertion or removal the counts are mended along the path from the changed
// place up to the root, which covers every node that the rebalancing rotated.
//
//   struct Row : ranked_node { ... };
//   ranked_tree rows;
//   rows.insertEqual(less, row);          // less(const tree_node*, const tree_node*)
//   uint32_t i = rows.rank(row);          // its index in order
//   tree_node* n = rows.at(i);            // the same node
//   rows.unlink(row);
//
// Only ranked_tree's own insertEqual, insertAtEnd and unlink keep the counts: the node must
// not be linked or unlinked through tree_head or tree_node directly.
#pragma once
#include "base/tree.h"
#include <cstdint>

struct ranked_node : tree_node {
  // The nodes of the subtree rooted here, this one included (0 while unlinked).
  uint32_t weight = 0;
};

class ranked_tree : public tree_head {
public:
  // Inserts after every equal node; a node already linked here is unlinked first.
  template <class Cmp>
  tree_node* insertEqual(Cmp cmp, ranked_node* node) {
    if (node->parentWord) unlink(node);
    node->weight = 1;
    tree_head::insertEqual(cmp, node);
    mendFrom(node);
    return node;
  }
  // Links the node before the first node (front) or after the last one with no comparison,
  // where the caller knows it orders there; a node already linked here is unlinked first.
  void insertAtEnd(bool front, ranked_node* node) {
    if (node->parentWord) unlink(node);
    node->weight = 1;
    if (empty())
      attachAt(true, end(), node);
    else
      attachAt(front, front ? first() : last(), node);
    mendFrom(node);
  }
  // Removal with rebalancing; the node's words and weight become 0.
  void unlink(ranked_node* node);
  // Takes every node out (each node's words 0; weights are set again on insertion).
  void detachAll() { tree_head::detachAll(); }
  // Makes the tree hold exactly these nodes (none linked elsewhere), in this order, as a
  // balanced tree: O(n) and no comparisons, for a whole order that was sorted outside.
  void assignSorted(ranked_node* const* nodes, uint32_t n);

  // The index of a linked node in order (0 for the first).
  uint32_t rank(const ranked_node* node) const;
  // The node at an index in order, or null past the end.
  ranked_node* at(uint32_t index) const;
  // Whether every node's weight matches its subtree (for tests).
  bool weightsConsistent() const;

private:
  static uint32_t weightOf(const tree_node* n) { return n ? static_cast<const ranked_node*>(n)->weight : 0; }
  static void recount(tree_node* n) {
    if (n) static_cast<ranked_node*>(n)->weight = 1 + weightOf(n->left) + weightOf(n->right);
  }
  // Recounts from the node up to the root: at each level both children (a rotation may
  // have moved a node beside the path), then the node itself.
  void mendFrom(tree_node* n);
};
