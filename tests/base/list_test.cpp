/*
 * Checks a circular intrusive list, whose links sit inside the elements, and a value list that
 * owns its elements. Small cases pin down single operations, and two random runs then apply the
 * same steps to a std::list and compare the contents after each step. ids() reads the forward
 * order, while wellLinked() checks the back links, which a forward walk would not notice.
 * Intrusive elements are locals of the tests, so a test that links them also unlinks them before
 * it ends.
 */
#include "base/ibase.h"
#include "base/list.h"
#include "base/string.h"
#include <gtest/gtest.h>
#include <list>
#include <random>
#include <vector>

namespace {

struct Item : list_node {
  int id = 0;
};

// The head is a bare list_node and not an Item, so it only marks the end of the walk and must not
// be cast to one.
std::vector<int> ids(list_node& head) {
  std::vector<int> v;
  for (Item& it : list_range<Item>(head)) v.push_back(it.id);
  return v;
}

// Every link of the circle agrees with its neighbour.
bool wellLinked(const list_node& head) {
  const list_node* p = &head;
  // The check runs before the loop condition because a head linked to itself must be tested too.
  // Since each successor must point back to p, two nodes cannot share a successor, so the walk can
  // close only at its start and cannot circle among other nodes.
  do {
    if (p->next->prev != p) return false;
    p = p->next;
  } while (p != &head);
  return true;
}

TEST(IntrusiveList, FreshNodesAndHeadsAreSelfLinked) {
  list_node head;
  Item a;
  EXPECT_EQ(head.next, &head);
  EXPECT_EQ(head.prev, &head);
  EXPECT_FALSE(a.linked());
  EXPECT_EQ(a.unlink(), &a);  // a self-linked node stays self-linked
  EXPECT_EQ(a.next, &a);
  EXPECT_EQ(head.count(), 0u);
}

TEST(IntrusiveList, InsertBeforeMovesANodeOutOfAnotherList) {
  list_node one, two;
  Item a, b, c;
  a.id = 1, b.id = 2, c.id = 3;
  // In a circle the place before the head is the end of the list, so insertBefore on a head
  // appends and insertAfter prepends.
  one.insertBefore(&a);
  one.insertBefore(&b);
  two.insertBefore(&c);
  two.insertBefore(&a);  // moves
  EXPECT_EQ(ids(one), (std::vector<int>{2}));
  EXPECT_EQ(ids(two), (std::vector<int>{3, 1}));
  a.insertBefore(&a);  // before itself: nothing
  EXPECT_EQ(ids(two), (std::vector<int>{3, 1}));
  one.insertAfter(&c);
  EXPECT_EQ(ids(one), (std::vector<int>{3, 2}));
  EXPECT_EQ(c.unlink(), &one);  // returns the node that preceded it
  EXPECT_TRUE(wellLinked(one));
  EXPECT_TRUE(wellLinked(two));
  one.unlinkAll();
  two.unlinkAll();
  EXPECT_FALSE(a.linked());
  EXPECT_FALSE(b.linked());
  EXPECT_TRUE(one.empty());
}

TEST(IntrusiveList, DetachUnlinksTheNodesAndTheHead) {
  list_node head;
  Item a, b;
  head.insertBefore(&a);
  head.insertBefore(&b);
  head.detach();
  EXPECT_FALSE(a.linked());
  EXPECT_FALSE(b.linked());
  EXPECT_FALSE(head.linked());
}

// The range runs from first up to but not including last, and lands before the node on which
// splice is called. Passing the head as last means up to the end of its list, and calling splice
// on a head appends.
TEST(IntrusiveList, SpliceWithinAndAcrossLists) {
  list_node one, two;
  Item items[6];
  for (int i = 0; i < 6; ++i) {
    items[i].id = i;
    one.insertBefore(&items[i]);
  }
  two.splice(&items[1], &items[4]);  // 1 2 3 into two
  EXPECT_EQ(ids(one), (std::vector<int>{0, 4, 5}));
  EXPECT_EQ(ids(two), (std::vector<int>{1, 2, 3}));
  items[0].splice(&items[5], &one);  // 5 before 0, same list
  EXPECT_EQ(ids(one), (std::vector<int>{5, 0, 4}));
  items[4].splice(&items[1], &items[1]);  // an empty range: nothing
  one.splice(&items[2], &items[3]);       // item 2 from the other list to the end
  EXPECT_EQ(ids(one), (std::vector<int>{5, 0, 4, 2}));
  EXPECT_EQ(ids(two), (std::vector<int>{1, 3}));
  // Items 1 and 2 would be moved before item 3, but item 1 already stands there and item 2 is in
  // the other list, so the order must stay as it is.
  items[3].splice(&items[1], &items[3]);  // pos equals last: nothing
  EXPECT_EQ(ids(two), (std::vector<int>{1, 3}));
  EXPECT_TRUE(wellLinked(one));
  EXPECT_TRUE(wellLinked(two));
  one.unlinkAll();
  two.unlinkAll();
}

// Exchanging the pointers of two heads is not enough. The first and last nodes point back at their
// head and must be redirected, and an empty head points at itself, so copying its pointers would
// leave the other head linked to a stranger. Each combination of empty and filled heads therefore
// has its own case.
TEST(IntrusiveList, SwapHeadsInEveryCombination) {
  list_node a, b;
  Item items[5];
  for (int i = 0; i < 5; ++i) items[i].id = i;
  a.swap(b);  // both empty
  EXPECT_TRUE(a.empty() && b.empty());
  EXPECT_EQ(a.next, &a);
  for (int i = 0; i < 3; ++i) a.insertBefore(&items[i]);
  a.swap(b);  // only a holds nodes
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.next, &a);
  EXPECT_EQ(ids(b), (std::vector<int>{0, 1, 2}));
  a.swap(b);  // only b holds nodes
  EXPECT_EQ(ids(a), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(b.empty());
  b.insertBefore(&items[3]);
  b.insertBefore(&items[4]);
  a.swap(b);  // both hold nodes
  EXPECT_EQ(ids(a), (std::vector<int>{3, 4}));
  EXPECT_EQ(ids(b), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(wellLinked(a));
  EXPECT_TRUE(wellLinked(b));
  a.unlinkAll();
  b.unlinkAll();
}

TEST(IntrusiveList, ReverseCountAndAdvance) {
  list_node head;
  Item items[4];
  for (int i = 0; i < 4; ++i) {
    items[i].id = i;
    head.insertBefore(&items[i]);
  }
  head.reverse();
  EXPECT_EQ(ids(head), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(wellLinked(head));
  EXPECT_EQ(head.count(), 4u);
  // advance counts from the first node, not from the head: after the reversal the order is 3 2 1
  // 0, so two steps from item 3 reach item 1. Starting with 10, four steps pass the four nodes and
  // arrive at the head, which leaves 6 in n.
  uint32_t n = 2;
  EXPECT_EQ(head.advance(n), &items[1]);
  EXPECT_EQ(n, 0u);
  n = 10;
  EXPECT_EQ(head.advance(n), &head);  // stops at the head
  EXPECT_EQ(n, 6u);                   // with the steps that were left
  list_node empty;
  empty.reverse();
  EXPECT_TRUE(empty.empty());
  head.unlinkAll();
}

// Both address fields of a record name the same watched variable. unlinkAll must set that variable
// to null and clear both fields, yet leave next intact so that the chain can still be followed. A
// null chain is accepted.
TEST(WatcherChain, ClearsEverySlotAndKeepsTheChain) {
  // Its own address serves as a value that is not null, so the clearing can be seen.
  void* watchA = &watchA;
  void* watchB = &watchB;
  watcher_record r2 = {nullptr, &watchB, &watchB};
  watcher_record r1 = {&r2, &watchA, &watchA};
  unlinkAll(&r1);
  EXPECT_EQ(watchA, nullptr);
  EXPECT_EQ(watchB, nullptr);
  EXPECT_EQ(r1.slot, nullptr);
  EXPECT_EQ(r1.extra, nullptr);
  EXPECT_EQ(r2.slot, nullptr);
  EXPECT_EQ(r1.next, &r2);
  unlinkAll(nullptr);
}

// Random moves of a pool of elements between two intrusive lists, against std::list.
TEST(IntrusiveList, RandomSequencesAgreeWithStdList) {
  std::mt19937 rng(99);
  const int N = 40;
  std::vector<Item> pool(N);
  for (int i = 0; i < N; ++i) pool[i].id = i;
  list_node heads[2];
  std::list<int> model[2];
  // Gives the list that holds the id, or -1 when the node should be unlinked.
  auto where = [&](int id) -> int {
    for (int l = 0; l < 2; ++l)
      for (int x : model[l])
        if (x == id) return l;
    return -1;
  };
  // Inserting an intrusive node takes it out of its old list by itself. std::list does not, so the
  // id is removed from both models first.
  auto eraseId = [&](int id) {
    for (auto& m : model) m.remove(id);
  };
  for (int step = 0; step < 20000; ++step) {
    int id = rng() % N;
    int l = rng() % 2;
    switch (rng() % 8) {
      case 0:
      case 1: {  // before a random position of list l (the head itself or a member)
        std::vector<int> v(model[l].begin(), model[l].end());
        size_t pos = rng() % (v.size() + 1);
        list_node* at = pos == v.size() ? &heads[l] : static_cast<list_node*>(&pool[v[pos]]);
        // Inserting a node before itself changes nothing in the intrusive list, but the model
        // would erase its own anchor and the search below would run past the end.
        if (at == &pool[id]) break;
        at->insertBefore(&pool[id]);
        eraseId(id);
        // The anchor is sought by value because eraseId may have shifted later members down by
        // one. In 4 7 9, moving 4 before 9 leaves 9 at index 1 instead of 2.
        auto mit = model[l].begin();
        if (pos == v.size()) {
          mit = model[l].end();
        } else {
          while (*mit != v[pos]) ++mit;
        }
        model[l].insert(mit, id);
        break;
      }
      case 2: {
        pool[id].unlink();
        eraseId(id);
        break;
      }
      case 3: {  // splice a range of list l to the end of the other list
        if (model[l].empty()) break;
        std::vector<int> v(model[l].begin(), model[l].end());
        // b may equal a or the size, so empty ranges and ranges up to the head both occur. With
        // three members and a = 1, b is 1, 2 or 3.
        size_t a = rng() % v.size(), b = a + rng() % (v.size() - a + 1);
        list_node* first = &pool[v[a]];
        list_node* last = b == v.size() ? &heads[l] : static_cast<list_node*>(&pool[v[b]]);
        heads[1 - l].splice(first, last);
        auto fa = std::next(model[l].begin(), a), fb = std::next(model[l].begin(), b);
        model[1 - l].splice(model[1 - l].end(), model[l], fa, fb);
        break;
      }
      case 4:
        heads[0].swap(heads[1]);
        model[0].swap(model[1]);
        break;
      case 5:
        heads[l].reverse();
        model[l].reverse();
        break;
      case 6:
        // Clearing happens in about one step of 80, which gives the lists time to fill again.
        if (rng() % 10 == 0) {
          heads[l].unlinkAll();
          model[l].clear();
        }
        break;
      default:
        ASSERT_EQ((int)heads[l].count(), (int)model[l].size());
        break;
    }
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(wellLinked(heads[k]));
      ASSERT_EQ(ids(heads[k]), std::vector<int>(model[k].begin(), model[k].end())) << "step " << step;
    }
    // linked() must agree with the model whatever the step did, including steps that skipped their
    // work.
    ASSERT_EQ(pool[id].linked(), where(id) >= 0);
  }
  heads[0].unlinkAll();
  heads[1].unlinkAll();
}

// ---- the value list --------------------------------------------------------------------------

struct Thing : IBase {
  // Points at a counter owned by the test, which must outlive each Thing because the destructor
  // writes to it.
  int* deaths;
  explicit Thing(int* d) : deaths(d) {}
  ~Thing() override { ++*deaths; }
};

TEST(ValueList, PushInsertEraseAndPop) {
  list<int> l;
  EXPECT_TRUE(l.empty());
  l.push_back(2);
  l.push_front(1);
  // The returned iterator names the new element and stays usable for the insert, which places 25
  // before it.
  auto three = l.push_back(3);
  l.insert(three, 25);
  EXPECT_EQ(std::vector<int>(l.begin(), l.end()), (std::vector<int>{1, 2, 25, 3}));
  EXPECT_EQ(l.size(), 4u);
  EXPECT_EQ(l.front(), 1);
  EXPECT_EQ(l.back(), 3);
  auto after = l.erase(l.find(25));
  EXPECT_EQ(*after, 3);
  l.pop_front();
  l.pop_back();
  EXPECT_EQ(std::vector<int>(l.begin(), l.end()), (std::vector<int>{2}));
  EXPECT_TRUE(l.contains(2));
  EXPECT_FALSE(l.contains(3));
}

TEST(ValueList, RemoveErasesEveryEqualPointerAndKeepsTheOrder) {
  int x = 0, y = 0;
  list<int*> l;
  for (int* p : {&x, &y, &x, &y, &x, &y}) l.push_back(p);
  l.push_front(nullptr);
  EXPECT_EQ(l.remove(&x), 3u);
  EXPECT_EQ(std::vector<int*>(l.begin(), l.end()), (std::vector<int*>{nullptr, &y, &y, &y}));
}

TEST(ValueList, RemoveOfAValueHeldByTheListItself) {
  list<string> l;
  for (const char* s : {"a", "b", "a", "a"}) l.push_back(string(s));
  // Reaching 3 requires the first node to stay readable until the walk is over. Freeing it at the
  // first match would leave the later comparisons reading a destroyed string.
  EXPECT_EQ(l.remove(l.front()), 3u);  // the argument lives in the first node
  EXPECT_EQ(l.size(), 1u);
  EXPECT_EQ(l.front(), "b");
}

TEST(ValueList, AssignmentCopiesInOrder) {
  list<string> five, three;
  for (const char* s : {"a", "b", "c", "d", "e"}) five.push_back(string(s));
  for (const char* s : {"x", "y", "z"}) three.push_back(string(s));
  list<string>& same = five;
  // Clearing the target before copying would empty the source as well, since both are the same
  // list.
  five = same;
  EXPECT_EQ(five.size(), 5u);
  EXPECT_EQ(five.front(), "a");
  // The target is longer than the source, so the surplus elements must disappear as well.
  five = three;
  std::vector<std::string> got;
  for (const string& s : five) got.push_back(s.c_str());
  EXPECT_EQ(got, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_NE(five.begin()->data(), three.begin()->data());  // copies, not shared blocks
  list<string> copy(three);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy.back(), "z");
}

TEST(ValueList, CountedPointersAreReleasedOnce) {
  int deaths = 0;
  Thing* kept = new Thing(&deaths);
  Ptr<Thing> holder(kept);
  {
    list<Ptr<Thing>> l;
    for (int i = 0; i < 4; ++i) l.push_back(Ptr<Thing>(new Thing(&deaths)));
    l.push_back(holder);
    EXPECT_EQ(kept->refCount(), 2u);
    // A raw pointer is enough to find the counted one. Removal drops only the list's reference,
    // taking the count from 2 to 1, so holder keeps the object alive. The object is then pushed
    // again so that the list's destructor has a shared element to release along with the four it
    // alone holds.
    l.remove(kept);
    EXPECT_EQ(kept->refCount(), 1u);
    l.push_back(holder);
  }
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(kept->refCount(), 1u);
}

// A value whose destructor looks at the list finds it already empty.
struct Watcher {
  list<Watcher>* owner;
  int* sawEmpty;
  Watcher(list<Watcher>* o, int* s) : owner(o), sawEmpty(s) {}
  Watcher(const Watcher& o) = default;
  ~Watcher() {
    if (owner && owner->empty()) ++*sawEmpty;
  }
};

TEST(ValueList, ClearDetachesTheWholeChainFirst) {
  int sawEmpty = 0;
  list<Watcher> l;
  // The owner stays null while elements are copied in, so the temporaries destroyed here cannot
  // add to the count. It is set only once the elements are in place.
  for (int i = 0; i < 5; ++i) l.push_back(Watcher(nullptr, &sawEmpty));
  for (Watcher& w : l) w.owner = &l;
  // The list must be empty before the first destructor runs, not just after the last. Otherwise a
  // destructor that looks at its owner would find nodes that are being destroyed, and the count
  // would fall short of 5.
  l.clear();
  EXPECT_EQ(sawEmpty, 5);
  EXPECT_TRUE(l.empty());
  l.clear();  // nothing to do
}

TEST(ValueList, SwapAndSplice) {
  list<int> a, b;
  for (int i = 0; i < 5; ++i) a.push_back(i);
  b.push_back(10);
  a.swap(b);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10}));
  EXPECT_EQ(b.size(), 5u);
  // The range starts at the second element and ends before the 4, so 0 and 4 stay behind.
  a.splice(a.end(), ++b.begin(), b.find(4));  // 1 2 3
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{0, 4}));
}

