// The router panes over the test server's core router (the demo with the router seed):
// the Devices tab "Pallix" chosen with the mouse lists only the Pallix routers; each of the
// ten router tables, chosen with the mouse, shows the router's rows and follows rows the
// server pushes and changes while it shows; Upgrade, Force Upgrade and Reconnect send the
// commands in the order of the text (the server's transcript); the package commands send
// one request per selected row; and the interfaces' refresh rate the server sees while the
// tab shows, none after the tab is hidden (judged after a round trip).
#include "client/panes/devices_pane.h"
#include "client/panes/devices_tab_pane.h"
#include "client/panes/routers/pallix_devices_pane.h"
#include "client/panes/routers/pallix_devices_tab_pane.h"
#include "client/panes/routers/router_table_panes.h"
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/routers/core/table_refresh.h"
#include "gui/table.h"
#include "model/types/records.h"
#include "tests/client/panes/list_pane_rows.h"
#include "tests/client/panes/routers/router_test_fixture.h"
#include <chrono>
#include <thread>

using namespace routertest;

namespace {

ListPane* listTab(TabPane* pane, uint32_t i) { return dynamic_cast<ListPane*>(pane->tabAt(i)); }

size_t shownCount(ListPane* pane) {
  TableRows* rows = pane->getTable()->rows;
  rows->rebuildIfPending();
  size_t n = 0;
  for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) ++n;
  return n;
}

void selectIds(ListPane* p, const std::vector<uint32_t>& ids) {
  TableRows* rows = p->getTable()->rows;
  rows->clearSelection();
  for (uint32_t id : ids) rows->select(rows->rowOf(id));
}

// The item's command number in the menu or one of its submenus (0: none).
uint32_t commandOf(HMENU h, int32_t item, int32_t submenuAt = -1) {
  if (submenuAt >= 0) h = GetSubMenu(h, submenuAt);
  for (int i = 0; h && i < GetMenuItemCount(h); ++i)
    if (menuItemOfCommand(GetMenuItemID(h, i)) == item) return GetMenuItemID(h, i);
  return 0;
}

// The position of the item with the caption (plain ASCII), or -1.
int32_t positionOf(HMENU h, const char* caption) {
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    WCHAR text[64] = {0};
    GetMenuStringW(h, i, text, 63, MF_BYPOSITION);
    std::string narrow;
    for (const WCHAR* c = text; *c; ++c) narrow += (char)*c;
    if (narrow == caption) return i;
  }
  return -1;
}

class RouterPanesTest : public RouterPaneTest {};

TEST_F(RouterPanesTest, TheDevicesTabPallixListsOnlyThePallixRouters) {
  DevicesTabPane::newPallixPane = &newPallixDevicesTabPane;
  BaseObject* list = session->getRootList()->find(15);
  DevicesTabPane* devices = showPane(new DevicesTabPane(session, top->getWindow(), list));
  DevicesTabPane::newPallixPane = nullptr;
  ASSERT_EQ(devices->tabCount(), 5u);
  EXPECT_EQ(text(devices->getTabControl()->getTitle(2)), "Pallix");
  ASSERT_TRUE(chooseTab(devices, 2)) << "the click chose no tab";
  PallixDevicesTabPane* pallix = dynamic_cast<PallixDevicesTabPane*>(devices->tabAt(2));
  ASSERT_TRUE(pallix);
  std::vector<std::string> captions;
  for (int32_t i = 0; i < pallix->getTabControl()->getTabCount(); ++i) captions.push_back(text(pallix->getTabControl()->getTitle(i)));
  EXPECT_EQ(captions, (std::vector<std::string>{"Device", "Group", "Wireless Registration", "Simple Queue"}));
  PallixDevicesPane* routers = dynamic_cast<PallixDevicesPane*>(pallix->tabAt(0));
  ASSERT_TRUE(routers);
  // Name, Status, Version, Architecture, Board.
  ASSERT_TRUE(pump([&] { return shownCount(routers) == 1; }));
  EXPECT_EQ(panerows::shownRows(routers, {3, 4, 5, 6, 7}), (std::vector<std::string>{"core-router|connected|6.48|mipsbe|RB-demo"}));
  // A second router joins the list when the server flags it; the flag cleared, it leaves.
  control("set 15 2001 pallix=yes");
  ASSERT_TRUE(pump([&] { return shownCount(routers) == 2; }));
  control("set 15 2000 pallix=no");
  ASSERT_TRUE(pump([&] { return panerows::shownRows(routers, {3}) == std::vector<std::string>{"edge-router"}; }));
  // The registrations of every router name their router.
  ASSERT_TRUE(chooseTab(pallix, 2));
  ListPane* registrations = listTab(pallix, 2);
  ASSERT_TRUE(pump([&] { return shownCount(registrations) == 1; }));
  EXPECT_EQ(panerows::shownRows(registrations, {1, 2}), (std::vector<std::string>{"core-router|station-1"}));
}

