// The tree table's input with real mouse and keyboard input (xdotool) on a real window:
// selection by clicks with Shift and Ctrl and by keys, expander boxes, column resizing by
// dragging a header border, sorting by header clicks, the activate, click, drag-start and
// bound-key events, and the context menu filled by the owner and answered with its choice.
#include "base/event_records.h"
#include "gui/menu.h"
#include "model/baseobject.h"
#include "table_window_fixture.h"

using namespace tabletest;

namespace {

class TableInputTest : public TableFixture {
protected:
  void click(Point p, const std::string& modifier = "") {
    if (modifier.empty())
      xdo("mousemove " + screen(p) + " click 1");
    else
      xdo("mousemove " + screen(p) + " keydown " + modifier + " click 1 keyup " + modifier);
    settle();
  }
  void key(const std::string& k) {
    xdo("key " + k);
    settle();
  }
  // The header's client point over a content x.
  Point headerPoint(int32_t x) { return Point(x - table->hScrollPos(), 8); }
};

// Fills the context menu with two items and keeps the row's id.
struct MenuFiller : EventListener {
  int count = 0;
  uint32_t id = 0;
  void onEvent(IEvent* e) override {
    ++count;
    TableMenuEvent* m = static_cast<TableMenuEvent*>(e);
    id = m->object ? m->object->getId() : 0xFFFFFFFFu;
    m->menu->addItem(1, "Open", false);
    m->menu->addItem(2, "Remove", false);
  }
};
struct Choices : EventListener {
  std::vector<int32_t> items;
  std::vector<uint32_t> contexts;
  void onEvent(IEvent* e) override {
    items.push_back((int32_t)static_cast<MenuChoiceEvent*>(e)->itemId());
    contexts.push_back(static_cast<MenuChoiceEvent*>(e)->flags());
  }
};
struct Keys : EventListener {
  std::vector<std::pair<int32_t, uint32_t>> seen;
  void onEvent(IEvent* e) override {
    TableKeyEvent* k = static_cast<TableKeyEvent*>(e);
    seen.push_back({k->value, k->key});
  }
};

using Ids = std::vector<uint32_t>;

TEST_F(TableInputTest, ClicksSelectWithShiftAndCtrl) {
  fill();
  make();
  // Order: 1, 11, 111, 112, 12, 13, 14, 2, 21 ... 29, 3.
  ASSERT_EQ(shown()[4], 12u);
  Ptr<Counter> selections(new Counter);
  Ptr<IBase> sub(subscribe(table->selectionEvent(), selections));
  click(rowPoint(4));
  EXPECT_EQ(selection(), Ids({12}));
  EXPECT_EQ(table->rows->current, table->rows->rowOf(12));
  EXPECT_TRUE(table->getWindow()->hasFocus());
  EXPECT_GT(selections->count, 0);
  click(rowPoint(6), "shift");
  EXPECT_EQ(selection(), Ids({12, 13, 14}));
  click(rowPoint(5), "ctrl");
  EXPECT_EQ(selection(), Ids({12, 14}));
  // A plain click on one of several selected rows keeps them while the button is down and
  // leaves that row alone at button up.
  xdo("mousemove " + screen(rowPoint(6)) + " mousedown 1");
  settle();
  EXPECT_EQ(selection(), Ids({12, 14}));
  xdo("mouseup 1");
  settle();
  EXPECT_EQ(selection(), Ids({14}));
  // A click below the last row clears the selection.
  table->rows->collapse(table->rows->rowOf(2));
  table->rows->collapse(table->rows->rowOf(1));
  paint();
  click(rowPoint(8));
  EXPECT_TRUE(selection().empty());
  EXPECT_EQ(table->rows->current, nullptr);
  sub = nullptr;
}

TEST_F(TableInputTest, ExpanderBoxesToggleTheirRows) {
  fill();
  make();
  ASSERT_EQ(table->rows->shownCount(), 18u);
  click(rowPoint(0, 8));  // the box of node 1
  EXPECT_FALSE(table->rows->rowOf(1)->expanded);
  EXPECT_EQ(table->rows->shownCount(), 12u);
  click(rowPoint(0, 30));  // beside the box: no toggle
  EXPECT_FALSE(table->rows->rowOf(1)->expanded);
  click(rowPoint(0, 8));
  EXPECT_EQ(table->rows->shownCount(), 18u);
  // Node 11's box sits one level in; scrolled sideways, the box moves with the content.
  table->getWindow()->sendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  paint();
  click(rowPoint(1, 16 + 8 - 10));
  EXPECT_FALSE(table->rows->rowOf(11)->expanded);
  // A double click on a box toggles twice.
  settle(700);
  xdo("mousemove " + screen(rowPoint(1, 16 + 8 - 10)) + " click --repeat 2 --delay 80 1");
  settle(300);
  EXPECT_FALSE(table->rows->rowOf(11)->expanded);
}

TEST_F(TableInputTest, KeysMoveSelectExpandAndReachBindings) {
  fill();
  make();
  Ptr<RowEvents> activated(new RowEvents), clicked(new RowEvents);
  Ptr<Keys> keys(new Keys);
  Ptr<IBase> a(subscribe(table->activateEvent(), activated));
  Ptr<IBase> c(subscribe(table->clickEvent(), clicked));
  Ptr<IBase> k(subscribe(table->keyEvent(VK_F5, 7), keys));
  EXPECT_EQ(table->keyEvent(VK_F5, 9), table->keyEvent(VK_F5, 1)) << "one binding per key";
  ASSERT_TRUE(focusByClick(0));
  EXPECT_EQ(selection(), Ids({1}));
  EXPECT_EQ(clicked->id, 1u);
  key("Down");
  EXPECT_EQ(selection(), Ids({11}));
  key("shift+Down shift+Down");
  EXPECT_EQ(selection(), Ids({11, 111, 112}));
  key("ctrl+Down");
  EXPECT_EQ(table->rows->current, table->rows->rowOf(12));
  EXPECT_EQ(selection(), Ids({11, 111, 112})) << "Ctrl moves without selecting";
  key("ctrl+space");
  EXPECT_EQ(selection(), Ids({11, 111, 112, 12}));
  key("ctrl+a");
  EXPECT_EQ(selection().size(), 18u);
  key("shift+Up");
  EXPECT_EQ(selection(), Ids({11, 111, 112})) << "from the anchor to the new current row";
  key("End");
  EXPECT_EQ(selection(), Ids({3}));
  EXPECT_EQ(table->rows->current, table->rows->lastShown());
  key("Home");
  EXPECT_EQ(selection(), Ids({1}));
  key("Left");
  EXPECT_EQ(table->rows->shownCount(), 12u);
  key("Right");
  EXPECT_EQ(table->rows->shownCount(), 18u);
  key("Return");
  EXPECT_EQ(activated->count, 1);
  EXPECT_EQ(activated->id, 1u);
  int before = clicked->count;
  key("space");
  EXPECT_EQ(clicked->count, before + 1);
  key("F5");
  ASSERT_EQ(keys->seen.size(), 1u);
  EXPECT_EQ(keys->seen[0].first, 7);
  EXPECT_EQ(keys->seen[0].second, (uint32_t)VK_F5);
  // The wheel: a notch down is three rows.
  xdo("click 5");
  settle();
  EXPECT_EQ(table->rows->vScrollPos(), 3);
  xdo("click 4");
  settle();
  EXPECT_EQ(table->rows->vScrollPos(), 0);
  // Page keys: PageDown goes to the bottom row of the page, then a page further.
  int32_t page = table->rowsPerPage();
  key("Next");
  EXPECT_EQ(table->rows->indexOf(table->rows->current), page - 1);
  key("Next");
  EXPECT_EQ(table->rows->indexOf(table->rows->current), 17);
  key("Prior");
  EXPECT_EQ(table->rows->current, table->rows->top);
  // The arrows are wanted by the window, other keys are not.
  MSG down = {};
  down.message = WM_KEYDOWN;
  down.wParam = VK_DOWN;
  EXPECT_EQ(table->getWindow()->sendMessage(WM_GETDLGCODE, VK_DOWN, (LPARAM)&down), (LRESULT)DLGC_WANTALLKEYS);
  MSG tab = down;
  tab.wParam = VK_TAB;
  EXPECT_EQ(table->getWindow()->sendMessage(WM_GETDLGCODE, VK_TAB, (LPARAM)&tab), 0);
  // Double click on a row: activate with the row and the column.
  xdo("mousemove " + screen(rowPoint(5, 170)) + " click --repeat 2 --delay 80 1");
  settle(300);
  EXPECT_EQ(activated->count, 2);
  EXPECT_EQ(activated->id, table->rows->shownAt(table->rows->vScrollPos() + 5)->id());
  EXPECT_EQ(activated->column, 1);
}

TEST_F(TableInputTest, DraggingAHeaderBorderResizesTheColumn) {
  fill();
  make();
  Ptr<Counter> settings(new Counter);
  Ptr<IBase> sub(subscribe(table->settingsEvent(), settings));
  xdo("mousemove " + screen(headerPoint(140)) + " mousedown 1");
  settle();
  xdo("mousemove " + screen(headerPoint(160)) + " sleep 0.1 mousemove " + screen(headerPoint(185)));
  settle();
  xdo("mouseup 1");
  settle();
  vector<uint32_t> w;
  table->getColumnWidths(w);
  EXPECT_EQ(std::vector<uint32_t>(w.begin(), w.end()), (std::vector<uint32_t>{185, 60, 200}));
  EXPECT_EQ(std::vector<uint32_t>(table->rows->lastWidths.begin(), table->rows->lastWidths.end()),
            (std::vector<uint32_t>{185, 60, 200}));
  EXPECT_EQ(table->rows->header->totalWidth(), 445);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(table->getWindow()->getHandle(), SB_HORZ, &si));
  EXPECT_EQ(si.nMax, 444);
  // Not narrower than 6 pixels.
  xdo("mousemove " + screen(headerPoint(245)) + " mousedown 1");
  settle();
  xdo("mousemove " + screen(headerPoint(100)) + " sleep 0.1 mousemove " + screen(headerPoint(5)));
  settle();
  xdo("mouseup 1");
  settle();
  table->getColumnWidths(w);
  EXPECT_EQ(w[1], 6u);
  toolkit::pumpUntil([&] { return settings->count > 0; }, 6000);
  EXPECT_EQ(settings->count, 1);
  paint();
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/table_resized.ppm", std::string(ZELK_BINARY_DIR) + "/table_resized.png"));
  sub = nullptr;
}

