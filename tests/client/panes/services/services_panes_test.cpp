// The services and outages over the test server's demo seed (services of every device,
// 300 outages of them, a fixed server clock and time zone) on the test's display: the tab
// pane the Contents makes for the Service list, the services list with its columns and
// row commands, the embedded list of one device with "Discover" (and what the server's
// discovery adds); the outages list in its four scopes (each the scope's rows of the whole
// table), live rows the server pushes, a
// burst of pushed rows that leaves the table as one built from scratch, "Remove Resolved"
// with the scope in the server's transcript, a status the client does not know, and the
// rows' dates against GNU date in the server's time zone.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/gui/client_pixels.h"
#include "tests/host_tools.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/list_commands.h"
#include "client/panes/pane_registry.h"
#include "client/panes/services/outages_pane.h"
#include "client/panes/services/services_pane.h"
#include "client/panes/services/services_tab_pane.h"
#include "client/session/db_mirror.h"
#include "common/dbindex.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "gui/tabbedpane.h"
#include "message/vocabulary.h"
#include "model/types/service.h"
#include <map>
#include <set>

using namespace panetest;

namespace {

const uint32_t NONE = 0xFFFFFFFFu;
// The server's clock and its time zone (UTC+1 since 1970).
const uint32_t CLOCK = 1700003600;
const uint32_t SEEDED_OUTAGES = 300;

class ServicesPanesTest : public PanePeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    return {"--clock", std::to_string(CLOCK), "--control", "set 3 100 !timeZoneHistory=0,3600"};
  }
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    services = session->mirrorOf<Service>();
    ASSERT_TRUE(services && pump([&] { return services->isSynced(); }));
    for (AMirror* m : {session->mirrorOf<Device>(), session->mirrorOf<Probe>(), session->mirrorOf<NetworkMap>()})
      ASSERT_TRUE(m && pump([&] { return m->isSynced(); }));
  }
  // The outages pane's rows, in the table's order.
  std::vector<OutageRow*> rowsOf(OutagesPane* pane) {
    std::vector<OutageRow*> out;
    Table* table = pane->getTable();
    table->rows->rebuildIfPending();
    for (uint32_t id = table->neighbourId(NONE, false); id != NONE; id = table->neighbourId(id, false))
      out.push_back(static_cast<OutageRow*>(pane->getRows()->find(id)));
    return out;
  }
  // The text of a column (by title) of a row.
  std::string cell(OutagesPane* pane, OutageRow* row, const std::string& title) {
    TableHeader* header = pane->getTable()->rows->header;
    for (uint32_t i = header->fixedColumns; i < header->count(); ++i)
      if (text(header->column(i)->title) == title) return text(header->column(i)->cell->text(row));
    return "(no column " + title + ")";
  }
  std::vector<std::string> titles(OutagesPane* pane) {
    TableHeader* header = pane->getTable()->rows->header;
    std::vector<std::string> out;
    for (uint32_t i = header->fixedColumns; i < header->count(); ++i) out.push_back(text(header->column(i)->title));
    return out;
  }
  OutagesPane* outages(int32_t mode, uint32_t id) {
    OutagesPane* pane = showPane(new OutagesPane(session, top.get(), nullptr, mode, id));
    EXPECT_TRUE(pump([&] { return pane->getStream() && !pane->getStream()->isFetching() && pane->getRows()->size() > 0; }));
    settle(100);
    return pane;
  }
  // (service, time) of every outage the pane shows.
  std::set<std::pair<uint32_t, uint32_t>> keys(OutagesPane* pane) {
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (OutageRow* r : rowsOf(pane)) out.insert({r->serviceId, r->time});
    return out;
  }

  AMirror* services = nullptr;
};

