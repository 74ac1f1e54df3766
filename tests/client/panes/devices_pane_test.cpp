// The "Devices" list pane over the test server's demo seed on the test's display: its
// commands, columns and filters, the rows sorted by address, the MAC form with the vendor,
// "Services Down" following the server's service states, the row menu's "Reprobe", "Ack"
// and "Unack" (one command per selected device still listed, in the server's transcript),
// the tree under the first parents with parent cycles in the server's data (each device
// once, whatever order the cycle forms in), DeviceParentEnum's walk, and "Print" pressed with
// the mouse, read back with pdftotext and pdfimages: every column on the page, the flags with
// the rows.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/device_parent_enum.h"
#include "client/draw/font_manager.h"
#include "client/panes/devices_pane.h"
#include "client/panes/table_print_document.h"
#include "client/panes/table_view.h"
#include "gui/file_dialogs.h"
#include "tests/host_tools.h"
#include "client/panes/list_commands.h"
#include "client/panes/pane_openers.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "model/address_convertors.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/service.h"
#include "model/types/tool.h"
#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

using namespace panetest;

namespace {

// An address in network order as a number that sorts like the address.
uint32_t hostOrder(uint32_t a) { return (a & 0xFF) << 24 | (a & 0xFF00) << 8 | (a >> 8 & 0xFF00) | a >> 24; }

const uint32_t CORE_ROUTER = 2000;
const uint32_t EDGE_ROUTER = 2001;
const uint32_t BRANCH_ROUTER = 2002;
const uint32_t SWITCH1 = 2003;
const uint32_t SWITCH2 = 2004;
const uint32_t SWITCH5 = 2007;
const uint32_t SERVER3 = 2011;
const uint32_t SEED_DEVICES = 32;

class DevicesPaneTest : public PanePeerTest {
protected:
  AMirror* devices = nullptr;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    AMirror* services = session->mirrorOf<Service>();
    AMirror* probes = session->mirrorOf<Probe>();
    AMirror* types = session->mirrorOf<DeviceType>();
    AMirror* maps = session->mirrorOf<NetworkMap>();
    ASSERT_TRUE(devices && services && probes && types && maps);
    ASSERT_TRUE(pump([&] {
      return devices->isSynced() && services->isSynced() && probes->isSynced() && types->isSynced() && maps->isSynced();
    }));
  }
  DevicesPane* make(bool tree) {
    return showListPane(new DevicesPane(session, top.get(), nullptr, tree));
  }
  // The column of the pane's own columns by title.
  static TableColumn* column(DevicesPane* p, const std::string& title) {
    TableHeader* header = p->getTable()->rows->header;
    for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
      if (text(header->column(i)->title) == title) return header->column(i);
    return nullptr;
  }
  std::string cell(DevicesPane* p, const std::string& title, uint32_t id) {
    TableColumn* c = column(p, title);
    BaseObject* o = devices->find(id);
    return c && o ? text(c->cell->text(o)) : std::string("(none)");
  }
  static std::vector<uint32_t> shownIds(DevicesPane* p) {
    TableRows* rows = p->getTable()->rows;
    rows->rebuildIfPending();
    std::vector<uint32_t> ids;
    for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) ids.push_back(r->id());
    return ids;
  }
  void select(DevicesPane* p, const std::vector<uint32_t>& ids) {
    TableRows* rows = p->getTable()->rows;
    rows->clearSelection();
    for (uint32_t id : ids) rows->select(rows->rowOf(id));
  }
  // The list commands (3, 4, 5) the server received from the index on: (command, STD_ID).
  std::vector<std::pair<std::string, std::string>> commandsFrom(size_t from) {
    std::vector<Received> all = received();
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = from; i < all.size(); ++i) {
      const Received& r = all[i];
      if (r.cmd != "3" && r.cmd != "4" && r.cmd != "5") continue;
      std::string id;
      for (const auto& f : r.fields)
        if (f.first == "STD_ID") id = f.second;
      EXPECT_EQ(r.to, "103, 15") << r.body;
      out.push_back({r.cmd, id});
    }
    return out;
  }
};

