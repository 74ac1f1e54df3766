/*
 * Tests a red-black tree at three levels: the engine on bare int nodes, the map built over it, and
 * intrusive trees whose elements carry their own links. The shape checks of tree_check.h return an
 * empty string for a sound tree and otherwise a text naming the first broken rule, hence the many
 * comparisons with "". The random tests apply each operation to a standard container as well and
 * compare the whole contents after every step; their generators have fixed seeds, so a failing
 * step can be repeated. The engine and the map free their nodes, while intrusive elements belong
 * to the test, which detaches them before they go out of scope.
 */
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/tree.h"
#include "tree_check.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

namespace {

using treecheck::checkIndex;
using treecheck::checkMap;
using treecheck::Item;
using treecheck::ItemIndex;
using treecheck::ItemLess;

// Walks from the beginning, so the cost grows with i. An i equal to the size gives end(); a larger
// one would step past it, so callers bound i by the size of their model.
template <class M>
typename M::iterator nth(M& m, uint32_t i) {
  typename M::iterator it = m.begin();
  while (i--) ++it;
  return it;
}

// ---- the engine on its own, through tree_base --------------------------------------------

struct IntNode : tree_node {
  int key;
  explicit IntNode(int k) : key(k) {}
};
// The engine passes the addresses of keys, not of nodes; it finds a node's key through the offset
// given to init. The first argument is the context pointer, null here.
bool intLess(void*, const void* a, const void* b) { return *static_cast<const int*>(a) < *static_cast<const int*>(b); }
// The cast back matters: delete must act on the type that new made, and the engine knows only
// tree_node.
void deleteIntNode(tree_node* n) { delete static_cast<IntNode*>(n); }
// The parent word carries the colour in bit 0 and the user's flag in bit 1, so copying it keeps
// both. The three links still name nodes of the source tree, and copyFrom has to replace them with
// the copies.
tree_node* cloneIntNode(const tree_node* n) {
  IntNode* c = new IntNode(static_cast<const IntNode*>(n)->key);
  c->parentWord = n->parentWord;
  c->left = n->left;
  c->right = n->right;
  return c;
}
uint32_t intKeyOffset() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  // IntNode has data in its base and in itself, so it is not a standard-layout type and GCC warns
  // about offsetof. The warning is silenced for this line alone.
  return (uint32_t)offsetof(IntNode, key);
#pragma GCC diagnostic pop
}

// Binds the untyped engine to IntNode. The base cannot free nodes whose type it does not know, so
// the destructor passes the deleter, and every node linked here must come from new.
struct IntTree : tree_base {
  IntTree() { init(&intLess, intKeyOffset(), nullptr); }
  ~IntTree() { clear(&deleteIntNode); }
  std::string check(bool unique = true) const {
    return treecheck::check(
        end(), size(),
        [](const tree_node* a, const tree_node* b) { return static_cast<const IntNode*>(a)->key < static_cast<const IntNode*>(b)->key; },
        unique);
  }
  std::vector<int> keys() const {
    std::vector<int> v;
    for (tree_node* n = begin(); n != end(); n = tree_node::next(n)) v.push_back(static_cast<IntNode*>(n)->key);
    return v;
  }
  int factoryCalls = 0;
  // The key travels as the address of the parameter, which is valid during this call only; the
  // factory therefore copies the value into the node. Its counter shows how often a node was
  // really made.
  std::pair<tree_node*, bool> add(int k) {
    return insertUnique(&k, [&](const void* key) {
      ++factoryCalls;
      return new IntNode(*static_cast<const int*>(key));
    });
  }
};

TEST(TreeEngine, EmptyTree) {
  IntTree t;
  int k = 5;
  EXPECT_EQ(t.lowerBound(&k), t.end());
  EXPECT_EQ(t.upperBound(&k), t.end());
  EXPECT_EQ(t.find(&k), t.end());
  EXPECT_FALSE(t.contains(&k));
  EXPECT_EQ(t.countEqual(&k), 0u);
  EXPECT_EQ(t.end()->parentWord, 1u);  // no root, red
  EXPECT_EQ(t.begin(), t.end());
  // An empty header points at itself on both sides, so a step back from end() stays there instead
  // of following null.
  EXPECT_EQ(tree_node::prev(t.end()), t.end());
  t.clear(&deleteIntNode);  // returns at once
  EXPECT_EQ(t.check(), "");
}

TEST(TreeEngine, UniqueInsertOfAnExistingKeyReturnsItWithoutTheFactory) {
  IntTree t;
  for (int k : {5, 3, 8}) EXPECT_TRUE(t.add(k).second);
  EXPECT_EQ(t.factoryCalls, 3);
  int k3 = 3;
  tree_node* three = t.find(&k3);
  std::pair<tree_node*, bool> again = t.add(3);
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first, three);
  // The search comes before the making of a node, so a duplicate leaves nothing to throw away.
  EXPECT_EQ(t.factoryCalls, 3);
  EXPECT_EQ(t.size(), 3u);
}

