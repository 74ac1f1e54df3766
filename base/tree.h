// The red-black tree engine under every ordered container, with two headers.
//
// tree_node: three words {parent word; left; right}. The parent word holds the parent's
// address with two flag bits: bit 0 is the colour (1 red, 0 black); bit 1 belongs to the
// element and is never changed by the tree code while the node is linked. A node in no
// tree has all three words 0.
//
// tree_base keeps nodes ordered by a key at a fixed offset inside each node, compared by a
// less-than callback; map (base/map.h) is its typed front. tree_head is the lighter header
// of intrusive trees: the node is part of an element that lives elsewhere, the comparator
// is passed to each insertion and lookup, and removing a node never frees anything;
// tree_index is its typed front over elements.
//
// The header node of either keeps the root in its parent word (with its own flag bits:
// an empty header's word is 1, red without a root), the leftmost node in its left word and
// the rightmost in its right word (the header itself when empty); the root's parent is the
// header. Removal relinks nodes and never moves payloads, so every other node stays where
// it is. The engine never allocates. Nothing is locked: a tree belongs to one thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

struct tree_node {
  uintptr_t parentWord;
  tree_node* left;
  tree_node* right;

  tree_node() : parentWord(0), left(nullptr), right(nullptr) {}
  // A copied element is in no tree: links are never copied.
  tree_node(const tree_node&) : parentWord(0), left(nullptr), right(nullptr) {}
  tree_node& operator=(const tree_node&) { return *this; }

  // True when the node is in no tree (all three words 0).
  bool unlinked() const { return parentWord == 0 && !left && !right; }
  tree_node* parent() const { return reinterpret_cast<tree_node*>(parentWord & ~(uintptr_t)3); }
  // Rewrites the parent address and keeps both flag bits.
  void setParent(tree_node* p) { parentWord = (parentWord & 3) | reinterpret_cast<uintptr_t>(p); }
  bool red() const { return parentWord & 1; }
  void setRed() { parentWord |= 1; }
  void setBlack() { parentWord &= ~(uintptr_t)1; }
  // Bit 1 of the parent word, free for the element's own use while the node is linked.
  bool flag() const { return parentWord & 2; }
  void setFlag(bool on) { parentWord = on ? (parentWord | 2) : (parentWord & ~(uintptr_t)2); }

  // In-order steps: the successor of the rightmost node is the header (the end); the
  // predecessor of the header is the rightmost node.
  static tree_node* next(const tree_node* node);
  static tree_node* prev(const tree_node* node);
  // The classical rotations; the header's root word is rewritten when the root moves.
  static void rotateLeft(tree_node* node, tree_node* header);
  static void rotateRight(tree_node* node, tree_node* header);
  // Takes the node out of whatever intrusive tree (tree_head) holds it, found by climbing
  // to the header; in every case leaves the node's three words 0.
  static void remove(tree_node* node);
};
static_assert(alignof(tree_node) >= 4, "the parent word keeps two flag bits");

// One tree_node base per tag, so that an element can sit in several intrusive trees.
template <int Tag>
struct tree_link : tree_node {};

// The in-order iterator of every tree front: Elem is the element (const Elem for a const
// iterator), reached from its node through Link, the tree_node base it is linked by. The
// end is the header. A mutable iterator converts to the const one.
template <class Elem, class Link = tree_node>
class tree_iterator {
  static const bool constant = std::is_const<Elem>::value;
  typedef typename std::conditional<constant, const tree_node, tree_node>::type Node;
  typedef typename std::conditional<constant, const Link, Link>::type LinkNode;

public:
  typedef std::bidirectional_iterator_tag iterator_category;
  typedef typename std::remove_const<Elem>::type value_type;
  typedef ptrdiff_t difference_type;
  typedef Elem* pointer;
  typedef Elem& reference;
  tree_iterator() : n(nullptr) {}
  explicit tree_iterator(Node* p) : n(p) {}
  template <class E, typename std::enable_if<constant && std::is_same<const E, Elem>::value && !std::is_const<E>::value, int>::type = 0>
  tree_iterator(const tree_iterator<E, Link>& it) : n(it.link()) {}
  Elem& operator*() const { return *element(); }
  Elem* operator->() const { return element(); }
  tree_iterator& operator++() {
    n = tree_node::next(n);
    return *this;
  }
  tree_iterator operator++(int) {
    tree_iterator old = *this;
    n = tree_node::next(n);
    return old;
  }
  tree_iterator& operator--() {
    n = tree_node::prev(n);
    return *this;
  }
  tree_iterator operator--(int) {
    tree_iterator old = *this;
    n = tree_node::prev(n);
    return old;
  }
  bool operator==(const tree_iterator& o) const { return n == o.n; }
  bool operator!=(const tree_iterator& o) const { return n != o.n; }
  // The node (the header for the end).
  Node* link() const { return n; }

private:
  Elem* element() const { return static_cast<Elem*>(static_cast<LinkNode*>(n)); }
  Node* n;
};