TEST_F(TableInputTest, HeaderClicksSort) {
  fill();
  make();
  auto roots = [&] {
    Ids r;
    for (uint32_t id : shown())
      if (id <= 3) r.push_back(id);
    return r;
  };
  EXPECT_EQ(roots(), Ids({1, 2, 3}));
  click(headerPoint(170));  // "Value": values 5, 3, 9
  EXPECT_EQ(roots(), Ids({2, 1, 3}));
  vector<uint32_t> order;
  table->getSortOrder(order);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], 1u);
  EXPECT_EQ(order[1], 1u);
  settle(700);  // a second click, not a double click (which flips the primary key too)
  click(headerPoint(170));
  EXPECT_EQ(roots(), Ids({3, 1, 2}));
  // Children sort within their parent: node 11's children 111 (7) and 112 (2).
  std::vector<uint32_t> s = shown();
  auto pos = [&](uint32_t id) { return std::find(s.begin(), s.end(), id) - s.begin(); };
  EXPECT_LT(pos(111), pos(112));
  // A press released over another column does nothing.
  settle(700);
  xdo("mousemove " + screen(headerPoint(170)) + " mousedown 1 mousemove " + screen(headerPoint(60)) + " mouseup 1");
  settle();
  EXPECT_EQ(roots(), Ids({3, 1, 2}));
  // The "#" header toggles strict ordering: the source's order; Name leaves it again.
  table->setStrictOrdering(true);
  table->rows->rebuildOrder();
  paint();
  int32_t number = table->rows->header->column(0)->width;
  click(headerPoint(number / 2));
  EXPECT_FALSE(table->rows->isStrictOrdering());
  settle(700);  // two quick clicks on one spot would be a double click
  click(headerPoint(number / 2));
  EXPECT_TRUE(table->rows->isStrictOrdering());
  EXPECT_EQ(shown()[0], 1u);
  EXPECT_EQ(shown()[1], 2u) << "the source's order: ids as added";
  settle(700);
  click(headerPoint(number + 20));
  EXPECT_FALSE(table->rows->isStrictOrdering());
  EXPECT_TRUE(table->rows->header->column(0)->visible) << "once shown, the column stays";
}

