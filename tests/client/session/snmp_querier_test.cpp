// The SNMP query over every profile, over an in-process connection with a driven clock.
#include "client/session/snmp_querier.h"
#include "common/mirror.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace clienttest;

namespace {

nv::message profile(uint32_t id, uint32_t version, const char* community, uint32_t tries, uint32_t timeout) {
  nv::message r = record(id, community);
  // The version is stored counting from zero, so 0 is SNMP version 1. The tests use 0xFFFFFFFF for
  // a profile that must not be queried.
  r.setU32(0x113C68, version);
  r.setString(0x113C69, string(community));
  r.setU32(0x113C71, tries);
  r.setU32(0x113C72, timeout);
  return r;
}

class QuerierTest : public ::testing::Test {
protected:
  // The order of the members matters: the messenger is built on the connection, the mirror on the
  // messenger and the querier on both, and they are destroyed in reverse.
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};
  Ptr<AMirror> profiles{new TypedMirror<SnmpProfile>(msng)};
  Ptr<SnmpQuerier> querier{new SnmpQuerier(msng, profiles)};
  std::ostringstream seen;

  void load(const std::vector<nv::message>& records) {
    profiles->start(path({103, 58}), false, -1);
    connection->deliver(page(connection->lastTo(103, nv::CMD_GETALL), records));
    // Dropping the list traffic makes sent[n] the n-th request of the query that follows. Load the
    // profiles before asking, since the query is built from those present.
    connection->sent.clear();
  }
  // The caller must keep the returned pointer for as long as it wants an answer, because releasing
  // it cancels the query.
  Ptr<RequestFanout> ask(uint32_t agent = 0) {
    return querier->ask(0x0A00000A, vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 5, 0}, agent,
                        [this](nv::message& reply, uint32_t profileId) {
                          uint32_t code = 0;
                          if (reply.isError(&code))
                            seen << "err" << std::hex << code << std::dec;
                          else
                            seen << reply.getString(5).c_str();
                          // The signed cast prints the id 0xFFFFFFFF, given when no profile
                          // answered, as -1.
                          seen << "@" << (int32_t)profileId << " ";
                        });
  }
  nv::message answerOf(size_t n, const char* value) {
    nv::message r = replyTo(connection->sent.at(n));
    r.setString(5, string(value));
    return r;
  }
};

TEST_F(QuerierTest, OneRequestPerProfileWithItsFields) {
  load({profile(1, 0, "public", 3, 1000), profile(2, 1, "private", 2, 500), profile(3, 0xFFFFFFFFu, "none", 1, 1)});
  Ptr<RequestFanout> q = ask(5);
  ASSERT_TRUE(q);
  // Three profiles give two requests, as the one with version 0xFFFFFFFF is skipped.
  ASSERT_EQ(connection->sent.size(), 2u);
  const nv::message& first = connection->sent[0];
  // Agent 5 puts its own route in front of the SNMP handler's path; with agent 0 the request goes
  // straight to {34, 2}.
  EXPECT_EQ(first.getU32Array(nv::SYS_TO), path({103, 78, 5, 34, 2}));
  EXPECT_EQ(first.getU32(101, 0), 0x0A00000Au);
  EXPECT_EQ(text(first.getString(5)), "public");
  EXPECT_FALSE(first.hasU32(100));  // version 1 is the request's default
  vector<nv::bytes> items = first.getMessageArray(104);
  ASSERT_EQ(items.size(), 1u);
  nv::message item(items[0]);
  EXPECT_EQ(item.getU32Array(1), (vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 5, 0}));
  EXPECT_EQ(connection->sent[1].getU32(100, 0), 1u);
  EXPECT_EQ(text(connection->sent[1].getString(5)), "private");
}

TEST_F(QuerierTest, TheFirstGoodAnswerWinsAndCancelsTheRest) {
  load({profile(1, 0, "a", 1, 1000), profile(2, 0, "b", 1, 1000), profile(3, 0, "c", 1, 1000)});
  Ptr<RequestFanout> q = ask();
  EXPECT_EQ(connection->sent[0].getU32Array(nv::SYS_TO), path({34, 2}));
  nv::message firstError = errorTo(connection->sent[0], nv::ERROR_FAILED);
  nv::message third = answerOf(2, "late");
  connection->deliver(answerOf(1, "router-b"));
  EXPECT_EQ(seen.str(), "router-b@2 ");
  connection->deliver(third);
  connection->deliver(firstError);
  // This runs past the 1000 ms timeout of each profile, so a request left waiting would add an
  // error to the output.
  timers.tick(5000);
  EXPECT_EQ(seen.str(), "router-b@2 ");
}

TEST_F(QuerierTest, OnlyTheLastOfAllFailuresIsReported) {
  load({profile(1, 0, "a", 1, 100), profile(2, 0, "b", 2, 150), profile(3, 0, "c", 1, 200)});
  Ptr<RequestFanout> q = ask();
  // The second profile fails at once, the first after 100 ms and the third after 200 ms. The two
  // earlier failures stay silent because another request could still succeed; the last one is
  // passed on, here the timeout code fe000d.
  connection->deliver(errorTo(connection->sent[1], nv::ERROR_FAILED));
  timers.tick(100);
  EXPECT_EQ(seen.str(), "");
  timers.tick(100);  // the third times out last
  EXPECT_EQ(seen.str(), "errfe000d@-1 ");
  timers.tick(10000);
  EXPECT_EQ(seen.str(), "errfe000d@-1 ");
}

TEST_F(QuerierTest, NoUsableProfileAsksNothing) {
  load({profile(1, 0xFFFFFFFFu, "a", 1, 100)});
  EXPECT_FALSE(ask());
  EXPECT_TRUE(connection->sent.empty());
  // A querier without a profile list returns null too, so callers have one case to check.
  Ptr<SnmpQuerier> without(new SnmpQuerier(msng, nullptr));
  EXPECT_EQ(without->ask(1, vector<uint32_t>{1}, 0, [](nv::message&, uint32_t) {}), nullptr);
}

TEST_F(QuerierTest, ReleasingTheFanoutCancelsEverything) {
  load({profile(1, 0, "a", 1, 100), profile(2, 0, "b", 1, 100)});
  Ptr<RequestFanout> q = ask();
  nv::message answer = answerOf(0, "x");
  q = nullptr;
  connection->deliver(answer);
  timers.tick(1000);
  EXPECT_EQ(seen.str(), "");
  // Cancelling also removes the requests from the messenger, so neither a late answer nor a
  // timeout can call back into a released query.
  EXPECT_EQ(msng->pendingCount(), 0u);
}

}  // namespace
