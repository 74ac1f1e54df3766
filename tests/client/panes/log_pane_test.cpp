// The "Log" list pane over the test server's log (the demo seed's lines and some added by
// control lines) on the test's display: its title, no commands, the columns, each line's
// time on the server's clock and its text, a line the server adds, the time's text against
// the server's day (a fixed clock in a time zone an hour east: the clock only for a time
// of the server's day, the month and day for one of its year, the whole date otherwise),
// and its registration for lists of "Log Entry".
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/list_pane.h"
#include "client/panes/log_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "model/time_convertors.h"
#include "model/types/records.h"

using namespace panetest;

namespace {

// The server's clock: May 5 2024, 12:00:00 UTC, 13:00:00 on the server (UTC+1).
const uint32_t CLOCK = 1714910400;

class LogPaneTest : public OnePaneTest<LogPane> {
protected:
  AMirror* log = nullptr;

  std::vector<std::string> peerArguments() override {
    return {"--clock", std::to_string(CLOCK), "--control", "set 3 100 !timeZoneHistory=0,3600"};
  }

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    log = session->mirrorOf<LogEntry>();
    ASSERT_TRUE(log);
    ASSERT_TRUE(pump([&] { return log->isSynced() && log->size() == 3; })) << log->size();
    openPane(new LogPane(session, top.get(), nullptr));
  }
  // "time|message" of the shown rows, in the table's order.
  std::vector<std::string> shownRows() { return panerows::shownRows(pane, {1, 2}); }
  // The time as the server's clock shows it.
  std::string serverDate(uint32_t time) {
    Ptr<IConvertor> date(newDateConvertor(session->getConfig(), true));
    string out;
    date->toString(out, &time);
    return text(out);
  }
};

TEST_F(LogPaneTest, NoCommandsAndTheColumns) {
  EXPECT_EQ(text(pane->getTitle()), "Log");
  EXPECT_EQ(pane->getFlags(), 0u);
  EXPECT_TRUE(panerows::commandItems(pane).empty());
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Time", 120}, {"Message", 400}}));
}

TEST_F(LogPaneTest, LinesWithTheirTimesAndALineTheServerAdds) {
  std::vector<std::string> rows = shownRows();
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::string> expected = {serverDate(1700000000) + "|server started",
                                       serverDate(1700000060) + "|core-router: ping timed out",
                                       serverDate(1700000120) + "|core-router: ping answered"};
  std::sort(rows.begin(), rows.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  EXPECT_FALSE(serverDate(1700000000).empty());
  control("add 73 name=\"edge-router: link down\" time=1700000180");
  ASSERT_TRUE(pump([&] { return shownRows().size() == 4; }));
  rows = shownRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), serverDate(1700000180) + "|edge-router: link down"), rows.end());
}

TEST_F(LogPaneTest, ATimeShowsItsDateUnlessItIsOfTheServersDay) {
  ASSERT_TRUE(pump([&] { return session->getConfig()->currentSeconds == CLOCK; }));
  struct Case {
    const char* what;
    uint32_t time;      // UTC
    const char* shown;  // on the server's clock, an hour ahead
  } cases[] = {
      {"this-morning", 1714892400, "08:00:00"},
      {"just-after-midnight", 1714865400, "00:30:00"},
      {"the-evening-before", 1714863599, "May/04 23:59:59"},
      {"same-day-in-march", 1709622000, "Mar/05 08:00:00"},
      {"same-day-in-december", 1733383800, "Dec/05 08:30:00"},
      {"same-day-a-year-before", 1683270000, "May/05/2023 08:00:00"},
  };
  for (const Case& c : cases) control(std::string("add 73 name=") + c.what + " time=" + std::to_string(c.time));
  ASSERT_TRUE(pump([&] { return shownRows().size() == 3 + sizeof cases / sizeof cases[0]; })) << shownRows().size();
  std::vector<std::string> rows = shownRows();
  for (const Case& c : cases)
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::string(c.shown) + "|" + c.what), rows.end())
        << c.what << " not shown as " << c.shown << " in\n" << ::testing::PrintToString(rows);
}

TEST_F(LogPaneTest, RegisteredForListsOfLogEntry) {
  bool listed = false;
  Ptr<IPane> made = panerows::madeByRegistration(&registerLogPane, "Log Entry", session, top->getWindow(), 73, &listed);
  EXPECT_TRUE(listed);
  LogPane* p = dynamic_cast<LogPane*>(made.get());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getMirror(), log);
  if (IWindow* w = p->getContainerWindow()) w->destroy();
}

}  // namespace