TEST_F(DevicesPaneTest, TheSeedsDevicesByAddressWithTheirColumns) {
  DevicesPane* p = make(false);
  EXPECT_EQ(text(p->getTitle()), "Devices");
  EXPECT_EQ(p->getFlags(), 0xEEu);
  std::vector<int32_t> items;
  for (ButtonBarItem* item : p->getToolbar()->getItems())
    if (item->id < 200) items.push_back(item->id);
  EXPECT_EQ(items, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 109}));
  struct Col {
    std::string title;
    int32_t width;
    bool shown;
    bool operator==(const Col& o) const { return title == o.title && width == o.width && shown == o.shown; }
  };
  std::vector<Col> columns;
  TableHeader* header = p->getTable()->rows->header;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    columns.push_back({text(header->column(i)->title), header->column(i)->width, header->column(i)->visible});
  std::vector<Col> expected = {{"", 32, true},           {"Name", 100, true},           {"Addresses", 120, true},
                               {"MAC", 120, true},        {"Type", 100, true},           {"Maps", 100, true},
                               {"Services Down", 150, true}, {"Custom Field 1", 100, false}, {"Custom Field 2", 100, false},
                               {"Custom Field 3", 100, false}, {"Notes", 250, true}};
  ASSERT_EQ(columns.size(), expected.size());
  for (size_t i = 0; i < columns.size(); ++i)
    EXPECT_TRUE(columns[i] == expected[i]) << i << ": " << columns[i].title << " " << columns[i].width;
  EXPECT_EQ(p->getTableView()->filterCount(), 3u);

  // Every device of the seed, ascending by first address (host order).
  std::vector<uint32_t> shown = shownIds(p);
  ASSERT_EQ(shown.size(), SEED_DEVICES);
  std::vector<uint32_t> byAddress = shown;
  std::stable_sort(byAddress.begin(), byAddress.end(), [&](uint32_t a, uint32_t b) {
    return hostOrder(static_cast<Device*>(devices->find(a))->addresses[0]) <
           hostOrder(static_cast<Device*>(devices->find(b))->addresses[0]);
  });
  EXPECT_EQ(shown, byAddress);
  EXPECT_EQ(shown.front(), CORE_ROUTER) << "10.1.0.1 first";
  EXPECT_EQ(cell(p, "Name", CORE_ROUTER), "core-router");
  EXPECT_EQ(cell(p, "Addresses", CORE_ROUTER), "10.1.0.1");
  EXPECT_EQ(cell(p, "Type", CORE_ROUTER), "Router");
  EXPECT_EQ(cell(p, "Maps", EDGE_ROUTER), "Headquarters, Branch");
  EXPECT_EQ(cell(p, "MAC", CORE_ROUTER), "");
  EXPECT_EQ(cell(p, "Notes", CORE_ROUTER), "Replace the fan");

  // Filtered by map: the devices on "Wireless floor" (a list field).
  ComboBox* maps = p->getTableView()->filterCombo(2);
  ASSERT_TRUE(maps);
  maps->select(1502);
  p->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return shownIds(p).size() == 6; }));
  maps->select(0xFFFFFFFFu);
  p->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return shownIds(p).size() == SEED_DEVICES; }));
}

TEST_F(DevicesPaneTest, MacAddressesWithTheVendorWhereTheConfigurationAsksForIt) {
  // A known vendor prefix and one that no vendor has.
  std::vector<uint8_t> known = {0x00, 0x00, 0x0C, 0xAA, 0xBB, 0xCC};
  std::string vendor = text(macVendorName(known.data(), 6));
  ASSERT_FALSE(vendor.empty());
  std::string shortName;
  for (char c : vendor)
    if (c != ' ') shortName += c;
  shortName = shortName.substr(0, 10);
  std::vector<uint8_t> unknown = {0x02, 0x12, 0x34, 0x56, 0x78, 0x9A};
  ASSERT_TRUE(text(macVendorName(unknown.data(), 6)).empty());
  control("set 15 2000 macs=00000caabbcc02123456789a");
  ASSERT_TRUE(pump([&] { return static_cast<Device*>(devices->find(CORE_ROUTER))->macs.size() == 12; }));
  DevicesPane* p = make(false);
  EXPECT_EQ(cell(p, "MAC", CORE_ROUTER), shortName + ":AA:BB:CC, 02:12:34:56:78:9A");
  TableColumn* mac = column(p, "MAC");
  ASSERT_TRUE(mac);
  // Without the vendors: the six bytes.
  control("set 3 100 resolveMACAddressManufacturer=no");
  ASSERT_TRUE(pump([&] { return !session->getConfig()->resolveMACAddressManufacturer; }));
  EXPECT_EQ(cell(p, "MAC", CORE_ROUTER), "00:00:0C:AA:BB:CC, 02:12:34:56:78:9A");
}

