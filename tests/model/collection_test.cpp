// Collections and views, case by case (the random model test is collection_model_test.cpp).
#include "base/globals.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/mark.h"
#include "tests/model/capture.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace collection_test {

namespace {

const uint32_t GROUP = ZELK_FIELD_OFFSET(Item, group);
const uint32_t TAGS = ZELK_FIELD_OFFSET(Item, tags);
const uint32_t NOTE = ZELK_FIELD_OFFSET(Item, note);

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// An id of -1 asks the collection for a number. The note also serves as the constructor's second
// argument, which the tests read back as the item's name. The object comes back without a counted
// reference, so the caller hands it to a Ptr or a collection.
Item* item(int32_t id, uint32_t group = 0, const char* note = "", vector<uint32_t> tags = {}) {
  Item* i = new Item(id, note);
  i->group = group;
  i->note = note;
  i->tags = tags;
  return i;
}

// Each step passes the object itself, not its id, so a view that shows the same id twice can still
// be walked to its end.
std::vector<uint32_t> walk(IEnum* e) {
  std::vector<uint32_t> ids;
  for (BaseObject* o = e->next(nullptr); o; o = e->next(o)) ids.push_back(o->getId());
  return ids;
}

struct Event {
  uint32_t code;
  uint32_t id;  // 0xFFFFFFFF without an object
  bool operator==(const Event& o) const { return code == o.code && id == o.id; }
};
// Prints the id as signed, so an event without an object reads as -1 in a failure message.
std::ostream& operator<<(std::ostream& o, const Event& e) { return o << "{" << e.code << "," << (int32_t)e.id << "}"; }

// Records the events of an enumeration.
class Recorder {
public:
  // The callback holds this, so a Recorder must stay where it was built for as long as its handle
  // lives.
  explicit Recorder(IEnum* e) {
    handle = e->subscribe([this](uint32_t code, void* item) {
      events.push_back(Event{code, item ? static_cast<BaseObject*>(item)->getId() : 0xFFFFFFFFu});
    });
  }
  // Swapping leaves the record empty, so each call returns just the events since the one before.
  std::vector<Event> take() {
    std::vector<Event> e;
    e.swap(events);
    return e;
  }
  std::vector<Event> events;
  // Declared after events and so destroyed first: the callback is disconnected before the vector
  // it writes to is gone.
  Ptr<IBase> handle;
};

typedef std::vector<Event> Events;

}  // namespace

TEST(ObjectCollection, NumbersNewElements) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  EXPECT_EQ(s(c->name), "Test Item");
  Recorder r(c);
  c->add(item(-1));
  c->add(item(-1));
  c->add(item(-1));
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{1, 2, 3}));
  c->add(item(10));
  // The new number follows the highest id present, not the count of elements: after 1, 2, 3 and 10
  // it is 11.
  c->add(item(-1));
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{1, 2, 3, 10, 11}));
  EXPECT_EQ(r.take(), (Events{{0, 1}, {0, 2}, {0, 3}, {0, 10}, {0, 11}}));
  // An id that is taken: not added, not announced.
  Ptr<Item> twin(item(10));
  EXPECT_FALSE(c->add(twin));
  // The one reference is the test's own Ptr, so a refused add keeps none.
  EXPECT_EQ(twin->refCount(), 1u);
  EXPECT_FALSE(twin->inTree());
  EXPECT_TRUE(r.take().empty());
  EXPECT_EQ(c->getInterface(), ObjectList::typeInterface());
  // The cast to IEnum comes before the one to void*, because a base class can lie at another
  // address than the whole object, and void* pointers compare by plain address.
  EXPECT_EQ(c->queryInterface(20), static_cast<void*>(static_cast<IEnum*>(c.get())));
}

