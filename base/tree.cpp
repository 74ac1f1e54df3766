// The red-black engine: in-order steps, rotations, insertion and removal fix-ups shared by
// the keyed tree (tree_base) and the intrusive tree (tree_head).
#include "base/tree.h"

// The engine's precondition failures stop the process through the C runtime's assertion
// report in every build.
#undef NDEBUG
#include <cassert>

namespace {

inline bool isRed(const tree_node* n) { return n && n->red(); }
inline bool isBlack(const tree_node* n) { return !n || !n->red(); }
inline tree_node* parentOf(const tree_node* n) { return n->parent(); }
inline void setColourOf(tree_node* n, bool red) {
  if (red)
    n->setRed();
  else
    n->setBlack();
}

// The header of an empty tree: red, no root, leftmost and rightmost itself.
void makeEmpty(tree_node& header) {
  header.parentWord = 1;
  header.left = header.right = &header;
}

// Puts node where child (of parent) was: under parent, or as the root when child was it.
void replaceChild(tree_node* parent, tree_node* child, tree_node* node, tree_node* header) {
  if (header->parent() == child)
    header->setParent(node);
  else if (parent->left == child)
    parent->left = node;
  else
    parent->right = node;
}

tree_node* minimum(tree_node* x) {
  while (x->left) x = x->left;
  return x;
}
tree_node* maximum(tree_node* x) {
  while (x->right) x = x->right;
  return x;
}

}  // namespace

tree_node* tree_node::next(const tree_node* node) {
  tree_node* x = const_cast<tree_node*>(node);
  if (x->right) return minimum(x->right);
  tree_node* y = x->parent();
  while (x == y->right) {
    x = y;
    y = y->parent();
  }
  // When the root is the rightmost node, the climb from it passes the header and stops
  // with x the header and y the root: x is then the answer (the end).
  if (x->right != y) x = y;
  return x;
}

tree_node* tree_node::prev(const tree_node* node) {
  tree_node* x = const_cast<tree_node*>(node);
  // Only the header is red with a parent whose parent is itself; an empty header (no
  // root) answers itself.
  if (x->red() && (!x->parent() || x->parent()->parent() == x)) return x->right;
  if (x->left) return maximum(x->left);
  tree_node* y = x->parent();
  while (x == y->left) {
    x = y;
    y = y->parent();
  }
  return y;
}

namespace {

// A side of a node. Each mirrored case of the rebalancing is written once, for the side
// Near and its mirror Far: the textbook case with Near = left, and its mirror image.
typedef tree_node* tree_node::*Side;
constexpr Side LEFT = &tree_node::left;
constexpr Side RIGHT = &tree_node::right;

// Rotates x down to its Near side: its Far child takes its place.
template <Side Near, Side Far>
void rotate(tree_node* x, tree_node* header) {
  tree_node* y = x->*Far;
  tree_node* xp = x->parent();
  x->*Far = y->*Near;
  if (y->*Near) (y->*Near)->setParent(x);
  y->setParent(xp);
  replaceChild(xp, x, y, header);
  y->*Near = x;
  x->setParent(y);
}

// One step of the fix-up after an insertion, with the red parent xp the Near child of xpp:
// the node where the climb goes on (the root's colour ends it).
template <Side Near, Side Far>
tree_node* attachStep(tree_node* x, tree_node* header) {
  tree_node* xp = parentOf(x);
  tree_node* xpp = parentOf(xp);
  tree_node* u = xpp->*Far;
  if (isRed(u)) {
    xp->setBlack();
    u->setBlack();
    xpp->setRed();
    return xpp;
  }
  if (x == xp->*Far) {
    x = xp;
    rotate<Near, Far>(x, header);
    xp = parentOf(x);
  }
  xp->setBlack();
  xpp->setRed();
  rotate<Far, Near>(xpp, header);
  return x;
}

// One step of the fix-up after a removal, with the doubly black x (possibly null) the Near
// child of xp: true when the tree is balanced again, else x and xp move up.
template <Side Near, Side Far>
bool detachStep(tree_node*& x, tree_node*& xp, tree_node* header) {
  tree_node* w = xp->*Far;
  if (w->red()) {
    w->setBlack();
    xp->setRed();
    rotate<Near, Far>(xp, header);
    w = xp->*Far;
  }
  if (isBlack(w->*Near) && isBlack(w->*Far)) {
    w->setRed();
    x = xp;
    xp = parentOf(xp);
    return false;
  }
  if (isBlack(w->*Far)) {
    (w->*Near)->setBlack();
    w->setRed();
    rotate<Far, Near>(w, header);
    w = xp->*Far;
  }
  setColourOf(w, xp->red());
  xp->setBlack();
  if (w->*Far) (w->*Far)->setBlack();
  rotate<Near, Far>(xp, header);
  return true;
}

}  // namespace

