// The "Devices" tab pane over the test server's demo seed: its tabs and registration for
// lists of "Device", the device types tab (the server's order, reordered through the
// server, by name once the operator leaves that order) and the MAC mappings tab (rows,
// columns sorted by MAC, the filter by source type, and "Refresh" by its button and its
// keys, each one request without an answer awaited).
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/device_types_pane.h"
#include "client/panes/devices_pane.h"
#include "client/panes/devices_tab_pane.h"
#include "client/panes/mac_mappings_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "model/types/device.h"
#include "model/types/rules.h"
#include <algorithm>

using namespace panetest;

namespace {

std::vector<std::string> columnTitles(ListPane* p) {
  std::vector<std::string> out;
  TableHeader* header = p->getTable()->rows->header;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i) out.push_back(text(header->column(i)->title));
  return out;
}

std::vector<std::string> shownNames(ListPane* p) {
  TableRows* rows = p->getTable()->rows;
  rows->rebuildIfPending();
  std::vector<std::string> out;
  for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) out.push_back(text(r->object->name));
  return out;
}

std::vector<uint32_t> shownIds(ListPane* p) {
  TableRows* rows = p->getTable()->rows;
  rows->rebuildIfPending();
  std::vector<uint32_t> out;
  for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) out.push_back(r->id());
  return out;
}

class DevicesTabPaneTest : public PanePeerTest {
protected:
  uint32_t refreshes() { return (uint32_t)std::stoul(control("command-count 30")); }
};

TEST_F(DevicesTabPaneTest, TheTabsAndTheRegistrationForDevice) {
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  Ptr<PaneRegistry> registry(new PaneRegistry);
  registerDevicesTabPane(registry);
  EXPECT_TRUE(registry->isListed("Device"));
  BaseObject* list = session->getRootList()->find(15);
  ASSERT_TRUE(list);
  DevicesTabPane* pane = dynamic_cast<DevicesTabPane*>(registry->createPane(session, top->getWindow(), list));
  ASSERT_TRUE(pane);
  showPane(pane);
  EXPECT_EQ(text(pane->getTitle()), "Devices");
  std::vector<std::string> tabs;
  for (int32_t i = 0; i < pane->getTabControl()->getTabCount(); ++i) tabs.push_back(text(pane->getTabControl()->getTitle(i)));
  EXPECT_EQ(tabs, (std::vector<std::string>{"List", "Tree", "Types", "Mac Mappings"}));
  ASSERT_EQ(pane->tabCount(), 4u);
  DevicesPane* listTab = dynamic_cast<DevicesPane*>(pane->tabAt(0));
  DevicesPane* treeTab = dynamic_cast<DevicesPane*>(pane->tabAt(1));
  ASSERT_TRUE(listTab && treeTab);
  EXPECT_FALSE(listTab->isTree());
  EXPECT_TRUE(treeTab->isTree());
  EXPECT_TRUE(dynamic_cast<DeviceTypesPane*>(pane->tabAt(2)));
  EXPECT_TRUE(dynamic_cast<MacMappingsPane*>(pane->tabAt(3)));
  EXPECT_EQ(shownIds(listTab).size(), 32u);
  // The other registrations of the family: the types and groups panes are not listed.
  Ptr<PaneRegistry> standard(new PaneRegistry);
  registerStandardPanes(standard);
  EXPECT_TRUE(standard->isListed("Device"));
  EXPECT_TRUE(standard->isListed("Tool"));
  EXPECT_FALSE(standard->isListed("Device Type"));
  EXPECT_FALSE(standard->isListed("Device Group"));
  EXPECT_TRUE(standard->factoryOf("Device Type"));
  EXPECT_TRUE(standard->factoryOf("Device Group"));
}

TEST_F(DevicesTabPaneTest, TheDeviceTypesInTheServersOrderThenByName) {
  AMirror* types = session->mirrorOf<DeviceType>();
  ASSERT_TRUE(pump([&] { return types->isSynced(); }));
  DeviceTypesPane* p = showPane(new DeviceTypesPane(session, top.get(), nullptr));
  EXPECT_EQ(text(p->getTitle()), "Device Types");
  EXPECT_EQ(p->getFlags(), 0xDFu);
  EXPECT_EQ(columnTitles(p), (std::vector<std::string>{"", "Name", "Notes"}));
  EXPECT_TRUE(p->getTable()->rows->strictOrdering);
  EXPECT_EQ(shownNames(p), (std::vector<std::string>{"Router", "Switch", "Server", "Printer", "Access Point"}));
  // Moved by the server: the rows follow its order.
  control("move 14 1204 1200");
  ASSERT_TRUE(pump([&] { return shownNames(p).front() == "Access Point"; }));
  // Out of the server's order (the row-number column's header clicked) the rows go by
  // name, ascending (not by the flag column).
  p->getTable()->rows->clickHeader(0);
  EXPECT_FALSE(p->getTable()->rows->strictOrdering);
  EXPECT_EQ(shownNames(p), (std::vector<std::string>{"Access Point", "Printer", "Router", "Server", "Switch"}));
}