TEST(ObjectCollection, RemoveAnnouncesWhileStillPresent) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  Item* x = item(5);
  // A reference of the test's own, so that x can still be examined after the collection has let it
  // go.
  Ptr<Item> keep(x);
  c->add(x);
  bool seen = false;
  // During the announcement the element can be found and still has its id. Only afterwards is the
  // id set to -1 and the collection's reference dropped, so listeners may look the element up but
  // should not count it as gone yet.
  Ptr<IBase> sub(c->subscribe([&](uint32_t code, void* i) {
    EXPECT_EQ(code, 2u);
    EXPECT_EQ(c->find(5), i);
    EXPECT_EQ(static_cast<BaseObject*>(i)->id, 5);
    seen = true;
  }));
  c->remove(5);
  EXPECT_TRUE(seen);
  EXPECT_EQ(x->id, -1);
  EXPECT_EQ(c->find(5), nullptr);
  EXPECT_FALSE(x->inTree());
  EXPECT_EQ(x->refCount(), 1u);
  sub = nullptr;
  c->remove(77);  // not present: nothing
}

TEST(ObjectCollection, UnsignedIdOrderAndPrev) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  c->add(item(0x7FFFFFFF));
  c->add(item(0x80000000));
  c->add(item(3));
  // As a signed number 0x80000000 is negative and would come before 3. The order is unsigned, so
  // it comes last, and prev(nullptr) starts from it.
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{3, 0x7FFFFFFF, 0x80000000}));
  EXPECT_EQ(c->prev(nullptr)->getId(), 0x80000000u);
  EXPECT_EQ(c->prev(c->find(3)), nullptr);
  EXPECT_EQ(c->find(0x80000000)->getId(), 0x80000000u);
}

TEST(ObjectCollection, OrderedWalksTheRing) {
  // With true the walk follows the order set by placeInOrder instead of the ids.
  Ptr<TypedCollection<OrderedItem>> c(new TypedCollection<OrderedItem>(true));
  OrderedItem* a = new OrderedItem;
  OrderedItem* b = new OrderedItem;
  OrderedItem* d = new OrderedItem;
  a->id = 5;
  b->id = 1;
  d->id = 9;
  c->add(a);
  c->add(b);
  c->add(d);
  // A null second argument places the element at the end, so placing d, a and b in turn gives 9,
  // 5, 1.
  c->placeInOrder(d, nullptr);
  c->placeInOrder(a, nullptr);
  c->placeInOrder(b, nullptr);
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{9, 5, 1}));
  // With a second element given, the first goes directly before it: 1 moves in front of 9.
  c->placeInOrder(b, d);
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{1, 9, 5}));
  EXPECT_EQ(c->prev(nullptr)->getId(), 5u);
  c->remove(9);
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{1, 5}));
  c->reset();
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{}));
}

TEST(ObjectCollection, ClearDescribeDumpReset) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  Item* a = item(1, 4, "first");
  // Keeps a alive past the reset, so that its id can be read below.
  Ptr<Item> keep(a);
  c->add(a);
  c->add(item(2));
  EXPECT_EQ(s(c->describe(1)), s(a->debugText()));
  EXPECT_EQ(s(c->describe(7)), "*7");
  {
    // Restores the stream's own buffer at the end of the block, also when an exception leaves it
    // early.
    StreamCapture cap(cout);
    c->dump();
    std::string t = cap.text();
    EXPECT_NE(t.find("objs(2):\n"), std::string::npos) << t;
    EXPECT_NE(t.find("  Test Item:\n    sys-id=1\n    sys-name=first\n    group=4"), std::string::npos) << t;
    EXPECT_EQ(base->traceDepth, 0);
  }
  Recorder r(c);
  c->reset();
  // A reset is announced once, with code 3 and no object, and not as a removal of each element.
  EXPECT_EQ(r.take(), (Events{{3, 0xFFFFFFFF}}));
  EXPECT_EQ(a->id, -1);
  EXPECT_EQ(c->size(), 0u);
  // An empty callback gets no subscription.
  EXPECT_EQ(c->subscribe(EnumCallback()), nullptr);
}