TEST(ValueList, RandomSequencesAgreeWithStdList) {
  std::mt19937 rng(31337);
  list<string> l;
  std::list<std::string> model;
  for (int step = 0; step < 20000; ++step) {
    // One to three copies of one of four letters make only 12 different values, so duplicates are
    // frequent and remove often has several to erase.
    std::string v(1 + rng() % 3, (char)('a' + rng() % 4));
    switch (rng() % 9) {
      case 0:
        l.push_back(string(v.c_str()));
        model.push_back(v);
        break;
      case 1:
        l.push_front(string(v.c_str()));
        model.push_front(v);
        break;
      case 2: {
        size_t pos = rng() % (model.size() + 1);
        auto it = l.begin();
        for (size_t i = 0; i < pos; ++i) ++it;
        l.insert(it, string(v.c_str()));
        model.insert(std::next(model.begin(), pos), v);
        break;
      }
      case 3: {
        if (model.empty()) break;
        size_t pos = rng() % model.size();
        auto it = l.begin();
        for (size_t i = 0; i < pos; ++i) ++it;
        auto after = l.erase(it);
        auto mafter = model.erase(std::next(model.begin(), pos));
        // The end positions are compared first because an iterator at the end must not be
        // dereferenced.
        ASSERT_EQ(after == l.end(), mafter == model.end());
        if (mafter != model.end()) {
          ASSERT_EQ(std::string(after->c_str()), *mafter);
        }
        break;
      }
      case 4:
        if (!model.empty()) {
          l.pop_front();
          model.pop_front();
        }
        break;
      case 5:
        if (!model.empty()) {
          l.pop_back();
          model.pop_back();
        }
        break;
      case 6: {
        uint32_t n = l.remove(string(v.c_str()));
        size_t before = model.size();
        model.remove(v);
        ASSERT_EQ(n, before - model.size());
        break;
      }
      case 7:
        if (rng() % 20 == 0) {
          l.clear();
          model.clear();
        }
        break;
      default: {
        // The copy starts with an element of its own, so the first assignment has to replace
        // contents, even when l is empty. The second writes equal contents back, so the model
        // needs no change.
        list<string> copy;
        copy.push_back(string("old"));
        copy = l;
        l = copy;
        break;
      }
    }
    ASSERT_EQ(l.size(), model.size());
    // wellLinked may start at any node of the circle. The one behind end() exists even when the
    // list is empty.
    ASSERT_TRUE(wellLinked(*l.end().link()));
    auto mit = model.begin();
    for (const string& s : l) ASSERT_EQ(std::string(s.c_str()), *mit++) << "step " << step;
  }
}

}  // namespace