TEST(TreeEngine, ErasingTheRootOfThreeKeepsTheOthersInPlace) {
  IntTree t;
  tree_node* a = t.add(1).first;
  tree_node* b = t.add(2).first;
  tree_node* c = t.add(3).first;
  // Inserting 1, 2, 3 in order forces a rotation that puts 2 on top with two children. Erasing it
  // must relink a neighbour into its place; copying a key between nodes would break the addresses
  // in a and c.
  ASSERT_EQ(t.root(), b);
  t.erase(b, &deleteIntNode);
  EXPECT_EQ(t.check(), "");
  EXPECT_EQ(t.keys(), (std::vector<int>{1, 3}));
  EXPECT_EQ(t.leftmost(), a);
  EXPECT_EQ(t.rightmost(), c);
  int one = 1, three = 3;
  EXPECT_EQ(t.find(&one), a);
  EXPECT_EQ(t.find(&three), c);
}

TEST(TreeEngine, HintsLinkNextToTheHintWithOneComparisonPath) {
  IntTree t;
  auto make = [](const void* key) { return new IntNode(*static_cast<const int*>(key)); };
  for (int k = 10; k <= 50; k += 10) t.insertUnique(t.end(), &k, make);  // always appended
  int k = 5;
  tree_node* n = t.insertUnique(t.leftmost(), &k, make);  // before the leftmost
  EXPECT_EQ(t.leftmost(), n);
  k = 25;
  int thirty = 30;
  // A hint is right when the key fits between the hint and the node before it: 20 < 25 < 30.
  n = t.insertUnique(t.find(&thirty), &k, make);  // between 20 and 30
  EXPECT_EQ(static_cast<IntNode*>(tree_node::next(n))->key, 30);
  k = 20;
  tree_node* twenty = t.find(&k);
  // The last key is 50, so 20 does not belong at the end. The fallback search must then notice the
  // equal key, or the tree would hold 20 twice.
  EXPECT_EQ(t.insertUnique(t.end(), &k, make), twenty);  // a wrong hint falls back; equal key found
  k = 45;
  t.insertUnique(t.leftmost(), &k, make);  // wrong hint, plain unique insertion
  EXPECT_EQ(t.check(), "");
  EXPECT_EQ(t.keys(), (std::vector<int>{5, 10, 20, 25, 30, 40, 45, 50}));
}

TEST(TreeEngine, EqualKeysFollowTheOnesPresent) {
  IntTree t;
  auto make = [](const void* key) { return new IntNode(*static_cast<const int*>(key)); };
  std::vector<tree_node*> sevens;
  // Each 7 is followed by one of the keys 0 to 4, so the tree is rebalanced between the equal
  // insertions; rotations must not change the order of the sevens.
  for (int i = 0; i < 5; ++i) {
    int k = 7;
    sevens.push_back(t.insertEqual(&k, make));
    k = i;
    t.insertEqual(&k, make);
  }
  EXPECT_EQ(t.check(false), "");
  int seven = 7;
  EXPECT_EQ(t.countEqual(&seven), 5u);
  tree_node* n = t.lowerBound(&seven);
  for (tree_node* s : sevens) {  // in insertion order
    EXPECT_EQ(n, s);
    n = tree_node::next(n);
  }
  // Five steps from the lower bound lead exactly to the upper bound, so no other key stands
  // between the equal ones.
  EXPECT_EQ(n, t.upperBound(&seven));
  EXPECT_EQ(t.erase(&seven, &deleteIntNode), 1u);  // the first of them
  EXPECT_EQ(t.countEqual(&seven), 4u);
  EXPECT_EQ(t.lowerBound(&seven), sevens[1]);
  int absent = 99;
  EXPECT_EQ(t.erase(&absent, &deleteIntNode), 0u);
}

TEST(TreeEngine, EraseRangeCopyAndSwap) {
  IntTree t;
  // 17 and 40 share no factor, so the products give each key from 0 to 39 once, in mixed order: 0,
  // 17, 34, 11 and so on.
  for (int k = 0; k < 40; ++k) t.add((k * 17) % 40);
  int lo = 10, hi = 20;
  // The range is half open: 10 to 19 go, 20 stays, and 30 of the 40 nodes are left.
  t.erase(t.lowerBound(&lo), t.lowerBound(&hi), &deleteIntNode);
  EXPECT_EQ(t.check(), "");
  EXPECT_EQ(t.size(), 30u);
  EXPECT_FALSE(t.contains(&lo));
  EXPECT_TRUE(t.contains(&hi));

  IntTree c;
  // Gives the target a node of its own, which copyFrom must free; that is why it takes a deleter
  // besides the clone function.
  c.add(1000);
  c.copyFrom(t, &cloneIntNode, &deleteIntNode);
  EXPECT_EQ(c.check(), "");
  EXPECT_EQ(c.keys(), t.keys());
  // The copy has the same shape and colours on its own nodes.
  for (tree_node *a = t.begin(), *b = c.begin(); a != t.end(); a = tree_node::next(a), b = tree_node::next(b)) {
    EXPECT_NE(a, b);
    EXPECT_EQ(a->red(), b->red());
    EXPECT_EQ(a->left == nullptr, b->left == nullptr);
    EXPECT_EQ(a->right == nullptr, b->right == nullptr);
  }

  IntTree e;
  std::vector<int> keys = t.keys();
  // The root's parent word points at the header, which lies inside the tree object. Swapping has
  // to redirect it to the new header, and the side that becomes empty must point at itself again.
  e.swap(t);
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.check(), "");
  EXPECT_EQ(e.check(), "");
  EXPECT_EQ(e.keys(), keys);
  // Now both sides hold nodes. Their keys are equal, so comparing keys could not show a bad
  // exchange; the shape checks can, because they compare the root's parent with the header's
  // address.
  e.swap(c);
  EXPECT_EQ(e.check(), "");
  EXPECT_EQ(c.check(), "");
  EXPECT_EQ(c.keys(), keys);

  t.erase(t.begin(), t.end(), &deleteIntNode);  // whole (empty) range
  c.erase(c.begin(), c.end(), &deleteIntNode);  // the whole tree: a clear
  EXPECT_EQ(c.size(), 0u);
  EXPECT_EQ(c.check(), "");
}