// The engine on a bare header. treeAttach links node under parent (on the left when left
// is set) and restores the red-black rules; treeDetach unlinks node with rebalancing. Both
// leave the count of the owning header to the caller.
void treeAttach(bool left, tree_node* parent, tree_node* node, tree_node* header);
void treeDetach(tree_node* node, tree_node* header);

// Lookups on a bare header. nodeBeforeKey(node) is true when the node orders before the
// key; keyBeforeNode(node) when the key orders before the node.
template <class Pred>
tree_node* treeLowerBound(const tree_node* header, Pred nodeBeforeKey) {
  tree_node* result = const_cast<tree_node*>(header);
  tree_node* x = header->parent();
  while (x) {
    if (!nodeBeforeKey(static_cast<const tree_node*>(x))) {
      result = x;
      x = x->left;
    } else {
      x = x->right;
    }
  }
  return result;
}
template <class Pred>
tree_node* treeUpperBound(const tree_node* header, Pred keyBeforeNode) {
  tree_node* result = const_cast<tree_node*>(header);
  tree_node* x = header->parent();
  while (x) {
    if (keyBeforeNode(static_cast<const tree_node*>(x))) {
      result = x;
      x = x->left;
    } else {
      x = x->right;
    }
  }
  return result;
}
uint32_t treeDistance(const tree_node* first, const tree_node* last);
// Descends from the root going left where keyBeforeNode(node) holds, else right: the last
// node met (the header of an empty tree), and in goLeft whether the last step went left.
// A new node linked there on that side follows every node equal to the key.
template <class Pred>
tree_node* treeDescend(const tree_node* header, Pred keyBeforeNode, bool* goLeft) {
  tree_node* y = const_cast<tree_node*>(header);
  bool left = true;
  for (tree_node* x = header->parent(); x;) {
    y = x;
    left = keyBeforeNode(static_cast<const tree_node*>(x));
    x = left ? x->left : x->right;
  }
  *goLeft = left;
  return y;
}

// less(context, keyA, keyB): true when keyA orders before keyB (a strict weak order).
typedef bool (*TreeLessFn)(void* context, const void* keyA, const void* keyB);
// Destroys and frees one node.
typedef void (*TreeDestroyFn)(tree_node* node);
// A heap copy of a node: all three link words, the key and the value.
typedef tree_node* (*TreeCloneFn)(const tree_node* node);

// The keyed tree: nodes ordered by the key at keyOffset, compared by less.
class tree_base {
public:
  tree_base() { init(nullptr, 0, nullptr); }
  tree_base(const tree_base&) = delete;
  tree_base& operator=(const tree_base&) = delete;

  // count 0, empty header.
  void init(TreeLessFn less, uint32_t keyOffset, void* context);

  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  tree_node* begin() const { return header.left; }
  tree_node* end() const { return const_cast<tree_node*>(&header); }
  tree_node* root() const { return header.parent(); }
  tree_node* leftmost() const { return header.left; }
  tree_node* rightmost() const { return header.right; }
  const void* keyOf(const tree_node* node) const { return reinterpret_cast<const char*>(node) + keyOffset; }
  bool lessKeys(const void* a, const void* b) const { return less(context, a, b); }

  // Links a new node under parent and rebalances: on the left when goLeft is set or its
  // key orders before the parent's. Asserts that both are non-null.
  void insertRebalance(bool goLeft, tree_node* parent, tree_node* node);

  // Where a unique key goes: the node with an equal key, or null with the parent and side
  // of the new node filled in.
  tree_node* uniquePosition(const void* key, tree_node** parent, bool* goLeft) const {
    return uniquePositionBy(keyBefore(key), nodeBefore(key), parent, goLeft);
  }
  // The same, tried first next to hint (the leftmost, the end, or any node).
  tree_node* hintPosition(tree_node* hint, const void* key, tree_node** parent, bool* goLeft) const {
    return hintPositionBy(hint, keyBefore(key), nodeBefore(key), parent, goLeft);
  }
  // Where a key goes after every equal key already present.
  void equalPosition(const void* key, tree_node** parent, bool* goLeft) const {
    equalPositionBy(keyBefore(key), parent, goLeft);
  }

