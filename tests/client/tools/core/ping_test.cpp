// The ping tool's state: the echo request, the rows of replies and the statistics with
// their summary line.
#include "client/tools/core/ping.h"
#include "message/vocabulary.h"
#include "tests/client/client_test_util.h"
#include <cstdio>
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// A successful echo reply. Size and ttl have defaults, so a test of the statistics passes just a
// host and a time.
nv::message answer(uint32_t host, uint32_t time, uint32_t size = 56, uint32_t ttl = 64) {
  nv::message r;
  r.setU32(nv::SYS_STATUS, nv::STATUS_OK);
  r.setU32(ECHO_ADDRESS, host);
  r.setU32(ECHO_TIME, time);
  r.setU32(ECHO_SIZE, size);
  r.setU32(ECHO_TTL, ttl);
  return r;
}

// The summary as C's printf writes it, for comparison.
std::string expected(unsigned tx, unsigned rx, unsigned loss, unsigned mn, double avg, unsigned mx) {
  char buf[256];
  // The texts are compared whole, so the rounding counts too: the average has one decimal, the
  // other figures none.
  snprintf(buf, sizeof buf, "%u transmitted, %u received, %u%% packet loss, round trip min/avg/max = %u/%.1f/%u ms", tx,
           rx, loss, mn, avg, mx);
  return buf;
}

// Agents 0xFFFFFFFF and 0 both mean the server itself, whose path is {22} alone. Another id, here
// 7, is put into the path of a device: {103, 78, 7, 22}. Addresses hold their first octet in the
// low byte, so 0x0100007F is 127.0.0.1.
TEST(Ping, RequestThroughServerAndRouter) {
  nv::message m = makeEchoRequest(0xFFFFFFFFu, 0x0100007F, 1000, 56, 128);
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({22}));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 0x70001u);
  EXPECT_EQ(m.getU32(1), 0x0100007Fu);
  EXPECT_EQ(m.getU32(2), 1000u);
  EXPECT_EQ(m.getU32(3), 56u);
  EXPECT_EQ(m.getU32(5), 128u);
  EXPECT_EQ(makeEchoRequest(0, 1, 2, 3, 4).getU32Array(nv::SYS_TO), path({22}));
  EXPECT_EQ(makeEchoRequest(7, 1, 2, 3, 4).getU32Array(nv::SYS_TO), path({103, 78, 7, 22}));
}

TEST(Ping, DefaultsOfTheSettings) {
  PingSession p;
  EXPECT_EQ(p.settings.agent, 0xFFFFFFFFu);
  EXPECT_EQ(p.settings.address, 0u);
  EXPECT_EQ(p.settings.ttl, 128u);
  EXPECT_EQ(p.settings.size, 56u);
  EXPECT_EQ(p.settings.interval, 1000u);
  nv::message m = p.request();
  EXPECT_EQ(m.getU32(2), 1000u);
  EXPECT_EQ(m.getU32(5), 128u);
}

// Times are whole milliseconds, so 0 means less than one. The largest 32-bit value guards against
// a signed conversion, which would print -1.
TEST(Ping, TimeTexts) {
  EXPECT_EQ(text(pingTimeText(0)), "<1 ms");
  EXPECT_EQ(text(pingTimeText(1)), "1 ms");
  EXPECT_EQ(text(pingTimeText(4294967295u)), "4294967295 ms");
}

TEST(Ping, AnswersMakeRowsAndCount) {
  PingSession p;
  // All three requests are counted before an answer arrives, so one stays open. The average is
  // total over received, 7 / 2 = 3.5, and the request without an answer has no part in it.
  for (int i = 0; i < 3; ++i) p.sent();
  Ptr<PingReplyRow> a(p.onReply(answer(0x0100007F, 0, 84, 63)));
  EXPECT_EQ(a->host, 0x0100007Fu);
  EXPECT_EQ(text(a->time), "<1 ms");
  EXPECT_EQ(a->size, 84u);
  EXPECT_EQ(a->ttl, 63u);
  EXPECT_EQ(text(a->status), "");
  Ptr<PingReplyRow> b(p.onReply(answer(0x0100007F, 7)));
  EXPECT_EQ(text(b->time), "7 ms");
  EXPECT_EQ(p.received, 2u);
  EXPECT_EQ(p.minimum, 0u);
  EXPECT_EQ(p.maximum, 7u);
  EXPECT_EQ(p.total, 7u);
  // The division drops its remainder before the subtraction: 200 / 3 is 66, which leaves 34 and
  // not 33.
  EXPECT_EQ(p.lossPercent(), 34u);  // 100 - 200 / 3
  EXPECT_EQ(text(p.summary()), expected(3, 2, 34, 0, 3.5, 7));
}

// An error reply still names the host that the row shows. Size and ttl are not in it and read as
// 0, and the status takes the place of the time.
TEST(Ping, ErrorReplyIsARowButNoAnswer) {
  PingSession p;
  p.sent();
  nv::message e(nv::ERROR_TIMEOUT, strview("timed out"));
  e.setU32(ECHO_ADDRESS, 0x0200000A);
  Ptr<PingReplyRow> r(p.onReply(e));
  EXPECT_EQ(r->host, 0x0200000Au);
  EXPECT_EQ(text(r->time), "");
  EXPECT_EQ(r->size, 0u);
  EXPECT_EQ(r->ttl, 0u);
  EXPECT_EQ(text(r->status), text(nv::errorText(e)));
  EXPECT_NE(text(r->status), "ok");
  EXPECT_EQ(p.received, 0u);
  // A minimum of 0 is a valid time, so a flag of its own tells whether there has been an answer.
  EXPECT_FALSE(p.hasMinimum);
}

TEST(Ping, Summaries) {
  struct Case {
    unsigned sent;
    std::vector<unsigned> times;
    unsigned loss, mn;
    double avg;
    unsigned mx;
  } cases[] = {
      {0, {}, 0, 0, 0.0, 0},              // nothing sent yet: no division by zero
      {4, {}, 100, 0, 0.0, 0},            // no answers
      {4, {10, 20, 30, 40}, 0, 10, 25.0, 40},
      {2, {5, 5, 5}, 0, 5, 5.0, 5},       // more answers than requests: loss stays at 0
      {3, {1}, 67, 1, 1.0, 1},            // 100 - 100 / 3
      {7, {3, 1, 2}, 58, 1, 2.0, 3},      // 100 - 300 / 7
  };
  // Three answers to two requests would give 100 - 150, below zero and a huge number if unsigned;
  // the expected loss is 0.
  for (const Case& c : cases) {
    PingSession p;
    for (unsigned i = 0; i < c.sent; ++i) p.sent();
    for (unsigned t : c.times) Ptr<PingReplyRow>(p.onReply(answer(1, t)));
    EXPECT_EQ(p.lossPercent(), c.loss) << c.sent;
    EXPECT_EQ(text(p.summary()), expected(c.sent, (unsigned)c.times.size(), c.loss, c.mn, c.avg, c.mx)) << c.sent;
  }
}

TEST(Ping, ResetClearsTheStatistics) {
  PingSession p;
  p.sent();
  Ptr<PingReplyRow>(p.onReply(answer(1, 9)));
  p.reset();
  EXPECT_EQ(text(p.summary()), expected(0, 0, 0, 0, 0.0, 0));
  p.sent();
  Ptr<PingReplyRow>(p.onReply(answer(1, 12)));
  // 12 is above the 9 from before the reset, so this fails if reset leaves the old minimum in
  // force.
  EXPECT_EQ(p.minimum, 12u);  // the old minimum is gone
}

}  // namespace
