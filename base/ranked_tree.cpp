// The ranked tree's counts.
#include "base/ranked_tree.h"

void ranked_tree::mendFrom(tree_node* n) {
  for (; n && n != end(); n = n->parent()) {
    recount(n->left);
    recount(n->right);
    recount(n);
  }
}

void ranked_tree::unlink(ranked_node* node) {
  if (!node->parentWord) return;
  // Where the structure changes: with two children the successor takes the node's place,
  // so its old parent (or the successor itself when that parent is the node) loses a
  // descendant; otherwise the node's own parent does.
  tree_node* from;
  if (node->left && node->right) {
    tree_node* successor = tree_node::next(node);
    from = successor->parent() == node ? successor : successor->parent();
  } else {
    from = node->parent();
  }
  tree_head::unlink(node);
  node->weight = 0;
  mendFrom(from);
}

namespace {

// The balanced subtree of nodes[lo, hi) under parent. Splitting at the middle fills every
// level but the deepest, so black nodes above it and red ones on it keep the red-black
// rules (a lone root stays black).
tree_node* buildBalanced(ranked_node* const* nodes, uint32_t lo, uint32_t hi, uint32_t level, uint32_t deepest,
                         tree_node* parent) {
  if (lo >= hi) return nullptr;
  uint32_t mid = lo + (hi - lo) / 2;
  ranked_node* x = nodes[mid];
  x->parentWord = reinterpret_cast<uintptr_t>(parent);
  if (level == deepest && deepest > 0) x->setRed();
  x->weight = hi - lo;
  x->left = buildBalanced(nodes, lo, mid, level + 1, deepest, x);
  x->right = buildBalanced(nodes, mid + 1, hi, level + 1, deepest, x);
  return x;
}

}  // namespace

void ranked_tree::assignSorted(ranked_node* const* nodes, uint32_t n) {
  detachAll();
  if (!n) return;
  uint32_t deepest = 0;
  for (uint32_t m = n; m > 1; m >>= 1) ++deepest;
  // With n + 1 a power of two every level is full and the deepest may be red as well.
  tree_node* root = buildBalanced(nodes, 0, n, 0, deepest, &header);
  header.parentWord = reinterpret_cast<uintptr_t>(root) | 1;
  header.left = nodes[0];
  header.right = nodes[n - 1];
  count = n;
}

uint32_t ranked_tree::rank(const ranked_node* node) const {
  uint32_t index = weightOf(node->left);
  const tree_node* x = node;
  for (const tree_node* p = x->parent(); p != end(); x = p, p = p->parent())
    if (x == p->right) index += weightOf(p->left) + 1;
  return index;
}

ranked_node* ranked_tree::at(uint32_t index) const {
  tree_node* x = empty() ? nullptr : root();
  while (x) {
    uint32_t left = weightOf(x->left);
    if (index < left) {
      x = x->left;
    } else if (index == left) {
      return static_cast<ranked_node*>(x);
    } else {
      index -= left + 1;
      x = x->right;
    }
  }
  return nullptr;
}

namespace {

// The size of the subtree, or -1 when a weight below disagrees.
int64_t checkedWeight(const tree_node* n) {
  if (!n) return 0;
  int64_t l = checkedWeight(n->left), r = checkedWeight(n->right);
  if (l < 0 || r < 0) return -1;
  int64_t w = l + r + 1;
  return static_cast<const ranked_node*>(n)->weight == w ? w : -1;
}

}  // namespace

bool ranked_tree::weightsConsistent() const {
  if (empty()) return true;
  return checkedWeight(root()) == (int64_t)size();
}