TEST_F(ServicesPanesTest, TheContentsOpenTheServicesAndOutagesTabs) {
  bool listed = false;
  Ptr<IPane> made(panerows::madeByRegistration(&registerServicesTabPane, "Service", session, top->getWindow(), 17, &listed));
  ASSERT_TRUE(made);
  EXPECT_TRUE(listed);
  ServicesTabPane* tabs = dynamic_cast<ServicesTabPane*>(made.get());
  ASSERT_TRUE(tabs);
  shownPanes.push_back(made);
  show(made);
  EXPECT_EQ(text(tabs->getTitle()), "Services");
  ASSERT_EQ(tabs->getTabControl()->getTabCount(), 2);
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(0)), "Services");
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(1)), "Outages");

  ServicesPane* list = tabs->getServicesPane();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->getFlags(), 0xEEu);
  EXPECT_FALSE(list->isEmbedded());
  EXPECT_EQ(panerows::columnsOf(list), (std::vector<std::pair<std::string, int32_t>>{
                                           {"", 32}, {"Device", 100}, {"Type", 100}, {"Problem", 150}, {"Notes", 250}}));
  EXPECT_EQ(list->getTableView()->filterCount(), 3u) << "Status, Type, Map";
  EXPECT_EQ(panerows::commandItems(list), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 109}));
  list->getTable()->rows->rebuildIfPending();
  EXPECT_EQ(list->getTable()->rows->shownCount(), services->size());
  // By probe, then device: the first row is a web check.
  std::vector<std::string> rows = panerows::shownRows(list, {1, 2});
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "dmz-host-1|http") << ::testing::PrintToString(rows);
  EXPECT_EQ(rows.back(), "switch-floor6|ping");

  OutagesPane* all = tabs->getOutagesPane();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->getMode(), OUTAGES_ALL);
  EXPECT_EQ(all->getScopeId(), NONE);
  EXPECT_EQ(text(all->getTitle()), "(unknown)");
  ASSERT_TRUE(pump([&] { return all->getRows()->size() == SEEDED_OUTAGES; })) << all->getRows()->size();
  EXPECT_EQ(titles(all), (std::vector<std::string>{"", "Status", "Time", "Duration", "Device", "Service"}));
  // Active first, then newest first.
  std::vector<OutageRow*> shown = rowsOf(all);
  ASSERT_EQ(shown.size(), SEEDED_OUTAGES);
  for (size_t i = 1; i < shown.size(); ++i) {
    bool ordered = shown[i - 1]->status > shown[i]->status ||
                   (shown[i - 1]->status == shown[i]->status && shown[i - 1]->time >= shown[i]->time);
    ASSERT_TRUE(ordered) << "row " << i;
  }
  EXPECT_EQ(shown.front()->status, 1u);
  EXPECT_EQ(cell(all, shown.front(), "Status"), "active");
  EXPECT_EQ(cell(all, shown.back(), "Status"), "resolved");
}