TEST(TreeEngine, RebalancingKeepsBitOneOfEveryNode) {
  IntTree t;
  std::vector<tree_node*> nodes;
  std::map<tree_node*, bool> flags;
  for (int k = 0; k < 200; ++k) {
    tree_node* n = t.add((k * 37) % 200).first;
    // The flag shares its word with the parent pointer and the colour, which rotations and
    // recolouring rewrite. Each rewrite must leave bit 1 alone.
    n->setFlag(k % 3 == 0);
    flags[n] = k % 3 == 0;
    nodes.push_back(n);
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 100; ++i) {
    size_t j = rng() % nodes.size();
    // When a node with two children goes, another takes over its place and colour, but must keep
    // its own flag. The map of flags still has the deleted address as a key, which is never
    // followed because the loop below goes through the surviving nodes.
    t.erase(nodes[j], &deleteIntNode);
    nodes.erase(nodes.begin() + j);
  }
  EXPECT_EQ(t.check(), "");
  for (tree_node* n : nodes) EXPECT_EQ(n->flag(), flags[n]) << "flag lost";
}

#ifdef ZELK_NATIVE
// EXPECT_DEATH runs the block in a child process and looks for the given text in what the child
// writes to stderr. The node on the stack is therefore never handed to the deleter in the test
// process itself.
TEST(TreeEngineDeath, LinkingUnderNoParentStopsTheProcess) {
  EXPECT_DEATH(
      {
        IntTree t;
        IntNode n(1);
        t.insertRebalance(false, nullptr, &n);
      },
      "y && z");
}
#endif

// ---- map -------------------------------------------------------------------------------------

TEST(Map, IncreasingKeysThroughTheIndexOperator) {
  map<uint32_t, uint32_t> m;
  // Rising keys would turn an unbalanced tree into a list of 1000 nodes, so the shape check shows
  // that the insertions rebalance.
  for (uint32_t k = 1; k <= 1000; ++k) m[k] = k * 2;
  EXPECT_EQ(checkMap(m, true), "");
  EXPECT_EQ(m.size(), 1000u);
  EXPECT_EQ(m.begin()->key, 1u);
  EXPECT_EQ(m.last()->key, 1000u);
  EXPECT_EQ(m[500], 1000u);
  EXPECT_EQ(m.size(), 1000u);
  EXPECT_EQ(m[1001], 0u);  // made with a default value
  EXPECT_EQ(m.size(), 1001u);
}

// Counts the comparisons of a map, to show that the end hint does not descend the tree.
int g_compares = 0;
// The comparator has no state of its own to read afterwards, so the count is a global that the
// test resets before each insertion.
struct CountingLess {
  bool operator()(uint32_t a, uint32_t b) const {
    ++g_compares;
    return a < b;
  }
};

TEST(Map, EndHintAppendsWithOneComparison) {
  map<uint32_t, int, CountingLess> m;
  // Starts the map without a hint, so that each hinted insertion finds a last node to compare
  // with.
  m.insert(0, 0);
  for (uint32_t k = 1; k < 5000; ++k) {
    g_compares = 0;
    m.insert(m.end(), k, 1);
    // Being greater than the last key is all that an append needs to prove. With thousands of
    // nodes a descent would cost several comparisons more.
    EXPECT_EQ(g_compares, 1) << "key " << k;
  }
  EXPECT_EQ(m.size(), 5000u);
}

TEST(Map, InsertKeepsTheExistingValue) {
  map<string, string> m;
  auto r = m.insert(string("a"), string("first"));
  EXPECT_TRUE(r.second);
  auto again = m.insert(string("a"), string("second"));
  EXPECT_FALSE(again.second);
  // A refused insertion answers with the entry that is already there, so a caller can go on with
  // it without a second search.
  EXPECT_EQ(again.first, r.first);
  EXPECT_EQ(r.first->value, "first");
}

