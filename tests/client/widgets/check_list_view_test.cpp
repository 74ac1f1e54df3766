// The check list view over the live device list of the test server (the devices of a device
// group): the group's devices ticked, a real click that ticks one more and reaches the
// group only when the form applies, "Edit List" opening the devices' panel, the inverted
// form without a button, and a device that the server adds while the form is open.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/session_view_factories.h"

using namespace liveviews;

namespace {

class CheckListViewTest : public LiveViewsTest {
protected:
  AMirror* devices = nullptr;
  Ptr<DeviceGroup> group;

  void SetUp() override {
    LiveViewsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = loaded<Device>();
    group = copyOf<DeviceGroup>(1990);
    ASSERT_TRUE(devices && group);
  }
  void TearDown() override {
    group = nullptr;
    LiveViewsTest::TearDown();
  }
  // A real click on the row of the id (rows stand in name order).
  void clickRow(CheckListView* view, uint32_t id) {
    Table* t = view->getCheckList()->getTable();
    vector<uint32_t> shown;
    t->rows->shownIds(shown);
    int row = 0;
    while (row < (int)shown.size() && shown[row] != id) ++row;
    ASSERT_LT(row, (int)shown.size()) << id << " is no row";
    Point p = t->getWindow()->clientToScreen(Point(60, t->headerHeight() + Table::ROW_HEIGHT * row + 7));
    formtest::xdoMove(p);
    formtest::xdo("click 1");
    settle(200);
  }
  std::vector<uint32_t> ids(const vector<uint32_t>& v) { return std::vector<uint32_t>(v.begin(), v.end()); }
};

TEST_F(CheckListViewTest, ATickedDeviceReachesTheGroupOnlyOnApply) {
  ASSERT_EQ(ids(group->deviceIDs), (std::vector<uint32_t>{2000, 2001, 2003}));
  CheckListView* view = add(newListButtonView("Devices", &group->deviceIDs, devices, 8, session, 15));
  CheckList* list = view->getCheckList();
  ASSERT_TRUE(list && view->getPane() && view->getButtons());
  EXPECT_EQ(list->getTable()->getWindow()->getParent(), view->getPane()->getWindow());
  for (uint32_t id : {2000u, 2001u, 2003u}) EXPECT_TRUE(list->isTicked(id)) << id;
  EXPECT_FALSE(list->isTicked(2002));
  EXPECT_FALSE(view->isChanged());

  clickRow(view, 2002);
  ASSERT_TRUE(pump([&] { return list->isTicked(2002); }, 3000));
  EXPECT_TRUE(view->isChanged());
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(ids(group->deviceIDs), (std::vector<uint32_t>{2000, 2001, 2003})) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(ids(group->deviceIDs), (std::vector<uint32_t>{2000, 2001, 2003, 2002}));
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));

  Rect r = view->getButtons()->itemRect(CheckListView::EDIT_LIST_ITEM);
  formtest::xdoMove(view->getButtons()->getWindow()->clientToScreen(Point((r.left + r.right) / 2, r.top + 5)));
  formtest::xdo("click 1");
  ASSERT_TRUE(pump([&] { return !Opened::get().calls.empty(); }, 3000));
  EXPECT_EQ(Opened::get().calls, std::vector<std::string>{"panel 15"});
}

TEST_F(CheckListViewTest, InvertedWithoutPanelTicksEverythingTheValueLacks) {
  vector<uint32_t> excluded;
  CheckListView* view =
      add(newInvertedListButtonView("Not notified", &excluded, devices, 6, session, CheckListView::NO_PANEL));
  CheckList* list = view->getCheckList();
  ASSERT_TRUE(list);
  EXPECT_EQ(view->getPane(), nullptr);
  EXPECT_EQ(view->getButtons(), nullptr);
  EXPECT_TRUE(view->isInverted());
  for (BaseObject* d = devices->next(nullptr); d; d = devices->next(d)) EXPECT_TRUE(list->isTicked(d->getId()));
  clickRow(view, 2000);
  ASSERT_TRUE(pump([&] { return !list->isTicked(2000); }, 3000));
  EXPECT_TRUE(excluded.empty()) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(ids(excluded), std::vector<uint32_t>{2000});
}

TEST_F(CheckListViewTest, ADeviceTheServerAddsAppearsUnticked) {
  CheckListView* view = add(newListButtonView("Devices", &group->deviceIDs, devices, 8, session, 15));
  Table* table = view->getCheckList()->getTable();
  control("add 15 id=2100 name=new-switch addresses=10.1.0.20 typeID=1201");
  ASSERT_TRUE(pump([&] {
    vector<uint32_t> shown;
    table->rows->shownIds(shown);
    return shown.contains(2100);
  }));
  EXPECT_FALSE(view->getCheckList()->isTicked(2100));
  EXPECT_FALSE(view->isChanged()) << "a new row is no change of the user";
}

}  // namespace