void tree_node::rotateLeft(tree_node* x, tree_node* header) { rotate<LEFT, RIGHT>(x, header); }

void tree_node::rotateRight(tree_node* x, tree_node* header) { rotate<RIGHT, LEFT>(x, header); }

void tree_node::remove(tree_node* node) {
  if (node->parentWord) {
    // Climb until the parent's parent is the node just left: only the header and the
    // root point at each other.
    tree_node* from = node;
    tree_node* p = node->parent();
    while (p->parent() != from) {
      from = p;
      p = p->parent();
    }
    reinterpret_cast<tree_head*>(p)->unlink(node);
  }
  node->parentWord = 0;
  node->left = node->right = nullptr;
}

void treeAttach(bool left, tree_node* y, tree_node* z, tree_node* header) {
  assert(y && z);
  z->left = z->right = nullptr;
  // Parent y, red, the element's bit 1 kept.
  z->parentWord = (z->parentWord & 2) | reinterpret_cast<uintptr_t>(y) | 1;
  if (y == header) {
    header->setParent(z);
    header->left = header->right = z;
  } else if (left) {
    y->left = z;
    if (y == header->left) header->left = z;
  } else {
    y->right = z;
    if (y == header->right) header->right = z;
  }

  tree_node* x = z;
  while (x != header->parent() && parentOf(x)->red()) {
    tree_node* xp = parentOf(x);
    x = xp == parentOf(xp)->left ? attachStep<LEFT, RIGHT>(x, header) : attachStep<RIGHT, LEFT>(x, header);
  }
  header->parent()->setBlack();
}

void treeDetach(tree_node* z, tree_node* header) {
  tree_node* y = z;  // the node that leaves its place
  tree_node* x;      // the child that takes y's old place (may be null)
  tree_node* xp;     // x's parent after the relinking
  if (!y->left) {
    x = y->right;
  } else if (!y->right) {
    x = y->left;
  } else {
    y = minimum(y->right);
    x = y->right;
  }
  bool removedRed;
  if (y != z) {
    // The successor y takes z's place, links and colour; z's payload never moves.
    z->left->setParent(y);
    y->left = z->left;
    if (y != z->right) {
      xp = parentOf(y);
      if (x) x->setParent(xp);
      xp->left = x;
      y->right = z->right;
      z->right->setParent(y);
    } else {
      xp = y;
    }
    tree_node* zp = parentOf(z);
    replaceChild(zp, z, y, header);
    y->setParent(zp);
    removedRed = y->red();
    setColourOf(y, z->red());
  } else {
    xp = parentOf(z);
    if (x) x->setParent(xp);
    replaceChild(xp, z, x, header);
    if (header->left == z) header->left = z->right ? minimum(x) : xp;
    if (header->right == z) header->right = z->left ? maximum(x) : xp;
    removedRed = z->red();
  }

  if (!removedRed) {
    while (x != header->parent() && isBlack(x)) {
      if (x == xp->left ? detachStep<LEFT, RIGHT>(x, xp, header) : detachStep<RIGHT, LEFT>(x, xp, header)) break;
    }
    if (x) x->setBlack();
  }
}

uint32_t treeDistance(const tree_node* first, const tree_node* last) {
  uint32_t n = 0;
  for (const tree_node* p = first; p != last; p = tree_node::next(p)) ++n;
  return n;
}

// ---- tree_base -------------------------------------------------------------------------

void tree_base::init(TreeLessFn lessFn, uint32_t offset, void* ctx) {
  count = 0;
  makeEmpty(header);
  less = lessFn;
  keyOffset = offset;
  context = ctx;
}

void tree_base::insertRebalance(bool goLeft, tree_node* y, tree_node* z) {
  assert(y && z);
  if (!goLeft && y != &header) goLeft = less(context, keyOf(z), keyOf(y));
  treeAttach(goLeft, y, z, &header);
  ++count;
}

void tree_base::linkAt(bool goLeft, tree_node* y, tree_node* z) {
  treeAttach(goLeft, y, z, &header);
  ++count;
}

tree_node* tree_base::lowerBound(const void* key) const { return treeLowerBound(&header, nodeBefore(key)); }

