// The ordered map of the program: a tree_base whose nodes are malloc blocks
// {tree_node; K key; V value}, ordered by key_less<K> (or the Less given).
//
//   map<uint32_t, string> names;
//   names.insert(7, string("seven"));          // {iterator, inserted}
//   names[8] = "eight";                         // made with a default value when absent
//   auto it = names.find(7);                    // names.end() when absent
//   if (it != names.end()) use(it->key, it->value);
//   for (auto& e : names) ...                   // in key order; e.key, e.value
//   names.erase(it);                            // other nodes keep their addresses
//
// insertEqual makes it a multimap (a new node follows the equal keys already present).
// Lookups accept any key type that Less can compare with K both ways (a strview or a C
// text for string keys).
#pragma once
#include "base/string.h"
#include "base/tree.h"
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

// Key orders. The default is operator<; the specialisations below give the orders of
// doubles (a NaN orders after every number and equals any other NaN, so a NaN key cannot
// break the tree), of addresses (unsigned) and of texts (unsigned bytes, a proper prefix
// first).
template <class K>
struct key_less {
  bool operator()(const K& a, const K& b) const { return a < b; }
};
template <>
struct key_less<double> {
  bool operator()(double a, double b) const {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
  }
};
template <>
struct key_less<float> {
  bool operator()(float a, float b) const { return key_less<double>()(a, b); }
};
template <class T>
struct key_less<T*> {
  bool operator()(const T* a, const T* b) const { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); }
};
struct text_less {
  bool operator()(strview a, strview b) const { return string::compareBytes(a.data, a.length, b.data, b.length) < 0; }
};
template <>
struct key_less<string> : text_less {};
template <>
struct key_less<strview> : text_less {};

template <class K, class V, class Less = key_less<K>>
class map {
public:
  // A node in key order; its key never changes while it is in the map.
  struct node : tree_node {
    const K key;
    V value;
    template <class KK, class VV>
    node(KK&& k, VV&& v) : key(std::forward<KK>(k)), value(std::forward<VV>(v)) {}
  };

  typedef tree_iterator<node> iterator;
  typedef tree_iterator<const node> const_iterator;

  map() { tree.init(&lessThunk, keyOffset(), nullptr); }
  map(const map& other) {
    tree.init(&lessThunk, keyOffset(), nullptr);
    tree.copyFrom(other.tree, &cloneNode, &destroyNode);
  }
  map(map&& other) {
    tree.init(&lessThunk, keyOffset(), nullptr);
    tree.swap(other.tree);
  }
  ~map() { tree.clear(&destroyNode); }
  map& operator=(const map& other) {
    if (this != &other) tree.copyFrom(other.tree, &cloneNode, &destroyNode);
    return *this;
  }
  map& operator=(map&& other) {
    if (this != &other) {
      tree.clear(&destroyNode);
      tree.swap(other.tree);
    }
    return *this;
  }
  void swap(map& other) { tree.swap(other.tree); }

  uint32_t size() const { return tree.size(); }
  bool empty() const { return tree.empty(); }
  iterator begin() { return iterator(tree.begin()); }
  iterator end() { return iterator(tree.end()); }
  const_iterator begin() const { return const_iterator(tree.begin()); }
  const_iterator end() const { return const_iterator(tree.end()); }
  // The first and last node in key order (end() when empty).
  iterator first() { return begin(); }
  iterator last() { return empty() ? end() : iterator(tree.rightmost()); }

  // {node, inserted}: an existing equal key keeps its value and nothing is made.
  template <class VV>
  std::pair<iterator, bool> insert(const K& key, VV&& value) {
    std::pair<tree_node*, bool> r =
        tree.insertUniqueBy(keyBefore(key), nodeBefore(key), [&] { return make(key, std::forward<VV>(value)); });
    return {iterator(r.first), r.second};
  }
  template <class VV>
  std::pair<iterator, bool> insert(K&& key, VV&& value) {
    std::pair<tree_node*, bool> r =
        tree.insertUniqueBy(keyBefore(key), nodeBefore(key), [&] { return make(std::move(key), std::forward<VV>(value)); });
    return {iterator(r.first), r.second};
  }
  // Unique insertion tried first next to hint: with end() as hint, keys that arrive in
  // increasing order never descend the tree. Returns the new node or the equal one.
  template <class VV>
  iterator insert(iterator hint, const K& key, VV&& value) {
    return iterator(
        tree.insertUniqueBy(hint.link(), keyBefore(key), nodeBefore(key), [&] { return make(key, std::forward<VV>(value)); }));
  }
  // Multimap insertion: the new node follows every equal key.
  template <class VV>
  iterator insertEqual(const K& key, VV&& value) {
    return iterator(tree.insertEqualBy(keyBefore(key), [&] { return make(key, std::forward<VV>(value)); }));
  }

