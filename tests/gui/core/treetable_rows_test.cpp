// The rows of the tree table and their order: nesting under parents, orphans and cycles,
// sort keys and strict (source) order, collapsing, the top row across changes, settings in
// the layout store, and long random runs of add, change, re-parent, remove, collapse and
// reset events checked after every step against an order computed from scratch here.
#include "common/mirror.h"
#include "gui/core/treetable_rows.h"
#include "model/collection.h"
#include "model/types/device.h"
#include "model/types/mib.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

// A row object with a parent field and a sort value.
class Item : public BaseObject {
public:
  Item(int32_t id, uint32_t parent, uint32_t value) : BaseObject(id, "item"), parent(parent), value(value) {}
  uint32_t parent;
  uint32_t value;
};

uint32_t parentOffset() {
  Item probe(1, 0, 0);
  return (uint32_t)(reinterpret_cast<char*>(&probe.parent) - reinterpret_cast<char*>(static_cast<BaseObject*>(&probe)));
}

// A cell over one u32 member (value, or the name when byName), with a change source; with
// keyShift set, the value cell has sort keys, value >> keyShift (coarse keys tie values that
// differ, which the comparison must then order).
class TestCell : public TableCell {
public:
  explicit TestCell(bool byName = false) : byName(byName), changed(new Dependee) {}
  int32_t draw(DC*, BaseObject*, int32_t, const Rect&) override { return 0; }
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override {}
  IWindow* toolTip(IWindow*, DC*, BaseObject*, const Point&, const Rect&) override { return nullptr; }
  string text(BaseObject* o) override { return o->name; }
  string toolTipText(BaseObject* o) override { return o->name; }
  bool less(BaseObject* a, BaseObject* b) override {
    if (byName) return a->name.compare(b->name) < 0;
    return static_cast<Item*>(a)->value < static_cast<Item*>(b)->value;
  }
  bool sortKey(BaseObject* o, uint64_t& key) override {
    if (byName || keyShift < 0) return false;
    key = static_cast<Item*>(o)->value >> keyShift;
    ++keysRead;
    return true;
  }
  EventSource* changeSource() override { return changed; }
  int32_t fieldOffset() override { return 0; }
  bool byName;
  int32_t keyShift = -1;
  uint32_t keysRead = 0;
  Ptr<Dependee> changed;
};

class Host : public TableRowsHost {
public:
  int32_t page = 0x7FFFFFFF;
  int selections = 0, touched = 0, invalidated = 0;
  int32_t hpos = 0;
  int32_t rowsPerPage() override { return page; }
  void invalidateAll() override { ++invalidated; }
  void selectionChanged() override { ++selections; }
  void settingsTouched() override { ++touched; }
  int32_t hScrollPos() override { return hpos; }
  void setHScrollPos(int32_t p) override { hpos = p; }
};

std::vector<uint32_t> ids(TableRows* rows) {
  vector<uint32_t> v;
  rows->shownIds(v);
  return std::vector<uint32_t>(v.begin(), v.end());
}
std::vector<uint32_t> vec(const vector<uint32_t>& v) { return std::vector<uint32_t>(v.begin(), v.end()); }
using clienttest::text;

class TableRowsTest : public ::testing::Test {
protected:
  Ptr<TypedCollection<Item>> items{new TypedCollection<Item>};
  Ptr<IEnum> source{withParentField(items, parentOffset())};
  Host host;
  Ptr<TestCell> numberCell{new TestCell};
  Ptr<TestCell> valueCell{new TestCell};
  Ptr<TestCell> nameCell{new TestCell(true)};
  Ptr<TableRows> rows{new TableRows(numberCell, &host)};

  Item* add(uint32_t id, uint32_t parent, uint32_t value) {
    Item* it = new Item((int32_t)id, parent, value);
    items->add(it);
    return it;
  }
  void change(uint32_t id, uint32_t parent, uint32_t value) {
    Item* it = items->get(id);
    it->parent = parent;
    it->value = value;
    items->emit(ENUM_CHANGED, it);
  }
  void bind() {
    rows->addColumn(valueCell, "Value", 60, true);
    rows->setSource(source);
    rows->rebuildIfPending();
  }
  // The top row is the row at the vertical position.
  void expectTopConsistent() {
    if (rows->shownCount() == 0) return;
    ASSERT_NE(rows->top, nullptr);
    EXPECT_EQ(rows->indexOf(rows->top), rows->vScrollPos());
  }
};

TEST_F(TableRowsTest, RowsNestUnderParentsAndSortPerLevel) {
  add(1, -1, 30);
  add(2, 1, 20);
  add(3, 1, 10);
  add(4, -1, 5);
  add(5, 3, 1);
  bind();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{4, 1, 3, 5, 2}));
  EXPECT_TRUE(rows->hasHierarchy);
  EXPECT_EQ(rows->rowOf(5)->depth(), 2u);
  // The first titled visible column became the ascending primary key.
  vector<uint32_t> order;
  rows->getSortOrder(order);
  EXPECT_EQ(vec(order), (std::vector<uint32_t>{0, 1}));
}