  // {node, inserted}: an equal node is returned with false and factory is not called;
  // otherwise factory(key) makes the node that is linked.
  template <class F>
  std::pair<tree_node*, bool> insertUnique(const void* key, F factory) {
    return insertUniqueBy(keyBefore(key), nodeBefore(key), [&] { return factory(key); });
  }
  // Unique insertion next to hint; appending in key order with the end as hint never
  // descends the tree. Returns the new node or the equal one.
  template <class F>
  tree_node* insertUnique(tree_node* hint, const void* key, F factory) {
    return insertUniqueBy(hint, keyBefore(key), nodeBefore(key), [&] { return factory(key); });
  }
  // Multiset insertion: the new node follows every equal key.
  template <class F>
  tree_node* insertEqual(const void* key, F factory) {
    return insertEqualBy(keyBefore(key), [&] { return factory(key); });
  }

  // The same insertions for typed fronts that compare inline: keyBeforeNode(node) is true
  // when the key orders before the node's key, nodeBeforeKey(node) when the node's key
  // orders before the key; make() makes the node.
  template <class KB, class NB, class Make>
  std::pair<tree_node*, bool> insertUniqueBy(KB keyBeforeNode, NB nodeBeforeKey, Make make) {
    tree_node* parent;
    bool goLeft;
    if (tree_node* same = uniquePositionBy(keyBeforeNode, nodeBeforeKey, &parent, &goLeft)) return {same, false};
    tree_node* node = make();
    linkAt(goLeft, parent, node);
    return {node, true};
  }
  template <class KB, class NB, class Make>
  tree_node* insertUniqueBy(tree_node* hint, KB keyBeforeNode, NB nodeBeforeKey, Make make) {
    tree_node* parent;
    bool goLeft;
    if (tree_node* same = hintPositionBy(hint, keyBeforeNode, nodeBeforeKey, &parent, &goLeft)) return same;
    tree_node* node = make();
    linkAt(goLeft, parent, node);
    return node;
  }
  template <class KB, class Make>
  tree_node* insertEqualBy(KB keyBeforeNode, Make make) {
    tree_node* parent;
    bool goLeft;
    equalPositionBy(keyBeforeNode, &parent, &goLeft);
    tree_node* node = make();
    linkAt(goLeft, parent, node);
    return node;
  }

  // Descend going left when the key orders before the node, else right; when the last
  // step went left the candidate for an equal key is the predecessor of the last node
  // (none when that node is the leftmost), else the last node itself.
  template <class KB, class NB>
  tree_node* uniquePositionBy(KB keyBeforeNode, NB nodeBeforeKey, tree_node** parent, bool* goLeft) const {
    bool left;
    tree_node* y = treeDescend(&header, keyBeforeNode, &left);
    *parent = y;
    *goLeft = left;
    tree_node* candidate = y;
    if (left) {
      if (y == header.left) return nullptr;  // before every node (or the tree is empty)
      candidate = tree_node::prev(y);
    }
    if (nodeBeforeKey(static_cast<const tree_node*>(candidate))) return nullptr;
    return candidate;
  }
  template <class KB, class NB>
  tree_node* hintPositionBy(tree_node* hint, KB keyBeforeNode, NB nodeBeforeKey, tree_node** parent, bool* goLeft) const {
    if (count > 0) {
      if (hint == header.left) {
        if (keyBeforeNode(static_cast<const tree_node*>(hint))) {
          *parent = hint;
          *goLeft = true;
          return nullptr;
        }
      } else if (hint == end()) {
        if (nodeBeforeKey(static_cast<const tree_node*>(header.right))) {
          *parent = header.right;
          *goLeft = false;
          return nullptr;
        }
      } else {
        tree_node* before = tree_node::prev(hint);
        if (nodeBeforeKey(static_cast<const tree_node*>(before)) && keyBeforeNode(static_cast<const tree_node*>(hint))) {
          if (!before->right) {
            *parent = before;
            *goLeft = false;
          } else {
            *parent = hint;
            *goLeft = true;
          }
          return nullptr;
        }
      }
    }
    return uniquePositionBy(keyBeforeNode, nodeBeforeKey, parent, goLeft);
  }
  template <class KB>
  void equalPositionBy(KB keyBeforeNode, tree_node** parent, bool* goLeft) const {
    *parent = treeDescend(&header, keyBeforeNode, goLeft);
  }

