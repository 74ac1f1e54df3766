// SNMP in the lists over the test server's demo seed (the tables of the core router and a
// switch, profiles of every version, a piece of the MIB with modules and two nodes that
// name each other as parent) on the test's display: the "Snmp" tab pane of a device with
// its thirteen tabs; one mirror per table shared by the panes of two devices (one
// subscription in the server's transcript), each pane showing its device's rows and
// device -1 every row; the columns' value names, a lease that never ends, "Refresh"; the
// profiles list with a version the client does not know; the MIB tree, its filters, the
// hidden "Oid" column and the modules list.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/pane_registry.h"
#include "client/panes/snmp/mib_panes.h"
#include "client/panes/snmp/snmp_profiles_pane.h"
#include "client/panes/snmp/snmp_tab_pane.h"
#include "client/panes/snmp/snmp_table_panes.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "gui/tabbedpane.h"
#include "model/snmp/snmp_types.h"
#include "model/types/mib.h"
#include "model/types/snmp_profile.h"
#include <set>

using namespace panetest;

namespace {

// The value -1 read as unsigned. Passed as a device id it asks for the rows of every device
// instead of one.
const uint32_t NONE = 0xFFFFFFFFu;
// Devices of the demo seed: the first has three interfaces and the second one, which the row
// counts below rely on.
const uint32_t CORE_ROUTER = 2000, SWITCH = 2003;

// Makes sure the device list is there before a pane opens, and adds helpers that open a list pane
// ready for reading and count subscriptions in the server's transcript.
class SnmpPanesTest : public PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has to
    // be asked for here before the session is used.
    if (IsSkipped() || HasFatalFailure()) return;
    AMirror* devices = session->mirrorOf<Device>();
    // The null test comes first because the lambda dereferences the pointer. A fatal failure here
    // keeps the test body from running.
    ASSERT_TRUE(devices && pump([&] { return devices->isSynced(); }));
  }
  // Returns the pane in its own type, so callers keep its specific methods. The check inside is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  template <class P>
  P* openSynced(P* pane) {
    showListPane(pane);
    AMirror* m = pane->getMirror();
    EXPECT_TRUE(m && pump([&] { return m->isSynced(); }));
    // Rows that arrived with the sync may still wait for a rebuild; doing it now lets a caller
    // read the shown rows at once.
    pane->getTable()->rows->rebuildIfPending();
    return pane;
  }
  // The subscriptions to a list in the server's transcript.
  size_t subscriptionsTo(uint32_t list) {
    // Counts over the whole transcript so far, so a caller that wants only its own subscriptions
    // takes the count before and subtracts it. The address must match as text, for example "103,
    // 27" for list 27.
    size_t n = 0;
    for (const Received& r : received())
      if (r.to == "103, " + std::to_string(list) && r.cmd == std::to_string(nv::CMD_SUBSCRIBE)) ++n;
    return n;
  }
};

TEST_F(SnmpPanesTest, TheTabsOfADevice) {
  SnmpTabPane* tabs = showPane(new SnmpTabPane(session, top.get(), CORE_ROUTER));
  EXPECT_EQ(text(tabs->getTitle()), "Snmp");
  // Captions and titles are parallel arrays: entry i of both belongs to tab i, so a new tab needs
  // an entry at the same place in each.
  const char* const captions[] = {"Interface", "Ip", "Route", "Arp", "Bridge Fdb", "Storage", "Cpu", "Wireless Station",
                                  "Registration Table", "Wifi Station", "Wifi Registration Table", "Simple Queue",
                                  "Dhcp Lease"};
  const char* const titles[] = {"Snmp Interfaces", "Snmp Ips", "Snmp Routes", "Snmp Arps", "Snmp Bridges",
                                "Snmp Storages", "Snmp Cpus", "Snmp Wireless Stations",
                                "Snmp Wireless Registration Table", "Snmp Wifi Stations",
                                "Snmp Wifi Registration Table", "Snmp Queues", "Snmp Dhcp Leases"};
  // Fatal, because the loop below indexes the tabs by the same fixed 13.
  ASSERT_EQ(tabs->getTabControl()->getTabCount(), 13);
  for (int32_t i = 0; i < 13; ++i) {
    SCOPED_TRACE(captions[i]);
    EXPECT_EQ(text(tabs->getTabControl()->getTitle(i)), captions[i]);
    // The cast gives null for a pane of another kind, and the ASSERT after it stops before the
    // pane is used.
    SnmpTablePane* pane = dynamic_cast<SnmpTablePane*>(tabs->tabAt(i));
    ASSERT_TRUE(pane);
    EXPECT_EQ(text(pane->getTitle()), titles[i]);
    EXPECT_EQ(pane->getFlags(), 4u);
    EXPECT_EQ(pane->getDeviceId(), CORE_ROUTER);
    EXPECT_EQ(panerows::commandItems(pane), (std::vector<int32_t>{110, 111})) << "Refresh only";
    std::vector<std::pair<std::string, int32_t>> columns = panerows::columnsOf(pane);
    // Guards the index 1 below. Hidden columns are in this list too: the leases pane hides
    // "Updated Before" and still has it here.
    ASSERT_GE(columns.size(), 2u);
    EXPECT_EQ(columns[1], (std::pair<std::string, int32_t>{"Updated Before", 70}));
  }
  // Ties the shared caption array to the tabs: index 11 must name the queues in the one and hold
  // the queues pane in the other.
  EXPECT_EQ(text(SNMP_TAB_CAPTIONS[11]), "Simple Queue");
  EXPECT_TRUE(dynamic_cast<SnmpQueuesPane*>(tabs->tabAt(11)));
}