TEST_F(TableRowsTest, AChildBeforeItsParentIsAnOrphanUntilTheParentComes) {
  bind();
  add(2, 1, 1);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2}));
  EXPECT_EQ(rows->rowOf(2)->parent, nullptr);
  rows->collapse(rows->rowOf(2));
  add(3, 2, 0);  // under the collapsed orphan: hidden
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2}));
  add(1, -1, 9);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(rows->rowOf(2)->parent, rows->rowOf(1));
  EXPECT_FALSE(rows->rowOf(2)->expanded);  // keeps its expanded state
  rows->expand(rows->rowOf(2));
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(TableRowsTest, RemovingAParentShowsItsChildrenAtTheTopAndAddingItAgainAdoptsThem) {
  add(1, -1, 50);
  add(2, 1, 20);
  add(3, 1, 10);
  add(4, -1, 15);
  bind();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{4, 1, 3, 2}));
  items->remove(1);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{3, 4, 2}));
  add(1, -1, 50);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{4, 1, 3, 2}));
}

TEST_F(TableRowsTest, TwoObjectsNamingEachOtherStayOutOfACycle) {
  bind();
  add(1, 2, 1);
  add(2, 1, 2);
  // The first stays an orphan at the top, the second becomes its child.
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(rows->rowOf(1)->parent, nullptr);
  EXPECT_EQ(rows->rowOf(2)->parent, rows->rowOf(1));
  // A self-parent is an orphan too.
  add(3, 3, 0);
  EXPECT_EQ(rows->rowOf(3)->parent, nullptr);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{3, 1, 2}));
}

TEST_F(TableRowsTest, AddResultsTellWhetherTheViewChanges) {
  bind();
  Ptr<Item> a(new Item(1, -1, 0));
  items->insert(a);
  EXPECT_TRUE(rows->addObject(a));
  rows->collapse(rows->rowOf(1));
  Ptr<Item> b(new Item(2, 1, 0));
  items->insert(b);
  EXPECT_TRUE(rows->addObject(b));  // the first row ever placed under a parent
  Ptr<Item> c(new Item(3, 1, 0));
  items->insert(c);
  EXPECT_FALSE(rows->addObject(c));  // under a collapsed parent
  EXPECT_FALSE(rows->changeObject(99));
  EXPECT_FALSE(rows->removeObject(99));
}

TEST_F(TableRowsTest, StrictModeKeepsTheSourceOrderAndAChangeDoesNotMoveTheRow) {
  add(1, -1, 30);
  add(2, -1, 20);
  add(3, 1, 10);
  rows->setStrictOrdering(true);
  EXPECT_TRUE(rows->header->column(0)->visible);
  bind();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2, 3}));  // parents play no part
  change(2, -1, 99);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2, 3}));
  // Sorting mode (by Value, ascending): the change moves the row.
  rows->clickHeader(0);
  EXPECT_FALSE(rows->strictOrdering);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 3, 2}));
  change(2, -1, 5);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2, 1, 3}));
}

TEST_F(TableRowsTest, AChangeMovesTheRowWithItsSubtreeAndKeepsTheTopRow) {
  for (uint32_t i = 1; i <= 20; ++i) add(i, -1, i * 10);
  add(21, 1, 0);
  add(22, 1, 1);
  host.page = 5;
  bind();
  // Order: 1 21 22 2 3 ... 20; scroll so that 5 is at the top.
  EXPECT_TRUE(rows->scrollRows(6));
  EXPECT_EQ(rows->top->id(), 5u);
  expectTopConsistent();
  // Row 1 with its children moves below the top: 5 stays at the top.
  change(1, -1, 155);
  EXPECT_EQ(rows->top->id(), 5u);
  expectTopConsistent();
  std::vector<uint32_t> shown = ids(rows);
  auto at = std::find(shown.begin(), shown.end(), 1u);
  ASSERT_NE(at, shown.end());
  EXPECT_EQ(*(at - 1), 15u);
  EXPECT_EQ(*(at + 1), 21u);
  EXPECT_EQ(*(at + 2), 22u);
  // And back above it.
  change(1, -1, 10);
  EXPECT_EQ(rows->top->id(), 5u);
  expectTopConsistent();
  // A change that keeps the place only repaints.
  change(7, -1, 71);
  EXPECT_EQ(rows->top->id(), 5u);
}

TEST_F(TableRowsTest, AChangeOfAnOrphanAddsItAgainExpandedAndUnselected) {
  bind();
  add(5, 77, 1);
  add(6, 5, 1);
  rows->collapse(rows->rowOf(5));
  rows->selectId(5);
  EXPECT_EQ(rows->selection.next != &rows->selection, true);
  change(5, 77, 2);
  EXPECT_TRUE(rows->rowOf(5)->expanded);
  EXPECT_FALSE(rows->rowOf(5)->selected());
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{5, 6}));
}

