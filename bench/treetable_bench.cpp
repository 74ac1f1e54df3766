// The tree table's rows over 10,000 objects: the first build (sorted by a key, or in the
// source's own order), and one change event that moves a row (sorting) or repaints it
// (strict ordering), against a table of that size.
#include "base/globals.h"
#include "gui/core/treetable_rows.h"
#include "model/collection.h"
#include <benchmark/benchmark.h>

namespace {

class Item : public OrderedObject {
public:
  uint32_t value = 0;
};

// A column cell that draws nothing and has no text, so that the timings show the work on the rows
// alone. Of its methods only less() does real work.
class ValueCell : public TableCell {
public:
  int32_t draw(DC*, BaseObject*, int32_t, const Rect&) override { return 0; }
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override {}
  IWindow* toolTip(IWindow*, DC*, BaseObject*, const Point&, const Rect&) override { return nullptr; }
  string text(BaseObject*) override { return string(); }
  string toolTipText(BaseObject*) override { return string(); }
  // Equal values are less in neither direction, as a sort needs. The casts require that the table
  // holds nothing but Items.
  bool less(BaseObject* a, BaseObject* b) override { return static_cast<Item*>(a)->value < static_cast<Item*>(b)->value; }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return 0; }
};

void setUp() {
  // Made on the first call and kept by the later ones; it is never deleted, so it outlives every
  // collection and table here.
  static BaseGlobals* globals = new BaseGlobals;
  (void)globals;
}

// A server-ordered collection of n items with scattered values.
Ptr<TypedCollection<Item>> makeItems(uint32_t n) {
  Ptr<TypedCollection<Item>> c(new TypedCollection<Item>(true));
  for (uint32_t i = 0; i < n; ++i) {
    Item* it = new Item;
    it->id = (int32_t)(i + 1);
    // The product wraps at 2^32 before the remainder is taken: items 0, 1 and 2 get 0, 35761 and
    // 4226.
    it->value = (i * 2654435761u) % 100000;
    c->insert(it);
    c->placeInOrder(it, nullptr);
  }
  return c;
}

// Sets the column and the ordering before the source. The caller then calls rebuildIfPending() to
// have the rows built.
Ptr<TableRows> makeRows(IEnum* source, bool strict) {
  Ptr<TableCell> cell(new ValueCell);
  Ptr<TableRows> rows(new TableRows(cell, nullptr));
  rows->addColumn(cell, "Value", 60, true);
  rows->setStrictOrdering(strict);
  rows->setSource(source);
  return rows;
}

void BM_FirstBuild(benchmark::State& state) {
  setUp();
  Ptr<TypedCollection<Item>> items = makeItems((uint32_t)state.range(0));
  bool strict = state.range(1) != 0;
  for (auto _ : state) {
    // New rows over the same items each time, so every iteration pays for a first build; making
    // and releasing the table rows is timed with it.
    Ptr<TableRows> rows = makeRows(items, strict);
    rows->rebuildIfPending();
    benchmark::DoNotOptimize(rows->shownCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The second argument is the strict flag: 0 sorts by value, 1 keeps the source's order.
BENCHMARK(BM_FirstBuild)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

void BM_ChangeEvent(benchmark::State& state) {
  setUp();
  const uint32_t n = 10000;
  Ptr<TypedCollection<Item>> items = makeItems(n);
  bool strict = state.range(0) != 0;
  Ptr<TableRows> rows = makeRows(items, strict);
  rows->rebuildIfPending();
  uint32_t k = 0;
  for (auto _ : state) {
    // 7919 shares no factor with 10,000, so the first 10,000 events each hit another item: ids 1,
    // 7920, 5839, and so on.
    Item* it = static_cast<Item*>(items->find(1 + (k * 7919u) % n));
    // Moves the value by about half the range, so that a sorted row travels far: item 1 goes from
    // 0 to 50000 at k = 0.
    it->value = (it->value + 50000 + k) % 100000;
    // Sent after the value is set, since the rows compare by the new value when they handle the
    // event.
    items->emit(ENUM_CHANGED, it);
    ++k;
  }
}
BENCHMARK(BM_ChangeEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AddAndRemoveEvent(benchmark::State& state) {
  setUp();
  const uint32_t n = 10000;
  Ptr<TypedCollection<Item>> items = makeItems(n);
  bool strict = state.range(0) != 0;
  Ptr<TableRows> rows = makeRows(items, strict);
  rows->rebuildIfPending();
  uint32_t k = 0;
  for (auto _ : state) {
    Item* it = new Item;
    // Ids start above the n existing ones, so a new item never collides with them.
    it->id = (int32_t)(n + 1 + k);
    it->value = (k * 40503u) % 100000;
    items->insert(it);
    // The neighbour is one of the first n items, which are never removed, so the lookup succeeds.
    // The item gets its place before the event announces it.
    items->placeInOrder(it, static_cast<OrderedObject*>(items->find(1 + k % n)));
    items->emit(ENUM_ADDED, it);
    // Brings the collection back to n items, so every iteration works on a table of the same size.
    items->remove(it->getId());
    ++k;
  }
}
BENCHMARK(BM_AddAndRemoveEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
