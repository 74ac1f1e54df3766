// The filter choices over a field: the values the rows carry, named through the choices,
// counted, chosen into the condition that filters the rows, and kept current through the
// rows' events (case by case, and against values computed from scratch after random changes).
#include "model/id_list_enum.h"
#include "model/condition.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace id_list_enum_test {

namespace {

const uint32_t GROUP = ZELK_FIELD_OFFSET(Item, group);
const uint32_t TAGS = ZELK_FIELD_OFFSET(Item, tags);

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

Item* row(int32_t id, uint32_t group, vector<uint32_t> tags = {}) {
  Item* i = new Item(id, "row");
  i->group = group;
  i->tags = tags;
  return i;
}

std::vector<uint32_t> walk(IEnum* e) {
  std::vector<uint32_t> ids;
  for (BaseObject* o = e->next(nullptr); o; o = e->next(o)) ids.push_back(o->getId());
  return ids;
}

std::vector<std::pair<uint32_t, uint32_t>> events(std::vector<std::pair<uint32_t, uint32_t>>& log) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  out.swap(log);
  return out;
}

class IdListEnumTest : public ::testing::Test {
protected:
  Ptr<TypedCollection<Item>> rows{new TypedCollection<Item>};
  Ptr<TypedCollection<Item>> choices{new TypedCollection<Item>};
  std::vector<std::pair<uint32_t, uint32_t>> log;
  Ptr<IBase> logging;

  void SetUp() override {
    choices->add(new Item(1, "router"));
    choices->add(new Item(2, "switch"));
    choices->add(new Item(3, "printer"));
  }
  void record(IEnum* e) {
    logging = e->subscribe([this](uint32_t code, void* item) {
      log.push_back({code, item ? static_cast<BaseObject*>(item)->getId() : 0xFFFFFFFFu});
    });
  }
  std::vector<uint32_t> passing(ICondition* c) {
    Ptr<IEnum> f(filterEnum(rows, c));
    return walk(f);
  }
};

}  // namespace

TEST_F(IdListEnumTest, TheValuesFoundNamedByTheChoicesAndCounted) {
  rows->add(row(10, 2));
  rows->add(row(11, 1));
  rows->add(row(12, 2));
  rows->add(row(13, 0xFFFFFFFFu));  // none: never offered
  rows->add(row(14, 7));            // unknown to the choices
  Ptr<IdListEnum> e(newIdListEnum(rows, GROUP, choices, false));
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{1, 2, 7})) << "no printer: no row is one";
  EXPECT_EQ(s(e->itemName(e->find(2))), "switch -- 2");
  EXPECT_EQ(s(e->itemName(e->find(1))), "router -- 1");
  EXPECT_EQ(s(e->itemName(e->find(7))), "7 -- 1");
  EXPECT_EQ(e->find(3), nullptr);
  EXPECT_EQ(e->find(0xFFFFFFFFu), nullptr);
  e->choose(2);
  EXPECT_EQ(e->chosenCondition(), fieldEquals(GROUP, 2));
  EXPECT_EQ(passing(e->chosenCondition()), (std::vector<uint32_t>{10, 12}));
}

TEST_F(IdListEnumTest, ValuesComeWithTheirFirstRowAndGoWithTheirLast) {
  rows->add(row(10, 1));
  Ptr<IdListEnum> e(newIdListEnum(rows, GROUP, choices, false));
  record(e);
  rows->add(row(11, 2));  // a new value
  rows->add(row(12, 2));  // one more use
  EXPECT_EQ(events(log), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {1, 2}}));
  EXPECT_EQ(e->usesOf(2), 2u);
  // Row 10 moves from 1 to 3: 3 comes, 1 goes (announced while still there).
  rows->get(10)->group = 3;
  rows->emit(ENUM_CHANGED, rows->get(10));
  std::vector<std::pair<uint32_t, uint32_t>> moved = events(log);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.front(), (std::pair<uint32_t, uint32_t>{0, 3}));
  EXPECT_TRUE(std::find(moved.begin(), moved.end(), std::pair<uint32_t, uint32_t>{2, 1}) != moved.end());
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(s(e->itemName(e->find(3))), "printer -- 1");
  // A change that keeps the value announces no value.
  rows->emit(ENUM_CHANGED, rows->get(11));
  for (auto& ev : events(log)) EXPECT_NE(ev.first, 0u);
  rows->remove(11);
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{2, 3}));
  rows->remove(12);
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{3}));
  rows->reset();
  EXPECT_TRUE(walk(e).empty());
  EXPECT_EQ(events(log).back(), (std::pair<uint32_t, uint32_t>{3, 0xFFFFFFFFu}));
}

TEST_F(IdListEnumTest, AListFieldOffersEveryValueOfItsListsAndChoosesRowsHoldingOne) {
  rows->add(row(10, 0, {1, 3, 1}));
  rows->add(row(11, 0, {3}));
  rows->add(row(12, 0, {}));
  Ptr<IdListEnum> e(newIdListEnum(rows, TAGS, choices, true));
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(e->usesOf(1), 1u) << "a value twice in one list is one use";
  EXPECT_EQ(e->usesOf(3), 2u);
  e->choose(3);
  EXPECT_EQ(e->chosenCondition(), listContains(TAGS, 3));
  EXPECT_EQ(passing(e->chosenCondition()), (std::vector<uint32_t>{10, 11}));
  rows->get(12)->tags = {2};
  rows->emit(ENUM_CHANGED, rows->get(12));
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(IdListEnumTest, OtherRowsReplaceTheValues) {
  rows->add(row(10, 1));
  rows->add(row(11, 2));
  rows->add(row(12, 2));
  Ptr<IdListEnum> e(newIdListEnum(rows, GROUP, choices, false));
  // Only the rows of another filter: rows with group 2.
  Ptr<IEnum> twos(filterEnum(rows, fieldEquals(GROUP, 2)));
  e->setMembers(twos);
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{2}));
  EXPECT_EQ(s(e->itemName(e->find(2))), "switch -- 2");
  // The old rows are no longer followed.
  rows->add(row(13, 3));
  EXPECT_EQ(walk(e), (std::vector<uint32_t>{2}));
  rows->add(row(14, 2));
  EXPECT_EQ(e->usesOf(2), 3u);
  EXPECT_EQ(s(e->itemName(e->find(2))), "switch -- 3");
}