TEST_F(TableRowsTest, HeaderClicksFlipThePrimaryAndKeepTwoKeys) {
  add(1, -1, 2);
  add(2, -1, 1);
  add(3, -1, 1);
  items->get(1)->name = "b";
  items->get(2)->name = "c";
  items->get(3)->name = "a";
  rows->addColumn(valueCell, "Value", 60, true);
  rows->addColumn(nameCell, "Name", 60, true);
  rows->addColumn(valueCell, "Third", 60, true);
  rows->setSource(source);
  rows->rebuildIfPending();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2, 3, 1}));
  rows->clickHeader(1);  // Value is the primary: descending
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 3, 2}));  // ties by id, reversed
  rows->clickHeader(1);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2, 3, 1}));
  rows->clickHeader(2);  // Name primary, Value secondary
  vector<uint32_t> order;
  rows->getSortOrder(order);
  EXPECT_EQ(vec(order), (std::vector<uint32_t>{1, 1, 0, 1}));
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{3, 1, 2}));
  rows->clickHeader(3);  // Third primary, Name secondary, Value dropped
  rows->getSortOrder(order);
  EXPECT_EQ(vec(order), (std::vector<uint32_t>{2, 1, 1, 1}));
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_GT(host.touched, 0);
}

TEST_F(TableRowsTest, AColumnChangeResortsOnlyForSortKeys) {
  add(1, -1, 2);
  add(2, -1, 1);
  bind();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2, 1}));
  items->get(1)->value = 0;  // changed behind the rows' back, then the cell says so
  valueCell->changed->fire(nullptr);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2}));
}

TEST_F(TableRowsTest, StoredSortOrdersSkipUnknownColumns) {
  bind();
  rows->addColumn(nameCell, "Name", 60, true);
  vector<uint32_t> order;
  rows->setSortOrder(vector<uint32_t>{7, 1, 9, 0});
  rows->getSortOrder(order);
  EXPECT_EQ(vec(order), (std::vector<uint32_t>{0, 0}));  // the first column, descending
  rows->setSortOrder(vector<uint32_t>{1, 1, 5, 1, 0, 0});
  rows->getSortOrder(order);
  EXPECT_EQ(vec(order), (std::vector<uint32_t>{1, 1, 0, 0}));
}

TEST_F(TableRowsTest, SettingsRoundTripThroughTheLayoutStore) {
  for (uint32_t i = 1; i <= 30; ++i) add(i, i > 20 ? 1 : -1, i);
  host.page = 4;
  rows->addColumn(valueCell, "Value", 60, true);
  rows->addColumn(nameCell, "Name", 80, true);
  rows->setSource(source);
  rows->rebuildIfPending();
  rows->setColumnWidths(vector<uint32_t>{61, 82});
  rows->clickHeader(1);  // descending by value
  rows->collapse(rows->rowOf(1));
  rows->scrollRows(3);
  host.hpos = 17;
  StringMap::Holder s;
  StringMap::make(s);
  rows->save(s);
  EXPECT_EQ(vec(s->getU32Vector("table-column-widths", {})), (std::vector<uint32_t>{61, 82}));
  EXPECT_EQ(vec(s->getU32Vector("table-sort-order", {})), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(text(s->getString("table-order", "x")), std::string(1, '\0'));
  EXPECT_EQ(vec(s->getU32Vector("table-collapsed-items", {})), (std::vector<uint32_t>{1}));
  EXPECT_EQ(s->getInt("table-vscroll-pos", -1), 3);
  EXPECT_EQ(s->getInt("table-hscroll-pos", -1), 17);

  // A new table given the settings before its rows exist applies them after the rebuild.
  Host host2;
  host2.page = 4;
  Ptr<TableRows> again(new TableRows(numberCell, &host2));
  again->addColumn(valueCell, "Value", 60, true);
  again->addColumn(nameCell, "Name", 80, true);
  again->setSource(source);
  again->load(*s);
  EXPECT_EQ(again->shownCount(), 0u);
  again->rebuildIfPending();
  EXPECT_EQ(ids(again), ids(rows));
  EXPECT_EQ(again->vScrollPos(), 3);
  EXPECT_EQ(again->top, again->rowOf(ids(rows)[3]));
  EXPECT_EQ(host2.hpos, 17);
  vector<uint32_t> w;
  again->getColumnWidths(w);
  EXPECT_EQ(vec(w), (std::vector<uint32_t>{61, 82}));

  // Values of the wrong length keep the defaults.
  StringMap::Holder bad;
  StringMap::make(bad);
  StringMap::set(bad, "table-order", string("ab"));
  StringMap::set(bad, "table-vscroll-pos", string("abc"));
  again->setStrictOrdering(false);
  again->load(*bad);
  EXPECT_FALSE(again->strictOrdering);
  EXPECT_EQ(again->vScrollPos(), 3);
}

TEST_F(TableRowsTest, ALoadedModePutsTheRowsInItsOrder) {
  add(1, -1, 30);
  add(2, -1, 10);
  add(3, -1, 20);
  bind();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{2, 3, 1}));
  StringMap::Holder s;
  StringMap::make(s);
  char strict = 1;
  StringMap::set(s, "table-order", &strict, 1);
  rows->load(*s);
  EXPECT_TRUE(rows->strictOrdering);
  EXPECT_FALSE(rows->header->column(0)->visible);  // the "#" column keeps its visibility
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2, 3}));
  add(4, -1, 0);  // placed by the source order like the others
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(TableRowsTest, AResetEmptiesAtOnceAndRefillsAtTheNextRebuild) {
  add(1, -1, 1);
  add(2, -1, 2);
  bind();
  EXPECT_EQ(rows->shownCount(), 2u);
  items->reset();
  EXPECT_EQ(rows->shownCount(), 0u);
  EXPECT_TRUE(rows->isRebuildPending());
  add(3, -1, 3);  // not subscribed while the rebuild is pending
  EXPECT_EQ(rows->shownCount(), 0u);
  rows->rebuildIfPending();
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{3}));
  add(4, -1, 4);
  EXPECT_EQ(ids(rows), (std::vector<uint32_t>{3, 4}));
  rows->setSource(emptyEnum());
  EXPECT_EQ(rows->shownCount(), 0u);
}