TEST_F(RouterPanesTest, EveryRouterTableShowsTheRoutersRowsAndFollowsTheServer) {
  ZibDeviceTabPane* router = showPane(new ZibDeviceTabPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_EQ(router->tabCount(), 10u);
  const size_t rows[] = {3, 2, 2, 2, 3, 6, 1, 1, 1, 1};
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(ZIB_DEVICE_TAB_CAPTIONS[i]);
    EXPECT_EQ(text(router->getTabControl()->getTitle(i)), ZIB_DEVICE_TAB_CAPTIONS[i]);
    ASSERT_TRUE(chooseTab(router, (int32_t)i)) << "the click chose no tab";
    ListPane* table = listTab(router, i);
    ASSERT_TRUE(table);
    EXPECT_TRUE(pump([&] { return shownCount(table) == rows[i]; })) << shownCount(table);
  }
  // Rows pushed and changed while a table shows.
  ASSERT_TRUE(chooseTab(router, 0));
  ListPane* interfaces = listTab(router, 0);
  control("add 103,78,2000,20,0 id=6003 name=ether3 0x10006=s:ether3 0x10001=u:1 0x10064=u:1500");
  ASSERT_TRUE(pump([&] { return shownCount(interfaces) == 4; }));
  control("set 103,78,2000,20,0 6000 0x10064=u:9000");
  ASSERT_TRUE(pump([&] {
    std::vector<std::string> r = panerows::shownRows(interfaces, {1, 3});
    return std::find(r.begin(), r.end(), "ether1|9000") != r.end();
  }));
  std::vector<std::string> shown = panerows::shownRows(interfaces, {1, 2});
  EXPECT_NE(std::find(shown.begin(), shown.end(), "ether3|ethernet"), shown.end());
}

