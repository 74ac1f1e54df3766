// The fixture of the router pane tests: the demo seed with the router seed on top
// (every table of the core router 2000), the core router made a connected Pallix router,
// a wide frame so that the router tabs show side by side, and choosing tabs with the mouse.
#pragma once
#include "client/panes/tab_pane.h"
#include "gui/tabbedpane.h"
#include "tests/client/panes/pane_peer_fixture.h"

namespace routertest {

using namespace panetest;

const uint32_t CORE_ROUTER = 2000;

class RouterPaneTest : public PanePeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    return {"--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/routers.seed", "--control",
            "set 15 2000 pallix=yes secureMode=yes !zibConnected=yes !zibStatus=connected !zibVersion=6.48 "
            "!zibArch=demo32 !zibBoard=board-demo !zibUpgradeStatus=none"};
  }
  void SetUp() override {
    PanePeerTest::SetUp();
    if (HasFatalFailure()) return;
    IWindow* w = top->getWindow();
    Rect at(20, 20, 20 + 1200, 20 + 700);
    w->setRect(nullptr, &at, 0);
    w->layout();
    settle(100);
  }
  // Clicks the tab's caption until the tab pane shows it.
  bool chooseTab(TabPane* pane, int32_t index) {
    TabbedPane* tabs = pane->getTabControl();
    top->getWindow()->layout();
    top->getWindow()->update();
    settle(50);
    const vector<Rect>& rects = tabs->getTabRects();
    if (index >= (int32_t)rects.size()) return false;
    Rect r = rects[index];
    bringToFront(top->getWindow());
    return clickUntil(tabs->getWindow(), Point((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                      [&] { return pane->getActiveIndex() == index; });
  }
  // The requests of the command to the path received from the index on.
  size_t countTo(size_t from, const std::string& cmd, const std::string& to) {
    size_t n = 0;
    std::vector<Received> all = received();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].cmd == cmd && all[i].to == to) ++n;
    return n;
  }
};

}  // namespace routertest
