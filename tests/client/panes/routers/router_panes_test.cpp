// The router panes over the test server's core router (the demo with the router seed):
// the Devices tab "Pallix" chosen with the mouse lists only the Pallix routers; each of the
// ten router tables, chosen with the mouse, shows the router's rows and follows rows the
// server pushes and changes while it shows; Upgrade, Force Upgrade and Reconnect send the
// commands in the order the routers expect (the server's transcript); the package commands send
// one request per selected row; and the interfaces' refresh rate the server sees while the
// tab shows, none after the tab is hidden (judged after a round trip); the MAC cells of the
// ARP, neighbour, lease and registration tables name the manufacturer (checked against the
// IEEE registry of Debian's ieee-data) while the server configuration asks for it.
#include "client/panes/devices_pane.h"
#include "client/panes/devices_tab_pane.h"
#include "client/panes/routers/pallix_devices_pane.h"
#include "client/panes/routers/pallix_devices_tab_pane.h"
#include "client/panes/routers/router_table_panes.h"
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/routers/core/table_refresh.h"
#include "client/panes/pane_openers.h"
#include "gui/table.h"
#include "model/types/records.h"
#include "tests/client/client_test_util.h"
#include "tests/client/menu_picker.h"
#include "tests/client/panes/list_pane_probe.h"
#include "tests/client/panes/list_pane_rows.h"
#include "tests/client/panes/routers/router_test_fixture.h"
#include <chrono>
#include <fstream>
#include <thread>

using namespace routertest;
using clienttest::EventCounter;
using clienttest::MenuPicker;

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

// The organisation registered for the 24-bit prefix ("00-00-0C") in the IEEE registry that
// Debian's ieee-data installs; empty when not found.
std::string registeredVendor(const std::string& prefix) {
  std::ifstream in("/usr/share/ieee-data/oui.txt");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix + "   (hex)", 0) == 0) {
      std::string name = line.substr(line.find("(hex)") + 5);
      name.erase(0, name.find_first_not_of(" \t"));
      while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
      return name;
    }
  return std::string();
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
  EXPECT_EQ(panerows::shownRows(routers, {3, 4, 5, 6, 7}), (std::vector<std::string>{"core-router|connected|6.48|demo32|board-demo"}));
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

// The MAC cells of the router tables name the address's manufacturer as the server
// configuration asks: the vendor's first ten characters without blanks and the last three
// bytes, the whole address and the registered name in the tool tip; the plain address once
// the configuration turns the names off.
TEST_F(RouterPanesTest, MacCellsNameTheManufacturerAsTheConfigurationAsks) {
  const std::string vendor = registeredVendor("00-00-0C");
  ASSERT_FALSE(vendor.empty()) << "ieee-data lists 00-00-0C";
  std::string shortName;
  for (char c : vendor)
    if (c != ' ') shortName += c;
  shortName.resize(10);
  struct Case {
    const char* table;
    ListPane* (*make)(Session*, IWindow*);
    const char* add;
    uint32_t id;
    uint32_t column;
    const char* bytes;
  } cases[] = {
      {"Arp", [](Session* s, IWindow* w) -> ListPane* { return new ZibArpsPane(s, w, CORE_ROUTER); },
       "add 103,78,2000,20,8 id=6510 0x1=u:10.1.0.9 0x2=r:00000C0000A1 0x3=u:6000", 6510, 2, "A1"},
      {"Neighbor", [](Session* s, IWindow* w) -> ListPane* { return new ZibNeighborsPane(s, w, CORE_ROUTER); },
       "add 103,78,2000,10,1 id=6210 0x1=u:10.1.0.9 0x2=r:00000C0000A2 0x6=s:lab-switch", 6210, 3, "A2"},
      {"Dhcp Lease", [](Session* s, IWindow* w) -> ListPane* { return new ZibDhcpLeasesPane(s, w, CORE_ROUTER); },
       "add 103,78,2000,23,1 id=6910 0x65=u:192.168.88.40 0x64=r:00000C0000A3 0x68=u:4", 6910, 2, "A3"},
      {"Registration", [](Session* s, IWindow* w) -> ListPane* { return new ZibRegistrationsPane(s, w, CORE_ROUTER); },
       "add 103,78,2000,88,1 id=6720 0x1=r:00000C0000A4 0x2=u:6002 0x21=s:station-2", 6720, 3, "A4"},
  };
  std::vector<std::pair<ListPane*, const Case*>> panes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ListPane* pane = showListPane(c.make(session, top->getWindow()));
    control(c.add);
    ASSERT_TRUE(pump([&] { return pane->getMirror()->find(c.id) != nullptr; }));
    TableCell* cell = pane->getTable()->rows->header->column(pane->getTable()->rows->header->fixedColumns + c.column)->cell;
    BaseObject* row = pane->getMirror()->find(c.id);
    EXPECT_EQ(text(cell->text(row)), shortName + ":00:00:" + c.bytes);
    EXPECT_EQ(text(cell->toolTipText(row)), std::string("00:00:0C:00:00:") + c.bytes + " - " + vendor);
    panes.push_back({pane, &c});
  }
  control("set 3 100 resolveMACAddressManufacturer=no");
  ASSERT_TRUE(pump([&] { return !session->getConfig()->resolveMACAddressManufacturer; }));
  for (const auto& p : panes) {
    SCOPED_TRACE(p.second->table);
    TableCell* cell = p.first->getTable()->rows->header->column(p.first->getTable()->rows->header->fixedColumns + p.second->column)->cell;
    EXPECT_EQ(text(cell->text(p.first->getMirror()->find(p.second->id))), std::string("00:00:0C:00:00:") + p.second->bytes);
  }
}