TEST(Views, FilteredEnum) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  c->add(item(1, 1));
  c->add(item(2, 2));
  c->add(item(3, 1));
  // Without a condition there is nothing to filter, so the source itself is returned and no view
  // is made.
  EXPECT_EQ(filterEnum(c, nullptr), c.get());
  Ptr<IEnum> f(filterEnum(c, fieldEquals(GROUP, 1)));
  Recorder r(f);
  EXPECT_EQ(walk(f), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(f->find(2), nullptr);
  EXPECT_EQ(f->find(3), c->find(3));
  // Setting a field is silent; the view learns of it from the emit that follows. Element 2 now
  // matches, so its change arrives as an addition (0). Element 1 no longer matches and arrives as
  // a removal (2), while 3 matched before and after and stays a change (1). Element 4 never
  // matches, so neither its addition nor its removal is heard.
  c->get(2)->group = 1;
  c->emit(1, c->get(2));
  c->get(1)->group = 5;
  c->emit(1, c->get(1));
  c->emit(1, c->get(3));
  c->add(item(4, 7));
  c->remove(2);
  c->remove(4);
  c->reset();
  EXPECT_EQ(r.take(), (Events{{0, 2}, {2, 1}, {1, 3}, {2, 2}, {3, 0xFFFFFFFF}}));
  EXPECT_EQ(f->queryInterface(20), static_cast<void*>(f.get()));
}

TEST(Views, JoinedEnum) {
  Ptr<TypedCollection<Item>> a(new TypedCollection<Item>), b(new TypedCollection<Item>);
  a->add(item(1, 0, "one"));
  a->add(item(2));
  b->add(item(5, 0, "five"));
  b->add(item(6));
  Ptr<IEnum> j(joinEnums(a, b));
  EXPECT_EQ(walk(j), (std::vector<uint32_t>{1, 2, 5, 6}));
  EXPECT_EQ(j->find(5), b->find(5));
  // The name is asked of the list that holds the element, here the second one.
  EXPECT_EQ(s(j->itemName(j->find(5))), "five");
  Recorder r(j);
  a->add(item(3));
  b->remove(6);
  EXPECT_EQ(r.take(), (Events{{0, 3}, {2, 6}}));
  Ptr<TypedCollection<Item>> empty(new TypedCollection<Item>);
  // An empty first list must not end the walk: it goes straight on to the second.
  Ptr<IEnum> j2(joinEnums(empty, b));
  EXPECT_EQ(walk(j2), (std::vector<uint32_t>{5}));
  // Shared ids: each list is walked through its own next.
  b->add(item(1));
  b->add(item(2));
  EXPECT_EQ(r.take(), (Events{{0, 1}, {0, 2}}));
  // The walk gives 1, 2, 3 from a and then 1, 2, 5 from b. Had it gone on by id, the second 1
  // would have led back into a. A search by id stops at the first list that has it.
  EXPECT_EQ(walk(j), (std::vector<uint32_t>{1, 2, 3, 1, 2, 5}));
  EXPECT_EQ(j->find(1), a->find(1));
  r.handle = nullptr;
  a->add(item(4));
  EXPECT_TRUE(r.events.empty());
}

TEST(Views, ExtraEntryEnum) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  c->add(item(1, 0, "a"));
  Ptr<IEnum> x(withExtraEntry(c, 0, "server"));
  EXPECT_EQ(walk(x), (std::vector<uint32_t>{0, 1}));
  BaseObject* extra = x->next(nullptr);
  EXPECT_EQ(s(x->itemName(extra)), "server");
  // The extra entry belongs to no list element, so it has no parent, which is written as
  // 0xFFFFFFFF.
  EXPECT_EQ(x->parentId(extra), 0xFFFFFFFFu);
  EXPECT_EQ(x->find(0), extra);
  vector<Ptr<IMark>> marks;
  x->itemFlags(extra, marks);
  EXPECT_TRUE(marks.empty());
  Ptr<IEnum> any(withExtraEntry(c, 3, "any"));
  // The extra entry stands first whatever its id: 3 comes before 1 here.
  EXPECT_EQ(walk(any), (std::vector<uint32_t>{3, 1}));
  Ptr<IEnum> unknown(withExtraEntry(c, 0xFFFFFFFF, "unknown"));
  EXPECT_EQ(s(unknown->itemName(unknown->find(0xFFFFFFFF))), "unknown");
  Recorder r(x);
  c->add(item(2));
  EXPECT_EQ(r.take(), (Events{{0, 2}}));
}