TEST_F(SnmpPanesTest, TwoDevicesShareOneMirrorEachWithItsRows) {
  // The baseline for the difference below, taken before the first of the three panes opens.
  size_t before = subscriptionsTo(27);
  SnmpInterfacesPane* router = openSynced(new SnmpInterfacesPane(session, top.get(), CORE_ROUTER));
  SnmpInterfacesPane* sw = openSynced(new SnmpInterfacesPane(session, top.get(), SWITCH));
  SnmpInterfacesPane* every = openSynced(new SnmpInterfacesPane(session, top.get(), NONE));
  EXPECT_EQ(router->getMirror(), sw->getMirror());
  EXPECT_EQ(router->getMirror(), every->getMirror());
  EXPECT_EQ(router->getMirror(), session->mirrorOf<SnmpInterface>());
  // Gives a surplus subscription time to reach the transcript; counted at once, a second one still
  // on its way would be missed.
  settle(300);
  EXPECT_EQ(subscriptionsTo(27) - before, 1u) << "one subscription for every pane of the table";
  EXPECT_EQ(panerows::shownRows(router, {2, 3, 4}),
            (std::vector<std::string>{"ether1|ethernet-csmacd|1500", "ether2|ethernet-csmacd|1500",
                                      "wlan1|ieee80211|1500"}));
  EXPECT_EQ(panerows::shownRows(sw, {2}), (std::vector<std::string>{"port1"}));
  // The router's three rows and the switch's one.
  EXPECT_EQ(every->getTable()->rows->shownCount(), 4u);
  // Each pane asked the server to read its device's table once; -1 asks nothing.
  std::string refresh = control("command-count 30");
  // Three panes are open but only two asked: the router's and the switch's.
  EXPECT_EQ(refresh, "2");
  // "Refresh" asks again for the router.
  router->refresh();
  // The request travels to the server on its own time, so the count is polled until it goes from 2
  // to 3.
  ASSERT_TRUE(pump([&] { return control("command-count 30") == "3"; }));
  std::string last = control("last-command 30");
  EXPECT_NE(last.find("[103,27]"), std::string::npos) << last;
}

