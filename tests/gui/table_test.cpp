// The tree table's window: its style and font, the rows read at the first paint after the
// source is set and following its events, the persisted settings through the persistence
// registry (applied after the rows exist), the selection and settings events, and the
// header painted at the top of a real window.
#include "base/globals.h"
#include "gui/dc.h"
#include "gui/persist.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include <gtest/gtest.h>
#include <vector>

namespace table_test {

namespace {

const int LEFT = 100, TOP = 100, WIDTH = 300, HEIGHT = 200;

class Thing : public BaseObject {
public:
  Thing(int32_t id, const char* name, uint32_t number) : BaseObject(id, name), number(number) {}
  uint32_t number;
};
int32_t numberOffset() {
  Thing t(1, "", 0);
  return (int32_t)(reinterpret_cast<char*>(&t.number) - reinterpret_cast<char*>(static_cast<BaseObject*>(&t)));
}
int32_t nameOffset() {
  Thing t(1, "", 0);
  return (int32_t)(reinterpret_cast<char*>(&t.name) - reinterpret_cast<char*>(static_cast<BaseObject*>(&t)));
}

struct Counter : EventListener {
  int* n;
  explicit Counter(int* n) : n(n) {}
  void onEvent(IEvent*) override { ++*n; }
};

std::vector<uint32_t> shown(Table* t) {
  vector<uint32_t> v;
  t->rows->shownIds(v);
  return std::vector<uint32_t>(v.begin(), v.end());
}

class TableWindowTest : public ::testing::Test {
protected:
  struct Top : WidgetBase {
    void setWindow(IWindow* w) { window = w; }
    bool isTopLevel() override { return true; }
  };
  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    createResourceImages(GetModuleHandleW(nullptr));
    if (!registerWindowClass("zelk_test_table_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0)) {
      ASSERT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    }
    top = new Top;
    keepTop = top;
    top->setWindow(createWindow(nullptr, top, "zelk_test_table_top", string("table"), WS_POPUP, 0));
    Rect frame(LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT);
    top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
    for (uint32_t i = 1; i <= 20; ++i) {
      char name[16];
      snprintf(name, sizeof name, "item %02u", 21 - i);
      items->add(new Thing(-1, name, i % 7));
    }
  }
  void TearDown() override {
    table = nullptr;
    top->getWindow()->destroy();
    pumpMessages();
    keepTop = nullptr;
    items = nullptr;
    releaseResourceImages();
    delete globals;
  }
  Table* make() {
    table = newTable(top->getWindow());
    Rect inner(0, 0, WIDTH, HEIGHT);
    table->getWindow()->setRect(nullptr, &inner, 0);
    table->addColumn(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true), "Name", 120, true);
    table->addColumn(new FieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0), false), "Number", 60, true);
    return table;
  }
  void show() {
    top->getWindow()->show(true);
    table->getWindow()->invalidate(false);
    top->getWindow()->update();
    pumpMessages(100);
  }

  BaseGlobals* globals = nullptr;
  Top* top;
  Ptr<IBase> keepTop;
  Ptr<TypedCollection<Thing>> items{new TypedCollection<Thing>};
  Ptr<Table> table;
};

TEST_F(TableWindowTest, TheWindowHasItsStyleAndAnswersItsInterfaces) {
  {
    // As created; a vertical range of nothing to scroll later hides the bar (and its style
    // bit) until the rows need it.
    Ptr<Table> bare(newTable(top->getWindow()));
    ASSERT_TRUE(bare->getWindow());
    EXPECT_EQ(bare->getWindow()->getStyle() & 0xFFFF0000u, 0x52a10000u);
    bare->getWindow()->destroy();
  }
  make();
  IWindow* w = table->getWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(queryAs<Table>(static_cast<WidgetBase*>(table.get()), IID_TABLE), table.get());
  EXPECT_EQ(queryAs<IWindow>(static_cast<WidgetBase*>(table.get()), IID_WINDOW), w);
  EXPECT_EQ(getPersistent(static_cast<WidgetBase*>(table.get())), static_cast<IPersistent*>(table.get()));
  // The hidden "#" column is four times as wide as "X".
  TableColumn* number = table->rows->header->column(0);
  EXPECT_FALSE(number->visible);
  EXPECT_GT(number->width, 8);
  EXPECT_EQ(number->width % 4, 0);
  table->setStrictOrdering(true);
  EXPECT_TRUE(number->visible);
  // Rows per page: (200 - 17) / 15.
  EXPECT_EQ(table->rowsPerPage(), 12);
}