  // The value of key; a node {key, V()} is made when the key is absent.
  V& operator[](const K& key) {
    tree_node* n = lowerBoundNode(key);
    if (n != tree.end() && !Less()(key, static_cast<node*>(n)->key)) return static_cast<node*>(n)->value;
    return static_cast<node*>(tree.insertUniqueBy(tree.end(), keyBefore(key), nodeBefore(key), [&] { return make(key, V()); }))
        ->value;
  }

  template <class Q>
  iterator find(const Q& key) {
    return iterator(findNode(key));
  }
  template <class Q>
  const_iterator find(const Q& key) const {
    return const_iterator(findNode(key));
  }
  template <class Q>
  bool contains(const Q& key) const {
    return findNode(key) != tree.end();
  }
  // The value of key, or null.
  template <class Q>
  V* get(const Q& key) {
    tree_node* n = findNode(key);
    return n == tree.end() ? nullptr : &static_cast<node*>(n)->value;
  }
  template <class Q>
  iterator lowerBound(const Q& key) {
    return iterator(lowerBoundNode(key));
  }
  template <class Q>
  iterator upperBound(const Q& key) {
    return iterator(upperBoundNode(key));
  }
  template <class Q>
  const_iterator lowerBound(const Q& key) const {
    return const_iterator(lowerBoundNode(key));
  }
  template <class Q>
  const_iterator upperBound(const Q& key) const {
    return const_iterator(upperBoundNode(key));
  }
  // Number of nodes with an equal key.
  template <class Q>
  uint32_t count(const Q& key) const {
    return treeDistance(lowerBoundNode(key), upperBoundNode(key));
  }

  // Erases the node and returns the one after it; every other node stays where it is.
  iterator erase(iterator pos) {
    tree_node* after = tree_node::next(pos.link());
    tree.erase(pos.link(), &destroyNode);
    return iterator(after);
  }
  // 0 when absent, else erases the (first) node with the key and returns 1.
  template <class Q>
  uint32_t erase(const Q& key) {
    tree_node* n = findNode(key);
    if (n == tree.end()) return 0;
    tree.erase(n, &destroyNode);
    return 1;
  }
  iterator erase(iterator first, iterator last) {
    tree.erase(first.link(), last.link(), &destroyNode);
    return last;
  }
  void clear() { tree.clear(&destroyNode); }

  // The engine underneath, for checks and untyped use.
  const tree_base& base() const { return tree; }

private:
  tree_base tree;

  static uint32_t keyOffset() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return (uint32_t)offsetof(node, key);
#pragma GCC diagnostic pop
  }
  static bool lessThunk(void*, const void* a, const void* b) {
    return Less()(*static_cast<const K*>(a), *static_cast<const K*>(b));
  }
  template <class KK, class VV>
  static tree_node* make(KK&& key, VV&& value) {
    return new (malloc(sizeof(node))) node(std::forward<KK>(key), std::forward<VV>(value));
  }
  static void destroyNode(tree_node* n) {
    if (!n) return;
    static_cast<node*>(n)->~node();
    free(static_cast<node*>(n));
  }
  static tree_node* cloneNode(const tree_node* n) {
    const node* src = static_cast<const node*>(n);
    node* copy = new (malloc(sizeof(node))) node(src->key, src->value);
    copy->parentWord = src->parentWord;
    copy->left = src->left;
    copy->right = src->right;
    return copy;
  }
  // The key order bound to one key, both ways, compared inline.
  template <class Q>
  static auto keyBefore(const Q& key) {
    return [&key](const tree_node* n) { return Less()(key, static_cast<const node*>(n)->key); };
  }
  template <class Q>
  static auto nodeBefore(const Q& key) {
    return [&key](const tree_node* n) { return Less()(static_cast<const node*>(n)->key, key); };
  }
  template <class Q>
  tree_node* lowerBoundNode(const Q& key) const {
    return treeLowerBound(tree.end(), nodeBefore(key));
  }
  template <class Q>
  tree_node* upperBoundNode(const Q& key) const {
    return treeUpperBound(tree.end(), keyBefore(key));
  }
  template <class Q>
  tree_node* findNode(const Q& key) const {
    tree_node* n = lowerBoundNode(key);
    if (n == tree.end() || Less()(key, static_cast<const node*>(n)->key)) return tree.end();
    return n;
  }
};
