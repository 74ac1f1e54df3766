// The periodic refresh of a router table: one request a period while shown, none while
// hidden or after the refresh is gone, one at once when shown again, and never a second
// request while the first is unanswered (a slow router).
#include "client/panes/routers/core/table_refresh.h"
#include "model/router/zib_types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

class TableRefreshTest : public ::testing::Test {
protected:
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> messenger{new ZibMsng(connection)};
  Ptr<AMirror> mirror{new TypedMirror<ZibInterface>(messenger)};
  size_t answered = 0;

  void SetUp() override { mirror->start(path({103, 78, 2000, 20, 0}), false, -1); }

  size_t pageRequests() const { return connection->countCommand(nv::CMD_GETALL); }
  // The server answers every page request so far with an empty last page.
  void answerPages() {
    for (; answered < connection->sent.size(); ++answered) {
      const nv::message& m = connection->sent[answered];
      if (m.getU32(nv::SYS_CMD, 0) == nv::CMD_GETALL) connection->deliver(page(m, {}));
    }
  }
  // Advances the clock one period at a time, the server answering at once.
  void run(uint32_t periods, uint32_t period, bool answer = true) {
    for (uint32_t i = 0; i < periods; ++i) {
      if (answer) answerPages();
      timers.tick(period);
    }
    if (answer) answerPages();
  }
};

TEST_F(TableRefreshTest, OneRequestAPeriodWhileShown) {
  answerPages();
  size_t before = pageRequests();
  Ptr<TableRefresh> refresh(new TableRefresh(mirror, 1000, TableRefresh::REFRESH_FIRST));
  EXPECT_EQ(pageRequests(), before);  // the first one comes after a period
  run(5, 1000);
  EXPECT_EQ(pageRequests(), before + 5);
  EXPECT_EQ(refresh->requestCount(), 5u);
  // Half a period is no period.
  timers.tick(500);
  EXPECT_EQ(pageRequests(), before + 5);
}

TEST_F(TableRefreshTest, HiddenSendsNothingAndShownRefreshesAtOnce) {
  answerPages();
  Ptr<TableRefresh> refresh(new TableRefresh(mirror, 10000, TableRefresh::ARM_FIRST));
  run(2, 10000);
  size_t shown = pageRequests();
  refresh->setShown(false);
  EXPECT_FALSE(refresh->isArmed());
  run(10, 10000);
  EXPECT_EQ(pageRequests(), shown);
  refresh->setShown(true);
  EXPECT_EQ(pageRequests(), shown + 1);  // at once
  EXPECT_TRUE(refresh->isArmed());
  run(1, 10000);
  EXPECT_EQ(pageRequests(), shown + 2);
}

TEST_F(TableRefreshTest, AGoneRefreshLeavesNoTimer) {
  answerPages();
  size_t before = pageRequests();
  uint32_t timersBefore = timers.pending();
  {
    Ptr<TableRefresh> refresh(new TableRefresh(mirror, 1000, TableRefresh::REFRESH_FIRST));
    EXPECT_EQ(timers.pending(), timersBefore + 1);
  }
  EXPECT_EQ(timers.pending(), timersBefore);
  run(5, 1000);
  EXPECT_EQ(pageRequests(), before);
}

TEST_F(TableRefreshTest, ASlowAnswerGetsNoSecondRequest) {
  answerPages();
  size_t before = pageRequests();
  Ptr<TableRefresh> refresh(new TableRefresh(mirror, 1000, TableRefresh::REFRESH_FIRST));
  run(6, 1000, false);  // the router does not answer for six periods
  EXPECT_EQ(pageRequests(), before + 1);
  EXPECT_EQ(refresh->skippedCount(), 5u);
  // Showing the tab again while it is still unanswered sends nothing either.
  refresh->setShown(true);
  EXPECT_EQ(pageRequests(), before + 1);
  // Answered: the refreshes go on, one a period.
  answerPages();
  run(2, 1000);
  EXPECT_EQ(pageRequests(), before + 3);
}

}  // namespace

namespace {

TEST_F(TableRefreshTest, ATableThatCannotBeSeenSendsNothing) {
  answerPages();
  size_t before = pageRequests();
  bool seen = false;
  Ptr<TableRefresh> refresh(new TableRefresh(mirror, 1000, TableRefresh::REFRESH_FIRST));
  refresh->setVisibility([&seen]() { return seen; });
  run(4, 1000);
  EXPECT_EQ(pageRequests(), before);
  EXPECT_EQ(refresh->unseenCount(), 4u);
  EXPECT_TRUE(refresh->isArmed());
  seen = true;
  run(2, 1000);
  EXPECT_EQ(pageRequests(), before + 2);
}

}  // namespace
