// The "Device Groups" list pane over the test server's demo seed: the groups with the names
// of their devices, "Upgrade" enabled only while a group is selected (clicked like the
// operator), the upgrade commands the server receives for the selected groups (every
// device of every group, from the last selected group to the first; none for an empty
// group or a vanished one), the "Upgrade" and "Force Upgrade" submenus of the row menu, and
// the registration for lists of "Device Group" (not listed).
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/device_groups_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session_requests.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "model/types/device.h"
#include "model/types/records.h"

using namespace panetest;

namespace {

const uint32_t CORE_GROUP = 1990;
const uint32_t VERSION_48 = 1950;
const uint32_t VERSION_49 = 1951;

class DeviceGroupsPaneTest : public OnePaneTest<DeviceGroupsPane> {
protected:
  AMirror* groups = nullptr;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    groups = session->mirrorOf<DeviceGroup>();
    AMirror* devices = session->mirrorOf<Device>();
    AMirror* versions = session->mirrorOf<Version>();
    ASSERT_TRUE(groups && devices && versions);
    ASSERT_TRUE(pump([&] { return groups->isSynced() && devices->isSynced() && versions->isSynced(); }));
  }
  void make() {
    openPane(new DeviceGroupsPane(session, top.get(), nullptr));
  }
  void select(const std::vector<uint32_t>& ids) {
    TableRows* rows = pane->getTable()->rows;
    rows->rebuildIfPending();
    rows->clearSelection();
    for (uint32_t id : ids) rows->select(rows->rowOf(id));
  }
  // The upgrade commands (8 on [103, 15]) received from the index on: "device version force".
  std::vector<std::string> upgradesFrom(size_t from) {
    std::vector<Received> all = received();
    std::vector<std::string> out;
    for (size_t i = from; i < all.size(); ++i) {
      const Received& r = all[i];
      if (r.cmd != "8") continue;
      EXPECT_EQ(r.to, "103, 15") << r.body;
      std::string id, name, force;
      for (const auto& f : r.fields) {
        if (f.first == "STD_ID") id = f.second;
        if (f.first == "0x20100405") name = f.second;
        if (f.first == "0x00100404") force = f.second;
      }
      out.push_back(id + " " + name + " " + force);
    }
    return out;
  }
  uint32_t upgradeCount() { return (uint32_t)std::stoul(control("command-count 8")); }
  bool upgradeEnabled() { return pane->getToolbar()->findItem(DeviceGroupsPane::ITEM_UPGRADE)->enabled; }
};

TEST_F(DeviceGroupsPaneTest, TheGroupsWithTheirDevicesAndUpgradeFollowsTheSelection) {
  make();
  EXPECT_EQ(text(pane->getTitle()), "Device Groups");
  EXPECT_EQ(pane->getFlags(), 0xCEu);
  TableHeader* header = pane->getTable()->rows->header;
  std::vector<std::string> titles;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    titles.push_back(text(header->column(i)->title) + " " + std::to_string(header->column(i)->width));
  EXPECT_EQ(titles, (std::vector<std::string>{" 32", "Name 100", "Devices 500", "Notes 250"}));
  TableRows* rows = pane->getTable()->rows;
  ASSERT_EQ(rows->shownCount(), 1u);
  EXPECT_EQ(text(header->column(header->fixedColumns + 2)->cell->text(groups->find(CORE_GROUP))),
            "core-router, edge-router, switch-floor1");

  // The button: a drop-down, disabled until a row is clicked.
  ButtonBarItem* item = pane->getToolbar()->findItem(DeviceGroupsPane::ITEM_UPGRADE);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->enabled);
  IWindow* tableWindow = pane->getTable()->getWindow();
  ASSERT_TRUE(bringToFront(top->getWindow()));
  Rect r = pane->getTable()->rowRect(rows->rowOf(CORE_GROUP));
  ASSERT_TRUE(clickUntil(tableWindow, Point(r.left + 30, (r.top + r.bottom) / 2), [&] {
    vector<uint32_t> selected;
    pane->getTable()->getSelection(selected);
    return !selected.empty();
  })) << "the click selected nothing";
  EXPECT_TRUE(upgradeEnabled());
  rows->clearSelection();
  EXPECT_FALSE(upgradeEnabled());
}