TEST_F(TableRowsTest, ShowItemExpandsTheAncestorsAndScrollsTheRowIntoView) {
  for (uint32_t i = 1; i <= 10; ++i) add(i, -1, i);
  add(11, 10, 0);
  add(12, 11, 0);
  host.page = 3;
  bind();
  rows->collapse(rows->rowOf(10));
  rows->collapse(rows->rowOf(11));
  rows->showItem(12);
  EXPECT_TRUE(rows->rowOf(12)->shown());
  EXPECT_EQ(rows->indexOf(rows->rowOf(12)) - rows->vScrollPos(), 2);  // the last visible row
  rows->showItem(1);
  EXPECT_EQ(rows->top, rows->rowOf(1));
  EXPECT_EQ(rows->neighbourId(-1, false), 1u);
  EXPECT_EQ(rows->neighbourId(-1, true), 12u);
  EXPECT_EQ(rows->neighbourId(12, false), 0xFFFFFFFFu);
}

TEST_F(TableRowsTest, LeavingTheDisplayLeavesTheSelection) {
  add(1, -1, 1);
  add(2, 1, 2);
  bind();
  rows->selectId(2);
  vector<uint32_t> sel;
  rows->getSelection(sel);
  EXPECT_EQ(vec(sel), (std::vector<uint32_t>{2}));
  int before = host.selections;
  rows->collapse(rows->rowOf(1));
  rows->getSelection(sel);
  EXPECT_TRUE(sel.empty());
  EXPECT_GT(host.selections, before);
  EXPECT_EQ(rows->current, nullptr);
}

// ---- random runs against an order computed from scratch ----------------------------------

struct Model {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> objects;  // id -> {parent, value}
  std::set<uint32_t> collapsed;

  // Whether a change event giving the object this parent re-adds its row (expanded): a
  // row under a parent row when the parent differs, any other row when the new parent is
  // not none (an orphan's change always counts).
  bool readds(uint32_t id, uint32_t newParent) const {
    uint32_t p = objects.at(id).first;
    bool underParent = p != 0xFFFFFFFFu && objects.count(p);
    return underParent ? newParent != p : newParent != 0xFFFFFFFFu;
  }
  // Sorting mode: top level = roots and orphans, each level by (value, id) in the
  // direction; collapsed rows hide their subtrees.
  std::vector<uint32_t> sorted(bool ascending) const {
    std::map<uint32_t, std::vector<uint32_t>> kids;
    std::vector<uint32_t> top;
    for (auto& o : objects) {
      uint32_t p = o.second.first;
      if (p != 0xFFFFFFFFu && objects.count(p))
        kids[p].push_back(o.first);
      else
        top.push_back(o.first);
    }
    auto cmp = [&](uint32_t a, uint32_t b) {
      auto ka = std::make_pair(objects.at(a).second, a), kb = std::make_pair(objects.at(b).second, b);
      return ascending ? ka < kb : kb < ka;
    };
    std::vector<uint32_t> out;
    std::function<void(uint32_t)> walk = [&](uint32_t id) {
      out.push_back(id);
      if (collapsed.count(id)) return;
      std::vector<uint32_t> k = kids[id];
      std::sort(k.begin(), k.end(), cmp);
      for (uint32_t c : k) walk(c);
    };
    std::sort(top.begin(), top.end(), cmp);
    for (uint32_t t : top) walk(t);
    return out;
  }
  // Strict mode: every shown row in source (id) order.
  std::vector<uint32_t> strict() const {
    std::vector<uint32_t> out;
    for (auto& o : objects) {
      bool shown = true;
      std::set<uint32_t> seen;
      for (uint32_t p = o.second.first; p != 0xFFFFFFFFu && objects.count(p) && !seen.count(p); p = objects.at(p).first) {
        seen.insert(p);
        if (collapsed.count(p)) shown = false;
      }
      if (shown) out.push_back(o.first);
    }
    return out;
  }
  bool leadsTo(uint32_t from, uint32_t target) const {
    for (uint32_t p = from, n = 0; p != 0xFFFFFFFFu && objects.count(p) && n < 1000; p = objects.at(p).first, ++n)
      if (p == target) return true;
    return false;
  }
};