TEST_F(RouterPanesTest, UpgradeForceUpgradeAndReconnectSendTheirCommandsInOrder) {
  control("set 15 2001 pallix=yes !zibArch=mipsbe");
  AMirror* versions = session->mirrorOf<Version>();
  ASSERT_TRUE(versions && pump([&] { return versions->isSynced() && versions->size() == 4; }));
  PallixDevicesPane* p = showListPane(new PallixDevicesPane(session, top->getWindow()));
  ASSERT_TRUE(pump([&] { return shownCount(p) == 2; }));
  ButtonBar* bar = p->getToolbar();
  EXPECT_FALSE(bar->findItem(PallixDevicesPane::ITEM_UPGRADE)->enabled);
  selectIds(p, {2000, 2001});
  ASSERT_TRUE(pump([&] { return bar->findItem(PallixDevicesPane::ITEM_UPGRADE)->enabled; }));
  // The row menu: the versions of the router's architecture in both submenus, then Reconnect.
  Ptr<IMenu> menu(newMenu());
  TableMenuEvent build(menu, session->getDeviceMirror()->find(2000), 1);
  p->fillTableMenu(&build);
  HMENU h = menu->getHandle();
  int32_t up = positionOf(h, "Upgrade"), force = positionOf(h, "Force Upgrade");
  ASSERT_GE(up, 0);
  ASSERT_GE(force, 0);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(h, up)), 2);  // 6.49 and 6.50rc1 for mipsbe
  size_t from = received().size();
  MenuChoiceEvent forced(1953, commandOf(h, 1953, force), 0);
  p->onTableMenuCommand(&forced);
  p->fillTableMenu(&build);
  h = menu->getHandle();
  MenuChoiceEvent reconnect(PallixDevicesPane::ITEM_RECONNECT, commandOf(h, PallixDevicesPane::ITEM_RECONNECT), 0);
  p->onTableMenuCommand(&reconnect);
  // The tool bar's version list (every version): 6.48 for both.
  EXPECT_EQ(p->upgradeSelected(1950, false), 2u);
  ASSERT_TRUE(roundTrip());
  std::vector<std::string> seen;
  for (const Received& r : receivedFrom(from, {"8", "10"})) {
    std::string id, version, forceFlag;
    for (const auto& f : r.fields) {
      if (f.first == "STD_ID") id = f.second;
      if (f.first == "0x20100405") version = f.second;
      if (f.first == "0x00100404") forceFlag = f.second;
    }
    seen.push_back(r.cmd + " " + r.to + " " + id + " " + version + " " + forceFlag);
  }
  ASSERT_EQ(seen.size(), 6u) << ::testing::PrintToString(seen);
  // Upgrades go last selected first; reconnects first to last.
  EXPECT_EQ(seen[0].substr(0, 14), "8 103, 15 2001");
  EXPECT_NE(seen[0].find("6.50rc1"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[1].substr(0, 14), "8 103, 15 2000");
  EXPECT_NE(seen[1].find("6.50rc1"), std::string::npos) << seen[1];
  EXPECT_EQ(seen[2].substr(0, 14), "10 103, 15 200");
  EXPECT_NE(seen[2].find(" 2000"), std::string::npos) << seen[2];
  EXPECT_NE(seen[3].find(" 2001"), std::string::npos) << seen[3];
  EXPECT_EQ(seen[4].substr(0, 14), "8 103, 15 2001");
  EXPECT_NE(seen[4].find("6.48"), std::string::npos) << seen[4];
  EXPECT_EQ(seen[5].substr(0, 14), "8 103, 15 2000");
  // "Force Upgrade" sets the force flag, the tool bar's list does not.
  EXPECT_NE(seen[0].substr(seen[0].rfind(' ')), seen[4].substr(seen[4].rfind(' '))) << seen[0] << " / " << seen[4];
  // A version removed after the menu was built sends nothing.
  control("remove 6 1953");
  ASSERT_TRUE(pump([&] { return !session->mirrorOf<Version>()->find(1953); }));
  from = received().size();
  EXPECT_EQ(p->upgradeSelected(1953, true), 0u);
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(receivedFrom(from, {"8"}).empty());
}

TEST_F(RouterPanesTest, TheRowMenuOfARouterWithoutArchitectureHasOnlyReconnect) {
  control("set 15 2001 pallix=yes");
  PallixDevicesPane* p = showListPane(new PallixDevicesPane(session, top->getWindow()));
  ASSERT_TRUE(pump([&] { return shownCount(p) == 2; }));
  Ptr<RecordingMenu> menu(new RecordingMenu);
  TableMenuEvent build(menu, session->getDeviceMirror()->find(2001), 1);
  p->fillTableMenu(&build);
  EXPECT_EQ(menu->ids, (std::vector<int32_t>{PallixDevicesPane::ITEM_RECONNECT}));
}