TEST_F(TableInputTest, DraggingARowTellsTheOwner) {
  fill();
  make();
  Ptr<RowEvents> drags(new RowEvents);
  Ptr<IBase> sub(subscribe(table->dragStartEvent(), drags));
  xdo("mousemove " + screen(rowPoint(2, 170)) + " mousedown 1");
  settle();
  xdo("mousemove " + screen(rowPoint(2, 185)) + " sleep 0.1 mousemove " + screen(rowPoint(4, 190)));
  settle();
  xdo("mouseup 1");
  settle();
  ASSERT_EQ(drags->count, 1);
  EXPECT_EQ(drags->id, 111u);
  EXPECT_EQ(drags->column, 1);
}

struct DropEvents : EventListener {
  int count = 0;
  uint32_t id = 0;
  int32_t value = -2;
  void onEvent(IEvent* e) override {
    ++count;
    TableRowEvent* r = static_cast<TableRowEvent*>(e);
    id = r->object ? r->object->getId() : 0xFFFFFFFFu;
    value = r->value;
  }
};

TEST_F(TableInputTest, InStrictModeRowsAreDraggedToANewPlace) {
  fill();
  make();
  table->setStrictOrdering(true);
  table->rows->rebuildOrder();
  paint();
  // The source's order (by id), parents aside.
  ASSERT_EQ(shown(), Ids({1, 2, 3, 11, 12, 13, 14, 21, 22, 23, 24, 25, 26, 27, 28, 29, 111, 112}));
  Ptr<DropEvents> drops(new DropEvents);
  Ptr<IBase> sub(subscribe(table->dropEvent(), drops));
  // Node 3 (row 2) is dragged. The pointer moves in steps from outside while the system's
  // drag loop runs here. The line between rows 5 and 6 means "before row 6" (node 14).
  Point from = rowPoint(2, 170), to(170, rowPoint(6).y - 6);
  std::string steps;
  for (int i = 1; i <= 5; ++i)
    steps += "xdotool mousemove " + screen(Point(from.x + 4 * i, from.y + (to.y - from.y) * i / 5)) + "; sleep 0.15; ";
  steps += "xdotool mousemove " + screen(to) + "; sleep 0.3; ";
  toolkit::later("sleep 0.6; " + steps + "sleep 0.4; xdotool mouseup 1");
  xdo("mousemove " + screen(from) + " mousedown 1");
  // The press selects the row; the first move starts the system's drag loop here.
  ASSERT_TRUE(toolkit::pumpUntil([&] { return drops->count > 0; }, 8000));
  EXPECT_EQ(drops->id, 3u);
  EXPECT_EQ(drops->value, 14);
  EXPECT_EQ(table->rows->dropLine, nullptr);
  EXPECT_FALSE(table->rows->dropTarget);
}

