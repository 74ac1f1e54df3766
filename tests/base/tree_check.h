// A checker of the red-black tree shape for tests: red-black rules, parent links, order,
// leftmost/rightmost, count, and the in-order steps in both directions; the checks of a map
// and of an intrusive tree of test items through it.
#pragma once
#include "base/map.h"
#include "base/tree.h"
#include <string>
#include <type_traits>
#include <vector>

namespace treecheck {

struct Walk {
  std::vector<const tree_node*> inOrder;
  std::string error;
};

// Black height of the subtree at x, or -1 after recording an error.
inline int visit(const tree_node* x, const tree_node* parent, Walk& w) {
  if (!x) return 1;
  if (x->parent() != parent) {
    w.error = "a node's parent word does not point at its parent";
    return -1;
  }
  if (x->red() && ((x->left && x->left->red()) || (x->right && x->right->red()))) {
    w.error = "a red node has a red child";
    return -1;
  }
  int l = visit(x->left, x, w);
  if (l < 0) return -1;
  w.inOrder.push_back(x);
  int r = visit(x->right, x, w);
  if (r < 0) return -1;
  if (l != r) {
    w.error = "black heights differ";
    return -1;
  }
  return l + (x->red() ? 0 : 1);
}

// nodeLess(a, b): a orders before b. unique: equal neighbours are an error.
template <class NodeLess>
std::string check(const tree_node* header, uint32_t count, NodeLess nodeLess, bool unique,
                  std::vector<const tree_node*>* order = nullptr) {
  if (!(header->parentWord & 1)) return "the header is not red";
  const tree_node* root = header->parent();
  if (!root) {
    if (count != 0) return "no root but a count";
    if (header->left != header || header->right != header) return "empty header does not point at itself";
    if (order) order->clear();
    return "";
  }
  if (root->red()) return "the root is red";
  Walk w;
  if (visit(root, header, w) < 0) return w.error;
  if (w.inOrder.size() != count) return "count " + std::to_string(count) + " but " + std::to_string(w.inOrder.size()) + " nodes";
  for (size_t i = 1; i < w.inOrder.size(); ++i) {
    if (nodeLess(w.inOrder[i], w.inOrder[i - 1])) return "nodes out of order";
    if (unique && !nodeLess(w.inOrder[i - 1], w.inOrder[i])) return "equal keys in a unique tree";
  }
  if (header->left != w.inOrder.front()) return "leftmost is wrong";
  if (header->right != w.inOrder.back()) return "rightmost is wrong";
  // The in-order steps agree with the structure, forward and backward.
  const tree_node* p = header->left;
  for (size_t i = 0; i < w.inOrder.size(); ++i, p = tree_node::next(p))
    if (p != w.inOrder[i]) return "next() disagrees with the structure";
  if (p != header) return "next() of the rightmost is not the header";
  p = header;
  for (size_t i = w.inOrder.size(); i-- > 0;) {
    p = tree_node::prev(p);
    if (p != w.inOrder[i]) return "prev() disagrees with the structure";
  }
  if (order) *order = w.inOrder;
  return "";
}

// The tree under a map, ordered by the map's key order.
template <class M>
std::string checkMap(const M& m, bool unique, std::vector<const tree_node*>* order = nullptr) {
  typedef typename M::node Node;
  const tree_base& t = m.base();
  return check(
      t.end(), t.size(),
      [](const tree_node* a, const tree_node* b) {
        return key_less<std::remove_const_t<decltype(Node::key)>>()(static_cast<const Node*>(a)->key, static_cast<const Node*>(b)->key);
      },
      unique, order);
}

// An element of the intrusive-tree tests, ordered by key; serial tells equal keys apart.
struct Item : tree_node {
  uint32_t key = 0;
  uint32_t serial = 0;
};
struct ItemLess {
  bool operator()(const Item& a, const Item& b) const { return a.key < b.key; }
  bool operator()(const Item& a, uint32_t k) const { return a.key < k; }
  bool operator()(uint32_t k, const Item& a) const { return k < a.key; }
};
typedef tree_index<Item, ItemLess> ItemIndex;

inline std::string checkIndex(const ItemIndex& t, bool unique) {
  return check(
      t.end().link(), t.size(),
      [](const tree_node* a, const tree_node* b) { return ItemLess()(*ItemIndex::element(a), *ItemIndex::element(b)); }, unique);
}

}  // namespace treecheck
