// The panel's property window over the test server's demo seed on the test's display: a
// panel created, renamed and locked through the window as the server's transcript shows,
// its dashboard live in the window, and no "Locked" row for a panel that has an admin.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/panes/panel_view.h"
#include "client/windows/panel_window.h"
#include "gui/checkbox.h"
#include "gui/form.h"
#include "message/vocabulary.h"
#include "model/types/panel.h"

using namespace panetest;

namespace {

const uint32_t PANEL_LIST = 59, MAIN = 500;

// Fixture whose tests start with the panel mirror already loaded, so they can create, walk and
// find panels in it straight away.
class PanelWindowTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before the session is used.
    if (IsSkipped() || HasFatalFailure()) return;
    panels = session->mirrorOf<Panel>();
    ASSERT_TRUE(panels && pump([&] { return panels->isSynced(); }));
  }
  // Clicks with real input, 6 pixels from the box's left edge at half its height, then waits until
  // the view counts as changed. A failed ASSERT leaves only this helper; the calling test runs on.
  void clickCheck(ObjectWindow* w, const char* caption) {
    CheckView* v = dynamic_cast<CheckView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), caption));
    ASSERT_TRUE(v) << caption;
    IWindow* box = v->getCheckBox()->getWindow();
    clickAt(box, Point(6, box->getClientRect().height() / 2));
    ASSERT_TRUE(pump([&] { return v->isChanged(); }, 5000));
  }

  AMirror* panels = nullptr;
};

TEST_F(PanelWindowTest, APanelCreatedRenamedAndLockedThroughItsWindow) {
  // Created: "Add" in the panels list opens the window of a new panel.
  Ptr<BaseObject> fresh(panels->create());
  Ptr<ObjectArray> array(new ObjectArray(fresh));
  // A new panel is not in the mirror yet, so it is opened as an object, not by id as the later
  // windows are.
  PanelWindow* w = dynamic_cast<PanelWindow*>(opener->open(panels, array, top.get()));
  ASSERT_TRUE(w);
  settle(100);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Panel");
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()),
            (std::vector<std::string>{"Name", "Admin", "Locked", "Title Bars"}));
  EXPECT_FALSE(w->getDashboard()) << "a panel not yet on the server shows no dashboard";
  type(dynamic_cast<EditView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "Name")), "Operations");
  // Taken before the press, so that only commands received after this point are examined.
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w)) << text(w->getStatusText());
  std::vector<Received> adds = commandsFrom(from, "103, 59", nv::CMD_ADDOBJ);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_TRUE(adds[0].has("STD_NAME", "\"Operations\"") || adds[0].has("STD_NAME", "Operations")) << adds[0].body;
  uint32_t id = 0;
  // The new panel's id is found by its name, and the search repeats until the mirror holds the
  // panel; 0 means not found yet.
  ASSERT_TRUE(pump([&] {
    for (BaseObject* o = panels->next(nullptr); o; o = panels->next(o))
      if (o->name == "Operations") id = o->getId();
    return id != 0;
  }));

  // Renamed.
  w = open<PanelWindow>(panels, {id});
  ASSERT_TRUE(w);
  // Keeps the window object alive while w is still used, even after Ok closes the window.
  Ptr<ObjectWindow> hold(w);
  EXPECT_TRUE(w->getDashboard()) << "the panel's own dashboard, live";
  type(dynamic_cast<EditView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "Name")), "Operations floor");
  EXPECT_TRUE(oneFieldSet(okAndSent(w), PANEL_LIST, id, "STD_NAME"));
  EXPECT_EQ(serverField(PANEL_LIST, id, "name"), "Operations floor");

  // Locked.
  w = open<PanelWindow>(panels, {id});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> again(w);
  clickCheck(w, "Locked");
  // The click must send this one field and leave the name set earlier out of the command.
  EXPECT_TRUE(oneFieldSet(okAndSent(w), PANEL_LIST, id, "104e22"));
  EXPECT_EQ(serverField(PANEL_LIST, id, "locked"), "true");
}

TEST_F(PanelWindowTest, ThePanelOfAnAdminHasNoLockedRow) {
  control("set 59 500 admin=\"ops\"");
  // The window is opened from the mirror's panel, so the admin must have arrived there first.
  ASSERT_TRUE(pump([&] { return static_cast<Panel*>(panels->find(MAIN))->admin == "ops"; }));
  PanelWindow* w = open<PanelWindow>(panels, {MAIN});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()), (std::vector<std::string>{"Name", "Admin", "Title Bars"}));
  PanelView* dashboard = dynamic_cast<PanelView*>(w->getDashboard());
  ASSERT_TRUE(dashboard);
  EXPECT_EQ(text(dashboard->getTitle()), "Main");
  // Leaving out the "Locked" row must not itself count as a change to the panel.
  expectOkSendsNothing(w);
}

}  // namespace
