// The status monitor over an in-process connection: the worst map status followed through
// the map list's changes, and the configuration's status fields read every 3 s.
#include "base/event_records.h"
#include "client/session/status_monitor.h"
#include "message/vocabulary.h"
#include "tests/client/session/confirmer_fixture.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// The order of precedence is down, partially down, acknowledged, up, and unknown when all counts
// are zero. The numbers do not add weight: one down map outranks any count of the others, and {1,
// 0, 0, 1} gives acknowledged although one map is up.
TEST(StatusSummary, TheWorstStatusWins) {
  struct Case {
    uint32_t up, partial, down, acked, summary;
  } cases[] = {
      {0, 0, 0, 0, MAP_STATUS_UNKNOWN},        {1, 0, 0, 0, MAP_STATUS_UP},
      {1, 0, 0, 1, MAP_STATUS_ACKED},          {1, 1, 0, 1, MAP_STATUS_PARTIALLY_DOWN},
      {1, 1, 1, 1, MAP_STATUS_DOWN},           {0, 0, 1, 0, MAP_STATUS_DOWN},
      {0, 3, 0, 0, MAP_STATUS_PARTIALLY_DOWN}, {0, 0, 0, 2, MAP_STATUS_ACKED},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StatusMonitor::summarize(c.up, c.partial, c.down, c.acked), c.summary)
        << c.up << " " << c.partial << " " << c.down << " " << c.acked;
}

class Summaries : public EventListener {
public:
  // The cast is unchecked, so this listener may be attached only to a source that sends
  // CodeEvents, as the monitor does with its summary.
  void onEvent(IEvent* e) override { heard.push_back(static_cast<CodeEvent*>(e)->code()); }
  std::vector<uint32_t> heard;
};

nv::message map(uint32_t id, uint32_t status) {
  nv::message r = record(id, "map");
  r.setU32(0x081061FB, status);  // "status", a u32 status field
  return r;
}

class StatusMonitorTest : public ConfirmerTest {
public:
  Ptr<StatusMonitor> monitor;
  Ptr<Summaries> summaries{new Summaries};
  Ptr<IBase> sub;
  AMirror* maps = nullptr;

  // Creating the monitor sends nothing; its work begins on the first turn of the timers. The
  // listener is attached before that turn so that it hears the first summary as well.
  void start(const std::vector<nv::message>& records) {
    monitor = new StatusMonitor(session);
    sub = subscribe(monitor->getDependee(), summaries);
    EXPECT_EQ(commands(), "");
    timers.tick(0);  // the first read
    // This looks the mirror up without making one, so a null here means the monitor did not ask
    // for the map list.
    maps = session->findMirror(10);
    ASSERT_TRUE(maps);
    connection->deliver(page(connection->lastToPath(maps->getPath(), nv::CMD_GETALL), records));
  }
  void push(const std::vector<nv::message>& records) {
    connection->deliver(notification(maps->handlerId(), records));
  }
  // The subscription and the monitor go first, while the session and timers they depend on still
  // exist; the base class then takes those down.
  void TearDown() override {
    sub = nullptr;
    monitor = nullptr;
    ConfirmerTest::TearDown();
  }
};

TEST_F(StatusMonitorTest, TheSummaryFollowsTheMaps) {
  start({map(1, 1), map(2, 4), map(3, 2)});
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_PARTIALLY_DOWN);
  // The page holds up, acknowledged and partially down maps but gives a single event: a loaded
  // page is summed up as a whole.
  EXPECT_EQ(summaries->heard, std::vector<uint32_t>{2});
  push({map(4, 3)});
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_DOWN);
  EXPECT_EQ(summaries->heard, (std::vector<uint32_t>{2, 3})) << "told once";
  push({map(1, 4), map(2, 1)});
  EXPECT_EQ(summaries->heard, (std::vector<uint32_t>{2, 3})) << "a change that keeps the summary tells nobody";
  push({deadRecord(4)});
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_PARTIALLY_DOWN) << "the removed down map no longer counts";
  // Map 3 is now up and map 1 is still acknowledged, which ranks above up, so the summary becomes
  // 4 and not 1.
  push({map(3, 1)});
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_ACKED);
  // Pushed removals are handled one at a time. Without map 1 the rest are up, giving 1; losing map
  // 2 changes nothing; losing map 3 leaves no maps, giving 0.
  push({deadRecord(1), deadRecord(2), deadRecord(3)});
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_UNKNOWN);
  EXPECT_EQ(summaries->heard, (std::vector<uint32_t>{2, 3, 2, 4, 1, 0}));
}