TEST(Map, StringKeysInByteOrderWithViewLookups) {
  map<string, int> m;
  // The byte E0 is negative where char is signed and would then sort first. Compared as unsigned
  // it comes after "z", and a prefix such as "ab" comes before "abc".
  const char* words[] = {"abc", "ab", "z", "\xE0", "", "b", "abd"};
  for (int i = 0; i < 7; ++i) m.insert(string(words[i]), i);
  std::vector<std::string> order;
  for (auto& e : m) order.push_back(e.key.c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"", "ab", "abc", "abd", "b", "z", "\xE0"}));
  EXPECT_EQ(m.find("abc")->value, 0);
  EXPECT_EQ(m.find(strview("abd", 3))->value, 6);
  EXPECT_EQ(m.find(string("z"))->value, 2);
  EXPECT_TRUE(m.contains(""));
  EXPECT_EQ(m.find("a"), m.end());
  // "abca" is not in the map; it falls after its own prefix "abc" and before "abd".
  EXPECT_EQ(m.lowerBound("abca")->key, "abd");
  EXPECT_EQ(*m.get("b"), 5);
  EXPECT_EQ(m.get("c"), nullptr);
  EXPECT_EQ(m.erase("ab"), 1u);
  EXPECT_EQ(m.erase("ab"), 0u);
  EXPECT_EQ(checkMap(m, true), "");
}

// With a plain < a NaN is neither less nor greater than any number, so it would count as equal to
// whatever key it met and the order would fall apart. The key order has to place NaN itself, after
// infinity.
TEST(Map, NanKeysOrderAfterEveryNumber) {
  map<double, int> m;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double keys[] = {3.0, nan, -1.5, inf, 0.0, std::numeric_limits<double>::max(), -inf, 2.5};
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(m.insert(keys[i], i).second);
  EXPECT_FALSE(m.insert(-nan, 9).second);  // every NaN is the same key
  EXPECT_FALSE(m.insert(-0.0, 9).second);  // and -0 equals 0
  EXPECT_EQ(checkMap(m, true), "");
  EXPECT_EQ(m.size(), 8u);
  EXPECT_TRUE(std::isnan(m.last()->key));
  EXPECT_EQ(m.find(nan)->value, 1);
  EXPECT_EQ(m.find(inf)->value, 3);
  EXPECT_EQ(m.find(2.5)->value, 7);
  // The subscript must find the NaN entry; if NaN did not equal itself, this would add a ninth
  // one.
  m[nan] = 42;
  EXPECT_EQ(m.find(nan)->value, 42);
  EXPECT_EQ(m.size(), 8u);
  double previous = -inf;
  for (auto& e : m) {
    if (std::isnan(e.key)) break;
    // Less-or-equal is needed because the first key is -inf, the starting value of previous.
    EXPECT_LE(previous, e.key);
    previous = e.key;
  }
  EXPECT_EQ(m.erase(nan), 1u);
  EXPECT_EQ(m.last()->key, inf);
  EXPECT_EQ(checkMap(m, true), "");
}

TEST(Map, CopyIsIndependentAndKeepsTheShape) {
  map<uint32_t, string> m;
  // 31 and 100 share no factor, so all keys from 0 to 99 occur once, in mixed order.
  for (uint32_t k = 0; k < 100; ++k) m.insert((k * 31) % 100, string("v") + string(1, (char)('a' + k % 26)));
  map<uint32_t, string> c(m);
  EXPECT_EQ(checkMap(c, true), "");
  auto a = m.begin();
  for (auto b = c.begin(); b != c.end(); ++a, ++b) {
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->value, b->value);
    EXPECT_EQ(a->red(), b->red());
    // Equal keys, values and colours on different addresses: the copy repeats the shape but shares
    // no node.
    EXPECT_NE(&*a, &*b);
  }
  c[5] = "changed";
  EXPECT_NE(m[5], "changed");
  map<uint32_t, string> d;
  // Leaves an entry in the target that the assignment has to drop, not merge.
  d[1000] = "x";
  d = m;
  EXPECT_EQ(d.size(), 100u);
  EXPECT_FALSE(d.contains(1000u));
  map<uint32_t, string>& same = d;
  // This assigns the map to itself, through a reference. An assignment that cleared its target
  // before copying would lose all 100 entries.
  d = same;
  EXPECT_EQ(d.size(), 100u);
  map<uint32_t, string> moved(std::move(d));
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(d.size(), 0u);
  // A map that was moved from must be a proper empty tree, with its header pointing at itself, not
  // just report size 0.
  EXPECT_EQ(checkMap(d, true), "");
  EXPECT_EQ(checkMap(moved, true), "");
}

TEST(Map, CountedValuesAreReleasedOnEraseAndClear) {
  struct Thing : IBase {
    int* deaths;
    explicit Thing(int* d) : deaths(d) {}
    ~Thing() override { ++*deaths; }
  };
  // Declared outside the block because the last objects die with the map and still write to it.
  int deaths = 0;
  {
    map<uint32_t, Ptr<Thing>> m;
    for (uint32_t k = 0; k < 10; ++k) m.insert(k, Ptr<Thing>(new Thing(&deaths)));
    // The temporary Ptr is gone, so the map holds the single reference and erasing the entry
    // deletes the object.
    EXPECT_EQ(m.find(3u)->value->refCount(), 1u);
    m.erase(3u);
    EXPECT_EQ(deaths, 1);
    m.erase(m.begin());
    EXPECT_EQ(deaths, 2);
  }
  // Two were erased one by one; the map's destructor releases the other eight.
  EXPECT_EQ(deaths, 10);
}

