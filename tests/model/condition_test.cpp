// Conditions: interning by the factories, their tests, the relations, the uncached
// conditions, the device SNMP condition over a session stand-in, and carriesId.
#include "model/collection.h"
#include "model/condition.h"
#include "tests/model/session_standin.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>

namespace condition_test {

namespace {

// The conditions find a field by its offset in the object rather than by name, so these constants
// must come from the class that declares the field: id from BaseObject, the rest from Item.
const uint32_t ID = ZELK_FIELD_OFFSET(BaseObject, id);
const uint32_t GROUP = ZELK_FIELD_OFFSET(Item, group);
const uint32_t TAGS = ZELK_FIELD_OFFSET(Item, tags);
const uint32_t NOTE = ZELK_FIELD_OFFSET(Item, note);

// Returns a bare new object; the caller has to put it into a Ptr or a collection, which then holds
// it.
Item* item(int32_t id, uint32_t group = 0, vector<uint32_t> tags = {}, const char* note = "") {
  Item* i = new Item(id, "item");
  i->group = group;
  i->tags = tags;
  i->note = note;
  return i;
}

// A condition that counts its tests.
struct Counter {
  int tests = 0;
};
// The lambda keeps a pointer to the counter, so the counter must outlive the condition. Tests
// declare their counters before the Ptrs, which are then destroyed first.
ICondition* counting(Counter* c, bool result) {
  return newFunctionCondition([c, result](const BaseObject*) {
    ++c->tests;
    return result;
  });
}

}  // namespace

TEST(Conditions, FactoriesInternByValue) {
  // Interning is visible as pointer equality. The results stay in Ptrs so that the first condition
  // is still alive when the second call looks it up. No object is tested here, so 72 and 76 need
  // not be real field offsets.
  Ptr<ICondition> a(fieldEquals(72, 5));
  Ptr<ICondition> b(fieldEquals(72, 5));
  Ptr<ICondition> c(fieldEquals(72, 6));
  Ptr<ICondition> d(fieldEquals(76, 5));
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_NE(a.get(), d.get());
  // The same two numbers given to another factory must not yield the same condition. The cast
  // brings both pointers to one type for the comparison.
  EXPECT_NE(static_cast<ICondition*>(listContains(72, 5)), a.get());
  Ptr<ICondition> p(fieldMatches(NOTE, string("^a.c$")));
  EXPECT_EQ(p.get(), fieldMatches(NOTE, string("^a.c$")));
  EXPECT_NE(p.get(), fieldMatches(NOTE, string("^a.d$")));
  Ptr<ICondition> ab(orCondition(a, c));
  Ptr<ICondition> ba(orCondition(c, a));
  // Operands are compared in order: "a or c" and "c or a" would test alike but are two conditions.
  EXPECT_NE(ab.get(), ba.get());
  EXPECT_EQ(ab.get(), orCondition(a, c));
  EXPECT_NE(static_cast<ICondition*>(andCondition(a, c)), ab.get());
  Ptr<ICondition> n(notCondition(a));
  EXPECT_EQ(n.get(), notCondition(a));
  EXPECT_EQ(a->queryInterface(20), nullptr);
}

TEST(Conditions, KeepTimeZeroRebuildsAfterTheLastUser) {
  // The cache is shared by the whole process, so its size is taken as a baseline and only the
  // difference is checked.
  size_t before = conditionCaches()->fieldEquals->size();
  { Ptr<ICondition> a(fieldEquals(1234, 5)); }
  // The Ptr in the inner block was the last user; with a keep time of zero the entry leaves the
  // cache at once, so the size is back at the baseline.
  EXPECT_EQ(conditionCaches()->fieldEquals->size(), before);
  Ptr<ICondition> again(fieldEquals(1234, 5));
  EXPECT_EQ(conditionCaches()->fieldEquals->size(), before + 1);
}

TEST(Conditions, Tests) {
  Ptr<Item> x(item(3, 5, {1, 2}, "abc"));
  Ptr<Item> y(item(4, 6, {}, "xyz"));
  Ptr<ICondition> g5(fieldEquals(GROUP, 5));
  EXPECT_TRUE(g5->test(x));
  EXPECT_FALSE(g5->test(y));
  Ptr<ICondition> t2(listContains(TAGS, 2));
  EXPECT_TRUE(t2->test(x));
  EXPECT_FALSE(t2->test(y));
  // The pattern is searched for inside the text: "b" is found in "abc" without covering all of it.
  Ptr<ICondition> m(fieldMatches(NOTE, string("b")));
  EXPECT_TRUE(m->test(x));
  EXPECT_FALSE(m->test(y));
  Ptr<ICondition> bad(fieldMatches(NOTE, string("(")));  // does not compile: matches nothing
  EXPECT_FALSE(bad->test(x));
  // Every object whose id is not 3.
  Ptr<ICondition> not3(notCondition(fieldEquals(ID, 3)));
  EXPECT_FALSE(not3->test(x));
  EXPECT_TRUE(not3->test(y));
  Ptr<ICondition> both(andCondition(g5, t2));
  EXPECT_TRUE(both->test(x));
  EXPECT_FALSE(both->test(y));
  // x passes by the first operand (group 5) and y by the second (group 6), so both sides of the
  // "or" are exercised.
  Ptr<ICondition> either(orCondition(g5, fieldEquals(GROUP, 6)));
  EXPECT_TRUE(either->test(x));
  EXPECT_TRUE(either->test(y));
}

TEST(Conditions, AndOrShortCircuit) {
  Counter first, second;
  // f fails and t passes, each counting its own tests. The counts add up over the three
  // combinations below, so the order of the steps matters.
  Ptr<ICondition> f(counting(&first, false)), t(counting(&second, true));
  Ptr<Item> x(item(1));
  // f fails first and decides the "and", so t is not asked and its count stays 0.
  Ptr<ICondition> a(andCondition(f, t));
  EXPECT_FALSE(a->test(x));
  EXPECT_EQ(first.tests, 1);
  EXPECT_EQ(second.tests, 0);
  // t passes first and decides the "or": its count goes from 0 to 1 while f stays at 1.
  Ptr<ICondition> o(orCondition(t, f));
  EXPECT_TRUE(o->test(x));
  EXPECT_EQ(second.tests, 1);
  EXPECT_EQ(first.tests, 1);
  // With f in front the "or" is still open after the first operand, so both run and both counts
  // reach 2.
  Ptr<ICondition> o2(orCondition(f, t));
  EXPECT_TRUE(o2->test(x));
  EXPECT_EQ(first.tests, 2);
  EXPECT_EQ(second.tests, 2);
}

TEST(Conditions, KeepTimeKeepsAReleasedConditionUntilItExpires) {
  Ptr<CacheBase> cache(conditionCaches()->fieldEquals);
  cache->setKeepTime(60);
  ICondition* first;
  {
    Ptr<ICondition> a(fieldEquals(999, 1));
    // Kept as a bare address for the comparison below; it does not hold the condition.
    first = a.get();
  }
  EXPECT_EQ(cache->waiting(), 1u);
  Ptr<ICondition> again(fieldEquals(999, 1));
  // The same address shows that the waiting condition was taken back and not built anew, and the
  // waiting count drops to 0 with it.
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(cache->waiting(), 0u);
  again = nullptr;
  EXPECT_EQ(cache->waiting(), 1u);
  // The cache outlives this test, and the keep-time-zero test counts on a released condition
  // leaving at once, so the setting has to be put back.
  cache->setKeepTime(0);
}

TEST(Conditions, References) {
  Ptr<TypedCollection<Item>> targets(new TypedCollection<Item>);
  targets->add(item(7, 1));
  targets->add(item(9, 2));
  Ptr<ICondition> group2(fieldEquals(GROUP, 2));
  // The reference at "group" of a holder points into targets.
  Ptr<ICondition> ref(referenceCondition(GROUP, targets, group2));
  EXPECT_EQ(ref.get(), referenceCondition(GROUP, targets, group2));
  // The group is looked up as an id in targets: 9 finds the item whose group is 2 and passes, 7
  // finds one whose group is 1 and fails, and 0 and 12 find no item, which counts as a failure.
  Ptr<Item> toNine(item(1, 9)), toSeven(item(2, 7)), toNothing(item(3, 0)), toMissing(item(4, 12));
  EXPECT_TRUE(ref->test(toNine));
  EXPECT_FALSE(ref->test(toSeven));
  EXPECT_FALSE(ref->test(toNothing));
  EXPECT_FALSE(ref->test(toMissing));

  Ptr<ICondition> refList(referenceListCondition(TAGS, targets, group2));
  EXPECT_NE(static_cast<ICondition*>(refList.get()), static_cast<ICondition*>(ref.get()));
  // One passing element is enough: {7, 9} passes through 9, {7} and the empty list fail, and in
  // {3, 9} the unknown 3 is skipped so that 9 still decides.
  Ptr<Item> list(item(5, 0, {7, 9})), onlySeven(item(6, 0, {7})), none(item(8, 0, {})), missing(item(10, 0, {3, 9}));
  EXPECT_TRUE(refList->test(list));
  EXPECT_FALSE(refList->test(onlySeven));
  EXPECT_FALSE(refList->test(none));
  EXPECT_TRUE(refList->test(missing));
}

TEST(Conditions, Relations) {
  Ptr<TypedCollection<Item>> groups(new TypedCollection<Item>);
  groups->add(item(1, 0, {}, "a"));
  groups->add(item(2, 0, {}, "b"));
  Ptr<ObjectRelation> eq(newFieldEqualsRelation(GROUP));
  Ptr<Item> member(item(50, 2, {1, 3}));
  EXPECT_TRUE(eq->holds(member, 2));
  EXPECT_FALSE(eq->holds(member, 1));
  // A relation with its id filled in is the interned condition itself, so code that goes through a
  // relation shares the cache entry with code that calls the factory.
  EXPECT_EQ(eq->conditionFor(2), fieldEquals(GROUP, 2));
  Ptr<ObjectRelation> in(newListContainsRelation(TAGS));
  EXPECT_TRUE(in->holds(member, 3));
  EXPECT_FALSE(in->holds(member, 2));
  EXPECT_EQ(in->conditionFor(3), listContains(TAGS, 3));
  // Through a reference: the member's "group" names an element of groups whose "tags"
  // hold the id.
  groups->get(2)->tags = {77};
  // The inner relation is asked about the referenced element, not about the member: group 2 leads
  // to element 2, whose tags hold 77. The member's own tags {1, 3} play no part.
  Ptr<ObjectRelation> hop(newReferenceRelation(GROUP, groups, newListContainsRelation(TAGS)));
  EXPECT_TRUE(hop->holds(member, 77));
  EXPECT_FALSE(hop->holds(member, 78));
  Ptr<ICondition> c(hop->conditionFor(77));
  EXPECT_TRUE(c->test(member));
  EXPECT_EQ(c.get(), hop->conditionFor(77));
}

namespace {
// Reports its own destruction through the flag, which must therefore outlive it.
struct Witness : IBase {
  explicit Witness(bool* gone) : gone(gone) {}
  ~Witness() override { *gone = true; }
  bool* gone;
};
}  // namespace

TEST(Conditions, FunctionConditionLivesUntilItsLastRelease) {
  bool gone = false;
  Ptr<Witness> w(new Witness(&gone));
  // The lambda copies w, so the condition's function holds a reference of its own and the witness
  // survives w being cleared. Its end thus marks the end of the condition.
  ICondition* c = newFunctionCondition([w](const BaseObject* o) { return o->id == 4; });
  w = nullptr;
  EXPECT_FALSE(gone);
  {
    Ptr<ICondition> hold(c);
    // Two holders of one bare pointer: clearing the first must leave the condition alive, and the
    // end of the block releases the second and destroys it. After that c is dangling.
    Ptr<ICondition> second(c);
    Ptr<Item> four(item(4));
    EXPECT_TRUE(c->test(four));
    hold = nullptr;
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);
}

TEST(Conditions, DataSourceUnit) {
  Ptr<TypedCollection<TestDataSource>> sources(new TypedCollection<TestDataSource>);
  TestDataSource* bps = new TestDataSource;
  bps->unit = "bps";
  sources->add(bps);
  TestDataSource* pct = new TestDataSource;
  pct->unit = "%";
  sources->add(pct);
  Ptr<ICondition> c(newDataSourceUnitCondition(sources, GROUP, string("bps")));
  // The group is the id of a data source: 1 finds the "bps" one, 2 must not count as "bps", and 3
  // names no source and fails.
  Ptr<Item> line1(item(1, 1)), line2(item(2, 2)), line3(item(3, 3));
  EXPECT_TRUE(c->test(line1));
  EXPECT_FALSE(c->test(line2));
  EXPECT_FALSE(c->test(line3));
  // The whole unit is compared, so "bp" does not accept "bps".
  Ptr<ICondition> prefix(newDataSourceUnitCondition(sources, GROUP, string("bp")));
  EXPECT_FALSE(prefix->test(line1));
}

TEST(Conditions, DeviceSnmp) {
  Ptr<TypedCollection<TestDevice>> devices(new TypedCollection<TestDevice>);
  TestDevice* own = new TestDevice;
  own->addresses = {0x0100000A, 0x0200000A};
  // With this value the device has no agent of its own and the condition compares with the agent
  // of the configuration, first 8 and later 5. The second device carries agent 5 itself.
  own->agentId = 0xFFFFFFFF;
  devices->add(own);
  TestDevice* agentSet = new TestDevice;
  agentSet->addresses = {0x0300000A};
  agentSet->agentId = 5;
  devices->add(agentSet);
  TestDevice* noAddress = new TestDevice;
  devices->add(noAddress);
  Ptr<ConfigStandIn> config(new ConfigStandIn);
  config->agent = 8;
  SessionStandIn session;
  session.config = config;
  session.devices = devices;

  auto row = [](uint32_t agent, uint32_t addr) {
    TestSnmpRow* r = new TestSnmpRow;
    r->agentId = agent;
    r->addr = addr;
    return Ptr<TestSnmpRow>(r);
  };
  Ptr<ICondition> c(deviceSnmpCondition(&session, own->getId()));
  EXPECT_TRUE(c->test(row(8, 0x0100000A)));
  EXPECT_FALSE(c->test(row(8, 0x0200000A)));  // only the first address
  EXPECT_FALSE(c->test(row(5, 0x0100000A)));
  config->agent = 5;  // read anew at every test
  EXPECT_TRUE(c->test(row(5, 0x0100000A)));
  EXPECT_FALSE(c->test(row(8, 0x0100000A)));

  Ptr<ICondition> withAgent(deviceSnmpCondition(&session, agentSet->getId()));
  EXPECT_TRUE(withAgent->test(row(5, 0x0300000A)));
  config->agent = 9;
  // The configuration now says 9, yet agent 5 still passes, because the device's own agent takes
  // precedence.
  EXPECT_TRUE(withAgent->test(row(5, 0x0300000A)));

  Ptr<ICondition> missing(deviceSnmpCondition(&session, 99));
  EXPECT_FALSE(missing->test(row(9, 0x0100000A)));
  // An id without a device matches nothing, not even a row made of the value for "no agent" and a
  // zero address.
  EXPECT_FALSE(missing->test(row(0xFFFFFFFF, 0)));
  Ptr<ICondition> empty(deviceSnmpCondition(&session, noAddress->getId()));
  // The configured agent is 9 at this point, and a zero address in the row must not pass for a
  // device that has no address.
  EXPECT_FALSE(empty->test(row(9, 0)));

  // The device is kept: removing it from the mirror does not change the condition.
  uint32_t ownId = own->getId();
  devices->remove(ownId);
  // The row uses agent 9 because the configuration was last set to 9 and is still read at each
  // test.
  EXPECT_TRUE(c->test(row(9, 0x0100000A)));
}

TEST(Conditions, CarriesId) {
  Ptr<TypedCollection<Item>> files(new TypedCollection<Item>);
  // The collection holds the item; the returned pointer is borrowed and stays good while files
  // keeps it. Type 11 marks a directory, type 0 a file.
  auto file = [&](int32_t id, uint32_t parent, uint32_t type, uint32_t group) {
    Item* i = item(id, group);
    i->parentId = parent;
    i->type = type;
    files->add(i);
    return i;
  };
  Item* root = file(1, 0xFFFFFFFF, 11, 0);
  Item* sub = file(2, 1, 11, 0);
  file(3, 2, 0, 42);   // a file in the sub-directory carries 42
  Item* other = file(4, 1, 0, 7);
  Item* emptyDir = file(5, 1, 11, 0);
  // Item 1 is two steps above the carrier: 3 lies in 2 and 2 lies in 1, so the search must go down
  // through sub-directories.
  EXPECT_TRUE(carriesId(files, root, GROUP, 42));
  EXPECT_TRUE(carriesId(files, sub, GROUP, 42));
  EXPECT_FALSE(carriesId(files, emptyDir, GROUP, 42));
  EXPECT_TRUE(carriesId(files, other, GROUP, 7));
  EXPECT_FALSE(carriesId(files, other, GROUP, 42));  // a file holds nothing
  EXPECT_TRUE(carriesId(files, root, GROUP, 7));
  EXPECT_FALSE(carriesId(files, root, GROUP, 99));

  // Server data with a cycle of parents: the walk ends.
  Item* a = file(10, 11, 11, 0);
  Item* b = file(11, 10, 11, 0);
  // 10 and 11 are each other's parent and 12 is its own, so a walk that did not remember where it
  // had been would not end.
  Item* self = file(12, 12, 11, 0);
  EXPECT_FALSE(carriesId(files, a, GROUP, 99));
  EXPECT_FALSE(carriesId(files, b, GROUP, 99));
  EXPECT_FALSE(carriesId(files, self, GROUP, 99));
  file(13, 11, 0, 55);
  // Ending the walk must not cut it short: from 10 it goes to 11, and there finds file 13 with 55.
  EXPECT_TRUE(carriesId(files, a, GROUP, 55));
}

}  // namespace condition_test