TEST_F(RouterPanesTest, UpgradeForceUpgradeAndReconnectSendTheirCommandsInOrder) {
  control("set 15 2001 pallix=yes !zibArch=demo32");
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
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(h, up)), 2);  // 6.49 and 6.50rc1 for demo32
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

// The routes carry only their "disabled" and "dynamic" marks, so no route is added or opened:
// the tab offers Remove and Enable/Disable on its tool bar and in the row menu, a double click
// on a row opens nothing, and the marks show in the "Flag" column alone.
TEST_F(RouterPanesTest, TheRoutesOfferOnlyWhatWorksThere) {
  static int opened = 0;
  opened = 0;
  PaneOpeners::openObjects = [](Session*, AMirror*, ObjectArray*, IWindow*) { ++opened; };
  ZibDeviceTabPane* router = showPane(new ZibDeviceTabPane(session, top->getWindow(), CORE_ROUTER));
  ASSERT_EQ(text(router->getTabControl()->getTitle(2)), "Route");
  ASSERT_TRUE(chooseTab(router, 2));
  ListPane* routes = listTab(router, 2);
  ASSERT_TRUE(dynamic_cast<ZibRoutesPane*>(routes));
  ASSERT_TRUE(pump([&] { return shownCount(routes) == 2; }));
  EXPECT_EQ(paneCommands(routes), (std::vector<int32_t>{ListPane::ITEM_REMOVE, ListPane::ITEM_ENABLE_GAP,
                                                        ListPane::ITEM_ENABLE, ListPane::ITEM_DISABLE}));
  EXPECT_EQ(paneColumns(routes), (std::vector<std::pair<std::string, int32_t>>{{"", 32}}));
  TableCell* flags = routes->getTable()->rows->header->column(routes->getTable()->rows->header->fixedColumns)->cell;
  EXPECT_EQ(text(flags->text(routes->getMirror()->find(6400))), "D - dynamic");

  // A double click on a row: the table takes it, nothing opens.
  Table* table = routes->getTable();
  Ptr<EventCounter> activations(new EventCounter);
  Ptr<IBase> watch(subscribe(table->activateEvent(), activations.get()));
  Rect r = table->rowRect(table->rows->rowOf(6400));
  Point at(r.left + 10, (r.top + r.bottom) / 2);
  bringToFront(top->getWindow());
  run("xdotool mousemove " + screen(table->getWindow(), at) + " sleep 0.2 click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pump([&] { return activations->fired > 0; }, 10000)) << "the double click did not reach the table";
  settle(200);
  EXPECT_EQ(opened, 0) << "a route was opened";

  // The row menu, answered with the mouse: "Remove" and "Disable", no "Add" or "Settings".
  size_t from = received().size();
  {
    MenuPicker pick({"Disable"});
    bringToFront(top->getWindow());
    run("xdotool mousemove " + screen(table->getWindow(), at) + " sleep 0.2 click 3");
    ASSERT_TRUE(pump([&] { return pick.done() && !receivedFrom(from, {std::to_string(nv::CMD_SETOBJ)}).empty(); },
                     15000))
        << "the row menu did not answer; last menu seen: " << ::testing::PrintToString(pick.lastSeen());
    EXPECT_EQ(pick.lastSeen(), (std::vector<std::string>{"Remove", "Disable"}));
  }
  std::vector<Received> sent = receivedFrom(from, {std::to_string(nv::CMD_SETOBJ)});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, "103, 78, 2000, 44, 21");
  EXPECT_TRUE(sent[0].has("STD_ID", "6400")) << sent[0].body;
  PaneOpeners::openObjects = nullptr;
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