TEST_F(DevicesPaneTest, ServicesDownNamesTheProbesOfTheServicesThatAreDown) {
  DevicesPane* p = make(false);
  EXPECT_EQ(cell(p, "Services Down", SWITCH5), "ping");
  EXPECT_EQ(cell(p, "Services Down", SERVER3), "http");
  EXPECT_EQ(cell(p, "Services Down", CORE_ROUTER), "");
  // The server's states: down (2) counts; up, unknown, acked and unstable do not.
  control("add 17 id=3100 name=\"http core-router\" deviceID=2000 probeID=1301 status=2");
  ASSERT_TRUE(pump([&] { return cell(p, "Services Down", CORE_ROUTER) == "http"; }));
  control("set 17 3000 status=2");
  ASSERT_TRUE(pump([&] { return cell(p, "Services Down", CORE_ROUTER) == "ping, http"; }));
  struct Case {
    uint32_t status;
    const char* shown;
  } cases[] = {{3, "http"}, {4, "http"}, {0, "http"}, {1, "http"}, {2, "ping, http"}};
  for (const Case& c : cases) {
    control("set 17 3000 status=" + std::to_string(c.status));
    EXPECT_TRUE(pump([&] { return cell(p, "Services Down", CORE_ROUTER) == c.shown; }, 5000)) << c.status;
  }
  control("remove 17 3100");
  control("set 17 3000 status=1");
  EXPECT_TRUE(pump([&] { return cell(p, "Services Down", CORE_ROUTER).empty(); }));
}

TEST_F(DevicesPaneTest, ReprobeAckAndUnackSendOneCommandPerListedDevice) {
  DevicesPane* p = make(false);
  // The row menu of a selection offers the three after the base's items.
  select(p, {CORE_ROUTER, EDGE_ROUTER, BRANCH_ROUTER});
  Ptr<IMenu> menu(newMenu());
  TableMenuEvent build(menu, devices->find(CORE_ROUTER), 1);
  p->fillTableMenu(&build);
  HMENU h = menu->getHandle();
  std::map<int32_t, uint32_t> commands;
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    uint32_t command = GetMenuItemID(h, i);
    commands[menuItemOfCommand(command)] = command;
  }
  ASSERT_EQ(commands.count(DevicesPane::ITEM_REPROBE), 1u);
  ASSERT_EQ(commands.count(DevicesPane::ITEM_ACK), 1u);
  ASSERT_EQ(commands.count(DevicesPane::ITEM_UNACK), 1u);
  // The branch router goes before the command: nothing is sent for it.
  control("remove 15 2002");
  ASSERT_TRUE(pump([&] { return !devices->find(BRANCH_ROUTER); }));
  size_t from = received().size();
  for (int32_t item : {DevicesPane::ITEM_REPROBE, DevicesPane::ITEM_ACK, DevicesPane::ITEM_UNACK}) {
    MenuChoiceEvent choice((uint32_t)item, commands[item], CORE_ROUTER);
    p->onTableMenuCommand(&choice);
  }
  ASSERT_TRUE(pump([&] { return commandsFrom(from).size() == 6; }));
  ASSERT_TRUE(roundTrip());  // and no more than the six
  std::vector<std::pair<std::string, std::string>> expected = {{"3", "2000"}, {"3", "2001"}, {"4", "2000"},
                                                               {"4", "2001"}, {"5", "2000"}, {"5", "2001"}};
  EXPECT_EQ(commandsFrom(from), expected);
  // A choice that is not one of the menu's own items (a tool numbered 503 in the device
  // menu's submenu) sends nothing.
  from = received().size();
  MenuChoiceEvent foreign((uint32_t)DevicesPane::ITEM_REPROBE, 0xFFFF, CORE_ROUTER);
  p->onTableMenuCommand(&foreign);
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(commandsFrom(from).empty());
  // Nothing selected and no row under the cursor: no items.
  select(p, {});
  Ptr<IMenu> empty(newMenu());
  TableMenuEvent none(empty, nullptr, 1);
  p->fillTableMenu(&none);
  EXPECT_EQ(empty->count(), 0);
}