TEST(Views, SwitchableEnum) {
  Ptr<SwitchableEnum> w(new SwitchableEnum);
  // Without a source the view is empty but can already be subscribed to.
  EXPECT_EQ(walk(w), (std::vector<uint32_t>{}));
  Recorder r(w);
  Ptr<TypedCollection<Item>> a(new TypedCollection<Item>), b(new TypedCollection<Item>);
  a->add(item(1));
  b->add(item(2));
  w->setSource(a);
  EXPECT_EQ(walk(w), (std::vector<uint32_t>{1}));
  a->add(item(3));
  w->setSource(b);
  a->add(item(4));  // the old source is no longer heard
  b->remove(2);
  // Each setSource is announced as a reset (3), since the whole content may differ. Events of the
  // current source pass through unchanged; the addition of 4 is missing because a had been
  // replaced by then.
  EXPECT_EQ(r.take(), (Events{{3, 0xFFFFFFFF}, {0, 3}, {3, 0xFFFFFFFF}, {2, 2}}));
}

TEST(Views, OtherIdEnum) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  c->add(item(1, 4, "four"));
  c->add(item(2, 4, "four"));
  c->add(item(3, 7, "seven"));
  Ptr<IEnum> o(otherIdEnum(c, GROUP, NOTE));
  // The same source and the same two offsets give the same view, so its users share one set of
  // counts. Another name offset gives a separate view.
  EXPECT_EQ(o.get(), otherIdEnum(c, GROUP, NOTE));
  const uint32_t nameOffset = ZELK_FIELD_OFFSET(BaseObject, name);
  EXPECT_NE(o.get(), otherIdEnum(c, GROUP, nameOffset));
  EXPECT_EQ(walk(o), (std::vector<uint32_t>{4, 7}));
  // The view has one item per distinct group value. Elements 1 and 2 both have group 4, so that
  // item counts two uses.
  EXPECT_EQ(otherIdUses(o->find(4)), 2u);
  EXPECT_EQ(otherIdUses(o->find(7)), 1u);
  EXPECT_EQ(s(o->find(7)->name), "seven");
  EXPECT_EQ(o->parentId(o->find(7)), 0xFFFFFFFFu);
  Recorder r(o);
  // The item for 4 still has element 2 as a user, so nothing is announced until that one goes as
  // well.
  c->remove(1);
  EXPECT_EQ(r.take(), (Events{}));
  c->remove(2);
  EXPECT_EQ(r.take(), (Events{{2, 4}}));
  // A changed value takes the element out of its old item.
  c->get(3)->group = 9;
  c->get(3)->note = "nine";
  c->emit(1, c->get(3));
  // The item of the old value is announced as gone before the new one as added.
  EXPECT_EQ(r.take(), (Events{{2, 7}, {0, 9}}));
  EXPECT_EQ(walk(o), (std::vector<uint32_t>{9}));
  // A new element with a known value and another text renames the item.
  c->add(item(5, 9, "NINE"));
  EXPECT_EQ(r.take(), (Events{{1, 9}}));
  // The text of the latest element wins, though element 3 still says "nine".
  EXPECT_EQ(s(o->find(9)->name), "NINE");
  EXPECT_EQ(otherIdUses(o->find(9)), 2u);
  c->reset();
  EXPECT_EQ(r.take(), (Events{{3, 0xFFFFFFFF}}));
  EXPECT_EQ(walk(o), (std::vector<uint32_t>{}));
}

