// Doubly linked circular lists with a sentinel, in two forms.
//
// list_node is intrusive: an element derives from list_node (or embeds one) and the list
// head is a list_node inside the owner, so linking and unlinking never allocate. A node in
// no list, like an empty head, points to itself in both words.
//
// list<T> is the typed list of values: it owns a heap sentinel and allocates one node
// (malloc) per value. Iteration runs from the sentinel's next to the sentinel.
//
// Nothing here is locked: a list belongs to one thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

struct list_node {
  list_node* next;
  list_node* prev;

  list_node() : next(this), prev(this) {}
  // A copied element is in no list: its links are never copied.
  list_node(const list_node&) : next(this), prev(this) {}
  list_node& operator=(const list_node&) { return *this; }

  // True when the node is in a list (for a head: when the list has nodes).
  bool linked() const { return next != this; }
  bool empty() const { return next == this; }

  // Links node just before this one; a node linked anywhere is unlinked first. Nothing
  // when node is this one. Called on a head, this appends.
  void insertBefore(list_node* node);
  // Links node just after this one (called on a head: prepends).
  void insertAfter(list_node* node) { next->insertBefore(node); }
  // Takes this node out of its list, leaves it self-linked and returns the node that
  // preceded it. A self-linked node stays as it is.
  list_node* unlink();
  // Unlinks the nodes of this head one by one from the front, each left self-linked.
  void unlinkAll();
  // unlinkAll, then unlinks the head itself (the end of an embedded head).
  void detach();
  // Moves [first, last) before this node in constant time; the range may come from this
  // or another list. Nothing when this node is last.
  void splice(list_node* first, list_node* last);
  // Exchanges the contents of two heads.
  void swap(list_node& other);
  // Reverses the order of the list of this head.
  void reverse();
  // Number of nodes of the list of this head, counted by walking.
  uint32_t count() const;
  // The node n steps after the first node, stopping at the head; n is counted down as the
  // walk goes, so it holds the steps that were left.
  list_node* advance(uint32_t& n);
};

// Walks the elements of an intrusive list whose element type T derives from Link (by
// default list_node; a tagged link type lets one element sit in several lists):
//   for (Item& it : list_range<Item>(head)) ...
// Unlinking the current element inside the loop is not allowed; take the next one first.
template <class T, class Link = list_node>
class list_range {
public:
  class iterator {
  public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef T value_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef T& reference;
    explicit iterator(list_node* n) : node(n) {}
    T& operator*() const { return *element(node); }
    T* operator->() const { return element(node); }
    iterator& operator++() {
      node = node->next;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      node = node->next;
      return old;
    }
    bool operator==(const iterator& o) const { return node == o.node; }
    bool operator!=(const iterator& o) const { return node != o.node; }

  private:
    list_node* node;
  };
  explicit list_range(list_node& head) : head_(&head) {}
  iterator begin() const { return iterator(head_->next); }
  iterator end() const { return iterator(head_); }
  static T* element(list_node* n) { return static_cast<T*>(static_cast<Link*>(n)); }

private:
  list_node* head_;
};

// A chain of watcher records, each referred to by the pointer stored at its slot.
struct watcher_record {
  watcher_record* next;
  void** slot;
  void* extra;
};
// Stores null at every record's slot and clears the record's slot and extra words; the
// chain itself stays as it is (its owner frees the records).
void unlinkAll(watcher_record* first);

// The untyped value list: a heap sentinel {next; prev} linked to itself.
class list_base {
public:
  list_base();
  ~list_base();
  list_base(const list_base&) = delete;
  list_base& operator=(const list_base&) = delete;

  list_node* sentinel() const { return head; }
  // Links node before pos and returns it.
  static list_node* insert(list_node* pos, list_node* node) {
    pos->insertBefore(node);
    return node;
  }
  // Unlinks node and returns the node that followed it; the caller destroys it.
  static list_node* erase(list_node* node) {
    list_node* after = node->next;
    node->unlink();
    return after;
  }
  // Unlinks [first, last) in one step and returns last. The detached nodes keep their own
  // next words, so the caller can still walk them up to last's address.
  static list_node* unlinkRange(list_node* first, list_node* last);
  static void splice(list_node* pos, list_node* first, list_node* last) { pos->splice(first, last); }
  void swap(list_base& other) { std::swap(head, other.head); }

protected:
  list_node* head;
};

// The typed list of values. Nodes are malloc blocks {next; prev; value}; values are
// copied in (a counted pointer gains a reference) and destroyed on erase.
template <class T>
class list : public list_base {
  struct node : list_node {
    T value;
    template <class U>
    explicit node(U&& v) : value(std::forward<U>(v)) {}
  };

public:
  typedef T value_type;