TEST_F(TableInputTest, TheContextMenuReachesTheOwner) {
  fill();
  make();
  Ptr<MenuFiller> filler(new MenuFiller);
  Ptr<Choices> choices(new Choices);
  Ptr<IBase> a(subscribe(table->contextMenuEvent(), filler));
  Ptr<IBase> b(subscribe(table->menuCommandEvent(), choices));
  click(rowPoint(1));
  // Pointer over the menu's own window would pick an item by its position; the keys
  // choose the second item.
  MenuKeys keys("Down Down Return");
  xdo("mousemove " + screen(rowPoint(4)) + " click 3");
  ASSERT_TRUE(toolkit::pumpUntil([&] { return !choices->items.empty(); }, 8000));
  EXPECT_TRUE(keys.typed());
  EXPECT_EQ(filler->count, 1);
  EXPECT_EQ(filler->id, 12u);
  EXPECT_EQ(choices->items[0], 2);
  EXPECT_EQ(choices->contexts[0], 12u) << "the row's id as the menu's context value";
  EXPECT_EQ(selection(), Ids({12})) << "a right click on an unselected row selects it alone";
  EXPECT_EQ(table->rows->current, table->rows->rowOf(12));
  // Without a source there is no menu.
  table->setSource(nullptr);
  Point p = rowPoint(0);
  table->getWindow()->sendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(filler->count, 1);
}

}  // namespace