TEST_F(SnmpPanesTest, ValueNamesAndALeaseThatNeverEnds) {
  struct Case {
    SnmpTablePane* pane;
    std::vector<uint32_t> columns;
    std::vector<std::string> rows;
  };
  SnmpArpsPane* arps = openSynced(new SnmpArpsPane(session, top.get(), CORE_ROUTER));
  SnmpDhcpLeasesPane* leases = openSynced(new SnmpDhcpLeasesPane(session, top.get(), CORE_ROUTER));
  SnmpRoutesPane* routes = openSynced(new SnmpRoutesPane(session, top.get(), CORE_ROUTER));
  SnmpStoragesPane* storages = openSynced(new SnmpStoragesPane(session, top.get(), CORE_ROUTER));
  SnmpQueuesPane* queues = openSynced(new SnmpQueuesPane(session, top.get(), CORE_ROUTER));
  // Column numbers count from the untitled first column as 0, hidden ones included, which is why
  // "Updated Before" at 1 is passed over and the data starts at 2.
  const Case cases[] = {
      // IP, Interface, Type: a type outside the table shows its number.
      {arps, {2, 4, 5}, {"10.1.0.10|ether1|dynamic", "10.1.0.11|ether1|9"}},
      // Address, Type, Time Remaining, Served Protocol.
      {leases, {2, 5, 6, 8}, {"10.1.0.50|dynamic|01:00:00|dhcp", "10.1.0.51|static|infinite|dhcp"}},
      {routes, {2, 3, 4}, {"0.0.0.0/0|192.168.100.1|ether1", "10.2.0.0/24|10.2.0.1|ether2"}},
      {queues, {2, 3, 4}, {"guest limit|10.3.0.0/24|0.0.0.0/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.pane->getTitle()));
    std::vector<std::string> rows = panerows::shownRows(c.pane, c.columns);
    // The expected rows are written in string order, so the comparison does not depend on how each
    // table sorts.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows);
  }
  EXPECT_EQ(storages->getTable()->rows->shownCount(), 1u);
  // The hidden columns wait in the column chooser.
  std::vector<std::pair<std::string, int32_t>> columns = panerows::columnsOf(leases);
  // Hidden columns count here as well; the loop below picks out the four that are not visible.
  EXPECT_EQ(columns.size(), 13u);
  TableHeader* header = leases->getTable()->rows->header;
  std::set<std::string> hidden;
  for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
    if (!header->column(i)->visible) hidden.insert(text(header->column(i)->title));
  EXPECT_EQ(hidden, (std::set<std::string>{"Updated Before", "Subnet", "Range", "Allowed Protocol"}));
}

TEST_F(SnmpPanesTest, ProfilesByVersion) {
  // Starts as the opposite of what is expected, so the check below passes only if the call really
  // wrote it.
  bool listed = true;
  Ptr<IPane> made(panerows::madeByRegistration(&registerSnmpProfilesPane, "Snmp Profile", session, top->getWindow(), 58,
                                               &listed));
  ASSERT_TRUE(made);
  EXPECT_FALSE(listed) << "made for its list, but not among the contents choices";
  SnmpProfilesPane* pane = dynamic_cast<SnmpProfilesPane*>(made.get());
  ASSERT_TRUE(pane);
  shownPanes.push_back(made);
  show(made);
  control("add 58 id=1199 name=\"future\" version=7 community=x port=0");
  AMirror* profiles = pane->getMirror();
  // Being synced is not enough: the profile was added after the pane was shown and may arrive
  // later than the first load, so its id is waited for too.
  ASSERT_TRUE(pump([&] { return profiles->isSynced() && profiles->find(1199); }));
  EXPECT_EQ(text(pane->getTitle()), "Snmp Profiles");
  EXPECT_EQ(pane->getFlags(), 0xCEu);
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{
                                           {"", 32}, {"Name", 100}, {"Version", 50}, {"Community", 100}, {"Port", 50},
                                           {"Notes", 250}}));
  // The mirror can be ahead of the table, so this waits until the table shows as many rows as the
  // mirror holds.
  ASSERT_TRUE(pump([&] { return panerows::shownRows(pane, {1}).size() == profiles->size(); }));
  // Not sorted by the test, as the order is part of the check: "1", "2c", "3", "7", "none" compare
  // as text. The added profile has port 0, so its row ends in an empty cell after "x|".
  EXPECT_EQ(panerows::shownRows(pane, {1, 2, 3, 4}),
            (std::vector<std::string>{"private v1|1|private|161", "public v2c|2c|public|161", "secure v3|3|monitor|161",
                                      "future|7|x|", "none|none|tundra|161"}))
      << "by the version's name; an unknown version by its number, a port outside 1-65535 empty";
}