TEST(Views, OtherIdEnumIsFreedWithItsLastUser) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  // The cache is not reached through c and may hold entries of other users, so the test compares
  // with the size it finds here.
  uint32_t before = otherIdCache()->size();
  {
    Ptr<IEnum> o(otherIdEnum(c, GROUP, NOTE));
    EXPECT_EQ(otherIdCache()->size(), before + 1);
  }
  // The cache entry does not keep its view alive: it goes when the last Ptr does.
  EXPECT_EQ(otherIdCache()->size(), before);
}

TEST(Views, ReferenceChainEnum) {
  Ptr<TypedCollection<Item>> ends(new TypedCollection<Item>), middles(new TypedCollection<Item>),
      starts(new TypedCollection<Item>);
  ends->add(item(100, 0, "end"));
  middles->add(item(10, 100));
  starts->add(item(1, 10));
  starts->add(item(2, 11));
  Ptr<ReferenceChainEnum> chain(new ReferenceChainEnum(ends));
  EXPECT_EQ(chain->find(100), ends->find(100));
  // Hops are followed in the order they are added, from the id asked for towards the ends. Id 1 is
  // found in starts and names 10, which is found in middles and names 100, which is found in ends.
  // Id 2 names 11, which middles lacks, and id 3 is not in starts, so both give null.
  chain->addHop(GROUP, starts);
  chain->addHop(GROUP, middles);
  EXPECT_EQ(chain->find(1), ends->find(100));
  EXPECT_EQ(chain->find(2), nullptr);
  EXPECT_EQ(chain->find(3), nullptr);
  EXPECT_EQ(chain->queryInterface(20), static_cast<void*>(static_cast<IEnum*>(chain.get())));
  EXPECT_EQ(chain->queryInterface(3), nullptr);
  // Hops affect searching only; the walk still goes over the ends.
  EXPECT_EQ(walk(chain), (std::vector<uint32_t>{100}));
}

TEST(Views, NameIndexedEnum) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  c->add(item(1, 0, "a"));
  Ptr<NameIndexedEnum> n(new NameIndexedEnum(c));
  EXPECT_EQ(s(n->indexedName(1)), "a");
  Recorder r(n);
  // The view keeps the name it last saw for each id and compares it with the current one, so a
  // change that leaves the name alone is not passed on.
  c->emit(1, c->get(1));  // same name: dropped
  c->get(1)->name = "b";
  c->emit(1, c->get(1));
  c->add(item(2, 0, "x"));
  c->remove(1);
  EXPECT_EQ(r.take(), (Events{{1, 1}, {0, 2}, {2, 1}}));
  // A removed element leaves the index too, and an id without an entry gives the empty text.
  EXPECT_EQ(s(n->indexedName(1)), "");
  EXPECT_EQ(s(n->indexedName(2)), "x");
}

