// The "Probes" list pane over the test server's probes (the demo seed has some of every
// kind) on the test's display: its title, tool bar and columns, the kinds shown by name,
// the rows sorted by kind and then by name, the filter by kind following the server's
// changes, and its registration for lists of "Probe". The kinds' table against their
// numbers.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/list_pane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/probes_pane.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "model/types/service.h"

using namespace panetest;

namespace {

const uint32_t SEEDED_PROBES = 11;

class ProbesPaneTest : public OnePaneTest<ProbesPane> {
protected:
  AMirror* probes = nullptr;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    probes = session->mirrorOf<Probe>();
    ASSERT_TRUE(probes);
    ASSERT_TRUE(pump([&] { return probes->isSynced() && probes->size() == SEEDED_PROBES; })) << probes->size();
    openPane(new ProbesPane(session, top.get(), nullptr));
  }
  // "name|type" of the shown rows, in the table's order.
  std::vector<std::string> shownRows() { return panerows::shownRows(pane, {1, 2}); }
};

TEST_F(ProbesPaneTest, TitleCommandsAndColumns) {
  EXPECT_EQ(text(pane->getTitle()), "Probes");
  EXPECT_EQ(text(pane->getTableView()->getName()), "Probes");
  EXPECT_EQ(pane->getFlags(), 0xCEu);
  EXPECT_EQ(pane->getMirror(), probes);
  EXPECT_EQ(panerows::commandItems(pane), (std::vector<int32_t>{100, 101, 102, 103, 107, 109}));
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Name", 100}, {"Type", 100}, {"Notes", 250}}));
  EXPECT_EQ(pane->getTable()->getPreferredSize(-1, -1).width, 250);
  EXPECT_EQ(pane->getTableView()->filterCount(), 1u);
}

TEST_F(ProbesPaneTest, RowsByKindThenNameAndTheFilterByKind) {
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"dns|DNS", "cpu load|Function", "ping|ICMP", "ping and http|Logic",
                                                   "coin|Random", "snmp descr|SNMP", "snmp uptime|SNMP", "http|TCP",
                                                   "pop3|TCP", "smtp|TCP", "syslog|UDP"}));
  // The filter shows one kind; a probe of that kind the server adds joins, one that
  // changes its kind leaves.
  ComboBox* combo = pane->getTableView()->filterCombo(0);
  ASSERT_TRUE(combo);
  combo->select(ProbesPane::TYPE_TCP);
  pane->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == 3; }));
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"http|TCP", "pop3|TCP", "smtp|TCP"}));
  control("add 13 name=imap typeID=3 defaultPort=143");
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == 4; }));
  control("set 13 1305 typeID=6");
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == 3; }));
  EXPECT_EQ(shownRows(), (std::vector<std::string>{"http|TCP", "imap|TCP", "pop3|TCP"}));
  combo->select(0xFFFFFFFFu);
  pane->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return pane->getTable()->rows->shownCount() == SEEDED_PROBES + 1; }));
}

TEST_F(ProbesPaneTest, RegisteredForListsOfProbe) {
  bool listed = false;
  Ptr<IPane> made = panerows::madeByRegistration(&registerProbesPane, "Probe", session, top->getWindow(), 13, &listed);
  EXPECT_TRUE(listed);
  ProbesPane* p = dynamic_cast<ProbesPane*>(made.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getMirror(), probes);
  if (IWindow* w = p->getContainerWindow()) w->destroy();
}

TEST(ProbeChoices, KindsByNumber) {
  std::vector<std::pair<uint32_t, std::string>> kinds;
  for (const MapEntry* e = probeTypeChoices; e->name; ++e) kinds.push_back({e->id, e->name});
  EXPECT_EQ(kinds, (std::vector<std::pair<uint32_t, std::string>>{{1, "ICMP"}, {2, "Random"}, {3, "TCP"}, {4, "DNS"},
                                                                  {5, "SNMP"}, {6, "UDP"}, {7, "Logic"}, {8, "Function"}}));
}

}  // namespace