TEST_F(DevicesTabPaneTest, TheMacMappingsSortedByMacAndRefreshedOnRequest) {
  AMirror* mappings = session->mirrorOf<MacMapping>();
  ASSERT_TRUE(pump([&] { return mappings->isSynced(); }));
  control("add 62 id=1987 name=\"\" address=10.3.0.10 mac=000000000001 sourceDeviceID=2022 sourceType=6");
  ASSERT_TRUE(pump([&] { return mappings->size() == 3; }));
  MacMappingsPane* p = showPane(new MacMappingsPane(session, top.get(), nullptr));
  EXPECT_EQ(text(p->getTitle()), "Mac Mappings");
  EXPECT_EQ(p->getFlags(), 0u);
  EXPECT_EQ(columnTitles(p), (std::vector<std::string>{"", "Address", "MAC", "Source Device", "Source Type"}));
  // By MAC, ascending: the order of the MAC column's cells.
  TableHeader* header = p->getTable()->rows->header;
  TableCell* mac = header->column(header->fixedColumns + 2)->cell;
  std::vector<uint32_t> byMac = {1985, 1986, 1987};
  std::sort(byMac.begin(), byMac.end(),
            [&](uint32_t a, uint32_t b) { return mac->less(mappings->find(a), mappings->find(b)); });
  EXPECT_EQ(shownIds(p), byMac);
  EXPECT_NE(byMac, (std::vector<uint32_t>{1987, 1986, 1985})) << "not descending";
  TableCell* device = header->column(header->fixedColumns + 3)->cell;
  TableCell* type = header->column(header->fixedColumns + 4)->cell;
  EXPECT_EQ(text(device->text(mappings->find(1985))), "core-router");
  EXPECT_EQ(text(type->text(mappings->find(1985))), "local arp");
  EXPECT_EQ(text(type->text(mappings->find(1987))), "zib arp");
  // The filter by source type.
  ASSERT_EQ(p->getTableView()->filterCount(), 1u);
  p->getTableView()->filterCombo(0)->select(6);
  p->getTableView()->refresh();
  EXPECT_TRUE(pump([&] { return shownIds(p) == std::vector<uint32_t>{1987}; }));
  p->getTableView()->filterCombo(0)->select(0xFFFFFFFFu);
  p->getTableView()->refresh();
  EXPECT_TRUE(pump([&] { return shownIds(p).size() == 3; }));

  // "Refresh": no standard commands, a gap, then the button; clicked, then F5 and R.
  std::vector<int32_t> items;
  for (ButtonBarItem* item : p->getToolbar()->getItems())
    if (item->id < 200 || item->id >= 500) items.push_back(item->id);
  EXPECT_EQ(items, (std::vector<int32_t>{500, 501}));
  uint32_t before = refreshes();
  ASSERT_TRUE(bringToFront(top->getWindow()));
  ButtonBar* bar = p->getToolbar();
  Rect item = bar->itemRect(MacMappingsPane::ITEM_REFRESH);
  ASSERT_TRUE(clickUntil(bar->getWindow(), Point((item.left + item.right) / 2, (item.top + item.bottom) / 2),
                         [&] { return refreshes() == before + 1; }));
  std::string last = control("last-command 30");
  EXPECT_EQ(last.find("[103,62]"), 0u) << last;
  IWindow* tableWindow = p->getTable()->getWindow();
  Rect r = p->getTable()->rowRect(p->getTable()->rows->firstShown());
  ASSERT_TRUE(clickUntil(tableWindow, Point(r.left + 30, (r.top + r.bottom) / 2), [&] { return tableWindow->hasFocus(); }));
  run("xdotool key F5");
  ASSERT_TRUE(pump([&] { return refreshes() == before + 2; }, 5000));
  run("xdotool key r");
  ASSERT_TRUE(pump([&] { return refreshes() == before + 3; }, 5000));
  // Nothing waits for an answer: the request carries no reply handler of the pane.
  std::vector<Received> all = received();
  const Received* sent = nullptr;
  for (const Received& m : all)
    if (m.cmd == "30" && m.to == "103, 62") sent = &m;
  ASSERT_TRUE(sent);
  // Only the pane's one key and no keys of the standard commands: Delete asks nothing (judged
  // once the "r" typed after it has refreshed: the keys arrive in order).
  run("xdotool key Delete r");
  ASSERT_TRUE(pump([&] { return refreshes() == before + 4; }, 5000)) << "the keys did not arrive";
  EXPECT_TRUE(ui->questions.empty());
}

}  // namespace