TEST(Views, CountingEnum) {
  Ptr<TypedCollection<Item>> groups(new TypedCollection<Item>), members(new TypedCollection<Item>);
  groups->add(item(1, 0, "one"));
  groups->add(item(2, 0, "two"));
  members->add(item(10, 1));
  members->add(item(11, 1));
  // The last argument tells whether the member field is a single id (false) or a list of ids
  // (true).
  Ptr<CountingEnum> c(newCountingEnumAt(members, GROUP, groups, false));
  EXPECT_EQ(walk(c), (std::vector<uint32_t>{1, 2}));
  // The count is added to the name only when it is not zero; an empty group shows its bare name in
  // a colour of its own.
  EXPECT_EQ(s(c->itemName(groups->find(1))), "one -- 2");
  EXPECT_EQ(s(c->itemName(groups->find(2))), "two");
  EXPECT_EQ(c->itemTextColor(groups->find(2)), 0xC8C8C8u);
  EXPECT_EQ(c->itemTextColor(groups->find(1)), groups->find(1)->getTextColor());
  Recorder r(c);
  members->add(item(12, 2));
  members->get(10)->group = 2;
  members->emit(1, members->get(10));
  members->emit(1, members->get(11));  // unchanged element: nothing
  members->remove(11);
  // Adding 12 raises group 2. Moving 10 changes two counts, the old group being announced before
  // the new one. Removing 11 lowers group 1 to 0. Each is a change (1) of the group, never of the
  // member.
  EXPECT_EQ(r.take(), (Events{{1, 2}, {1, 1}, {1, 2}, {1, 1}}));
  EXPECT_EQ(c->countOf(1), 0u);
  EXPECT_EQ(c->countOf(2), 2u);
  groups->add(item(3, 0, "three"));
  groups->remove(2);
  EXPECT_EQ(r.take(), (Events{{0, 3}, {2, 2}}));
  c->choose(2);
  // Group 2 is gone from the list by now, but the condition is built from the id alone. The two
  // pointers are equal because equal conditions share one object.
  EXPECT_EQ(c->chosenCondition(), fieldEquals(GROUP, 2));
  // Members in a list member.
  Ptr<CountingEnum> byTags(newCountingEnumAt(members, TAGS, groups, true));
  members->get(12)->tags = {1, 3};
  members->emit(1, members->get(12));
  // Element 12 lists groups 1 and 3 but is counted once, so the counts never add up to more than
  // the number of members.
  EXPECT_EQ(byTags->countOf(1), 1u);  // the first group in walk order that it lists
  EXPECT_EQ(byTags->countOf(3), 0u);
  // New members set.
  Ptr<TypedCollection<Item>> others(new TypedCollection<Item>);
  others->add(item(20, 3));
  // Replacing the members counts afresh: element 20 is in group 3, and nothing is left of the
  // former count for group 2.
  c->setMembers(others);
  EXPECT_EQ(c->countOf(3), 1u);
  EXPECT_EQ(c->countOf(2), 0u);
}

TEST(Views, CountingEnumThroughAHop) {
  // Members name a port, ports name a group: count the members per group.
  Ptr<TypedCollection<Item>> groups(new TypedCollection<Item>), ports(new TypedCollection<Item>),
      members(new TypedCollection<Item>);
  groups->add(item(1));
  groups->add(item(2));
  ports->add(item(50, 2));
  ports->add(item(51, 1));
  members->add(item(100, 50));
  members->add(item(101, 50));
  members->add(item(102, 51));
  Ptr<CountingEnum> c(newCountingEnumAt(members, GROUP, groups, false));
  c->addHop(GROUP, ports);
  // Set again after the hop was added, so that the members are counted through it: 100 and 101
  // name port 50 and so group 2, while 102 names port 51 and so group 1.
  c->setMembers(members);
  EXPECT_EQ(c->countOf(2), 2u);
  EXPECT_EQ(c->countOf(1), 1u);
  c->choose(2);
  Ptr<ICondition> chosen(c->chosenCondition());
  // The condition follows the hop as well: element 100 has 50 in its field, not the chosen 2.
  EXPECT_TRUE(chosen->test(members->find(100)));
  EXPECT_FALSE(chosen->test(members->find(102)));
}

TEST(Views, FixedChoiceEnum) {
  static const char* const NAMES[] = {"none", "up", "down", nullptr};
  // Each row pairs an id with a picture id, and {0, 0} ends the table. An id is also the index of
  // its name, so 1 is "up"; "none" has no row and is not a choice. The id 0xFFFFFFFF lies outside
  // the names and is shown as "all".
  static const ChoiceRow ROWS[] = {{1, 2010}, {2, 0xFFFFFFFF}, {0xFFFFFFFF, 2012}, {0, 0}};
  IEnum* e = getFixedChoiceEnum(NAMES, ROWS);
  EXPECT_EQ(e, getFixedChoiceEnum(NAMES, ROWS));
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{1, 2, 0xFFFFFFFF}));
  EXPECT_EQ(s(e->itemName(e->find(1))), "up");
  EXPECT_EQ(s(e->itemName(e->find(0xFFFFFFFF))), "all");
  // Static, so that the lambda can write to it without a capture.
  static uint32_t asked = 0;
  ResourcePictures::icon = [](uint32_t id) -> HICON {
    asked = id;
    return reinterpret_cast<HICON>((uintptr_t)id);
  };
  EXPECT_EQ(e->itemIcon(e->find(1)), reinterpret_cast<HICON>((uintptr_t)2010));
  EXPECT_EQ(asked, 2010u);
  // A picture id of 0xFFFFFFFF means no picture, so the result is null even with the hook set.
  EXPECT_EQ(e->itemIcon(e->find(2)), nullptr);
  EXPECT_EQ(e->itemImage(e->find(1)), nullptr);
  // The hook is shared by the whole program, so it is cleared for the tests that follow.
  ResourcePictures::icon = nullptr;
}