// Random adds, changes, removals and resets of rows with single and list values: after each,
// the values, their uses and their counts equal those computed from the rows from scratch.
TEST_F(IdListEnumTest, FollowsRandomChangesLikeAFreshComputation) {
  for (bool listField : {false, true}) {
    SCOPED_TRACE(listField);
    rows->reset();
    std::mt19937 random(listField ? 11 : 7);
    auto pick = [&](uint32_t n) { return (uint32_t)(random() % n); };
    Ptr<IdListEnum> e(newIdListEnum(rows, listField ? TAGS : GROUP, choices, listField));
    for (int step = 0; step < 600; ++step) {
      uint32_t op = pick(10);
      uint32_t id = 1 + pick(30);
      auto randomRow = [&](Item* r) {
        r->group = pick(6) == 0 ? 0xFFFFFFFFu : pick(6);
        r->tags.clear();
        for (uint32_t k = pick(4); k; --k) r->tags.push_back(pick(7));
      };
      if (op < 4) {
        if (!rows->find(id)) {
          Item* r = row((int32_t)id, 0);
          randomRow(r);
          rows->add(r);
        }
      } else if (op < 8) {
        if (Item* r = rows->get(id)) {
          randomRow(r);
          rows->emit(ENUM_CHANGED, r);
        }
      } else if (op < 9) {
        rows->remove(id);
      } else if (pick(20) == 0) {
        rows->reset();
      }
      // A row counts under its first value in the values' order (the lowest).
      std::map<uint32_t, uint32_t> uses, counts;
      for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o)) {
        Item* r = static_cast<Item*>(o);
        std::set<uint32_t> values;
        if (listField)
          values.insert(r->tags.begin(), r->tags.end());
        else
          values.insert(r->group);
        values.erase(0xFFFFFFFFu);
        for (uint32_t v : values) ++uses[v];
        if (!values.empty()) ++counts[*values.begin()];
      }
      std::vector<uint32_t> expected;
      for (auto& u : uses) expected.push_back(u.first);
      ASSERT_EQ(walk(e), expected) << "step " << step;
      for (auto& u : uses) {
        ASSERT_EQ(e->usesOf(u.first), u.second) << "step " << step << " value " << u.first;
        ASSERT_EQ(e->countOf(u.first), counts[u.first]) << "step " << step << " value " << u.first;
      }
    }
  }
}

// A row's change moves its count only when it changes the field: each case changes one row
// and gives the counts and the count announcements (1 with the value) that follow.
TEST_F(IdListEnumTest, ARowsChangeMovesItsCountOnlyWhenTheFieldChanges) {
  struct Case {
    const char* what;
    bool listField;
    uint32_t group;
    std::vector<uint32_t> tags;
    std::map<uint32_t, uint32_t> counts;  // value -> count afterwards
    std::vector<uint32_t> announced;      // values announced as changed (1)
  } cases[] = {
      {"same value", false, 1, {}, {{1, 2}, {2, 1}}, {}},
      {"to a value in use", false, 2, {}, {{1, 1}, {2, 2}}, {1, 2}},
      {"to none", false, 0xFFFFFFFFu, {}, {{1, 1}, {2, 1}}, {1}},
      {"same list", true, 0, {1, 3}, {{1, 2}, {2, 1}, {3, 0}}, {}},
      {"same list reordered", true, 0, {3, 1}, {{1, 2}, {2, 1}, {3, 0}}, {}},
      {"list losing its first", true, 0, {3}, {{1, 1}, {2, 1}, {3, 1}}, {1, 3}},
      {"list to another first", true, 0, {2, 3}, {{1, 1}, {2, 2}, {3, 0}}, {1, 2}},
      {"list gaining a value", true, 0, {2, 1, 3}, {{1, 2}, {2, 1}, {3, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rows->reset();
    rows->add(row(10, 1, {1, 3}));
    rows->add(row(11, 1, {1, 3}));
    rows->add(row(12, 2, {2}));
    Ptr<IdListEnum> e(newIdListEnum(rows, c.listField ? TAGS : GROUP, choices, c.listField));
    record(e);
    Item* r = rows->get(11);
    r->group = c.group;
    r->tags.clear();
    for (uint32_t t : c.tags) r->tags.push_back(t);
    rows->emit(ENUM_CHANGED, r);
    for (auto& [value, count] : c.counts) EXPECT_EQ(e->countOf(value), count) << "value " << value;
    std::vector<uint32_t> announced;
    for (auto& ev : events(log))
      if (ev.first == ENUM_CHANGED) announced.push_back(ev.second);
    EXPECT_EQ(announced, c.announced);
    if (!c.listField && c.group == 2) {
      EXPECT_EQ(s(e->itemName(e->find(2))), "switch -- 2");
      EXPECT_EQ(s(e->itemName(e->find(1))), "router -- 1");
    }
    logging = nullptr;
  }
}

}  // namespace id_list_enum_test