// A tool numbered like "Remove" (101), chosen from the row menu's device tools, runs the
// tool: the list pane's own items are told by their command numbers, not by their ids.
TEST_F(DevicesPaneTest, AToolNumberedLikeRemoveRemovesNothing) {
  control("add 4 id=101 name=Numbered type=0 deviceID=-1");
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(pump([&] { return tools->isSynced() && tools->find(101) != nullptr; }));
  static std::vector<std::string> ran;
  ran.clear();
  TableViewOpeners::runTool = [](Session*, Device* device, uint32_t tool) {
    ran.push_back(std::to_string(tool) + " on " + std::to_string(device->getId()));
  };
  DevicesPane* p = make(false);
  select(p, {CORE_ROUTER});
  // The whole row menu as the table builds it: the pane's items, then the device menu.
  Ptr<IMenu> menu(newMenu());
  TableMenuEvent build(menu, devices->find(CORE_ROUTER), 1);
  p->ListPane::fillTableMenu(&build);
  p->fillTableMenu(&build);
  p->getTableView()->fillTableMenu(&build);
  HMENU h = menu->getHandle();
  uint32_t command = 0;
  for (int i = 0; i < GetMenuItemCount(h); ++i)
    if (HMENU sub = GetSubMenu(h, i))
      for (int j = 0; j < GetMenuItemCount(sub); ++j)
        if (menuItemOfCommand(GetMenuItemID(sub, j)) == 101) command = GetMenuItemID(sub, j);
  ASSERT_NE(command, 0u) << "the tool is offered";
  size_t from = received().size();
  MenuChoiceEvent choice(101, command, CORE_ROUTER);
  p->ListPane::onTableMenuCommand(&choice);
  p->onTableMenuCommand(&choice);
  p->getTableView()->onTableMenuCommand(&choice);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(ran, std::vector<std::string>{"101 on 2000"});
  EXPECT_TRUE(ui->questions.empty()) << "a removal was asked for";
  for (const Received& r : receivedFrom(from, {std::to_string(nv::CMD_REMOVEOBJ), "14", "15", "16"}))
    ADD_FAILURE() << r.body;
  EXPECT_TRUE(devices->find(CORE_ROUTER));
  TableViewOpeners::runTool = nullptr;
}

