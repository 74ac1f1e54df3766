// The object reference view over the live device list of the test server (the agent of a
// device): the stored device shown, a device chosen with real input that reaches the bound
// value only when the form applies, "Edit" following the choice and opening the chosen
// device without saving it, "Edit List" opening the list's panel, a stored id that the
// list lacks, the read-only form, a refresh that keeps the user's pick, and a device that
// the server adds while the form is open.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/session_view_factories.h"

namespace object_ref_view_test {

using namespace liveviews;

namespace {

class ObjectRefViewTest : public LiveViewsTest {
protected:
  AMirror* devices = nullptr;
  Ptr<Device> device;
  Ptr<IEnum> withNone;

  void SetUp() override {
    LiveViewsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = loaded<Device>();
    // The window's copy of the server's core router.
    device = copyOf<Device>(2000);
    ASSERT_TRUE(devices && device);
    withNone = withExtraEntry(devices, 0xFFFFFFFFu, "none");
  }
  void TearDown() override {
    withNone = nullptr;
    device = nullptr;
    LiveViewsTest::TearDown();
  }
  ChoiceView* choice(ObjectRefView* v) { return static_cast<ChoiceView*>(v->getInner()); }
  std::string shown(ObjectRefView* v) { return text(choice(v)->getCombo()->getText()); }
  bool editEnabled(ObjectRefView* v) { return v->getButtons()->findItem(ObjectRefView::EDIT_ITEM)->enabled; }
  ViewLabel* caption(ObjectRefView* v) { return choice(v)->getCaption(); }
  // A real click on an item of the view's button bar, judged once the click has opened
  // something (a loaded machine may take longer than any fixed wait).
  void clickItem(ButtonBar* bar, int32_t id) {
    Rect r = bar->itemRect(id);
    Point p = bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    formtest::xdoMove(p);
    formtest::xdo("click 1");
    EXPECT_TRUE(pump([] { return !Opened::get().calls.empty(); }, 5000)) << "the click opened nothing";
    settle(100);
  }
};

TEST_F(ObjectRefViewTest, AChosenDeviceReachesTheValueOnlyOnApply) {
  device->agentID = 0xFFFFFFFFu;
  ObjectRefView* view = add(newListEditView("Agent", &device->agentID, session, devices, withNone));
  EXPECT_EQ(shown(view), "none");
  EXPECT_FALSE(view->isChanged());
  EXPECT_FALSE(editEnabled(view)) << "none is no device";
  EXPECT_EQ(caption(view)->stateColour(), GetSysColor(COLOR_WINDOWTEXT));

  ASSERT_TRUE(choose(choice(view)->getCombo(), "e"));
  ASSERT_TRUE(pump([&] { return shown(view) == "edge-router"; }, 3000)) << shown(view);
  EXPECT_TRUE(view->isChanged());
  EXPECT_EQ(caption(view)->stateColour(), BLUE);
  EXPECT_TRUE(editEnabled(view));
  EXPECT_EQ(device->agentID, 0xFFFFFFFFu) << "nothing before apply";

  // "Edit" opens the chosen device and saves nothing.
  clickItem(view->getButtons(), ObjectRefView::EDIT_ITEM);
  ASSERT_EQ(Opened::get().calls, std::vector<std::string>{"object 15 2001 from"});
  EXPECT_EQ(device->agentID, 0xFFFFFFFFu);
  EXPECT_EQ(caption(view)->stateColour(), BLUE) << "still an unsaved change";

  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(device->agentID, 2001u);
  EXPECT_FALSE(view->isChanged());
  EXPECT_EQ(caption(view)->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(ObjectRefViewTest, EditListOpensTheListsPanel) {
  device->agentID = 2003;
  ObjectRefView* view = add(newListEditView("Agent", &device->agentID, session, devices, withNone));
  EXPECT_EQ(shown(view), "switch-floor1");
  clickItem(view->getButtons(), ObjectRefView::EDIT_LIST_ITEM);
  EXPECT_EQ(Opened::get().calls, std::vector<std::string>{"panel 15"});
}

TEST_F(ObjectRefViewTest, AStoredIdTheListLacksShowsTheFirstChoiceButEnablesNothing) {
  device->agentID = 777;
  ObjectRefView* view = add(newListEditView("Agent", &device->agentID, session, devices, devices));
  EXPECT_EQ(shown(view), "ap-1") << "the first in name order";
  EXPECT_FALSE(editEnabled(view));
  view->onEdit();
  EXPECT_TRUE(Opened::get().calls.empty());
  EXPECT_EQ(view->chosenId(), 777u);
  // A device of the list chosen by the user enables "Edit".
  ASSERT_TRUE(choose(choice(view)->getCombo(), "c"));
  ASSERT_TRUE(pump([&] { return shown(view) == "core-router"; }, 3000)) << shown(view);
  EXPECT_TRUE(editEnabled(view));
  EXPECT_EQ(device->agentID, 777u);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(device->agentID, 2000u);
}

TEST_F(ObjectRefViewTest, TheReadOnlyFormShowsTheNameAndOpensTheObject) {
  device->agentID = 2009;
  ObjectRefView* view = add(newObjectNameRefView("Agent", &device->agentID, session, devices, devices));
  InfoView* info = dynamic_cast<InfoView*>(view->getInner());
  ASSERT_TRUE(info);
  EXPECT_EQ(text(info->shownText()), "server-01");
  EXPECT_EQ(view->queryInterface(IID_EDIT_VIEW), nullptr) << "no choice to follow";
  EXPECT_TRUE(editEnabled(view));
  view->onEdit();
  EXPECT_EQ(Opened::get().calls, std::vector<std::string>{"object 15 2009 from"});
  // A rename on the server reaches the name shown.
  control("set 15 2009 name=server-one");
  ASSERT_TRUE(pump([&] { return text(info->shownText()) == "server-one"; })) << text(info->shownText());
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(device->agentID, 2009u);
}

TEST_F(ObjectRefViewTest, ARefreshKeepsThePickOfTheUser) {
  device->agentID = 2003;
  ObjectRefView* view = add(newListEditView("Agent", &device->agentID, session, devices, withNone));
  // Changed elsewhere, unchanged here: the view follows.
  device->agentID = 2004;
  view->refresh();
  EXPECT_EQ(shown(view), "switch-floor2");
  EXPECT_FALSE(view->isChanged());
  ASSERT_TRUE(choose(choice(view)->getCombo(), "e"));
  ASSERT_TRUE(pump([&] { return shown(view) == "edge-router"; }, 3000));
  device->agentID = 2005;
  view->refresh();
  EXPECT_EQ(shown(view), "edge-router") << "the user's pick stays";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(device->agentID, 2001u);
}

TEST_F(ObjectRefViewTest, ADeviceTheServerAddsCanBeChosen) {
  device->agentID = 0xFFFFFFFFu;
  ObjectRefView* view = add(newListEditView("Agent", &device->agentID, session, devices, withNone));
  control("add 15 id=2100 name=zz-gateway addresses=10.9.0.1 typeID=1200");
  ASSERT_TRUE(pump([&] { return devices->find(2100) != nullptr; }));
  settle();
  ASSERT_TRUE(choose(choice(view)->getCombo(), "z"));
  ASSERT_TRUE(pump([&] { return shown(view) == "zz-gateway"; }, 3000)) << shown(view);
  EXPECT_TRUE(editEnabled(view));
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(device->agentID, 2100u);
}

}  // namespace

}  // namespace object_ref_view_test