TEST_F(RouterPanesTest, PackageCommandsSendOneRequestPerSelectedRow) {
  ZibPackagesPane* p = showListPane(new ZibPackagesPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(pump([&] { return shownCount(p) == 3; }));
  size_t from = received().size();
  selectIds(p, {});
  EXPECT_EQ(p->sendToSelected(ZibPackagesPane::CMD_ENABLE), 0u);
  EXPECT_FALSE(p->getToolbar()->findItem(ZibPackagesPane::ITEM_ENABLE)->enabled);
  // The operator selects two packages: a click, then a click with Ctrl.
  Table* table = p->getTable();
  bringToFront(top->getWindow());
  for (uint32_t id : {6600u, 6602u}) {
    Rect r = table->rowRect(table->rows->rowOf(id));
    Point at(r.left + 40, (r.top + r.bottom) / 2);
    if (id == 6600u)
      click(table->getWindow(), at, PACED_CLICK);
    else
      run("xdotool mousemove " + screen(table->getWindow(), at) + " sleep 0.2 keydown ctrl click 1 keyup ctrl");
  }
  ASSERT_TRUE(pump([&] { return p->selectedIds().size() == 2; }, 5000)) << p->selectedIds().size();
  ButtonBar* bar = p->getToolbar();
  ASSERT_TRUE(pump([&] { return bar->findItem(ZibPackagesPane::ITEM_UNINSTALL)->enabled; }, 5000));
  pressItem(bar, ZibPackagesPane::ITEM_UNINSTALL);
  pressItem(bar, ZibPackagesPane::ITEM_ENABLE);
  ASSERT_TRUE(roundTrip());
  std::vector<std::string> seen;
  for (const Received& r : receivedFrom(from, {"1", "2", "3", "4"}))
    for (const auto& f : r.fields)
      if (f.first == "STD_ID") seen.push_back(r.cmd + " " + r.to + " " + f.second);
  // In the table's order ("dhcp" before "system"), one request per package and command.
  EXPECT_EQ(seen, (std::vector<std::string>{"2 103, 78, 2000, 24, 23 6602", "2 103, 78, 2000, 24, 23 6600",
                                            "4 103, 78, 2000, 24, 23 6602", "4 103, 78, 2000, 24, 23 6600"}));
}

TEST_F(RouterPanesTest, InterfacesRefreshOnceASecondWhileShownAndNeverWhenHidden) {
  ZibDeviceTabPane* router = showPane(new ZibDeviceTabPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_TRUE(chooseTab(router, 0));
  const std::string getall = std::to_string(nv::CMD_GETALL), path = "103, 78, 2000, 20, 0";
  ZibTablePane* interfaces = dynamic_cast<ZibTablePane*>(router->tabAt(0));
  ASSERT_TRUE(interfaces && interfaces->getRefresh());
  // Shown: the server sees the refreshes come, three of them no faster than one a second.
  size_t from = received().size();
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(pump([&] { return countTo(from, getall, path) >= 3; }, 20000)) << countTo(from, getall, path);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 1.8) << "three refreshes came faster than one a second";
  std::cout << "interfaces: 3 refreshes in " << seconds << " s while shown" << std::endl;
  // Another tab chosen: after the tab change, two periods and a round trip, none came.
  ASSERT_TRUE(chooseTab(router, 1));
  ASSERT_TRUE(roundTrip());
  from = received().size();
  settle(2500);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(countTo(from, getall, path), 0u);
  EXPECT_FALSE(interfaces->getRefresh()->isArmed());
  // Shown again: one at once.
  from = received().size();
  ASSERT_TRUE(chooseTab(router, 0));
  ASSERT_TRUE(pump([&] { return countTo(from, getall, path) >= 1; }, 5000));
  // Gone with its tab pane: nothing more.
  closePane(router);
  ASSERT_TRUE(roundTrip());
  from = received().size();
  settle(2500);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(countTo(from, getall, path), 0u);
}

}  // namespace
