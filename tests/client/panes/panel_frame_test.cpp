// The "panel" windows over the test server's demo seed: a server list and a panel each in a
// top-level window of its own, one window per object (a second request raises it), the
// panel's window following the server's renaming and closing at its removal, and nothing
// for an id that names no object.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/ipane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_frame.h"
#include "gui/persist_manager.h"
#include "model/enum.h"
#include "model/types/connection_lookups.h"

using namespace panetest;

namespace {

const uint32_t NOTIFICATION_LIST = 24;
const uint32_t MAIN_PANEL = 500;

class PanelFrameTest : public PanePeerTest {
protected:
  void TearDown() override {
    releasePaneRegistry();
    PanePeerTest::TearDown();
  }
  WindowManager* windows() { return session->windowManager(); }
  IWindow* frameOf(IPane* pane) {
    IWindow* w = queryAs<IWindow>(pane, IID_WINDOW);
    while (w && w->getParent()) w = w->getParent();
    return w;
  }
};

TEST_F(PanelFrameTest, AServerListOpensOnceInAWindowOfItsOwn) {
  IPane* pane = openPanelWindow(session, top->getWindow(), NOTIFICATION_LIST);
  ASSERT_TRUE(pane);
  EXPECT_EQ(text(pane->getTitle()), "Notifications");
  IWindow* frame = frameOf(pane);
  ASSERT_TRUE(frame);
  EXPECT_NE(frame, top->getWindow()) << "a window of its own, without owner";
  EXPECT_EQ(GetWindow(frame->getHandle(), GW_OWNER), nullptr);
  EXPECT_EQ(text(frame->getText()), "Notifications");
  EXPECT_TRUE(IsWindowVisible(frame->getHandle()));
  EXPECT_EQ(windows()->size(), 1u);
  EXPECT_TRUE(windows()->activate(PANEL_WINDOW_KIND, NOTIFICATION_LIST, false));

  // Again: the same window and pane, raised.
  SetForegroundWindow(top->getWindow()->getHandle());
  settle();
  EXPECT_EQ(openPanelWindow(session, nullptr, NOTIFICATION_LIST), pane);
  EXPECT_EQ(windows()->size(), 1u);
  EXPECT_TRUE(pump([&] { return GetForegroundWindow() == frame->getHandle(); }, 5000));
}

TEST_F(PanelFrameTest, APanelWindowFollowsTheServersNameAndRemoval) {
  // The program's session holds the panels from the login on; this one loads them now.
  Ptr<IEnum> choices(panelContentChoices(session));
  ASSERT_TRUE(choices);
  ASSERT_TRUE(pump([&] { return choices->find(MAIN_PANEL) != nullptr; }));
  IPane* pane = openPanelWindow(session, nullptr, MAIN_PANEL);
  ASSERT_TRUE(pane);
  IWindow* frame = frameOf(pane);
  ASSERT_TRUE(frame);
  EXPECT_EQ(text(frame->getText()), "Main");

  control("set 59 500 name=Dashboard");
  EXPECT_TRUE(pump([&] { return text(frame->getText()) == "Dashboard"; })) << text(frame->getText());

  HWND handle = frame->getHandle();
  control("remove 59 500");
  EXPECT_TRUE(pump([&] { return windows()->size() == 0; }));
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(windows()->activate(PANEL_WINDOW_KIND, MAIN_PANEL, false));
}

TEST_F(PanelFrameTest, AnIdThatNamesNothingOpensNothing) {
  EXPECT_EQ(openPanelWindow(session, nullptr, 987654), nullptr);
  EXPECT_EQ(windows()->size(), 0u);
  EXPECT_EQ(openPanelWindow(nullptr, nullptr, NOTIFICATION_LIST), nullptr);
}

}  // namespace