  // First node not before key / first node after key / a node equal to key; end() when none.
  tree_node* lowerBound(const void* key) const;
  tree_node* upperBound(const void* key) const;
  tree_node* find(const void* key) const;
  bool contains(const void* key) const { return find(key) != end(); }
  uint32_t countEqual(const void* key) const { return treeDistance(lowerBound(key), upperBound(key)); }

  // Unlinks with rebalancing, then destroy(node); other nodes stay where they are.
  void erase(tree_node* node, TreeDestroyFn destroy);
  // 0 when no node has the key, else erases the first such node and returns 1.
  uint32_t erase(const void* key, TreeDestroyFn destroy);
  // Erases [first, last) in order.
  void erase(tree_node* first, tree_node* last, TreeDestroyFn destroy);
  void clear(TreeDestroyFn destroy);

  // Clears this tree, then copies other's structure and colours with clone.
  void copyFrom(const tree_base& other, TreeCloneFn clone, TreeDestroyFn destroy);
  // Exchanges the nodes (count and header); comparator, key offset and context stay.
  void swap(tree_base& other);

protected:
  // insertRebalance with the side already decided by a position search.
  void linkAt(bool goLeft, tree_node* parent, tree_node* node);
  // The stored comparator bound to one key, both ways.
  struct KeyBefore {
    const tree_base* t;
    const void* key;
    bool operator()(const tree_node* n) const { return t->less(t->context, key, t->keyOf(n)); }
  };
  struct NodeBefore {
    const tree_base* t;
    const void* key;
    bool operator()(const tree_node* n) const { return t->less(t->context, t->keyOf(n), key); }
  };
  KeyBefore keyBefore(const void* key) const { return KeyBefore{this, key}; }
  NodeBefore nodeBefore(const void* key) const { return NodeBefore{this, key}; }

  uint32_t count;
  tree_node header;
  TreeLessFn less;
  uint32_t keyOffset;
  void* context;
};

// The header of an intrusive tree. Comparators are given per call:
//   cmp(const tree_node* a, const tree_node* b) → a orders before b;
//   lookups take one-argument predicates (see treeLowerBound).
// The header is the first member, so tree_node::remove finds it from any linked node.
class tree_head {
public:
  tree_head();
  tree_head(const tree_head&) = delete;
  tree_head& operator=(const tree_head&) = delete;

  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  tree_node* begin() const { return header.left; }
  tree_node* end() const { return const_cast<tree_node*>(&header); }
  tree_node* root() const { return header.parent(); }
  // The leftmost and rightmost nodes, or null when empty.
  tree_node* first() const { return count ? header.left : nullptr; }
  tree_node* last() const { return count ? header.right : nullptr; }

  // Links node under parent: on the left when goLeft is set or cmp(node, parent).
  template <class Cmp>
  void attach(Cmp cmp, bool goLeft, tree_node* parent, tree_node* node) {
    if (!goLeft && parent != &header) goLeft = cmp(static_cast<const tree_node*>(node), static_cast<const tree_node*>(parent));
    attachAt(goLeft, parent, node);
  }
  // Inserts after every equal node; a node already linked here is unlinked first.
  template <class Cmp>
  tree_node* insertEqual(Cmp cmp, tree_node* node) {
    if (node->parentWord) unlink(node);
    bool goLeft;
    tree_node* y = treeDescend(&header, insertedBefore(cmp, node), &goLeft);
    attachAt(goLeft, y, node);
    return node;
  }
  // {node, inserted}: when an equal node exists it is returned with false and node stays
  // unlinked; a node already linked here is unlinked first. A node that orders after the
  // last one goes straight under it with one comparison: lists that arrive in key order
  // (a server's pages by id) do not descend the tree for every element.
  template <class Cmp>
  std::pair<tree_node*, bool> insertUnique(Cmp cmp, tree_node* node) {
    if (node->parentWord) unlink(node);
    if (count && cmp(static_cast<const tree_node*>(header.right), static_cast<const tree_node*>(node))) {
      attachAt(false, header.right, node);
      return {node, true};
    }
    bool goLeft;
    tree_node* y = treeDescend(&header, insertedBefore(cmp, node), &goLeft);
    tree_node* candidate = y;
    if (goLeft) {
      if (y == header.left) {  // also the empty tree, whose leftmost is the header
        attachAt(true, y, node);
        return {node, true};
      }
      candidate = tree_node::prev(y);
    }
    if (cmp(static_cast<const tree_node*>(candidate), static_cast<const tree_node*>(node))) {
      attachAt(goLeft, y, node);
      return {node, true};
    }
    return {candidate, false};
  }
  template <class Pred>
  tree_node* lowerBound(Pred nodeBeforeKey) const {
    return treeLowerBound(&header, nodeBeforeKey);
  }
  template <class Pred>
  tree_node* upperBound(Pred keyBeforeNode) const {
    return treeUpperBound(&header, keyBeforeNode);
  }
  template <class PredA, class PredB>
  uint32_t countEqual(PredA nodeBeforeKey, PredB keyBeforeNode) const {
    return treeDistance(lowerBound(nodeBeforeKey), upperBound(keyBeforeNode));
  }

