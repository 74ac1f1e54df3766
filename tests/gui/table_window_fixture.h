// A tree table in a real top-level window, fed by a collection of nested items: three
// roots with children and grandchildren (names "node N", a number and a long comment),
// the columns Name, Value and Comment, and the X tools to click and type into it.
#pragma once
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "toolkit_fixture.h"
#include <string>
#include <vector>

namespace tabletest {

class Item : public BaseObject {
public:
  Item(int32_t id, const char* name, uint32_t parent, uint32_t value, const char* comment)
      : BaseObject(id, name), parent(parent), value(value), comment(comment) {}
  uint32_t parent;
  uint32_t value;
  string comment;
};

template <class M>
int32_t offsetOf(M Item::*member) {
  Item probe(1, "", 0, 0, "");
  return (int32_t)(reinterpret_cast<char*>(&(probe.*member)) - reinterpret_cast<char*>(static_cast<BaseObject*>(&probe)));
}
inline int32_t nameOffset() {
  Item probe(1, "", 0, 0, "");
  return (int32_t)(reinterpret_cast<char*>(&probe.name) - reinterpret_cast<char*>(static_cast<BaseObject*>(&probe)));
}

struct Counter : EventListener {
  int count = 0;
  void onEvent(IEvent*) override { ++count; }
};

// Keeps the last row event's object id and column.
struct RowEvents : EventListener {
  int count = 0;
  uint32_t id = 0xFFFFFFFFu;
  int32_t column = -2;
  void onEvent(IEvent* e) override {
    ++count;
    TableRowEvent* r = static_cast<TableRowEvent*>(e);
    id = r->object ? r->object->getId() : 0xFFFFFFFFu;
    column = r->column;
  }
};

class TableFixture : public toolkit::Fixture {
protected:
  static const int LEFT = 60, TOP = 60, WIDTH = 360, HEIGHT = 242;
  IWindow* topWindow = nullptr;
  Ptr<TypedCollection<Item>> items{new TypedCollection<Item>};
  Ptr<IEnum> source;
  Ptr<Table> table;

  void SetUp() override {
    toolkit::Fixture::SetUp();
    createResourceImages(GetModuleHandleW(nullptr));
    source = withParentField(items, (uint32_t)offsetOf(&Item::parent));
    topWindow = openTop("tree table", Rect(LEFT, TOP, LEFT + WIDTH + 40, TOP + HEIGHT + 60));
    ASSERT_TRUE(topWindow);
  }
  void TearDown() override {
    if (table && table->getWindow()) table->getWindow()->destroy();
    table = nullptr;
    source = nullptr;
    items = nullptr;
    toolkit::Fixture::TearDown();
    releaseResourceImages();
  }
  Item* add(uint32_t id, uint32_t parent, uint32_t value, const char* comment = "") {
    char name[32];
    snprintf(name, sizeof name, "node %u", id);
    Item* it = new Item((int32_t)id, name, parent, value, comment);
    items->add(it);
    return it;
  }
  // Roots 1, 2, 3; 1 has 11..14 and 11 has 111, 112; 2 has 21..29; 3 has none; 40 flat
  // roots more when many is true.
  void fill(bool many = false) {
    add(1, -1, 5, "the first root, whose comment is far too long to be read in this column");
    add(2, -1, 3, "second");
    add(3, -1, 9, "third");
    for (uint32_t i = 11; i <= 14; ++i) add(i, 1, i % 4, "child of one");
    add(111, 11, 7, "grandchild");
    add(112, 11, 2, "grandchild");
    for (uint32_t i = 21; i <= 29; ++i) add(i, 2, i % 5, "child of two");
    if (many)
      for (uint32_t i = 50; i < 90; ++i) add(i, -1, i % 6, "flat");
  }
  void make() {
    table = newTable(topWindow);
    ASSERT_TRUE(table->getWindow());
    table->addColumn(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true), "Name", 140, true);
    table->addColumn(new FieldCell(offsetOf(&Item::value), newIntegerInRangeConvertor(0, 100, 0), false), "Value",
                     60, true);
    table->addColumn(new FieldCell(offsetOf(&Item::comment), newTextConvertor(0, 0xFFFFFFFFu), true), "Comment",
                     200, true);
    Rect r(0, 0, WIDTH, HEIGHT);
    table->getWindow()->setRect(nullptr, &r, 0);
    table->setSource(source);
    paint();
  }
  void paint() {
    table->getWindow()->invalidate(false);
    table->getWindow()->update();
    toolkit::pumpUntil([] { return false; }, 60);
  }
  std::vector<uint32_t> shown() {
    vector<uint32_t> v;
    table->rows->shownIds(v);
    return std::vector<uint32_t>(v.begin(), v.end());
  }
  std::vector<uint32_t> selection() {
    vector<uint32_t> v;
    table->getSelection(v);
    return std::vector<uint32_t>(v.begin(), v.end());
  }
  // The client point of the middle of body row i (0 = top) in content column x.
  Point rowPoint(int32_t i, int32_t x = 60) {
    return Point(x, table->headerHeight() + Table::ROW_HEIGHT * i + 7);
  }
  std::string screen(Point client) {
    Point s = table->getWindow()->clientToScreen(client);
    return std::to_string(s.x) + " " + std::to_string(s.y);
  }
  static void xdo(const std::string& args) { toolkit::shell("xdotool " + args); }
  void settle(int ms = 150) { toolkit::pumpUntil([] { return false; }, ms); }
  // A click on the body that gives the window the focus of the display.
  bool focusByClick(int32_t row = 0) {
    settle(100);
    xdo("mousemove " + screen(rowPoint(row)) + " click 1");
    return toolkit::pumpUntil([&] { return table->getWindow()->hasFocus(); }, 3000);
  }
};

}  // namespace tabletest