  // A position in the list: the node itself. end() is the sentinel. V is T, or const T for
  // the const iterator, which a mutable one converts to.
  template <class V>
  class basic_iterator {
    static const bool constant = std::is_const<V>::value;
    typedef typename std::conditional<constant, const list_node, list_node>::type Link;
    typedef typename std::conditional<constant, const node, node>::type Node;

  public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef T value_type;
    typedef ptrdiff_t difference_type;
    typedef V* pointer;
    typedef V& reference;
    basic_iterator() : n(nullptr) {}
    explicit basic_iterator(Link* p) : n(p) {}
    template <class W, typename std::enable_if<constant && std::is_same<const W, V>::value && !std::is_const<W>::value, int>::type = 0>
    basic_iterator(const basic_iterator<W>& it) : n(it.link()) {}
    V& operator*() const { return static_cast<Node*>(n)->value; }
    V* operator->() const { return &static_cast<Node*>(n)->value; }
    basic_iterator& operator++() {
      n = n->next;
      return *this;
    }
    basic_iterator operator++(int) {
      basic_iterator old = *this;
      n = n->next;
      return old;
    }
    basic_iterator& operator--() {
      n = n->prev;
      return *this;
    }
    basic_iterator operator--(int) {
      basic_iterator old = *this;
      n = n->prev;
      return old;
    }
    bool operator==(const basic_iterator& o) const { return n == o.n; }
    bool operator!=(const basic_iterator& o) const { return n != o.n; }
    Link* link() const { return n; }

  private:
    Link* n;
  };
  typedef basic_iterator<T> iterator;
  typedef basic_iterator<const T> const_iterator;

  list() {}
  list(const list& other) {
    for (const T& v : other) push_back(v);
  }
  ~list() { clear(); }
  list& operator=(const list& other) {
    if (this == &other) return *this;
    clear();
    for (const T& v : other) push_back(v);
    return *this;
  }
  void swap(list& other) { list_base::swap(other); }

  iterator begin() { return iterator(head->next); }
  iterator end() { return iterator(head); }
  const_iterator begin() const { return const_iterator(head->next); }
  const_iterator end() const { return const_iterator(head); }
  bool empty() const { return head->next == head; }
  // Counted by walking.
  uint32_t size() const { return head->count(); }
  T& front() { return *begin(); }
  T& back() { return *iterator(head->prev); }
  const T& front() const { return *begin(); }
  const T& back() const { return *const_iterator(head->prev); }

  iterator push_back(const T& value) { return insert(end(), value); }
  iterator push_back(T&& value) { return insert(end(), std::move(value)); }
  iterator push_front(const T& value) { return insert(begin(), value); }
  iterator push_front(T&& value) { return insert(begin(), std::move(value)); }
  // A new node holding the value, linked before pos.
  iterator insert(iterator pos, const T& value) { return iterator(list_base::insert(pos.link(), make(value))); }
  iterator insert(iterator pos, T&& value) { return iterator(list_base::insert(pos.link(), make(std::move(value)))); }

  // Unlinks the node, destroys its value, frees it; returns the node after it.
  iterator erase(iterator pos) {
    list_node* after = list_base::erase(pos.link());
    destroy(pos.link());
    return iterator(after);
  }
  void pop_front() { erase(begin()); }
  void pop_back() { erase(iterator(head->prev)); }

  // Erases every node whose value equals v, in one pass; returns how many.
  template <class U>
  uint32_t remove(const U& v) {
    const U value(v);  // v may live in a node that is erased
    uint32_t n = 0;
    for (iterator it = begin(); it != end();) {
      if (*it == value) {
        it = erase(it);
        ++n;
      } else {
        ++it;
      }
    }
    return n;
  }
  // The first node whose value equals v, or end().
  template <class U>
  iterator find(const U& v) {
    for (iterator it = begin(); it != end(); ++it)
      if (*it == v) return it;
    return end();
  }
  template <class U>
  bool contains(const U& v) const {
    for (const T& x : *this)
      if (x == v) return true;
    return false;
  }

  // Moves [first, last) of this or another list before pos.
  void splice(iterator pos, iterator first, iterator last) { list_base::splice(pos.link(), first.link(), last.link()); }

  // Detaches the whole chain first, so a value's destructor that looks at this list finds
  // it empty; then destroys and frees the detached nodes.
  void clear() {
    list_node* first = head->next;
    if (first == head) return;
    unlinkRange(first, head);
    for (list_node* n = first; n != head;) {
      list_node* after = n->next;
      destroy(n);
      n = after;
    }
  }

private:
  template <class U>
  static list_node* make(U&& value) {
    void* block = malloc(sizeof(node));
    return new (block) node(std::forward<U>(value));
  }
  static void destroy(list_node* n) {
    static_cast<node*>(n)->~node();
    free(static_cast<node*>(n));
  }
};