  // Removal with rebalancing; the node's three words become 0. Nothing is freed.
  void unlink(tree_node* node);
  // Takes every node out (three words 0 each); no element is freed.
  void detachAll();
  void swap(tree_head& other);

protected:
  void attachAt(bool goLeft, tree_node* parent, tree_node* node);
  // cmp bound to the node being inserted: true where it orders before the node met.
  template <class Cmp>
  static auto insertedBefore(Cmp cmp, const tree_node* node) {
    return [cmp, node](const tree_node* x) { return cmp(node, x); };
  }

  tree_node header;
  uint32_t count;
};

// Typed front of an intrusive tree whose elements T derive from Link (tree_node, or
// tree_link<N> when an element sits in several trees). Less orders elements:
//   bool operator()(const T&, const T&) const;
// lookups by a key K also need operator()(const T&, const K&) and (const K&, const T&).
template <class T, class Less, class Link = tree_node>
class tree_index : public tree_head {
public:
  static T* element(tree_node* n) { return static_cast<T*>(static_cast<Link*>(n)); }
  static const T* element(const tree_node* n) { return static_cast<const T*>(static_cast<const Link*>(n)); }
  static tree_node* nodeOf(T* e) { return static_cast<Link*>(e); }

  typedef tree_iterator<T, Link> iterator;
  iterator begin() const { return iterator(header.left); }
  iterator end() const { return iterator(const_cast<tree_node*>(&header)); }

  // {element, inserted}: the equal element already present, or e now linked.
  std::pair<T*, bool> insertUnique(T* e) {
    std::pair<tree_node*, bool> r = tree_head::insertUnique(nodeLess(), nodeOf(e));
    return {element(r.first), r.second};
  }
  // Links e after every equal element.
  T* insertEqual(T* e) { return element(tree_head::insertEqual(nodeLess(), nodeOf(e))); }
  void unlink(T* e) { tree_head::unlink(nodeOf(e)); }

  // Lookups by key (or by an element used as its own key); null when none.
  template <class K>
  T* find(const K& key) const {
    tree_node* n = lowerBoundNode(key);
    if (n == &header || Less()(key, *element(n))) return nullptr;
    return element(n);
  }
  template <class K>
  T* lowerBound(const K& key) const {
    tree_node* n = lowerBoundNode(key);
    return n == &header ? nullptr : element(n);
  }
  template <class K>
  T* upperBound(const K& key) const {
    tree_node* n = upperBoundNode(key);
    return n == &header ? nullptr : element(n);
  }
  template <class K>
  uint32_t count(const K& key) const {
    return treeDistance(lowerBoundNode(key), upperBoundNode(key));
  }
  template <class K>
  tree_node* lowerBoundNode(const K& key) const {
    return treeLowerBound(&header, [&key](const tree_node* n) { return Less()(*element(n), key); });
  }
  template <class K>
  tree_node* upperBoundNode(const K& key) const {
    return treeUpperBound(&header, [&key](const tree_node* n) { return Less()(key, *element(n)); });
  }

  // Element iteration: next(null) is the first element; null after the last.
  T* first() const { return size() ? element(header.left) : nullptr; }
  T* last() const { return size() ? element(header.right) : nullptr; }
  T* next(const T* e) const {
    if (!e) return first();
    tree_node* n = tree_node::next(static_cast<const Link*>(e));
    return n == &header ? nullptr : element(n);
  }
  T* prev(const T* e) const {
    if (!e) return last();
    const tree_node* node = static_cast<const Link*>(e);
    if (node == header.left) return nullptr;
    return element(tree_node::prev(node));
  }

private:
  struct NodeLess {
    bool operator()(const tree_node* a, const tree_node* b) const { return Less()(*element(a), *element(b)); }
  };
  static NodeLess nodeLess() { return NodeLess(); }
};