TEST(Map, AddressKeysOrderAsUnsignedNumbers) {
  int cells[4];
  map<int*, int> m;
  // Addresses rise with the index within an array. Inserting from the last cell down makes sure
  // that the order comes from the comparison and not from the insertion.
  for (int i = 3; i >= 0; --i) m.insert(&cells[i], i);
  int i = 0;
  for (auto& e : m) EXPECT_EQ(e.key, &cells[i++]);
}

// Random unique insertions, hinted insertions, lookups and erasures against std::map; the
// shape is checked and every surviving node must stay at its address after every step.
TEST(Map, RandomSequencesAgreeWithStdMap) {
  std::mt19937 rng(12345);
  map<uint32_t, uint32_t> m;
  std::map<uint32_t, uint32_t> model;
  std::map<uint32_t, const void*> where;
  uint32_t serial = 0;
  for (int step = 0; step < 20000; ++step) {
    // With 300 possible keys, present and absent ones both turn up often.
    uint32_t k = rng() % 300;
    switch (rng() % 10) {
      case 0:
      case 1: {
        // Both containers get the same serial as the value, so comparing values later shows which
        // insertion a key's entry came from.
        auto r = m.insert(k, ++serial);
        auto mr = model.insert({k, serial});
        ASSERT_EQ(r.second, mr.second);
        if (r.second) where[k] = &*r.first;
        ASSERT_EQ(where[k], &*r.first);
        break;
      }
      case 2: {
        // Has to be read before the subscripts below, which create the key. Only a new key gets a
        // new address; an overwritten value must stay in its old node.
        bool had = model.count(k);
        m[k] = ++serial;
        model[k] = serial;
        if (!had) where[k] = &*m.find(k);
        break;
      }
      case 3: {  // hinted: the end, the lower bound, or any node
        uint32_t pick = rng() % 3;
        // The third choice takes any position, end included, so many hints are wrong. A hint may
        // change the speed of an insertion but never its result.
        auto hint = pick == 0 ? m.end() : pick == 1 ? m.lowerBound(k) : nth(m, model.empty() ? 0 : rng() % (model.size() + 1));
        auto it = m.insert(hint, k, ++serial);
        bool inserted = model.insert({k, serial}).second;
        if (inserted) where[k] = &*it;
        ASSERT_EQ(it->key, k);
        ASSERT_EQ(where[k], &*it);
        break;
      }
      case 4:
      case 5: {
        ASSERT_EQ(m.erase(k), (uint32_t)model.erase(k));
        where.erase(k);
        break;
      }
      case 6: {
        // An empty model would make the modulo below divide by zero.
        if (model.empty()) break;
        uint32_t i = rng() % model.size();
        auto it = nth(m, i);
        auto mit = std::next(model.begin(), i);
        // The key is copied out first, since the erase frees the node it lives in.
        uint32_t key = it->key;
        // Erasing by iterator returns the element that follows, or end() after the last one, as
        // std::map does.
        auto after = m.erase(it);
        auto mafter = model.erase(mit);
        where.erase(key);
        if (mafter == model.end())
          ASSERT_EQ(after, m.end());
        else
          ASSERT_EQ(after->key, mafter->first);
        break;
      }
      default: {
        auto it = m.find(k);
        auto mit = model.find(k);
        ASSERT_EQ(it == m.end(), mit == model.end());
        if (mit != model.end()) {
          ASSERT_EQ(it->value, mit->second);
        }
        auto lb = m.lowerBound(k);
        auto mlb = model.lower_bound(k);
        ASSERT_EQ(lb == m.end(), mlb == model.end());
        if (mlb != model.end()) {
          ASSERT_EQ(lb->key, mlb->first);
        }
        auto ub = m.upperBound(k);
        auto mub = model.upper_bound(k);
        ASSERT_EQ(ub == m.end(), mub == model.end());
        if (mub != model.end()) {
          ASSERT_EQ(ub->key, mub->first);
        }
        ASSERT_EQ(m.count(k), (uint32_t)model.count(k));
        ASSERT_EQ(m.contains(k), model.count(k) == 1);
        break;
      }
    }
    // Empties both at steps 4999, 9999, 14999 and 19999, so growth from nothing is tested again
    // and a clear is followed by the same checks as any other step.
    if (step % 5000 == 4999) {  // now and then empty it and start again
      m.clear();
      model.clear();
      where.clear();
    }
    ASSERT_EQ(checkMap(m, true), "") << "step " << step;
    ASSERT_EQ(m.size(), model.size());
    auto mit = model.begin();
    for (auto& e : m) {
      ASSERT_EQ(e.key, mit->first);
      ASSERT_EQ(e.value, mit->second);
      ASSERT_EQ(where[e.key], &e) << "node moved";
      ++mit;
    }
  }
}