TEST_F(ServicesPanesTest, EachScopeShowsItsOutagesOfTheWholeTable) {
  OutagesPane* all = outages(OUTAGES_ALL, NONE);
  ASSERT_TRUE(pump([&] { return all->getRows()->size() == SEEDED_OUTAGES; }));
  std::vector<OutageRow*> every = rowsOf(all);
  struct Case {
    int32_t mode;
    uint32_t id;
    std::vector<std::string> columns;
  } cases[] = {
      {OUTAGES_OF_SERVICE, 3007, {"", "Status", "Time", "Duration"}},
      {OUTAGES_OF_DEVICE, 2009, {"", "Status", "Time", "Duration", "Service"}},
      {OUTAGES_OF_MAP, 1501, {"", "Status", "Time", "Duration", "Device", "Service"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (OutageRow* r : every) {
      uint32_t of = c.mode == OUTAGES_OF_SERVICE ? r->serviceId : c.mode == OUTAGES_OF_DEVICE ? r->deviceId : r->thirdId;
      if (of == c.id) expected.insert({r->serviceId, r->time});
    }
    ASSERT_FALSE(expected.empty());
    OutagesPane* pane = outages(c.mode, c.id);
    ASSERT_TRUE(pump([&] { return pane->getRows()->size() == expected.size(); })) << pane->getRows()->size();
    EXPECT_EQ(keys(pane), expected);
    EXPECT_EQ(titles(pane), c.columns);
    // The scope's filters: a map's devices, and the probes of the services.
    uint32_t filters = c.mode == OUTAGES_OF_SERVICE ? 1 : c.mode == OUTAGES_OF_DEVICE ? 2 : 3;
    EXPECT_EQ(pane->getTableView()->filterCount(), filters);
  }
  EXPECT_EQ(all->getTableView()->filterCount(), 3u) << "Status, Map, Service";
}

TEST_F(ServicesPanesTest, LiveOutagesAndAStatusTheClientDoesNotKnow) {
  OutagesPane* device = outages(OUTAGES_OF_DEVICE, 2007);
  OutagesPane* all = outages(OUTAGES_ALL, NONE);
  size_t before = device->getRows()->size();
  size_t everyBefore = all->getRows()->size();
  control("db-add 18 3007 2007 1500 " + std::to_string(CLOCK - 60) + " 1 0");
  ASSERT_TRUE(pump([&] { return device->getRows()->size() == before + 1 && all->getRows()->size() == everyBefore + 1; }));
  // Active, newest: on top of both.
  OutageRow* newest = rowsOf(device).front();
  EXPECT_EQ(newest->time, CLOCK - 60);
  EXPECT_EQ(cell(device, newest, "Status"), "active");
  // It ends after five minutes; then a later one arrives with a status of a newer server.
  control("db-set 18 3007 2007 1500 " + std::to_string(CLOCK - 60) + " 0 300");
  ASSERT_TRUE(pump([&] { return cell(device, newest, "Status") == "resolved"; }));
  EXPECT_EQ(cell(device, newest, "Duration"), "00:05:00");
  control("db-add 18 3007 2007 1500 " + std::to_string(CLOCK - 30) + " 7 0");
  ASSERT_TRUE(pump([&] { return device->getRows()->size() == before + 2; }));
  OutageRow* odd = nullptr;
  for (OutageRow* r : rowsOf(device))
    if (r->status == 7) odd = r;
  ASSERT_TRUE(odd);
  EXPECT_EQ(cell(device, odd, "Status"), "7");
  EXPECT_EQ(rowsOf(device).front(), odd) << "sorted above both known statuses";
  control("db-remove 18 3007 " + std::to_string(CLOCK - 30));
  ASSERT_TRUE(pump([&] { return device->getRows()->size() == before + 1; }));
  // A service's outages are not another device's.
  OutagesPane* other = outages(OUTAGES_OF_DEVICE, 2000);
  for (OutageRow* r : rowsOf(other)) EXPECT_EQ(r->deviceId, 2000u);
}

// A burst of pushed outages (new ones, changed and removed ones, sent at once) leaves the
// table as a table built from scratch over the same outages: the same rows in the same order
// with the same texts (the duration of an active outage, which follows the clock, aside), the
// same filter entries and counts (listed in the order their first rows came, which differs);
// and what the table painted as the rows came is what a whole repaint paints.
TEST_F(ServicesPanesTest, AfterABurstTheTableIsTheTableBuiltFromScratch) {
  const uint32_t BURST = 400;
  // The rows with their cells, then each filter's entries.
  auto describe = [&](OutagesPane* pane) {
    std::vector<std::string> out;
    for (OutageRow* r : rowsOf(pane)) {
      std::string line = std::to_string(r->serviceId) + "/" + std::to_string(r->time) + "/" + std::to_string(r->deviceId) +
                         "/" + std::to_string(r->thirdId) + "/" + std::to_string(r->status) + "/" +
                         std::to_string(r->value);
      for (const std::string& t : titles(pane))
        if (t != "Duration" || r->status != 1) line += "|" + cell(pane, r, t);
      out.push_back(line);
    }
    // A filter lists its entries in the order their first rows came (a load brings the newest
    // first, a burst after the rows it joins): compared as a set.
    TableView* view = pane->getTableView();
    for (uint32_t f = 0; f < view->filterCount(); ++f) {
      ComboBox* combo = view->filterCombo(f);
      const vector<uint32_t>& ids = combo->rowIds();
      std::vector<std::string> entries;
      for (uint32_t i = 0; i < ids.size(); ++i)
        entries.push_back("filter " + std::to_string(f) + ": " + std::to_string((int32_t)ids[i]) + " " +
                          text(combo->rowText((int32_t)i)));
      std::sort(entries.begin(), entries.end());
      out.insert(out.end(), entries.begin(), entries.end());
    }
    return out;
  };
  OutagesPane* burst = outages(OUTAGES_ALL, NONE);
  std::vector<OutageRow*> seeded = rowsOf(burst);
  ASSERT_EQ(seeded.size(), SEEDED_OUTAGES);
  // The server holds what it sends until all of it is made: one burst.
  control("send-hold on");
  size_t removed = 0;
  for (size_t i = 0; i < seeded.size(); ++i) {
    OutageRow* r = seeded[i];
    std::string key = std::to_string(r->serviceId) + " ";
    if (i % 17 == 3) {
      control("db-remove 18 " + key + std::to_string(r->time));
      ++removed;
    } else if (i % 10 == 5) {
      control("db-set 18 " + key + std::to_string(r->deviceId) + " " + std::to_string(r->thirdId) + " " +
              std::to_string(r->time) + " " + std::to_string(r->status ? 0 : 1) + " " + std::to_string(r->value + 60));
    }
  }
  control("db-burst 18 " + std::to_string(BURST));
  control("send-hold off");
  const size_t expected = SEEDED_OUTAGES - removed + BURST;
  ASSERT_TRUE(pump([&] { return burst->getRows()->size() == expected; })) << burst->getRows()->size();
  settle(300);
  // On screen: the paints that followed the burst against a whole repaint, the durations'
  // column aside.
  HWND table = burst->getTable()->getWindow()->getHandle();
  UpdateWindow(table);
  RECT client;
  GetClientRect(table, &client);
  std::vector<uint32_t> followed = clientPixels(table);
  RedrawWindow(table, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  std::vector<uint32_t> whole = clientPixels(table);
  ASSERT_EQ(followed.size(), whole.size());
  ASSERT_FALSE(whole.empty());
  int32_t from = 0, to = 0, x = -burst->getTable()->hScrollPos();
  TableHeader* header = burst->getTable()->rows->header;
  for (uint32_t i = 0; i < header->count(); ++i) {
    TableColumn* c = header->column(i);
    if (!c->visible) continue;
    if (text(c->title) == "Duration") from = x, to = x + c->width;
    x += c->width;
  }
  ASSERT_LT(from, to);
  size_t differing = 0;
  for (size_t p = 0; p < whole.size(); ++p) {
    int32_t px = (int32_t)(p % (size_t)client.right);
    if ((px < from || px >= to) && followed[p] != whole[p]) ++differing;
  }
  EXPECT_EQ(differing, 0u) << "pixels that the paints after the burst left otherwise than a whole repaint";
  std::vector<std::string> afterBurst = describe(burst);
  ASSERT_GT(afterBurst.size(), expected);
  // The same outages loaded by a new pane.
  OutagesPane* scratch = outages(OUTAGES_ALL, NONE);
  ASSERT_TRUE(pump([&] { return scratch->getRows()->size() == expected; })) << scratch->getRows()->size();
  std::vector<std::string> fromScratch = describe(scratch);
  ASSERT_EQ(fromScratch.size(), afterBurst.size());
  for (size_t i = 0; i < fromScratch.size(); ++i) ASSERT_EQ(afterBurst[i], fromScratch[i]) << "line " << i;
}

TEST_F(ServicesPanesTest, RemoveResolvedSendsTheScope) {
  struct Case {
    int32_t mode;
    uint32_t id;
  } cases[] = {{OUTAGES_OF_DEVICE, 2009}, {OUTAGES_ALL, NONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    OutagesPane* pane = outages(c.mode, c.id);
    size_t active = 0;
    for (OutageRow* r : rowsOf(pane)) active += r->status == 1;
    size_t from = received().size();
    pressItem(pane->getTableView()->getButtons(), OutagesPane::ITEM_REMOVE_RESOLVED,
              [&] { return receivedFrom(from, {"1"}).size() == 1; });
    std::vector<Received> sent = receivedFrom(from, {"1"});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to, "103, 18");
    EXPECT_TRUE(sent[0].has("0x08100406", std::to_string(c.mode))) << sent[0].body;
    EXPECT_TRUE(sent[0].has("0x08100407", std::to_string(c.id))) << sent[0].body;
    // The server drops them: only the active ones stay.
    ASSERT_TRUE(pump([&] { return pane->getRows()->size() == active; })) << pane->getRows()->size();
    closePane(pane);
  }
}

TEST_F(ServicesPanesTest, DatesAreTheServersLocalTimeAsGnuDateWritesThem) {
  ZELK_REQUIRE_TOOLS("date");
  OutagesPane* pane = outages(OUTAGES_OF_MAP, 1500);
  std::vector<OutageRow*> shown = rowsOf(pane);
  ASSERT_GE(shown.size(), 20u);
  // GNU date in the server's zone (UTC+1; POSIX names it with the sign reversed), one call
  // for every row: the full date, the date without the year, the time of day.
  std::string input = unixPath("times.txt");
  {
    std::ofstream out(input);
    for (OutageRow* r : shown) out << "@" << r->time << "\n";
    out << "@" << CLOCK << "\n";
  }
  std::istringstream dates(run("TZ=Etc/GMT-1 LC_ALL=C date -f '" + input + "' '+%Y|%b/%d/%Y %H:%M:%S|%b/%d %H:%M:%S|%H:%M:%S|%j'"));
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(dates, line)) {
    std::vector<std::string> parts;
    std::stringstream split(line);
    std::string part;
    while (std::getline(split, part, '|')) parts.push_back(part);
    ASSERT_EQ(parts.size(), 5u) << line;
    lines.push_back(parts);
  }
  ASSERT_EQ(lines.size(), shown.size() + 1);
  const std::vector<std::string>& now = lines.back();
  for (size_t i = 0; i < shown.size(); ++i) {
    const std::vector<std::string>& d = lines[i];
    // The year is left out in the server's year, the date on the server's day.
    std::string expected = d[0] != now[0] ? d[1] : d[4] != now[4] ? d[2] : d[3];
    EXPECT_EQ(cell(pane, shown[i], "Time"), expected) << shown[i]->time;
  }
}

TEST_F(ServicesPanesTest, AnEmbeddedListShowsOneDeviceAndDiscovers) {
  ServicesPane* pane = showListPane(new ServicesPane(session, top.get(), nullptr, true));
  EXPECT_TRUE(pane->isEmbedded());
  EXPECT_EQ(pane->getTable()->rows->shownCount(), 0u) << "nothing before the device is known";
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{
                                           {"", 32}, {"Type", 100}, {"Problem", 150}, {"Notes", 250}}));
  pane->filterByDevice(2009);
  ASSERT_TRUE(pump([&] {
    pane->getTable()->rows->rebuildIfPending();
    return pane->getTable()->rows->shownCount() == 2;
  }));
  EXPECT_EQ(panerows::shownRows(pane, {1}), (std::vector<std::string>{"http", "ping"}));
  // "Discover" reads "Cancel" until the server answers; a second press cancels.
  ButtonBar* bar = pane->getToolbar();
  ASSERT_TRUE(bar->findItem(ServicesPane::ITEM_DISCOVER));
  control("rule 15 * hold");
  size_t from = received().size();
  pressItem(bar, ServicesPane::ITEM_DISCOVER, [&] { return pane->isDiscovering(); });
  EXPECT_EQ(text(bar->findItem(ServicesPane::ITEM_DISCOVER)->text), "Cancel");
  pressItem(bar, ServicesPane::ITEM_DISCOVER, [&] { return receivedFrom(from, {"2"}).size() == 1; });
  std::vector<Received> start = receivedFrom(from, {"1"}), cancel = receivedFrom(from, {"2"});
  ASSERT_EQ(start.size(), 1u);
  ASSERT_EQ(cancel.size(), 1u);
  EXPECT_EQ(start[0].to, "103, 15");
  EXPECT_TRUE(start[0].has("STD_ID", "2009")) << start[0].body;
  EXPECT_TRUE(cancel[0].has("STD_ID", "2009")) << cancel[0].body;
  control("rules-clear");
  control("release");
  ASSERT_TRUE(pump([&] { return !pane->isDiscovering(); }));
  EXPECT_EQ(text(bar->findItem(ServicesPane::ITEM_DISCOVER)->text), "Discover");
}