class RandomRun {
public:
  RandomRun(uint32_t seed, bool strict, uint32_t page) : rng(seed), strict(strict) {
    host.page = page;
    // Some runs sort by keys where they rebuild the order (exact keys, or coarse ones).
    valueCell->keyShift = seed % 5 == 1 ? 0 : seed % 5 == 2 ? 2 : -1;
    rows = new TableRows(numberCell, &host);
    rows->addColumn(valueCell, "Value", 60, true);
    rows->setStrictOrdering(strict);
    if (!strict && (seed & 1)) rows->clickHeader(1);  // descending
    ascending = strict || !(seed & 1);
    rows->setSource(source);
    rows->rebuildIfPending();
  }
  uint32_t pick() {
    if (model.objects.empty()) return 0xFFFFFFFFu;
    auto it = model.objects.begin();
    std::advance(it, rng() % model.objects.size());
    return it->first;
  }
  // A parent that makes no cycle: none, an object, or an id that does not exist (orphan).
  uint32_t parentFor(uint32_t id) {
    for (;;) {
      uint32_t r = rng() % 10;
      uint32_t p = r < 2 ? 0xFFFFFFFFu : r < 3 ? 1000 + rng() % 5 : pick();
      if (p == 0xFFFFFFFFu || p >= 1000) return p;
      if (p != id && !model.leadsTo(p, id)) return p;
    }
  }
  void step() {
    uint32_t r = rng() % 100;
    lastOp = r < 30 ? "add" : r < 45 ? "remove" : r < 70 ? "change" : r < 85 ? "re-parent" : r < 94 ? "collapse"
           : r < 96 ? "header click" : r < 98 ? "settings" : "reset";
    if (r < 30 && model.objects.size() < 40) {
      uint32_t id = nextId++;
      uint32_t parent = parentFor(id);
      uint32_t value = rng() % 8;
      model.objects[id] = {parent, value};
      items->add(new Item((int32_t)id, parent, value));
    } else if (r < 45) {
      uint32_t id = pick();
      if (id == 0xFFFFFFFFu) return;
      model.objects.erase(id);
      model.collapsed.erase(id);
      items->remove(id);
    } else if (r < 70) {
      uint32_t id = pick();
      if (id == 0xFFFFFFFFu) return;
      if (model.readds(id, model.objects[id].first)) model.collapsed.erase(id);
      uint32_t value = rng() % 8;
      model.objects[id].second = value;
      items->get(id)->value = value;
      items->emit(ENUM_CHANGED, items->get(id));
    } else if (r < 85) {
      uint32_t id = pick();
      if (id == 0xFFFFFFFFu) return;
      uint32_t parent = parentFor(id);
      if (model.readds(id, parent)) model.collapsed.erase(id);
      model.objects[id].first = parent;
      items->get(id)->parent = parent;
      items->emit(ENUM_CHANGED, items->get(id));
    } else if (r < 94) {
      vector<uint32_t> list;
      model.collapsed.clear();
      for (auto& o : model.objects)
        if (rng() % 4 == 0) {
          list.push_back(o.first);
          model.collapsed.insert(o.first);
        }
      rows->setCollapsedItems(list);
    } else if (r < 96) {
      // "#" switches the mode; the value column leaves strict ordering and flips its
      // direction (it is the primary key).
      if (rng() % 2) {
        rows->clickHeader(0);
        strict = !strict;
      } else {
        rows->clickHeader(1);
        strict = false;
        ascending = !ascending;
      }
    } else if (r < 98) {
      // The settings give a new table over the same source the same rows and top.
      StringMap::Holder s;
      StringMap::make(s);
      rows->save(s);
      Ptr<TableRows> again(new TableRows(numberCell, &host));
      again->addColumn(valueCell, "Value", 60, true);
      again->setSource(source);
      again->load(*s);
      again->rebuildIfPending();
      reloaded = ids(again) == ids(rows) && again->vScrollPos() == rows->vScrollPos();
    } else {
      // Reset: the source starts over with the same objects, all expanded again.
      items->reset();
      model.collapsed.clear();
      for (auto& o : model.objects) {
        Item* it = new Item((int32_t)o.first, o.second.first, o.second.second);
        items->insert(it);
      }
      rows->rebuildIfPending();
    }
  }
  std::vector<uint32_t> expected() const { return strict ? model.strict() : model.sorted(ascending); }
  // Every row and every object, for the message of a failed comparison.
  std::string dump() {
    std::ostringstream s;
    for (auto& o : model.objects) {
      TableRow* r = rows->rowOf(o.first);
      s << o.first << ": parent " << (int32_t)o.second.first << " value " << o.second.second
        << (model.collapsed.count(o.first) ? " collapsed" : "");
      if (r)
        s << " | row parent " << (r->parent ? (int32_t)r->parent->id() : -1) << (r->expanded ? "" : " collapsed")
          << (r->shown() ? " shown" : "");
      s << "\n";
    }
    return s.str();
  }

  std::mt19937 rng;
  bool strict;
  bool ascending = true;
  uint32_t nextId = 1;
  const char* lastOp = "";
  bool reloaded = true;
  Model model;
  Host host;
  Ptr<TypedCollection<Item>> items{new TypedCollection<Item>};
  Ptr<IEnum> source{withParentField(items, parentOffset())};
  Ptr<TestCell> numberCell{new TestCell};
  Ptr<TestCell> valueCell{new TestCell};
  Ptr<TableRows> rows;
};