tree_node* tree_base::upperBound(const void* key) const { return treeUpperBound(&header, keyBefore(key)); }

tree_node* tree_base::find(const void* key) const {
  tree_node* n = lowerBound(key);
  if (n == &header || less(context, key, keyOf(n))) return end();
  return n;
}

void tree_base::erase(tree_node* node, TreeDestroyFn destroy) {
  treeDetach(node, &header);
  destroy(node);
  --count;
}

uint32_t tree_base::erase(const void* key, TreeDestroyFn destroy) {
  tree_node* n = find(key);
  if (n == &header) return 0;
  erase(n, destroy);
  return 1;
}

void tree_base::erase(tree_node* first, tree_node* last, TreeDestroyFn destroy) {
  if (first == header.left && last == &header) {
    clear(destroy);
    return;
  }
  while (first != last) {
    tree_node* after = tree_node::next(first);
    erase(first, destroy);
    first = after;
  }
}

namespace {

void destroySubtree(tree_node* x, TreeDestroyFn destroy) {
  while (x) {
    destroySubtree(x->right, destroy);
    tree_node* l = x->left;
    destroy(x);
    x = l;
  }
}

void clearSubtree(tree_node* x) {
  while (x) {
    clearSubtree(x->right);
    tree_node* l = x->left;
    x->parentWord = 0;
    x->left = x->right = nullptr;
    x = l;
  }
}

// Copies the subtree at x (recursive on right children, iterative along left children);
// each copy's parent word gets its new parent and keeps the clone's flag bits (colours).
tree_node* copySubtree(const tree_node* x, tree_node* parent, TreeCloneFn clone) {
  tree_node* top = clone(x);
  top->left = top->right = nullptr;
  top->setParent(parent);
  if (x->right) top->right = copySubtree(x->right, top, clone);
  tree_node* p = top;
  for (x = x->left; x; x = x->left) {
    tree_node* y = clone(x);
    y->left = y->right = nullptr;
    y->setParent(p);
    p->left = y;
    if (x->right) y->right = copySubtree(x->right, y, clone);
    p = y;
  }
  return top;
}

}  // namespace

void tree_base::clear(TreeDestroyFn destroy) {
  if (count == 0) return;
  destroySubtree(header.parent(), destroy);
  makeEmpty(header);
  count = 0;
}

void tree_base::copyFrom(const tree_base& other, TreeCloneFn clone, TreeDestroyFn destroy) {
  if (&other == this) return;
  clear(destroy);
  if (!other.header.parent()) return;
  tree_node* r = copySubtree(other.header.parent(), &header, clone);
  header.setParent(r);
  header.left = minimum(r);
  header.right = maximum(r);
  count = other.count;
}

namespace {

// Exchanges two headers' trees; the caller swaps the counts. A side left empty points at
// itself.
void swapHeaders(tree_node& a, bool aEmpty, tree_node& b, bool bEmpty) {
  std::swap(a.parentWord, b.parentWord);
  std::swap(a.left, b.left);
  std::swap(a.right, b.right);
  tree_node* sides[2] = {&a, &b};
  bool empties[2] = {bEmpty, aEmpty};  // after the exchange
  for (int i = 0; i < 2; ++i) {
    tree_node* h = sides[i];
    if (empties[i]) {
      makeEmpty(*h);
    } else {
      h->parent()->setParent(h);
    }
  }
}

}  // namespace

void tree_base::swap(tree_base& other) {
  if (&other == this) return;
  swapHeaders(header, count == 0, other.header, other.count == 0);
  std::swap(count, other.count);
}

// ---- tree_head -------------------------------------------------------------------------

tree_head::tree_head() : count(0) {
  static_assert(offsetof(tree_head, header) == 0, "tree_node::remove finds the head at its header");
  makeEmpty(header);
}

void tree_head::attachAt(bool goLeft, tree_node* parent, tree_node* node) {
  treeAttach(goLeft, parent, node, &header);
  ++count;
}

void tree_head::unlink(tree_node* node) {
  treeDetach(node, &header);
  --count;
  node->parentWord = 0;
  node->left = node->right = nullptr;
}

void tree_head::detachAll() {
  if (count == 0) return;
  clearSubtree(header.parent());
  makeEmpty(header);
  count = 0;
}

void tree_head::swap(tree_head& other) {
  if (&other == this) return;
  swapHeaders(header, count == 0, other.header, other.count == 0);
  std::swap(count, other.count);
}