// The map as a multimap (insertEqual) against std::multimap, with many equal keys.
TEST(Map, RandomMultimapSequencesAgreeWithStdMultimap) {
  std::mt19937 rng(777);
  map<uint32_t, uint32_t> m;
  std::multimap<uint32_t, uint32_t> model;
  // Every step checks the whole map, which grows by an eighth of a node a step: 5,000 steps
  // reach some 600 nodes, sixteen to a key, at a sixteenth of the checking that 20,000 cost.
  const int STEPS = 5000;
  std::vector<const void*> where(STEPS + 1);  // by serial (the value); serials count from 1
  uint32_t serial = 0;
  for (int step = 0; step < STEPS; ++step) {
    uint32_t k = rng() % 40;
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {
        // Both containers put a new entry after the equal ones present, so their orders can be
        // compared value by value and not only key by key.
        auto it = m.insertEqual(k, ++serial);
        model.insert({k, serial});
        where[serial] = &*it;
        break;
      }
      case 3: {  // erase by key takes the first equal node
        auto mit = model.lower_bound(k);
        bool present = mit != model.end() && mit->first == k;
        if (present) {
          // The map's find must give the first of the equal entries. The model is asked through
          // lower_bound, because find of std::multimap may return any of them.
          ASSERT_EQ(m.find(k)->value, mit->second);
          where[mit->second] = nullptr;
          model.erase(mit);
        }
        ASSERT_EQ(m.erase(k), present ? 1u : 0u);
        break;
      }
      case 4: {
        if (model.empty()) break;
        // Both orders agree after each step, so one index names the same entry in the map and in
        // the model.
        uint32_t i = rng() % model.size();
        auto mit = std::next(model.begin(), i);
        where[mit->second] = nullptr;
        model.erase(mit);
        m.erase(nth(m, i));
        break;
      }
      default: {
        ASSERT_EQ(m.count(k), (uint32_t)model.count(k));
        auto lb = m.lowerBound(k);
        auto mlb = model.lower_bound(k);
        ASSERT_EQ(lb == m.end(), mlb == model.end());
        if (mlb != model.end()) {
          ASSERT_EQ(lb->value, mlb->second);
        }
        break;
      }
    }
    ASSERT_EQ(checkMap(m, false), "") << "step " << step;
    ASSERT_EQ(m.size(), model.size());
    auto mit = model.begin();
    for (auto& e : m) {
      ASSERT_EQ(e.key, mit->first);
      ASSERT_EQ(e.value, mit->second);
      ASSERT_EQ(where[e.value], &e) << "node moved";
      ++mit;
    }
  }
}

// ---- intrusive trees -------------------------------------------------------------------------


TEST(IntrusiveTree, EmptyHeadAnswersNull) {
  ItemIndex t;
  EXPECT_EQ(t.first(), nullptr);
  EXPECT_EQ(t.last(), nullptr);
  // A null argument asks for the first element, which is how a loop starts; an empty tree has none
  // to give.
  EXPECT_EQ(t.next(nullptr), nullptr);
  EXPECT_EQ(t.find(3u), nullptr);
  EXPECT_EQ(t.lowerBound(3u), nullptr);
  t.detachAll();
  EXPECT_EQ(checkIndex(t, true), "");
}

TEST(IntrusiveTree, UniqueInsertLeavesTheNewNodeUnlinked) {
  ItemIndex t;
  Item a, b, c;
  a.key = 1;
  b.key = 2;
  c.key = 1;
  EXPECT_TRUE(t.insertUnique(&a).second);
  EXPECT_TRUE(t.insertUnique(&b).second);
  auto r = t.insertUnique(&c);
  EXPECT_FALSE(r.second);
  EXPECT_EQ(r.first, &a);
  // A refused node has cleared links, so its owner may free it or insert it elsewhere without
  // unlinking it.
  EXPECT_TRUE(c.unlinked());
  EXPECT_EQ(t.size(), 2u);
  // Re-inserting a linked node unlinks it first.
  a.key = 5;
  // The key of a was changed while it was linked. This works because unlinking follows the links
  // and never searches by key; in between, though, the tree is out of order and must not be
  // searched.
  EXPECT_TRUE(t.insertUnique(&a).second);
  EXPECT_EQ(t.first(), &b);
  EXPECT_EQ(t.last(), &a);
  EXPECT_EQ(checkIndex(t, true), "");
  // The elements are declared after the tree and so are destroyed before it. Detaching leaves the
  // head with no pointers to dead elements.
  t.detachAll();
}

