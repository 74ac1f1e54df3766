// The traceroute's hop-by-hop state machine: probes, the meaning of each kind of reply and
// the end after hop 255.
#include "client/tools/core/ping.h"
#include "client/tools/core/traceroute.h"
#include "message/vocabulary.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// Drives a TracerouteTrace by hand, with replies made up here instead of a server's. After start,
// each nextProbe moves on one hop and request builds the message for it; onReply then fills a row
// and says whether to go on, finish or ignore the reply. An empty status leaves the status field
// out of the reply, which is how the trace recognises that the target itself answered.
nv::message hopReply(uint32_t host, uint32_t time, const char* status) {
  nv::message r;
  r.setU32(nv::SYS_STATUS, nv::STATUS_OK);
  r.setU32(ECHO_ADDRESS, host);
  r.setU32(ECHO_TIME, time);
  if (*status) r.setString(ECHO_STATUS, string(status));
  return r;
}

TEST(Traceroute, ProbesCarryTheHopAsTtl) {
  TracerouteTrace t;
  t.settings.address = 0x0300007F;
  t.settings.agent = 5;
  EXPECT_FALSE(t.isTracing());
  EXPECT_FALSE(t.nextProbe());
  t.start();
  ASSERT_TRUE(t.nextProbe());
  nv::message m = t.request();
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 78, 5, 22}));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 0x70001u);
  EXPECT_EQ(m.getU32(1), 0x0300007Fu);
  EXPECT_EQ(m.getU32(2), 10000u);
  EXPECT_EQ(m.getU32(3), 64u);
  EXPECT_EQ(m.getU32(5), 1u);
  ASSERT_TRUE(t.nextProbe());
  // The hop advances with nextProbe, not with a reply: none has come in between, yet field 5 goes
  // from 1 to 2.
  EXPECT_EQ(t.request().getU32(5), 2u);
}

TEST(Traceroute, Replies) {
  nv::message error(nv::ERROR_FAILED, strview("no route"));
  error.setU32(ECHO_ADDRESS, 9);
  nv::message errorWithStatus = error;
  errorWithStatus.setString(ECHO_STATUS, string("net unreachable"));
  // A "TTL exceeded" reply shows its time, with 0 as "< 1ms"; another status replaces the time. An
  // error shows its own text unless it carries a status, and still does not end the trace.
  struct Case {
    nv::message reply;
    TracerouteStep step;
    uint32_t host;
    std::string time;
  } cases[] = {
      {hopReply(0x0100007F, 3, "TTL exceeded"), TRACE_NEXT, 0x0100007F, "3 ms"},
      {hopReply(0x0100007F, 0, "TTL exceeded"), TRACE_NEXT, 0x0100007F, "< 1ms"},
      {hopReply(4, 7, "host unreachable"), TRACE_NEXT, 4, "host unreachable"},
      {error, TRACE_NEXT, 9, text(nv::errorText(error))},
      {errorWithStatus, TRACE_NEXT, 9, "net unreachable"},
      {hopReply(0x0300007F, 12, ""), TRACE_DONE, 0x0300007F, "12 ms"},
      {hopReply(0x0300007F, 0, ""), TRACE_DONE, 0x0300007F, "< 1ms"},
  };
  for (const Case& c : cases) {
    TracerouteTrace t;
    t.start();
    ASSERT_TRUE(t.nextProbe());
    // The second probe makes the expected hop 2, which neither a fresh row nor a first hop would
    // give.
    ASSERT_TRUE(t.nextProbe());
    Ptr<TracerouteHopRow> row(new TracerouteHopRow);
    EXPECT_EQ(t.onReply(c.reply, row), c.step) << c.time;
    EXPECT_EQ(row->hop, 2u);
    EXPECT_EQ(row->host, c.host);
    EXPECT_EQ(text(row->time), c.time);
    EXPECT_EQ(t.isTracing(), c.step == TRACE_NEXT);
  }
}

TEST(Traceroute, RepliesWhenIdleAreIgnored) {
  TracerouteTrace t;
  Ptr<TracerouteHopRow> row(new TracerouteHopRow);
  EXPECT_EQ(t.onReply(hopReply(1, 1, ""), row), TRACE_IGNORE);
  t.start();
  EXPECT_EQ(t.onReply(hopReply(1, 1, ""), row), TRACE_IGNORE);  // no probe out yet
  ASSERT_TRUE(t.nextProbe());
  EXPECT_TRUE(t.stop());
  // stop returns true only when it ends a running trace, so the second call gives false.
  EXPECT_FALSE(t.stop());
  EXPECT_EQ(t.onReply(hopReply(1, 1, ""), row), TRACE_IGNORE);
  // None of the three ignored replies has written to the row.
  EXPECT_EQ(row->hop, 0u);
}

TEST(Traceroute, EndsAfterHop255) {
  TracerouteTrace t;
  t.start();
  uint32_t probes = 0;
  while (t.nextProbe()) {
    ++probes;
    EXPECT_EQ(t.request().getU32(5), probes);
    Ptr<TracerouteHopRow> row(new TracerouteHopRow);
    // Each reply asks for the next hop, so only nextProbe can end this loop, by refusing a hop
    // after 255.
    ASSERT_EQ(t.onReply(hopReply(1, 1, "TTL exceeded"), row), TRACE_NEXT);
  }
  EXPECT_EQ(probes, 255u);
  // That refusal also ended the trace, so stop finds nothing to end.
  EXPECT_FALSE(t.isTracing());
  EXPECT_FALSE(t.stop());
}

}  // namespace