TEST(TableRowsRandom, IncrementalOrderEqualsTheOrderFromScratch) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    bool strict = seed % 3 == 0;
    RandomRun run(seed, strict, seed % 4 == 0 ? 0x7FFFFFFF : 3 + seed % 7);
    for (int i = 0; i < 1500; ++i) {
      run.step();
      for (auto& o : run.model.objects) {
        TableRow* r = run.rows->rowOf(o.first);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->expanded, !run.model.collapsed.count(o.first))
            << "seed " << seed << " step " << i << " " << run.lastOp << " id " << o.first << "\n" << run.dump();
      }
      ASSERT_EQ(ids(run.rows), run.expected()) << "seed " << seed << " step " << i << " " << run.lastOp << "\n"
                                               << run.dump();
      ASSERT_TRUE(run.reloaded) << "seed " << seed << " step " << i;
      if (run.rows->shownCount()) {
        ASSERT_NE(run.rows->top, nullptr) << "seed " << seed << " step " << i << " " << run.lastOp;
        ASSERT_EQ(run.rows->indexOf(run.rows->top), run.rows->vScrollPos()) << "seed " << seed << " step " << i << " " << run.lastOp;
        ASSERT_LE(run.rows->vScrollPos() + std::min<int32_t>(run.host.page, run.rows->shownCount()),
                  (int32_t)run.rows->shownCount());
      }
      // Now and then the table scrolls, as the user would.
      if (i % 7 == 0) run.rows->scrollRows((int32_t)(run.rng() % 9) - 4);
    }
    // Rebuilding from scratch (the self-test's check) gives the same order.
    std::vector<uint32_t> incremental = ids(run.rows);
    run.rows->rebuildOrder();
    EXPECT_EQ(ids(run.rows), incremental);
  }
}

TEST(TableRowsKeyed, SortingByKeysGivesTheOrderOfTheComparison) {
  // The same objects in a table whose value column has keys (exact or coarse) and in one
  // whose column has none: every order of two keys, in both directions, over flat rows,
  // rows nested under parents and orphans, gives the same rows in the same order. Values
  // are small (many ties) or over the whole range (keys differing in every byte, a tenth
  // of them one value).
  std::mt19937 rng(5);
  for (int32_t shift : {0, 3}) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool nested = variant & 1, wide = variant & 2;
      Ptr<TypedCollection<Item>> items(new TypedCollection<Item>);
      Ptr<IEnum> source(withParentField(items, parentOffset()));
      const uint32_t N = 3000;
      for (uint32_t id = 1; id <= N; ++id) {
        uint32_t parent = nested && id > 1 && rng() % 3 ? 1 + rng() % (id - 1) : 0xFFFFFFFFu;
        if (nested && rng() % 50 == 0) parent = N + 1 + rng() % 10;  // an orphan
        Item* it = new Item((int32_t)id, parent, !wide ? rng() % 40 : rng() % 10 ? (uint32_t)rng() : 0x81234567u);
        char name[16];
        snprintf(name, sizeof name, "n%u", (unsigned)(rng() % 25));
        it->name = name;
        items->add(it);
      }
      Host host;
      Ptr<TestCell> number(new TestCell);
      Ptr<TestCell> keyed(new TestCell), plain(new TestCell), names(new TestCell(true));
      keyed->keyShift = shift;
      Ptr<TableRows> a(new TableRows(number, &host)), b(new TableRows(number, &host));
      a->addColumn(keyed, "Value", 60, true);
      a->addColumn(names, "Name", 60, true);
      b->addColumn(plain, "Value", 60, true);
      b->addColumn(names, "Name", 60, true);
      for (TableRows* r : {a.get(), b.get()}) {
        r->setSource(source);
        r->rebuildIfPending();
      }
      const std::vector<std::vector<uint32_t>> orders = {{0, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}, {0, 0}, {1, 1, 0, 0}};
      for (const auto& o : orders) {
        vector<uint32_t> pairs;
        for (uint32_t x : o) pairs.push_back(x);
        uint32_t before = keyed->keysRead;
        a->setSortOrder(pairs);
        b->setSortOrder(pairs);
        ASSERT_EQ(ids(a), ids(b)) << "shift " << shift << (nested ? " nested" : " flat") << (wide ? " wide" : "")
                                  << " order " << o[0] << "/" << o[1];
        // The keys were read where the value column leads, once a row.
        EXPECT_EQ(keyed->keysRead - before, o[0] == 0 ? a->shownCount() : 0u);
      }
    }
  }
}

// An ordered collection of the ids in this order (a server list's ring), and the rows of a
// strict table over it.
struct OrderedRows {
  Ptr<ObjectCollection> ordered{new ObjectCollection(true)};
  vector<OrderedObject*> objects;
  Host host;
  Ptr<TestCell> cell{new TestCell(true)};
  Ptr<TableRows> rows{new TableRows(cell, &host)};
  OrderedRows(const std::vector<int32_t>& ids, int32_t page) {
    for (int32_t id : ids) {
      OrderedObject* o = new OrderedObject;
      o->id = id;
      ordered->insert(o);
      ordered->placeInOrder(o, nullptr);
      objects.push_back(o);
    }
    host.page = page;
    rows->addColumn(cell, "Name", 60, true);
    rows->setStrictOrdering(true);
    rows->setSource(ordered);
    rows->rebuildIfPending();
  }
};