// Elements that come in key order (a list's pages by id) are appended with one comparison
// each; an element in between still finds its place.
TEST(IntrusiveTree, UniqueInsertAfterTheLastComparesOnce) {
  // Holds a pointer, so that copies of the comparator add to the same count.
  struct Counted {
    int* compares;
    bool operator()(const tree_node* a, const tree_node* b) const {
      ++*compares;
      return ItemLess()(*ItemIndex::element(a), *ItemIndex::element(b));
    }
  };
  int compares = 0;
  ItemIndex t;
  // Sized once and never grown: the tree points at the elements, and a reallocation would move
  // them.
  std::vector<Item> items(3000);
  for (uint32_t i = 0; i < items.size(); ++i) {
    items[i].key = 2 * i + 2;
    compares = 0;
    // The qualified name reaches the base's version, which takes the comparator as an argument.
    EXPECT_TRUE(t.tree_head::insertUnique(Counted{&compares}, &items[i]).second);
    // The first element finds an empty tree and has nothing to be compared with, so it is left
    // out.
    if (i) { EXPECT_EQ(compares, 1) << "key " << items[i].key; }
  }
  EXPECT_EQ(checkIndex(t, true), "");
  Item between, same, last;
  // The keys so far are the even numbers from 2 to 6000. 1001 goes between two of them, 6000
  // equals the last and is refused, and 6001 is appended, which makes 3002.
  between.key = 1001;
  same.key = 6000;
  last.key = 6001;
  EXPECT_TRUE(t.insertUnique(&between).second);
  EXPECT_FALSE(t.insertUnique(&same).second);
  EXPECT_TRUE(same.unlinked());
  EXPECT_TRUE(t.insertUnique(&last).second);
  EXPECT_EQ(t.last(), &last);
  EXPECT_EQ(t.find(1001u), &between);
  EXPECT_EQ(t.size(), 3002u);
  EXPECT_EQ(checkIndex(t, true), "");
  t.detachAll();
}

TEST(IntrusiveTree, RemoveFindsTheHeadOrOnlyClearsTheWords) {
  ItemIndex t;
  Item items[10];
  for (uint32_t i = 0; i < 10; ++i) {
    items[i].key = i;
    t.insertEqual(&items[i]);
  }
  tree_node::remove(&items[4]);  // finds the head by climbing
  EXPECT_TRUE(items[4].unlinked());
  EXPECT_EQ(t.size(), 9u);
  EXPECT_EQ(t.find(4u), nullptr);
  // The root and the header name each other as parent, so a climb that does not tell them apart
  // would go round for ever or take the wrong one for the head.
  tree_node::remove(t.root());  // the root climbs once
  EXPECT_EQ(t.size(), 8u);
  EXPECT_EQ(checkIndex(t, true), "");
  Item loose;
  loose.left = &items[0];  // stray words of a node that is in no tree
  // With no parent the node counts as unlinked, so its stray left word must be cleared without
  // being followed; items[0] keeps its place.
  tree_node::remove(&loose);
  EXPECT_TRUE(loose.unlinked());
  t.detachAll();
  for (Item& it : items) EXPECT_TRUE(it.unlinked());
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(checkIndex(t, true), "");
}

TEST(IntrusiveTree, SwapWithAnEmptySide) {
  ItemIndex a, b;
  Item items[5];
  for (uint32_t i = 0; i < 5; ++i) {
    items[i].key = i;
    a.insertEqual(&items[i]);
  }
  a.swap(b);
  // The side that was given an empty tree must have its header reset to itself; taking over the
  // other header's self-pointers would leave it pointing into b.
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.end().link()->parentWord, 1u);
  EXPECT_EQ(a.end().link()->left, a.end().link());
  EXPECT_EQ(a.end().link()->right, a.end().link());
  EXPECT_EQ(checkIndex(a, true), "");
  EXPECT_EQ(checkIndex(b, true), "");
  EXPECT_EQ(b.size(), 5u);
  tree_node::remove(&items[2]);  // the nodes now find b's header
  EXPECT_EQ(b.size(), 4u);
  EXPECT_EQ(checkIndex(b, true), "");
  b.swap(a);
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(checkIndex(a, true), "");
  EXPECT_EQ(checkIndex(b, true), "");
  a.detachAll();
}

TEST(IntrusiveTree, ElementIterationAndBounds) {
  ItemIndex t;
  Item items[12];
  for (uint32_t i = 0; i < 12; ++i) {
    items[i].key = i / 3;  // 0 0 0 1 1 1 2 2 2 3 3 3
    items[i].serial = i;
    t.insertEqual(&items[i]);
  }
  uint32_t expect = 0;
  for (Item* e = t.next(nullptr); e; e = t.next(e)) EXPECT_EQ(e->serial, expect++);
  EXPECT_EQ(expect, 12u);
  // Counts down from 12, so the backward walk must give the serials 11 to 0, the exact reverse of
  // the loop above.
  for (Item* e = t.last(); e; e = t.prev(e)) EXPECT_EQ(e->serial, --expect);
  expect = 0;
  for (Item& e : t) EXPECT_EQ(e.serial, expect++);
  EXPECT_EQ(t.lowerBound(2u), &items[6]);
  EXPECT_EQ(t.upperBound(2u), &items[9]);
  // Nothing follows the last key, and the element functions answer null where the engine would
  // answer with the header.
  EXPECT_EQ(t.upperBound(3u), nullptr);
  EXPECT_EQ(t.count(1u), 3u);
  EXPECT_EQ(t.count(7u), 0u);
  // The element's key is 1, and the search gives the first node with that key, not the element
  // that was passed in.
  EXPECT_EQ(t.find(items[4]), &items[3]);  // an element as its own key
  t.detachAll();
}

