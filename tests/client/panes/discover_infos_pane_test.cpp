// The "Discover Infos" list pane over the test server's scheduled discoveries (the demo
// seed's: two of the Headquarters map, one running scan of the Branch map) on the test's
// display: limited to one map and over all maps (with the "Map" column), the columns with
// the scanned range, the progress and the next scan, the order by progress, the commands,
// a new discovery belonging to the pane's map, and enabling carried out by the server.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/discover_infos_pane.h"
#include "client/panes/list_pane.h"
#include "client/panes/pane_openers.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "model/types/discovery.h"

using namespace panetest;

namespace {

const uint32_t HEADQUARTERS = 1500;
const uint32_t BRANCH = 1501;
const uint32_t OFFICE_SCAN = 1980;

// What the pane asked the window hook for.
std::vector<std::pair<uint32_t, uint32_t>> windowsAsked;  // (id, netMapID)
IBase* recordWindow(Session*, AMirror*, ObjectArray* objects, IWindow*) {
  DiscoverInfo* d = dynamic_cast<DiscoverInfo*>(objects->objects.front().get());
  windowsAsked.push_back({d ? d->getId() : 0, d ? d->netMapID : 0});
  return nullptr;
}

class DiscoverInfosPaneTest : public OnePaneTest<DiscoverInfosPane> {
protected:
  AMirror* discoveries = nullptr;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    discoveries = session->mirrorOf<DiscoverInfo>();
    ASSERT_TRUE(discoveries);
    ASSERT_TRUE(pump([&] { return discoveries->isSynced() && discoveries->size() == 3; })) << discoveries->size();
    windowsAsked.clear();
    PaneOpeners::newDiscoverInfoWindow = &recordWindow;
  }
  void TearDown() override {
    PaneOpeners::newDiscoverInfoWindow = nullptr;
    OnePaneTest::TearDown();
  }
  void open(uint32_t mapId) {
    openPane(new DiscoverInfosPane(session, top.get(), nullptr, mapId));
  }
  // "name|network|progress" (and "|map" over all maps) of the shown rows, in the table's
  // order ("Next Scan" runs with the clock).
  std::vector<std::string> shownRows() {
    bool allMaps = pane->getMapId() == DiscoverInfosPane::ALL_MAPS;
    std::vector<std::string> rest =
        panerows::shownRows(pane, allMaps ? std::vector<uint32_t>{1, 2, 4} : std::vector<uint32_t>{1, 2});
    Table* table = pane->getTable();
    size_t i = 0;
    for (uint32_t id = table->neighbourId(0xFFFFFFFFu, false); id != 0xFFFFFFFFu && i < rest.size();
         id = table->neighbourId(id, false), ++i)
      rest[i] = text(discoveries->find(id)->name) + "|" + rest[i];
    return rest;
  }
  std::vector<std::pair<std::string, int32_t>> columns() { return panerows::columnsOf(pane); }
};

TEST_F(DiscoverInfosPaneTest, OneMapsDiscoveriesWithTheirRangeAndProgress) {
  open(HEADQUARTERS);
  EXPECT_EQ(text(pane->getTitle()), "Discover Infos");
  EXPECT_EQ(pane->getFlags(), 0xEEu);
  EXPECT_EQ(panerows::commandItems(pane), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 109}));
  EXPECT_EQ(columns(), (std::vector<std::pair<std::string, int32_t>>{
                           {"", 32}, {"Network", 110}, {"Progress", 70}, {"Next Scan", 60}, {"Notes", 250}}));
  EXPECT_EQ(pane->getTable()->getPreferredSize(-1, -1).width, 290);
  std::vector<std::string> rows = shownRows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"Office scan|10.1.0.1-10.1.0.254|0", "Server scan|10.2.0.1-10.2.0.254|0"}));
  // A discovery the server moves to another map leaves.
  control("set 11 1981 netMapID=" + std::to_string(BRANCH));
  ASSERT_TRUE(pump([&] { return shownRows().size() == 1; }));
}

TEST_F(DiscoverInfosPaneTest, AllMapsWithTheMapColumnByProgress) {
  open(DiscoverInfosPane::ALL_MAPS);
  EXPECT_EQ(columns(), (std::vector<std::pair<std::string, int32_t>>{{"", 32},
                                                                     {"Network", 110},
                                                                     {"Progress", 70},
                                                                     {"Next Scan", 60},
                                                                     {"Map", 80},
                                                                     {"Notes", 250}}));
  std::vector<std::string> rows = shownRows();
  ASSERT_EQ(rows.size(), 3u);
  // By "Progress" ascending: the running scan last.
  EXPECT_EQ(rows.back(), "Branch scan|192.168.100.1-192.168.100.14|40|Branch");
  control("set 11 1980 scanProgress=90 scanning=yes");
  ASSERT_TRUE(pump([&] { return shownRows().back().rfind("Office scan|", 0) == 0; })) << ::testing::PrintToString(shownRows());
}

TEST_F(DiscoverInfosPaneTest, ANewDiscoveryBelongsToThePanesMap) {
  open(BRANCH);
  pane->addObject();
  ASSERT_EQ(windowsAsked.size(), 1u);
  EXPECT_EQ(windowsAsked[0], std::make_pair(0xFFFFFFFFu, BRANCH));
  // Over all maps a new discovery has none yet.
  open(DiscoverInfosPane::ALL_MAPS);
  pane->addObject();
  ASSERT_EQ(windowsAsked.size(), 2u);
  EXPECT_EQ(windowsAsked[1], std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu));
}

TEST_F(DiscoverInfosPaneTest, DisablingGoesThroughTheServer) {
  open(HEADQUARTERS);
  TableRows* rows = pane->getTable()->rows;
  rows->rebuildIfPending();
  rows->clearSelection();
  rows->select(rows->rowOf(OFFICE_SCAN));
  pane->enableSelected(false);
  ASSERT_TRUE(pump([&] { return !static_cast<DiscoverInfo*>(discoveries->find(OFFICE_SCAN))->enabled; }));
  std::string stored = control("get 11 " + std::to_string(OFFICE_SCAN));
  EXPECT_NE(stored.find("enabled=false"), std::string::npos) << stored;
}

}  // namespace
