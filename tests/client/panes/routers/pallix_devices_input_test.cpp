// The router commands of "Pallix Devices" as the operator gives them, with the real mouse
// and keyboard against the test server: two routers selected with a click and a Ctrl+click,
// the tool bar's "Upgrade" pressed and a version chosen from its list; a right click on a
// selected row and "Force Upgrade" with a version of the router's architecture; a right
// click and "Reconnect". The server's transcript holds the commands in that order: the
// upgrades for the last selected router first, the reconnects first to last.
#include "client/panes/routers/pallix_devices_pane.h"
#include "gui/table.h"
#include "model/types/records.h"
#include "tests/client/menu_picker.h"
#include "tests/client/panes/routers/router_test_fixture.h"

using namespace routertest;
using clienttest::MenuPicker;

namespace {

const uint32_t EDGE_ROUTER = 2001;

class PallixDevicesInputTest : public RouterPaneTest {
protected:
  PallixDevicesPane* pane = nullptr;

  size_t shown() {
    TableRows* rows = pane->getTable()->rows;
    rows->rebuildIfPending();
    size_t n = 0;
    for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) ++n;
    return n;
  }
  bool onlySelected(uint32_t id) {
    vector<uint32_t> ids = pane->selectedIds();
    return ids.size() == 1 && ids[0] == id;
  }
  Point rowPoint(uint32_t id) {
    Table* table = pane->getTable();
    Rect r = table->rowRect(table->rows->rowOf(id));
    return Point(r.left + 60, (r.top + r.bottom) / 2);
  }
  // A click on the first router, a Ctrl+click on the second: both selected.
  void selectBoth() {
    Table* table = pane->getTable();
    bringToFront(top->getWindow());
    ASSERT_TRUE(clickUntil(table->getWindow(), rowPoint(CORE_ROUTER),
                           [&] { return onlySelected(CORE_ROUTER); }))
        << "the click selected no router";
    run("xdotool mousemove " + screen(table->getWindow(), rowPoint(EDGE_ROUTER)) +
        " sleep 0.2 keydown ctrl click 1 keyup ctrl");
    ASSERT_TRUE(pump([&] { return pane->selectedIds().size() == 2; }, 5000)) << pane->selectedIds().size();
  }
  // A right click on the router's row, then the entries of its menu by the mouse.
  void rowMenu(uint32_t id, const std::vector<std::string>& entries, const std::function<bool()>& effect,
               std::vector<std::string>* offered = nullptr) {
    MenuPicker pick(entries);
    bringToFront(top->getWindow());
    run("xdotool mousemove " + screen(pane->getTable()->getWindow(), rowPoint(id)) + " sleep 0.2 click 3");
    ASSERT_TRUE(pump([&] { return pick.done() && effect(); }, 15000))
        << "the row menu did not answer; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
    if (offered) *offered = pick.lastSeen();
  }
  // The upgrades (8) and reconnects (10) received from the index on, after a round trip:
  // "command device version force" ("" for what the message does not carry).
  std::vector<std::string> commandsFrom(size_t from) {
    std::vector<std::string> out;
    for (const Received& r : receivedFrom(from, {"8", "10"})) {
      std::string id, version, force;
      for (const auto& f : r.fields) {
        if (f.first == "STD_ID") id = f.second;
        if (f.first == "0x20100405") version = f.second.size() >= 2 ? f.second.substr(1, f.second.size() - 2) : f.second;
        if (f.first == "0x00100404") force = f.second;
      }
      EXPECT_EQ(r.to, "103, 15") << r.body;
      out.push_back(r.cmd + " " + id + " " + version + " " + force);
    }
    return out;
  }
};

TEST_F(PallixDevicesInputTest, UpgradeForceUpgradeAndReconnectByMouseSendTheCommandsInOrder) {
  control("set 15 2001 pallix=yes !zibArch=demo32");
  AMirror* versions = session->mirrorOf<Version>();
  ASSERT_TRUE(versions && pump([&] { return versions->isSynced() && versions->size() == 4; }));
  pane = showListPane(new PallixDevicesPane(session, top->getWindow()));
  ASSERT_TRUE(pump([&] { return shown() == 2; }));
  ButtonBar* bar = pane->getToolbar();
  EXPECT_FALSE(bar->findItem(PallixDevicesPane::ITEM_UPGRADE)->enabled) << "no router selected yet";
  selectBoth();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pump([&] { return bar->findItem(PallixDevicesPane::ITEM_UPGRADE)->enabled; }, 5000));

  // "Upgrade" on the tool bar: every version offered; "6.48" chosen.
  size_t from = received().size();
  {
    MenuPicker pick({"6.48"});
    pressItem(bar, PallixDevicesPane::ITEM_UPGRADE);
    ASSERT_TRUE(pump([&] { return pick.done() && receivedFrom(from, {"8"}).size() == 2; }, 15000))
        << "the version list did not answer; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
  }
  // The row menu of a selected router: "Force Upgrade", then "Reconnect".
  rowMenu(EDGE_ROUTER, {"Force Upgrade", "6.50rc1"}, [&] { return receivedFrom(from, {"8"}).size() == 4; });
  if (HasFatalFailure()) return;
  EXPECT_EQ(pane->selectedIds().size(), 2u) << "the right click kept the selection";
  rowMenu(CORE_ROUTER, {"Reconnect"}, [&] { return receivedFrom(from, {"10"}).size() == 2; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(roundTrip());
  std::vector<std::string> seen = commandsFrom(from);
  // Upgrades: the last selected router first; the force flag only from "Force Upgrade".
  // Reconnects: first to last, with the device's fields and no version.
  ASSERT_EQ(seen.size(), 6u) << ::testing::PrintToString(seen);
  EXPECT_EQ(seen[0], "8 2001 6.48 false");
  EXPECT_EQ(seen[1], "8 2000 6.48 false");
  EXPECT_EQ(seen[2], "8 2001 6.50rc1 true");
  EXPECT_EQ(seen[3], "8 2000 6.50rc1 true");
  EXPECT_EQ(seen[4], "10 2000  ");
  EXPECT_EQ(seen[5], "10 2001  ");
  std::vector<Received> reconnects = receivedFrom(from, {"10"});
  ASSERT_EQ(reconnects.size(), 2u);
  EXPECT_TRUE(reconnects[0].has("0x001003ea", "true")) << reconnects[0].body;
  EXPECT_NE(reconnects[0].body.find("core-router"), std::string::npos) << "the device's fields go along";
}

// A router without an architecture: its row menu offers "Reconnect" and no upgrade.
TEST_F(PallixDevicesInputTest, ARouterWithoutArchitectureIsOnlyReconnectedFromItsRowMenu) {
  control("set 15 2001 pallix=yes");
  pane = showListPane(new PallixDevicesPane(session, top->getWindow()));
  ASSERT_TRUE(pump([&] { return shown() == 2; }));
  bringToFront(top->getWindow());
  ASSERT_TRUE(clickUntil(pane->getTable()->getWindow(), rowPoint(EDGE_ROUTER),
                         [&] { return onlySelected(EDGE_ROUTER); }));
  size_t from = received().size();
  std::vector<std::string> offered;
  rowMenu(EDGE_ROUTER, {"Reconnect"}, [&] { return receivedFrom(from, {"10"}).size() == 1; }, &offered);
  if (HasFatalFailure()) return;
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Upgrade"), 0) << ::testing::PrintToString(offered);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Force Upgrade"), 0);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(commandsFrom(from), (std::vector<std::string>{"10 2001  "}));
}

}  // namespace