TEST(Views, TreeProxies) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  Item* a = item(1, 0);
  // Element 1 has a different value in each place a parent can come from: 0 in group, 7 in
  // parentId and 4 at the head of tags. The result tells which of them a view has read.
  a->parentId = 7;
  a->tags = {4, 5};
  c->add(a);
  c->add(item(2));
  Ptr<IEnum> p(withParentField(c, GROUP));
  EXPECT_EQ(p->parentId(c->find(1)), 0u);
  Ptr<IEnum> first(newFirstOfListParentEnum(c, TAGS));
  EXPECT_EQ(first->parentId(c->find(1)), 4u);
  // An empty list means no parent.
  EXPECT_EQ(first->parentId(c->find(2)), 0xFFFFFFFFu);
  Ptr<IEnum> mib(newMibNodeTreeEnum(c));
  EXPECT_EQ(mib->parentId(c->find(1)), 7u);
  EXPECT_EQ(mib->itemIcon(c->find(1)), nullptr);
  EXPECT_EQ(walk(mib), (std::vector<uint32_t>{1, 2}));
  c->get(2)->type = 1;
  uint32_t flag = ZELK_FIELD_OFFSET(Item, type);
  // Made-up handles: they are compared and never drawn.
  HICON on = reinterpret_cast<HICON>((uintptr_t)1), off = reinterpret_cast<HICON>((uintptr_t)2);
  Ptr<IEnum> two(newTwoIconEnum(c, flag, on, off));
  EXPECT_EQ(two->itemIcon(c->find(2)), on);
  EXPECT_EQ(two->itemIcon(c->find(1)), off);
}

TEST(Views, EmptyEnum) {
  IEnum* e = emptyEnum();
  EXPECT_EQ(e, emptyEnum());
  EXPECT_EQ(e->next(nullptr), nullptr);
  EXPECT_EQ(e->find(0), nullptr);
  // Nothing can ever change here, so even a usable callback gets no subscription.
  EXPECT_EQ(e->subscribe([](uint32_t, void*) {}), nullptr);
}

TEST(Views, ObjectArray) {
  Ptr<Item> a(item(1)), b(item(2));
  Ptr<ObjectArray> one(new ObjectArray(a.get()));
  EXPECT_FALSE(one->isMultiple());
  Ptr<ObjectArray> two(new ObjectArray(vector<BaseObject*>({a.get(), b.get()})));
  EXPECT_TRUE(two->isMultiple());
  // One reference is the test's Ptr and one belongs to each of the two arrays.
  EXPECT_EQ(a->refCount(), 3u);
}

TEST(Views, ViewsReleaseSubscriptionsBeforeSources) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>);
  c->add(item(1, 1));
  {
    Ptr<IEnum> f(filterEnum(c, fieldEquals(GROUP, 1)));
    Ptr<IEnum> o(otherIdEnum(f, GROUP, NOTE));
    // The second view listens to f and not to c, so c has a single listener, the filter.
    EXPECT_EQ(c->listeners->size(), 1u);
  }
  EXPECT_EQ(c->listeners->size(), 0u);
  // Both views are gone, so this addition must reach neither of them.
  c->add(item(2, 1));
}

}  // namespace collection_test