TEST_F(SnmpPanesTest, TheMibTreeItsFiltersAndTheModules) {
  bool listed = false;
  Ptr<IPane> made(panerows::madeByRegistration(&registerMibPanes, "Mib Node", session, top->getWindow(), 53, &listed));
  ASSERT_TRUE(made);
  EXPECT_TRUE(listed);
  MibsPane* mibs = dynamic_cast<MibsPane*>(made.get());
  ASSERT_TRUE(mibs);
  shownPanes.push_back(made);
  show(made);
  EXPECT_EQ(text(mibs->getTitle()), "Mibs");
  ASSERT_EQ(mibs->getTabControl()->getTabCount(), 3);
  EXPECT_EQ(text(mibs->getTabControl()->getTitle(0)), "Tree");
  EXPECT_EQ(text(mibs->getTabControl()->getTitle(1)), "Module");
  EXPECT_EQ(text(mibs->getTabControl()->getTitle(2)), "File");

  MibNodesPane* nodes = dynamic_cast<MibNodesPane*>(mibs->tabAt(0));
  ASSERT_TRUE(nodes);
  AMirror* mirror = nodes->getMirror();
  ASSERT_TRUE(pump([&] { return mirror->isSynced(); }));
  nodes->getTable()->rows->rebuildIfPending();
  EXPECT_EQ(text(nodes->getTitle()), "Mib Nodes");
  EXPECT_EQ(nodes->getFlags(), 4u);
  EXPECT_EQ(panerows::columnsOf(nodes), (std::vector<std::pair<std::string, int32_t>>{
                                            {"", 32}, {"Oid", 30}, {"Node", 350}, {"Type", 80}, {"Access", 80},
                                            {"Status", 80}, {"Description", 300}}));
  TableHeader* header = nodes->getTable()->rows->header;
  EXPECT_FALSE(header->column(header->fixedColumns + 1)->visible) << "Oid waits in the column chooser";
  // Equal counts rule out a lost node as well as a repeated one, which matters for the parent
  // loop, where neither node hangs from a root.
  EXPECT_EQ(nodes->getTableView()->filterCount(), 4u);
  // Every node once, the two that name each other as parent too.
  EXPECT_EQ(nodes->getTable()->rows->shownCount(), mirror->size());
  std::vector<std::string> rows = panerows::shownRows(nodes, {2, 3, 4, 5, 6});
  auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has("sysDescr - 1|octet string|read only|current|A textual description of the entity."))
      << ::testing::PrintToString(rows);
  // An empty access or status shows as a single space and an empty description as nothing, hence
  // "other| | |".
  EXPECT_TRUE(has("loopA - 90|other| | |") && has("loopB - 91|other| | |")) << ::testing::PrintToString(rows);
  // "Module": a node of several modules is kept under each.
  ComboBox* module = nodes->getTableView()->filterCombo(0);
  module->select(1971);  // IF-MIB
  nodes->getTableView()->refresh();
  // Compared as sets, so neither the order nor a repeated row matters, but a node of another
  // module left in the list would fail.
  ASSERT_TRUE(pump([&] {
    std::vector<std::string> shown = panerows::shownRows(nodes, {2});
    return std::set<std::string>(shown.begin(), shown.end()) ==
           std::set<std::string>{"interfaces - 2", "ifTable - 2", "ifEntry - 1", "ifIndex - 1", "ifAdminStatus - 7"};
  })) << ::testing::PrintToString(panerows::shownRows(nodes, {2}));
  module->select(1970);  // SNMPv2-MIB
  nodes->getTableView()->refresh();
  // Looks only for "ifIndex - 1", which was also listed under the module before: one node passes
  // the filter for both.
  ASSERT_TRUE(pump([&] {
    std::vector<std::string> shown = panerows::shownRows(nodes, {2});
    return std::find(shown.begin(), shown.end(), "ifIndex - 1") != shown.end();
  }));

  MibModulesPane* modules = dynamic_cast<MibModulesPane*>(mibs->tabAt(1));
  ASSERT_TRUE(modules);
  ASSERT_TRUE(pump([&] { return modules->getMirror()->isSynced(); }));
  EXPECT_EQ(modules->getFlags(), 0u);
  EXPECT_EQ(panerows::columnsOf(modules), (std::vector<std::pair<std::string, int32_t>>{
                                              {"", 32}, {"Name", 150}, {"Imports", 300}, {"Missing Imports", 300}}));
  std::vector<std::string> moduleRows = panerows::shownRows(modules, {1, 2, 3});
  std::sort(moduleRows.begin(), moduleRows.end());
  // "IF-MIB" imports one module that is present and misses another; "SNMPv2-MIB||" has both cells
  // empty.
  EXPECT_EQ(moduleRows, (std::vector<std::string>{"IF-MIB|SNMPv2-MIB|IANAifType-MIB", "SNMPv2-MIB||"}));
  EXPECT_TRUE(dynamic_cast<ListPane*>(mibs->tabAt(2)));

  // A fresh registry shows what the registration does for list 54: a pane can be made for it,
  // though it is not among the listed choices.
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerMibPanes(registry);
  EXPECT_FALSE(registry->isListed(string("Mib Module")));
  Ptr<IPane> modulePane(registry->createPane(session, top->getWindow(), session->getRootList()->find(54)));
  EXPECT_TRUE(dynamic_cast<MibModulesPane*>(modulePane.get()));
  // This pane was neither shown nor added to shownPanes, so the test destroys its window itself.
  if (IWindow* w = queryAs<IWindow>(modulePane, IID_WINDOW)) w->destroy();
}

}  // namespace
