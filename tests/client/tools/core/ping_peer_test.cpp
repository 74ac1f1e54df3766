// Ping and traceroute against the test server over loopback TCP: the echo requests of the
// ping statistics and the hop-by-hop trace, answered by the server's made-up loopback route
// (127.0.0.N lies N hops away; other addresses time out).
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "base/ipv4text.h"
#include "client/app/console_app.h"
#include "client/session/session.h"
#include "client/tools/core/ping.h"
#include "client/tools/core/traceroute.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ping_peer_test {

namespace {

std::string seedPath(const char* name) {
  const char* dir = getenv("ZELK_SEEDS");
  return std::string(dir ? dir : "tests/peer/seeds") + "/" + name;
}

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

uint32_t loopback(uint32_t last) { return 127u | (last << 24); }

class PeerEchoTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    registerObjectTypes();
    ASSERT_TRUE(peer.start({"--control-port", "0", "--seed-file", seedPath("minimal.seed")})) << peer.error();
    session = new ConsoleSession;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, [](uint32_t) {});
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; }));
  }
  void TearDown() override {
    session = nullptr;
    endLiveLoop(loop);
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }

  // Sends one echo request and waits for its reply.
  nv::message echo(nv::message request) {
    nv::message got;
    bool done = false;
    Ptr<PendingRequest> pending(session->request(request, [&](nv::message& reply) {
      got = reply;
      done = true;
    }));
    EXPECT_TRUE(pending.get() != nullptr);
    EXPECT_TRUE(loop->run([&] { return done; }, 10000));
    return got;
  }

  // Runs a whole trace: "hop host time" lines.
  std::vector<std::string> trace(uint32_t target) {
    std::vector<std::string> rows;
    TracerouteTrace t;
    t.settings.address = target;
    t.start();
    while (t.nextProbe()) {
      Ptr<TracerouteHopRow> row(new TracerouteHopRow);
      TracerouteStep step = t.onReply(echo(t.request()), row);
      string host;
      formatIpv4(row->host, host);
      rows.push_back(std::to_string(row->hop) + " " + text(host) + " " + text(row->time));
      if (step != TRACE_NEXT) break;
    }
    return rows;
  }
};

TEST_F(PeerEchoTest, PingsCountAnswersAndTimeOuts) {
  PingSession ping;
  ping.settings.address = loopback(1);
  for (int i = 0; i < 3; ++i) {
    nv::message request = ping.request();
    ping.sent();
    Ptr<PingReplyRow> row(ping.onReply(echo(request)));
    EXPECT_EQ(row->host, loopback(1));
    EXPECT_EQ(text(row->time), "<1 ms");
    EXPECT_EQ(row->size, 56u);
    EXPECT_EQ(row->ttl, 64u);
    EXPECT_EQ(text(row->status), "");
  }
  // An address off the loopback route: error rows, the statistics go on counting requests.
  ping.settings.address = 0x0100000A;
  nv::message request = ping.request();
  ping.sent();
  Ptr<PingReplyRow> row(ping.onReply(echo(request)));
  EXPECT_EQ(row->host, 0x0100000Au);
  EXPECT_EQ(text(row->time), "");
  EXPECT_NE(text(row->status).find("timeout"), std::string::npos) << text(row->status);
  EXPECT_EQ(text(ping.summary()),
            "4 transmitted, 3 received, 25% packet loss, round trip min/avg/max = 0/0.0/0 ms");
}

TEST_F(PeerEchoTest, TraceFollowsTheRouteToTheTarget) {
  std::vector<std::string> expected = {"1 127.0.0.1 < 1ms", "2 127.0.0.2 1 ms", "3 127.0.0.3 2 ms",
                                       "4 127.0.0.4 3 ms"};
  EXPECT_EQ(trace(loopback(4)), expected);
  EXPECT_EQ(trace(loopback(1)), std::vector<std::string>{"1 127.0.0.1 < 1ms"});
}

TEST_F(PeerEchoTest, TraceOfAnUnreachableTargetEndsAfterHop255) {
  std::vector<std::string> rows = trace(0x0100000A);
  ASSERT_EQ(rows.size(), 255u);
  EXPECT_EQ(rows.back().rfind("255 10.0.0.1 ", 0), 0u) << rows.back();
  EXPECT_NE(rows.back().find("timeout"), std::string::npos) << rows.back();
  // A status text without error is shown in place of the time.
  EXPECT_EQ(trace(loopback(0))[0], "1 127.0.0.1 net unreachable");
}

TEST_F(PeerEchoTest, EchoThroughARouterOfTheServer) {
  std::string answer = peer.control("add 15 id=70 name=gw pallix=yes");
  ASSERT_EQ(answer.rfind("ok", 0), 0u) << answer;
  nv::message reply = echo(makeEchoRequest(70, loopback(2), 1000, 100, 1));
  EXPECT_FALSE(reply.isError()) << text(nv::errorText(reply));
  EXPECT_EQ(reply.getU32(ECHO_ADDRESS), loopback(1));
  EXPECT_EQ(text(reply.getString(ECHO_STATUS)), "TTL exceeded");
  // A device the server does not know cannot carry the request.
  EXPECT_TRUE(echo(makeEchoRequest(71, loopback(2), 1000, 100, 1)).isError());
}

}  // namespace

}  // namespace ping_peer_test