// An element in two trees at once, through tagged links.
struct TwoWay : tree_link<1>, tree_link<2> {
  uint32_t a = 0, b = 0;
};
struct ByA {
  bool operator()(const TwoWay& x, const TwoWay& y) const { return x.a < y.a; }
};
struct ByB {
  bool operator()(const TwoWay& x, const TwoWay& y) const { return x.b < y.b; }
};

TEST(IntrusiveTree, OneElementInTwoTrees) {
  // The third argument names the base whose links the tree uses; with two link bases in one
  // element each tree needs its own.
  tree_index<TwoWay, ByA, tree_link<1>> byA;
  tree_index<TwoWay, ByB, tree_link<2>> byB;
  TwoWay items[20];
  for (uint32_t i = 0; i < 20; ++i) {
    items[i].a = i;
    // The second key runs against the first, so the same elements stand in opposite orders in the
    // two trees.
    items[i].b = 19 - i;
    byA.insertUnique(&items[i]);
    byB.insertUnique(&items[i]);
  }
  EXPECT_EQ(byA.first(), &items[0]);
  EXPECT_EQ(byB.first(), &items[19]);
  byA.unlink(&items[0]);
  EXPECT_EQ(byA.first(), &items[1]);
  EXPECT_EQ(byB.first(), &items[19]);
  EXPECT_EQ(byB.size(), 20u);
  byA.detachAll();
  byB.detachAll();
}

// Random linking, relinking and unlinking of a pool of elements against std::multimap,
// with the element's own bit 1 set on every linked node and checked to survive.
TEST(IntrusiveTree, RandomSequencesAgreeWithStdMultimap) {
  std::mt19937 rng(4242);
  const uint32_t N = 300;
  std::vector<Item> pool(N);
  for (uint32_t i = 0; i < N; ++i) pool[i].serial = i;
  ItemIndex t;
  std::multimap<uint32_t, uint32_t> model;  // key -> serial, in tree order
  // Searches by serial because many entries can share a key; a serial is in the model at most
  // once, so the first match is enough.
  auto modelErase = [&](uint32_t serial) {
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->second == serial) {
        model.erase(it);
        return;
      }
  };
  for (int step = 0; step < 20000; ++step) {
    Item& e = pool[rng() % N];
    uint32_t k = rng() % 60;
    switch (rng() % 7) {
      case 0:
      case 1: {  // insertEqual, relinking when already linked
        // Inserting a linked element makes the tree unlink it first. The model knows nothing of
        // this, so its old entry is taken out by hand.
        if (!e.unlinked()) modelErase(e.serial);
        e.key = k;
        t.insertEqual(&e);
        // Set after the insertion, because linking writes the parent word that holds the flag.
        e.setFlag(true);
        model.insert({k, e.serial});
        break;
      }
      case 2: {  // insertUnique
        if (!e.unlinked()) modelErase(e.serial);
        e.key = k;
        auto r = t.insertUnique(&e);
        // The element's old entry is already gone from the model, so a match here means another
        // element has the key. When refused, the element is in neither container, as it was
        // unlinked before the search.
        auto mit = model.lower_bound(k);
        bool exists = mit != model.end() && mit->first == k;
        ASSERT_EQ(r.second, !exists);
        if (r.second) {
          e.setFlag(true);
          model.insert({k, e.serial});
        } else {
          ASSERT_TRUE(e.unlinked());
          ASSERT_EQ(r.first->key, k);
        }
        break;
      }
      case 3: {
        if (e.unlinked()) break;
        modelErase(e.serial);
        t.unlink(&e);
        ASSERT_TRUE(e.unlinked());
        break;
      }
      case 4: {
        if (!e.unlinked()) modelErase(e.serial);
        // Called for elements in the tree and outside it alike; for the latter it only has to
        // leave the links cleared.
        tree_node::remove(&e);
        ASSERT_TRUE(e.unlinked());
        break;
      }
      default: {
        ASSERT_EQ(t.count(k), (uint32_t)model.count(k));
        Item* lb = t.lowerBound(k);
        auto mlb = model.lower_bound(k);
        ASSERT_EQ(lb == nullptr, mlb == model.end());
        if (lb) {
          ASSERT_EQ(lb->serial, mlb->second);
        }
        Item* ub = t.upperBound(k);
        auto mub = model.upper_bound(k);
        ASSERT_EQ(ub == nullptr, mub == model.end());
        if (ub) {
          ASSERT_EQ(ub->serial, mub->second);
        }
        break;
      }
    }
    ASSERT_EQ(checkIndex(t, false), "") << "step " << step;
    ASSERT_EQ(t.size(), model.size());
    auto mit = model.begin();
    for (Item& x : t) {
      ASSERT_EQ(x.serial, mit->second);
      // Checks every linked element at each step, since rebalancing for one element rewrites the
      // parent words of others.
      ASSERT_TRUE(x.flag()) << "bit 1 lost";
      ++mit;
    }
  }
  t.detachAll();
}

}  // namespace