TEST_F(DevicesPaneTest, TheTreeShowsEachDeviceOnceUnderItsFirstParentAndCyclesFlat) {
  // A device with two parents stands under the first.
  control("set 15 2005 parentIDs=2003,2000");
  DevicesPane* p = make(true);
  EXPECT_TRUE(p->isTree());
  ASSERT_TRUE(pump([&] { return shownIds(p).size() == SEED_DEVICES; }));
  TableRows* rows = p->getTable()->rows;
  ASSERT_TRUE(rows->rowOf(2005) && rows->rowOf(2005)->parent);
  EXPECT_EQ(rows->rowOf(2005)->parent->id(), SWITCH1);
  EXPECT_FALSE(rows->rowOf(CORE_ROUTER)->parent) << "no parents: the top";

  // The server's data turns into cycles while the tree is shown: a ring of two, a device
  // its own parent, and a device below the ring.
  control("set 15 2000 parentIDs=2001");
  control("set 15 2001 parentIDs=2000");
  control("set 15 2004 parentIDs=2004");
  control("set 15 2003 parentIDs=2000");
  ASSERT_TRUE(pump([&] {
    const vector<uint32_t>& parents = static_cast<Device*>(devices->find(SWITCH1))->parentIDs;
    return parents.size() == 1 && parents[0] == CORE_ROUTER;
  }));
  std::vector<uint32_t> ids = shownIds(p);
  EXPECT_EQ(ids.size(), SEED_DEVICES);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a device shown twice";
  // Walking up from every row ends.
  for (TableRow* r = rows->firstShown(); r; r = rows->nextShown(r)) {
    uint32_t steps = 0;
    for (TableRow* a = r->parent; a && steps <= SEED_DEVICES; a = a->parent) ++steps;
    EXPECT_LE(steps, SEED_DEVICES) << r->id();
  }
  EXPECT_FALSE(rows->rowOf(SWITCH2)->parent) << "its own parent: the top";

  // The same data in a tree made afresh: the ring's devices at the top, the one below the
  // ring under its parent, the first of several parents kept.
  DevicesPane* fresh = make(true);
  TableRows* rows2 = fresh->getTable()->rows;
  ASSERT_EQ(shownIds(fresh).size(), SEED_DEVICES);
  EXPECT_FALSE(rows2->rowOf(CORE_ROUTER)->parent);
  EXPECT_FALSE(rows2->rowOf(EDGE_ROUTER)->parent);
  EXPECT_FALSE(rows2->rowOf(SWITCH2)->parent);
  ASSERT_TRUE(rows2->rowOf(SWITCH1)->parent);
  EXPECT_EQ(rows2->rowOf(SWITCH1)->parent->id(), CORE_ROUTER);
  ASSERT_TRUE(rows2->rowOf(2005)->parent);
  EXPECT_EQ(rows2->rowOf(2005)->parent->id(), SWITCH1);
  // The list mode ignores the parents.
  DevicesPane* list = make(false);
  EXPECT_FALSE(list->getTable()->rows->rowOf(SWITCH1)->parent);
}

TEST_F(DevicesPaneTest, TheParentWalkEndsOnEveryShapeOfData) {
  // (device, first parent) of each case; the answers of parentId per device.
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, std::string>> parents;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
  } cases[] = {
      {"chain", {{2000, ""}, {2001, "2000"}, {2002, "2001"}}, {{2000, 0xFFFFFFFFu}, {2001, 2000}, {2002, 2001}}},
      {"self", {{2000, "2000"}}, {{2000, 0xFFFFFFFFu}}},
      {"ring of three with a tail",
       {{2000, "2001"}, {2001, "2002"}, {2002, "2000"}, {2003, "2002"}, {2004, "2003"}},
       {{2000, 0xFFFFFFFFu}, {2001, 0xFFFFFFFFu}, {2002, 0xFFFFFFFFu}, {2003, 2002}, {2004, 2003}}},
      {"a parent not listed", {{2000, "9999"}}, {{2000, 9999}}},
      {"several parents, the first counts", {{2000, "2001,2000"}, {2001, ""}}, {{2000, 2001}}},
  };
  Ptr<DeviceParentEnum> tree(new DeviceParentEnum(devices));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t id = 2000; id <= 2004; ++id) control("set 15 " + std::to_string(id) + " parentIDs=");
    for (const auto& p : c.parents) control("set 15 " + std::to_string(p.first) + " parentIDs=" + p.second);
    const auto& last = c.parents.back();
    ASSERT_TRUE(pump([&] {
      return static_cast<Device*>(devices->find(last.first))->parentIDs.size() ==
             (last.second.empty() ? 0u : (size_t)std::count(last.second.begin(), last.second.end(), ',') + 1);
    }));
    settle(200);
    for (const auto& e : c.expected) EXPECT_EQ(tree->parentId(devices->find(e.first)), e.second) << e.first;
  }
  EXPECT_EQ(tree->parentId(nullptr), 0xFFFFFFFFu);
}