TEST(TableRowsOrdered, StrictModeFollowsAMoveInTheSourceOrder) {
  // A server list moves an object by changing its place in the ring and telling a change
  // of that object only.
  OrderedRows table({1, 2, 3, 4, 5}, 0x7FFFFFFF);
  ObjectCollection* ordered = table.ordered;
  TableRows* rows = table.rows;
  const vector<OrderedObject*>& objects = table.objects;
  struct Move {
    uint32_t id, before;  // 0: to the end
    std::vector<uint32_t> shown;
  };
  const Move moves[] = {
      {5, 2, {1, 5, 2, 3, 4}},
      {1, 0, {5, 2, 3, 4, 1}},
      {3, 5, {3, 5, 2, 4, 1}},
      {4, 4, {3, 5, 2, 4, 1}},  // in place: only redrawn
  };
  for (const Move& m : moves) {
    OrderedObject* o = objects[m.id - 1];
    if (m.before != m.id) ordered->placeInOrder(o, m.before ? objects[m.before - 1] : nullptr);
    ordered->emit(ENUM_CHANGED, o);
    EXPECT_EQ(ids(rows), m.shown) << m.id << " before " << m.before;
    rows->rebuildOrder();
    EXPECT_EQ(ids(rows), m.shown) << "as a rebuild places them";
  }
}

TEST(TableRowsLarge, AServerOrderedListOfManyRowsIsBuiltInItsOrder) {
  // Ordered collections keep the server's order in a ring; ids run against it here.
  const uint32_t N = 5000;
  std::vector<int32_t> order;
  for (uint32_t i = 0; i < N; ++i) order.push_back((int32_t)(N - i));
  OrderedRows table(order, 40);
  TableRows* rows = table.rows;
  ASSERT_EQ(rows->shownCount(), N);
  EXPECT_EQ(rows->firstShown()->id(), N);
  EXPECT_EQ(rows->lastShown()->id(), 1u);
  rows->scrollRows(100);
  rows->clickHeader(0);  // sorting mode: by name (all equal), then by id
  EXPECT_EQ(rows->firstShown()->id(), 1u);
  EXPECT_EQ(rows->top, rows->shownAt(100));
  rows->clickHeader(0);  // strict again
  EXPECT_EQ(rows->firstShown()->id(), N);
}

// ---- a mirror of a server list ---------------------------------------------------------------

using namespace clienttest;

class MirroredTableTest : public ::testing::Test {
protected:
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};
  Host host;
  Ptr<TestCell> numberCell{new TestCell};
  Ptr<TestCell> nameCell{new TestCell(true)};

  void answer(const std::vector<nv::message>& records) {
    connection->deliver(page(connection->lastTo(103, nv::CMD_GETALL), records));
  }
  std::string names(TableRows* rows) {
    std::string s;
    for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) {
      s += std::string(r->depth(), '.') + text(r->object->name) + " ";
    }
    return s;
  }
};

nv::message mibRecord(uint32_t id, const char* name, uint32_t parent) {
  nv::message r = record(id, name);
  r.setU32(0x10AFC8, parent);
  return r;
}

TEST_F(MirroredTableTest, AMirroredTreeSortedByNameFollowsTheServer) {
  Ptr<AMirror> mirror(new TypedMirror<MibNode>(msng));
  MibNode probe;
  uint32_t offset = (uint32_t)(reinterpret_cast<char*>(&probe.parentID) - reinterpret_cast<char*>(static_cast<BaseObject*>(&probe)));
  Ptr<IEnum> tree(withParentField(mirror, offset));
  Ptr<TableRows> rows(new TableRows(numberCell, &host));
  rows->addColumn(nameCell, "Name", 100, true);
  rows->setSource(tree);
  mirror->start(path({103, 40}), false, -1);
  rows->rebuildIfPending();  // the mirror is still loading: nothing yet
  EXPECT_EQ(names(rows), "");
  answer({mibRecord(1, "mib-2", -1), mibRecord(2, "system", 1), mibRecord(3, "interfaces", 1),
          mibRecord(4, "enterprises", -1)});
  // The load ends with a reset event: the rows come at the next paint.
  rows->rebuildIfPending();
  EXPECT_EQ(names(rows), "enterprises mib-2 .interfaces .system ");
  connection->deliver(notification(mirror->handlerId(), {mibRecord(5, "ip", 1)}));
  EXPECT_EQ(names(rows), "enterprises mib-2 .interfaces .ip .system ");
  connection->deliver(notification(mirror->handlerId(), {mibRecord(3, "zz-interfaces", 4)}));
  EXPECT_EQ(names(rows), "enterprises .zz-interfaces mib-2 .ip .system ");
  connection->deliver(notification(mirror->handlerId(), {deadRecord(1)}));
  EXPECT_EQ(names(rows), "enterprises .zz-interfaces ip system ");
}

TEST_F(MirroredTableTest, AServerOrderedListInStrictModeShowsTheServerOrder) {
  Ptr<AMirror> mirror(new TypedMirror<DeviceType>(msng));
  Ptr<TableRows> rows(new TableRows(numberCell, &host));
  rows->addColumn(nameCell, "Name", 100, true);
  rows->setStrictOrdering(true);
  rows->setSource(mirror);
  mirror->start(path({103, 16}), true, -1);
  // Server order c, a, b (each record names the next id).
  answer({record(1, "a", 2), record(2, "b", -1), record(3, "c", 1)});
  rows->rebuildIfPending();
  EXPECT_EQ(names(rows), "c a b ");
  connection->deliver(notification(mirror->handlerId(), {record(4, "d", 1), record(3, "c", 4)}));
  EXPECT_EQ(names(rows), "c d a b ");
  // Sorting mode by name: the first titled column is the primary key already, so the
  // click leaves strict ordering and flips it.
  rows->clickHeader(1);
  EXPECT_EQ(names(rows), "d c b a ");
  rows->clickHeader(0);
  EXPECT_EQ(names(rows), "c d a b ");
}

}  // namespace

