// The link panes over the test server's demo seed on the test's display: the "Links" tab
// pane with its two tabs, the "Links" pane (its tool bar, columns, rows named by device,
// mastering type and map, the filters by mastering type and by map) and the "Link Types"
// pane (server order first, by name once the operator leaves it), and their registrations
// for lists of "Link" and "Link Type".
#include "tests/client/panes/list_pane_probe.h"
#include "client/panes/link_types_pane.h"
#include "client/panes/links_pane.h"
#include "client/panes/links_tab_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/tabbedpane.h"
#include "model/types/netmap.h"

using namespace panetest;

namespace {

const uint32_t LINK_LIST = 31;
const uint32_t LINK_TYPE_LIST = 34;
const uint32_t HEADQUARTERS = 1500;
const uint32_t BRANCH = 1501;

class LinkPanesTest : public PanePeerTest {
protected:
  AMirror* links = nullptr;
  AMirror* linkTypes = nullptr;
  Ptr<LinksTabPane> tabs;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    links = session->mirrorOf<Link>();
    linkTypes = session->mirrorOf<LinkType>();
    AMirror* maps = session->mirrorOf<NetworkMap>();
    AMirror* devices = session->mirrorOf<Device>();
    ASSERT_TRUE(links && linkTypes && maps && devices);
    ASSERT_TRUE(pump([&] {
      return links->isSynced() && linkTypes->isSynced() && maps->isSynced() && devices->isSynced();
    }));
    tabs = showPane(new LinksTabPane(session, top.get(), session->getRootList()->find(LINK_LIST)));
  }
  void TearDown() override {
    tabs = nullptr;
    PanePeerTest::TearDown();
  }
};

TEST_F(LinkPanesTest, TheTabPaneShowsLinksAndTypes) {
  EXPECT_EQ(text(tabs->getTitle()), "Links");
  ASSERT_EQ(tabs->tabCount(), 2u);
  ASSERT_TRUE(tabs->getLinksPane());
  ASSERT_TRUE(tabs->getLinkTypesPane());
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(0)), "Links");
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(1)), "Types");
  EXPECT_EQ(tabs->getActiveIndex(), 0);
  EXPECT_EQ(tabs->getLinksPane()->getMirror(), links);
  EXPECT_EQ(tabs->getLinkTypesPane()->getMirror(), linkTypes);
}

TEST_F(LinkPanesTest, LinksByDeviceMasteringTypeAndMap) {
  LinksPane* pane = tabs->getLinksPane();
  EXPECT_EQ(text(pane->getTitle()), "Links");
  EXPECT_EQ(pane->getFlags(), 0x4Cu);
  EXPECT_EQ(paneCommands(pane), (std::vector<int32_t>{101, 107, 109}));
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{
                               {"", 32}, {"Device", 100}, {"Mastering Type", 100}, {"Map", 100}, {"Notes", 250}}));
  EXPECT_EQ(pane->getTableView()->filterCount(), 2u);
  std::vector<std::string> rows = paneRows(pane);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "core-router|simple|Headquarters"), 5);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "edge-router|simple|Branch"), 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "switch-floor1|simple|Headquarters"), 1);

  // Links the server adds: measured over SNMP by the branch router, and by a router on no
  // known map.
  uint32_t snmp = std::stoul(control("add 31 name=uplink masteringType=1 masterDevice=2002 netMapID=1501"));
  control("add 31 name=lost masteringType=2 masterDevice=2001 netMapID=7777");
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 9; }));
  rows = paneRows(pane);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "branch-router|snmp|Branch"), 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "edge-router|pallix|"), 1);

  // "Type" by mastering type, "Map" by map.
  chooseFilter(pane, 0, 1);
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 1; }));
  EXPECT_EQ(paneRows(pane), std::vector<std::string>{"branch-router|snmp|Branch"});
  chooseFilter(pane, 0, 2);
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 1; }));
  EXPECT_EQ(paneRows(pane), std::vector<std::string>{"edge-router|pallix|"});
  chooseFilter(pane, 0, 0xFFFFFFFFu);
  control("set 31 " + std::to_string(snmp) + " masteringType=0");
  chooseFilter(pane, 1, HEADQUARTERS);
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 6; }));
  chooseFilter(pane, 1, BRANCH);
  ASSERT_TRUE(pump([&] {
    std::vector<std::string> branch = paneRows(pane);
    std::sort(branch.begin(), branch.end());
    return branch == std::vector<std::string>{"branch-router|simple|Branch", "edge-router|simple|Branch"};
  }))
      << paneRows(pane).size();
}

TEST_F(LinkPanesTest, LinkTypesInServerOrderThenByName) {
  LinkTypesPane* pane = tabs->getLinkTypesPane();
  EXPECT_EQ(text(pane->getTitle()), "Link Types");
  EXPECT_EQ(pane->getFlags(), 0xDFu);
  EXPECT_EQ(paneCommands(pane), (std::vector<int32_t>{100, 101, 102, 103, 107, 109}));
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Name", 100}, {"Notes", 250}}));
  EXPECT_TRUE(pane->getTable()->rows->isStrictOrdering());
  // A type the server puts last, whose name comes first.
  control("add 34 name=Aerial style=2 thickness=3");
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 3; }));
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"Ethernet", "Wireless", "Aerial"}));
  // The order the pane gave: "Name" ascending, which shows once the server's order is left.
  vector<uint32_t> order;
  pane->getTable()->getSortOrder(order);
  EXPECT_EQ(order, (vector<uint32_t>{1, 1}));
  // The operator's click on the row-number column's header leaves the server's order.
  pane->getTable()->rows->clickHeader(0);
  EXPECT_FALSE(pane->getTable()->rows->isStrictOrdering());
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"Aerial", "Ethernet", "Wireless"}));
}

TEST_F(LinkPanesTest, RegisteredForListsOfLinkAndLinkType) {
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerLinksTabPane(registry);
  registerLinkTypesPane(registry);
  EXPECT_TRUE(registry->isListed("Link"));
  EXPECT_FALSE(registry->isListed("Link Type"));
  Ptr<IPane> made(registry->createPane(session, top->getWindow(), session->getRootList()->find(LINK_LIST)));
  ASSERT_TRUE(made);
  EXPECT_TRUE(dynamic_cast<LinksTabPane*>(made.get()));
  if (IWindow* w = queryAs<IWindow>(made.get(), IID_WINDOW)) w->destroy();
  made = registry->createPane(session, top->getWindow(), session->getRootList()->find(LINK_TYPE_LIST));
  ASSERT_TRUE(made);
  LinkTypesPane* types = dynamic_cast<LinkTypesPane*>(made.get());
  ASSERT_TRUE(types);
  EXPECT_EQ(types->getMirror(), linkTypes);
  if (IWindow* w = types->getContainerWindow()) w->destroy();
  // The program's own registry has both.
  Ptr<PaneRegistry> standard = new PaneRegistry;
  registerStandardPanes(standard);
  EXPECT_TRUE(standard->isListed("Link"));
  EXPECT_FALSE(standard->isListed("Link Type"));
}

}  // namespace