TEST_F(DeviceGroupsPaneTest, UpgradeSendsOneCommandPerDeviceOfTheSelectedGroups) {
  control("add 49 id=1991 name=Edge deviceIDs=2001,2002");
  control("add 49 id=1992 name=Empty");
  ASSERT_TRUE(pump([&] { return groups->size() == 3; }));
  make();
  // Last selected first; the edge router, in both groups, gets it twice.
  select({CORE_GROUP, 1991});
  size_t from = received().size();
  pane->upgradeSelected(VERSION_49, false);
  ASSERT_TRUE(pump([&] { return upgradeCount() == 5; }));
  EXPECT_EQ(upgradesFrom(from), (std::vector<std::string>{"2001 \"6.49\" false", "2002 \"6.49\" false",
                                                          "2000 \"6.49\" false", "2001 \"6.49\" false",
                                                          "2003 \"6.49\" false"}));
  // An empty group sends nothing; a group gone from the list neither.
  select({1992, 1991});
  control("remove 49 1991");
  ASSERT_TRUE(pump([&] { return !groups->find(1991); }));
  from = received().size();
  pane->upgradeSelected(VERSION_48, true);
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(upgradesFrom(from).empty());
  EXPECT_EQ(upgradeCount(), 5u);
}

TEST_F(DeviceGroupsPaneTest, TheRowMenusSubmenusUpgradePlainAndForced) {
  make();
  select({CORE_GROUP});
  struct Case {
    bool force;
    uint32_t version;
    const char* sent;
  } cases[] = {{false, VERSION_48, "\"6.48\" false"}, {true, VERSION_49, "\"6.49\" true"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    Ptr<IMenu> menu(newMenu());
    TableMenuEvent build(menu, groups->find(CORE_GROUP), 1);
    pane->fillTableMenu(&build);
    ASSERT_TRUE(pane->getUpgradeMenu() && pane->getForceUpgradeMenu());
    // The submenu items are the versions.
    IMenu* sub = c.force ? pane->getForceUpgradeMenu() : pane->getUpgradeMenu();
    EXPECT_EQ(sub->count(), 2);
    HMENU h = sub->getHandle();
    uint32_t command = 0;
    for (int i = 0; i < GetMenuItemCount(h); ++i)
      if ((uint32_t)menuItemOfCommand(GetMenuItemID(h, i)) == c.version) command = GetMenuItemID(h, i);
    ASSERT_NE(command, 0u);
    size_t from = received().size();
    MenuChoiceEvent choice(c.version, command, CORE_GROUP);
    pane->onTableMenuCommand(&choice);
    EXPECT_FALSE(pane->getUpgradeMenu()) << "the submenus are dropped after a command";
    ASSERT_TRUE(pump([&] { return upgradesFrom(from).size() == 3; }));
    for (const std::string& s : upgradesFrom(from)) EXPECT_NE(s.find(c.sent), std::string::npos) << s;
  }
  // Another command of the row menu upgrades nothing; neither does a choice over a row that
  // is not a group of the list.
  Ptr<IMenu> menu(newMenu());
  TableMenuEvent build(menu, groups->find(CORE_GROUP), 1);
  pane->fillTableMenu(&build);
  HMENU h = pane->getUpgradeMenu()->getHandle();
  uint32_t command = GetMenuItemID(h, 0);
  size_t from = received().size();
  MenuChoiceEvent other(101, 0xFFFE, CORE_GROUP);
  pane->onTableMenuCommand(&other);
  pane->fillTableMenu(&build);
  h = pane->getUpgradeMenu()->getHandle();
  command = GetMenuItemID(h, 0);
  MenuChoiceEvent elsewhere((uint32_t)menuItemOfCommand(command), command, 424242);
  pane->onTableMenuCommand(&elsewhere);
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(upgradesFrom(from).empty());
}

TEST_F(DeviceGroupsPaneTest, RegisteredForListsOfDeviceGroupNotListed) {
  Ptr<PaneRegistry> registry(new PaneRegistry);
  registerDeviceGroupsPane(registry);
  EXPECT_FALSE(registry->isListed("Device Group"));
  BaseObject* list = session->getRootList()->find(49);
  ASSERT_TRUE(list);
  Ptr<IPane> made(registry->createPane(session, top->getWindow(), list));
  DeviceGroupsPane* p = dynamic_cast<DeviceGroupsPane*>(made.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getMirror(), groups);
  if (IWindow* w = p->getContainerWindow()) w->destroy();
}

}  // namespace
