// The check list in a real window of Wine: the tick from the value (plain and inverted),
// toggling by row clicks posted to the table and by one real click with xdotool, loading a
// new id list, a disabled list, and the tick on a screenshot.
#include "gui/checklist.h"
#include "gui/mark_drawing.h"
#include "gui/resource.h"
#include "model/collection.h"
#include "model/marks.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <string>
#include <vector>

namespace checklist_test {

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// Counts the changes made by the user. The check list fires them without an event object, so a
// listener has to read the new value from the list itself.
struct Counter : EventListener {
  int count = 0;
  void onEvent(IEvent* e) override {
    EXPECT_EQ(e, nullptr);
    ++count;
  }
};

class CheckListTest : public Fixture {
protected:
  IWindow* topWindow = nullptr;
  Ptr<TypedCollection<BaseObject>> items{new TypedCollection<BaseObject>};
  Ptr<CheckList> list;
  Ptr<Counter> changes{new Counter};
  Ptr<IBase> sub;

  void SetUp() override {
    Fixture::SetUp();
    createResourceImages(GetModuleHandleW(nullptr));
    installMarkDrawing();
    // Ids run from 1 to 5 in the order of the rows, so row i shows the item with id i + 1.
    for (int i = 1; i <= 5; ++i) items->add(new BaseObject(i, ("item " + std::to_string(i)).c_str()));
    topWindow = openTop("check list", Rect(80, 80, 420, 320));
    ASSERT_TRUE(topWindow);
  }
  void TearDown() override {
    // The subscription ends before the list goes, and the table's window is destroyed before the
    // list is released. The list is still null when a test stops before make, hence the check. The
    // resource images go last, after the base fixture is torn down.
    sub = nullptr;
    if (list && list->getTable()->getWindow()) list->getTable()->getWindow()->destroy();
    list = nullptr;
    items = nullptr;
    Fixture::TearDown();
    releaseResourceImages();
  }
  void make(bool inverted) {
    list = newCheckList(topWindow, items, inverted, 6);
    Table* t = list->getTable();
    Size p = t->getPreferredSize(-1, -1);
    EXPECT_GE(p.width, 160);
    // As high as the table prefers to be, at a fixed width of 300.
    Rect r(10, 10, 310, 10 + p.height);
    t->getWindow()->setRect(nullptr, &r, 0);
    // Subscribed before a test loads its ids, so an event fired by loading would show up in the
    // count.
    sub = subscribe(list->getDependee(), changes);
    paint();
  }
  void paint() {
    list->getTable()->getWindow()->invalidate(false);
    list->getTable()->getWindow()->update();
    pumpUntil([] { return false; }, 60);
  }
  // A client point 7 pixels below the row's upper edge. The row need not exist: an index past the
  // last item gives a point below the rows.
  Point rowPoint(int i) {
    return Point(100, list->getTable()->headerHeight() + Table::ROW_HEIGHT * i + 7);
  }
  void click(int row) {
    HWND h = list->getTable()->getWindow()->getHandle();
    Point p = rowPoint(row);
    // Sent rather than posted, so the toggle is done when click returns and no pumping is needed.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  std::vector<uint32_t> value() {
    vector<uint32_t> v;
    list->getValue(&v);
    return std::vector<uint32_t>(v.begin(), v.end());
  }
  void load(std::initializer_list<uint32_t> ids) {
    vector<uint32_t> v;
    for (uint32_t id : ids) v.push_back(id);
    list->setValue(&v);
    // A reset: the table reads its rows again at the next paint.
    paint();
  }
  // Whether the source (as the table reads it) gives the item the tick.
  bool marked(uint32_t id) {
    vector<Ptr<IMark>> marks;
    IEnum* source = list->getTable()->getSource();
    source->itemFlags(source->find(id), marks);
    // Exactly one mark is expected, and it has to be the list's own mark object, not merely an
    // equal one.
    return marks.size() == 1 && marks[0].get() == list->getCheckMark();
  }
  int tickInk(const Screenshot& shot, int row) {
    Point o = list->getTable()->getWindow()->clientToScreen(Point(0, 0));
    int top = o.y + list->getTable()->headerHeight() + Table::ROW_HEIGHT * row;
    // Looks for dark pixels only at the left end of the row, where the tick is drawn, and one
    // pixel in from its upper and lower edges so that neighbouring rows do not count.
    return shot.darkPixels(o.x + 2, top + 1, o.x + 28, top + Table::ROW_HEIGHT - 1, 60);
  }
};

TEST_F(CheckListTest, ColumnsAndTheTickFromTheValue) {
  make(false);
  EXPECT_EQ(list->getCheckMark()->getName(), string("checked"));
  EXPECT_EQ(list->queryInterface(1), list->getTable()->getWindow());
  load({2, 4});
  EXPECT_TRUE(marked(2));
  EXPECT_TRUE(marked(4));
  EXPECT_FALSE(marked(1));
  EXPECT_EQ(changes->count, 0) << "loading is no change of the user";
  vector<uint32_t> shown;
  list->getTable()->rows->shownIds(shown);
  EXPECT_EQ(shown.size(), 5u);
}

TEST_F(CheckListTest, ClicksToggleIdsInOrderOfInsertion) {
  make(false);
  load({3});
  click(0);  // item 1: added
  // A new id is appended and not sorted in: 3 was loaded, 1 was clicked, and the value is 3, 1.
  EXPECT_EQ(value(), (std::vector<uint32_t>{3, 1}));
  EXPECT_EQ(changes->count, 1);
  EXPECT_TRUE(marked(1));
  click(2);  // item 3: removed
  EXPECT_EQ(value(), (std::vector<uint32_t>{1}));
  EXPECT_FALSE(marked(3));
  EXPECT_EQ(changes->count, 2);
  // Below the last row: no object, nothing.
  click(9);
  EXPECT_EQ(changes->count, 2);
}

TEST_F(CheckListTest, InvertedTicksWhatIsNotInTheList) {
  make(true);
  // Here the value lists the rows without a tick: with 2 loaded, the items 1, 3, 4 and 5 are
  // ticked.
  load({2});
  EXPECT_FALSE(marked(2));
  EXPECT_TRUE(marked(1));
  // Clicking a ticked row adds its id.
  click(0);
  EXPECT_EQ(value(), (std::vector<uint32_t>{2, 1}));
  EXPECT_FALSE(marked(1));
}

TEST_F(CheckListTest, LoadingRepaintsEveryMarkOnTheScreen) {
  make(false);
  load({1, 3});
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/checklist.ppm", std::string(ZELK_BINARY_DIR) + "/checklist.png"));
  EXPECT_GT(tickInk(shot, 0), 5);
  EXPECT_EQ(tickInk(shot, 1), 0);
  EXPECT_GT(tickInk(shot, 2), 5);
  // The new list replaces the old one, so two ticks have to vanish and one has to appear; a row
  // that was not repainted would show up in the counts.
  load({2});
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/checklist.ppm", std::string(ZELK_BINARY_DIR) + "/checklist2.png"));
  EXPECT_EQ(tickInk(shot, 0), 0);
  EXPECT_GT(tickInk(shot, 1), 5);
  EXPECT_EQ(tickInk(shot, 2), 0);
}

TEST_F(CheckListTest, DisabledListIsGreyAndTakesNoClicks) {
  make(false);
  list->setEnabled(false);
  EXPECT_FALSE(list->getTable()->getWindow()->isEnabled());
  IEnum* source = list->getTable()->getSource();
  EXPECT_EQ(source->itemTextColor(source->find(1)), CheckList::DISABLED_TEXT);
  // Windows keeps real mouse input from a disabled window, but a message sent directly still
  // reaches its procedure. The list itself has to ignore the click.
  click(0);
  EXPECT_EQ(value(), std::vector<uint32_t>{});
  EXPECT_EQ(changes->count, 0);
  list->setEnabled(true);
  EXPECT_TRUE(list->getTable()->getWindow()->isEnabled());
  // The same source object is asked again, so the colour follows the enabled state at the time of
  // the call.
  EXPECT_NE(source->itemTextColor(source->find(1)), CheckList::DISABLED_TEXT);
}

TEST_F(CheckListTest, RealClickWithXdotool) {
  ZELK_REQUIRE_TOOLS("xdotool");
  make(false);
  Point p = list->getTable()->getWindow()->clientToScreen(rowPoint(3));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return changes->count == 1; }, 3000));
  // Row 3 holds id 4.
  EXPECT_EQ(value(), (std::vector<uint32_t>{4}));
  // Leaves the pointer outside the window, which starts at 80, 80.
  shell("xdotool mousemove 5 5");
}

}  // namespace

}  // namespace checklist_test