TEST_F(TableWindowTest, RowsComeAtTheFirstPaintAndFollowTheSource) {
  make();
  table->setSource(items);
  EXPECT_EQ(table->rows->shownCount(), 0u);
  show();
  EXPECT_EQ(table->rows->shownCount(), 20u);
  // Sorted by Name: "item 01" is object 20.
  EXPECT_EQ(shown(table)[0], 20u);
  items->add(new Thing(-1, "item 00", 3));
  EXPECT_EQ(shown(table)[0], 21u);
  items->remove(21);
  EXPECT_EQ(shown(table)[0], 20u);
  // A visible row has a rectangle in the body; one below the page has none.
  Rect r = table->rowRect(table->rows->rowOf(20));
  EXPECT_EQ(r.top, 17);
  EXPECT_EQ(r.bottom, 32);
  EXPECT_TRUE(table->rowRect(table->rows->rowOf(1)).isEmpty());  // the 20th row
  // A reset empties at once and refills at the next paint.
  items->reset();
  EXPECT_EQ(table->rows->shownCount(), 0u);
  items->add(new Thing(-1, "again", 1));
  show();
  EXPECT_EQ(table->rows->shownCount(), 1u);
}

TEST_F(TableWindowTest, SettingsGoThroughThePersistenceRegistry) {
  make();
  table->setSource(items);
  show();
  table->setSortOrder(vector<uint32_t>{1, 0});  // Number, descending
  table->setColumnWidths(vector<uint32_t>{130, 70});
  table->rows->scrollRows(5);
  StringMap::Holder s;
  StringMap::make(s);
  getPersistent(static_cast<WidgetBase*>(table.get()))->save(s);
  std::vector<uint32_t> order = shown(table);
  Ptr<Table> first = table;
  first->getWindow()->destroy();

  make();
  table->setSource(items);
  getPersistent(static_cast<WidgetBase*>(table.get()))->load(*s);
  EXPECT_EQ(table->rows->shownCount(), 0u);
  show();
  EXPECT_EQ(shown(table), order);
  EXPECT_EQ(table->rows->vScrollPos(), 5);
  vector<uint32_t> w;
  table->getColumnWidths(w);
  EXPECT_EQ(std::vector<uint32_t>(w.begin(), w.end()), (std::vector<uint32_t>{130, 70}));
  EXPECT_EQ(table->getWindow()->getVScrollPos(), 5);
}

TEST_F(TableWindowTest, SelectionAndSettingsEventsReachTheOwner) {
  make();
  table->setSource(items);
  show();
  int selections = 0, settings = 0;
  Ptr<IBase> a(subscribe(table->selectionEvent(), new Counter(&selections)));
  Ptr<IBase> b(subscribe(table->settingsEvent(), new Counter(&settings)));
  table->selectId(3);
  EXPECT_GT(selections, 0);
  vector<uint32_t> sel;
  table->getSelection(sel);
  EXPECT_EQ(std::vector<uint32_t>(sel.begin(), sel.end()), (std::vector<uint32_t>{3}));
  table->rows->scrollRows(2);
  table->showItem(20);  // scrolls back up: a persisted setting changed
  EXPECT_EQ(settings, 0);
  pumpMessages(5400);
  EXPECT_EQ(settings, 1);
}

TEST_F(TableWindowTest, TheHeaderIsPaintedAtTheTop) {
  make();
  table->setSource(items);
  show();
  pumpMessages(300);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/table_window.ppm", std::string(ZELK_BINARY_DIR) + "/table_window.png"));
  // The border, the header face and the body below it.
  EXPECT_EQ(shot.at(LEFT + 100, TOP + 8), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(shot.at(LEFT + 150, TOP + 100), GetSysColor(COLOR_WINDOW));
}

}  // namespace

}  // namespace table_test