// An empty list sums up to the value the monitor starts with, so there is no change to tell.
TEST_F(StatusMonitorTest, NoMapsIsUnknownAndTellsNobody) {
  start({});
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_UNKNOWN);
  EXPECT_TRUE(summaries->heard.empty());
}

TEST_F(StatusMonitorTest, TheConfigurationIsReadEveryThreeSeconds) {
  start({map(1, 1)});
  std::string c = commands();
  // The read asks for the one configuration object by its id in list 3, and does not load the
  // whole list again.
  nv::message read = connection->lastToPath(session->findMirror(3)->getPath(), nv::CMD_GETOBJ);
  ASSERT_FALSE(read.isEmpty()) << c;
  EXPECT_EQ(read.getU32(nv::STD_ID, 0), 1u);
  EXPECT_EQ(read.getU32(nv::STD_FILTER, 0), 2u);
  EXPECT_TRUE(read.hasU32(nv::SYS_REQID));
  // The map page has already produced a 1, which must not be mistaken for the event that follows
  // the reply.
  summaries->heard.clear();

  nv::message reply = replyTo(read);
  reply.setU32(0x08101013, 12345);  // "currentSeconds", a status field
  reply.setString(nv::STD_NAME, string("renamed"));  // a user field: not read
  connection->deliver(reply);
  // Unlike a map change, a reply sends the summary even when it is the same as before.
  EXPECT_EQ(summaries->heard, std::vector<uint32_t>{1}) << "the summary after every reply";
  EXPECT_EQ(session->getConfig()->currentSeconds, 12345u);
  // The reply's name is ignored, so a periodic read cannot overwrite a field that the user sets.
  EXPECT_EQ(session->getConfig()->name, string("config"));
  size_t reads = connection->countCommand(nv::CMD_GETOBJ);
  timers.tick(2999);
  EXPECT_EQ(connection->countCommand(nv::CMD_GETOBJ), reads);
  timers.tick(1);
  EXPECT_EQ(connection->countCommand(nv::CMD_GETOBJ), reads + 1);

  // An error reply is read the same way (it carries nothing) and the reads go on.
  connection->deliver(errorTo(connection->sent.back(), nv::ERROR_FAILED, "busy"));
  EXPECT_EQ(summaries->heard, (std::vector<uint32_t>{1, 1}));
  timers.tick(3000);
  EXPECT_EQ(connection->countCommand(nv::CMD_GETOBJ), reads + 2);

  // Releasing the monitor cancels its request and its timer.
  uint32_t pending = session->getMessenger()->pendingCount();
  sub = nullptr;
  monitor = nullptr;
  // The read sent by the last tick is still unanswered, so exactly one pending request disappears
  // with the monitor.
  EXPECT_EQ(session->getMessenger()->pendingCount(), pending - 1);
  timers.tick(10000);
  EXPECT_EQ(connection->countCommand(nv::CMD_GETOBJ), reads + 2);
}

// With no messenger the read cannot be sent, but the timer is set again each time, so reading can
// begin once there is a connection. One pending timer before and after the 3 s shows that the
// waits do not pile up.
TEST(StatusMonitorAlone, WithoutAConnectionNothingIsSentAndTheReadsWait) {
  DrivenTimers timers;
  Ptr<Session> session(new Session);
  Ptr<StatusMonitor> monitor(new StatusMonitor(session));
  Ptr<Summaries> summaries(new Summaries);
  Ptr<IBase> sub(subscribe(monitor->getDependee(), summaries));
  timers.tick(0);
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_UNKNOWN);
  EXPECT_TRUE(summaries->heard.empty());
  EXPECT_EQ(timers.pending(), 1u) << "the next read waits 3 s";
  timers.tick(3000);
  EXPECT_EQ(timers.pending(), 1u);
  sub = nullptr;
  monitor = nullptr;
  EXPECT_EQ(timers.pending(), 0u) << "released with its monitor";
}

}  // namespace