// ---- the header's geometry -------------------------------------------------------------------

namespace {

struct HeaderFixture {
  Ptr<TestCell> cell{new TestCell};
  Ptr<TableHeader> header{new TableHeader(1)};
  HeaderFixture(std::initializer_list<int32_t> widths, bool numberShown) {
    bool first = true;
    for (int32_t w : widths) {
      Ptr<TableColumn> c(new TableColumn(cell, first ? "#" : "col", w));
      if (first) c->visible = numberShown;
      first = false;
      header->add(c);
    }
  }
};

TEST(TableHeaderGeometry, AHeaderWithoutColumnsHasNoHeight) {
  Ptr<TableHeader> h(new TableHeader(1));
  EXPECT_EQ(h->getHeight(), 0);
  EXPECT_EQ(h->columnAt(Point(5, 5)), -1);
  h->add(new TableColumn(nullptr, "#", 28));
  EXPECT_EQ(h->getHeight(), 17);
}

TEST(TableHeaderGeometry, HitTestsSkipHiddenColumns) {
  HeaderFixture f({28, 100, 50, 70}, false);
  TableHeader* h = f.header;
  f.header->column(2)->visible = false;
  // Visible spans: column 1 [0, 100), column 3 [100, 170).
  struct {
    int32_t x, column, user;
  } cases[] = {{0, 1, 0}, {99, 1, 0}, {100, 3, 2}, {169, 3, 2}, {170, -1, -1}, {-1, -1, -1}};
  for (auto& c : cases) {
    EXPECT_EQ(h->columnAtX(c.x), c.column) << c.x;
    EXPECT_EQ(h->columnAt(Point(c.x, 3)), c.column) << c.x;
    EXPECT_EQ(h->userColumnAt(Point(c.x, 3)), c.user) << c.x;
  }
  EXPECT_EQ(h->columnAt(Point(10, 17)), -1);
  EXPECT_EQ(h->columnAt(Point(10, -1)), -1);
  EXPECT_EQ(h->widthBefore(3), 100);
  EXPECT_EQ(h->totalWidth(), 170);
  // With "#" shown, it is column 0 and no user column.
  h->column(0)->visible = true;
  EXPECT_EQ(h->columnAtX(5), 0);
  EXPECT_EQ(h->userColumnAt(Point(5, 3)), -1);
  EXPECT_EQ(h->userColumnAt(Point(28, 3)), 0);
}

TEST(TableHeaderGeometry, BordersAreGrabbedFromThreeLeftToTwoRight) {
  HeaderFixture f({28, 100, 50}, false);
  TableHeader* h = f.header;
  EXPECT_EQ(h->borderAt(Point(102, 4)), 1);  // 2 right of the edge at 100
  EXPECT_EQ(h->borderAt(Point(97, 4)), 1);   // 3 left
  EXPECT_EQ(h->borderAt(Point(96, 4)), -1);  // 4 left: not
  EXPECT_EQ(h->borderAt(Point(103, 4)), -1);
  EXPECT_EQ(h->borderAt(Point(150, 4)), 2);
  EXPECT_EQ(h->borderAt(Point(100, 20)), -1);
}

TEST(TableHeaderGeometry, WidthsCoverTheColumnsAfterTheFixedOnes) {
  HeaderFixture f({28, 100, 50}, false);
  vector<uint32_t> w;
  f.header->getWidths(w);
  EXPECT_EQ(vec(w), (std::vector<uint32_t>{100, 50}));
  f.header->setWidths(vector<uint32_t>{7});
  f.header->getWidths(w);
  EXPECT_EQ(vec(w), (std::vector<uint32_t>{7, 50}));
  f.header->setWidths(vector<uint32_t>{1, 2, 3});
  f.header->getWidths(w);
  EXPECT_EQ(vec(w), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(f.header->column(0)->width, 28);
}

TEST(TableHeaderGeometry, AColumnFiresWhenItsCellChanges) {
  Ptr<TestCell> cell(new TestCell);
  Ptr<TableColumn> c(new TableColumn(cell, "x", 10));
  int fired = 0;
  TableColumn* seen = nullptr;
  struct L : EventListener {
    int* n;
    TableColumn** seen;
    void onEvent(IEvent* e) override {
      ++*n;
      *seen = static_cast<TableColumnEvent*>(e)->column;
    }
  };
  L* l = new L;
  l->n = &fired;
  l->seen = &seen;
  Ptr<IBase> sub(subscribe(c->changeEvent(), l));
  cell->changed->fire(nullptr);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(seen, c.get());
  c = nullptr;  // the column leaves the cell's source
  cell->changed->fire(nullptr);
  EXPECT_EQ(fired, 1);
}

}  // namespace