// "Discover" with nothing held: the server tries the probes the device has no service of,
// adds those its host answers (server-01's host answers syslog besides its ping) and answers
// at the end; the list shows the new service and the button reads "Discover" again.
TEST_F(ServicesPanesTest, ADiscoveryAddsTheServicesTheDevicesHostAnswers) {
  ServicesPane* pane = showListPane(new ServicesPane(session, top.get(), nullptr, true));
  pane->filterByDevice(2009);
  ASSERT_TRUE(pump([&] {
    pane->getTable()->rows->rebuildIfPending();
    return pane->getTable()->rows->shownCount() == 2;
  }));
  ButtonBar* bar = pane->getToolbar();
  pressItem(bar, ServicesPane::ITEM_DISCOVER, [&] { return pane->isDiscovering(); });
  ASSERT_TRUE(pump([&] { return !pane->isDiscovering(); }, 20000)) << "the discovery was not answered";
  EXPECT_EQ(text(bar->findItem(ServicesPane::ITEM_DISCOVER)->text), "Discover");
  ASSERT_TRUE(pump([&] {
    pane->getTable()->rows->rebuildIfPending();
    return pane->getTable()->rows->shownCount() == 3;
  }));
  EXPECT_EQ(panerows::shownRows(pane, {1}), (std::vector<std::string>{"http", "ping", "syslog"}));
}

TEST_F(ServicesPanesTest, TheRowCommandsNameEachSelectedService) {
  ServicesPane* pane = showListPane(new ServicesPane(session, top.get(), nullptr, false));
  Table* table = pane->getTable();
  table->selectId(3009);
  table->rows->select(table->rows->rowOf(3010));
  ASSERT_EQ(pane->selectedIds().size(), 2u);
  size_t from = received().size();
  pane->sendToSelected(LIST_CMD_ACK);
  ASSERT_TRUE(pump([&] { return receivedFrom(from, {"4"}).size() == 2; }));
  std::vector<Received> sent = receivedFrom(from, {"4"});
  EXPECT_EQ(sent[0].to, "103, 17");
  EXPECT_TRUE(sent[0].has("STD_ID", "3009") || sent[1].has("STD_ID", "3009"));
  EXPECT_TRUE(sent[0].has("STD_ID", "3010") || sent[1].has("STD_ID", "3010"));
}

}  // namespace