TEST_F(DevicesPaneTest, RegisteredForListsOfDevice) {
  // The pane registry's entry is the tab pane (tests/client/panes/devices_tab_pane_test.cpp);
  // the list pane's own state: "Add" with no wizard installed opens nothing here but asks
  // the opener for a new device's window.
  DevicesPane* p = make(false);
  ASSERT_FALSE(TableViewOpeners::newAddDeviceWizard);
  static std::vector<std::string> opened;
  opened.clear();
  PaneOpeners::openObjects = [](Session*, AMirror* mirror, ObjectArray* objects, IWindow*) {
    BaseObject* o = objects->objects.front();
    opened.push_back(text(o->getInterface()->name) + " " + std::to_string((int32_t)o->getId()));
  };
  p->addObject();
  EXPECT_EQ(opened, std::vector<std::string>{"Device -1"});
  // With the wizard's opener installed "Add" opens the wizard under its name.
  TableViewOpeners::newAddDeviceWizard = [](Session*, uint32_t address) -> IBase* {
    opened.push_back("wizard " + std::to_string(address));
    return nullptr;
  };
  p->addObject();
  EXPECT_EQ(opened, (std::vector<std::string>{"Device -1", "wizard 0"}));
  TableViewOpeners::newAddDeviceWizard = nullptr;
  PaneOpeners::openObjects = nullptr;
}

// "Print" of the Devices list, pressed with the mouse and saved as a PDF document: the columns
// are all on the page, the last one ("Notes") whole, and the "Flag" column shows what the
// table shows: each device's status icon and the notes' icon (pictures, pdfimages) and the
// letter of a disabled device before its name (pdftotext).
TEST_F(DevicesPaneTest, PrintShowsEveryColumnAndTheFlagsOfTheRows) {
  ZELK_REQUIRE_TOOLS("pdftotext", "pdfimages");
  ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core");
  Ptr<FontManager> fonts(new FontManager(vector<string>{string("Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}));
  session->getUi()->setFontManager(fonts);
  control("set 15 2031 probeEnabled=no");
  DevicesPane* p = make(false);
  ASSERT_TRUE(pump([&] {
    Device* d = static_cast<Device*>(devices->find(2031));
    p->getTable()->rows->rebuildIfPending();
    return d && !d->isEnabled() && p->getTable()->rows->shownCount() == SEED_DEVICES;
  }));
  std::string pdf = drawtest::unixPath("devices.pdf");
  ::remove(pdf.c_str());
  pressItem(p->getTableView()->getButtons(), TableView::ITEM_PRINT, [&] { return getFileDialogs()->pendingCount() == 1; });
  answerSaveDialog("Save Portable Document Format", pdf);
  ASSERT_TRUE(pump([&] {
    return drawtest::exists("devices.pdf") && p->getTableView()->getPrintDocument()->getDialogRequest() == -1;
  }, 20000)) << "no PDF written";
  std::string printed = run("pdftotext -layout '" + pdf + "' -");
  // The title line holds every shown column's title, in order, on the page.
  std::regex titles("Name +Addresses +MAC +Type +Maps +Services Down +Notes");
  EXPECT_TRUE(std::regex_search(printed, titles)) << printed;
  // The last column's notes, whole, on their devices' lines.
  EXPECT_TRUE(std::regex_search(printed, std::regex("core-router +10\\.1\\.0\\.1 .*Replace the fan"))) << printed;
  EXPECT_TRUE(std::regex_search(printed, std::regex("printer-1 +10\\.1\\.0\\.100 .*Paper jam every Monday")))
      << printed;
  // The flag letter of the disabled device, before its name.
  EXPECT_TRUE(std::regex_search(printed, std::regex("X +dmz-host-4 +192\\.168\\.100\\.5"))) << printed;
  // One status icon per device, and the notes' icon of the two devices with notes: the
  // pictures that the pages draw.
  std::istringstream list(run("pdfimages -list '" + pdf + "'"));
  std::string line;
  uint32_t pictures = 0;
  for (int n = 0; std::getline(list, line); ++n)
    if (n >= 2 && !line.empty()) ++pictures;
  EXPECT_EQ(pictures, SEED_DEVICES + 2);
  releaseFileDialogs();
  session->getUi()->setFontManager(nullptr);
}

}  // namespace
