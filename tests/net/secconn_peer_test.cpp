// The secured connection against the test server over loopback TCP: both login variants,
// refused logins, thousands of messages both ways, every fault knob of the server with its
// close reason, what the server cannot play (a refused port, a connect that gets no answer,
// a bogus challenge, garbage after a refused proof), and a whole handshake replayed as a
// fixed transcript. Under wine the sockets are Winsock's and events come through the real
// wait loop; natively they are BSD sockets and a poll() pump.
#include "tests/net/live_loop.h"
#include "base/version.h"
#include "message/vocabulary.h"
#include "net/client_context.h"
#include "net/random.h"
#include "net/secconn.h"
#include "net/udp.h"
#include "net/socket_api.h"
#include "tests/base/loop_test_util.h"
#include "tests/message/hex_text.h"
#include "tests/net/peer_process.h"
#include "ucrypto/ec.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using nettest::PeerProcess;

namespace {

// Runs the real client over loopback TCP against a zelk-peer child process or a scripted server
// thread. Client builds the connection, and its callbacks record the login result, close reasons
// and messages; the tests wait by pumping the loop with run() until a condition on those records
// holds. Most tests call startPeer(), then loggedIn() or client.open(), and at the end check that
// peer.stop() gives 0. A new Client is assigned before a further login in the same test, so that
// old results do not count.
const uint32_t LOOPBACK = 0x0100007F;  // 127.0.0.1 in network order
const uint32_t PAYLOAD_KEY = 0x00FE7001;  // raw test payload (type bits set by setRaw)
const uint32_t ECHO_PATH = 77;           // a path without a handler: echoed in echo mode

uint64_t nowMs() { return nettest::LiveLoop::nowMs(); }

// The client side as the session builds it.
class Client {
public:
  // As the session does: a medium, connected; the connection over it; the close listener,
  // the message callback and the login. A refused login or a close tears it all down.
  void open(uint16_t port, const std::string& user, const std::string& password, bool keepOnRefusal = false) {
    Ptr<Medium> medium = new Medium;
    medium->connect(LOOPBACK, port);
    conn = newSecConn(medium);
    // The callbacks hold this, so an open Client has to stay at its address; the tests assign new
    // values to the same member and do not move an open one.
    closeSub = conn->addCloseListener([this](string reason) {
      reasons.push_back(reason.c_str());
      // Comes last, since it releases the subscription of the listener that is running.
      tearDown();
    });
    conn->setMessageCallback([this](nv::message& m) {
      received.push_back(m);
      if (onMessage) onMessage(m);
    });
    // Started last, when the close listener and the message callback are in place, so that neither
    // an early close nor an early message is missed.
    conn->start(user.c_str(), password.c_str(), [this, keepOnRefusal](bool ok) {
      login = ok ? 1 : 0;
      // With keepOnRefusal the connection outlives the refusal, so that a test can see how the
      // client treats later frames.
      if (!ok && !keepOnRefusal) tearDown();
    });
  }
  void tearDown() {
    // The listener goes first, so that giving up the connection is not recorded as another close.
    closeSub = nullptr;
    conn = nullptr;
  }
  // A refused login counts as an end even though it records no close reason; a successful one does
  // not.
  bool ended() const { return !reasons.empty() || login == 0; }

  Ptr<Connection> conn;
  Ptr<IBase> closeSub;
  int login = -1;  // -1 pending, 0 refused, 1 logged in
  std::vector<std::string> reasons;
  std::vector<nv::message> received;
  std::function<void(nv::message&)> onMessage;
};

class PeerTcp : public ::testing::Test {
protected:
  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    context = loop->context;
  }
  void TearDown() override {
    // The client is released while the loop and its context still exist.
    client.tearDown();
    // The transcript test installs a source that refers to its own local variables, so the default
    // is put back before another test runs.
    setRandomSource(RandomSource());
    loop.reset();
  }
  bool run(const std::function<bool()>& done, uint32_t ms = 10000) { return loop->run(done, ms); }

  // Every server knows admin and the salted ops, and echoes requests to paths without a handler.
  // May be called again in the same test after peer.stop().
  void startPeer(std::vector<std::string> args) {
    std::vector<std::string> all = {"--user", "admin:secret", "--user", "ops:pw:salted", "--echo", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    ASSERT_TRUE(peer.start(all)) << peer.error();
  }
  bool loggedIn(const char* user = "admin", const char* password = "secret") {
    client.open(peer.port(), user, password);
    // A connection that closes before the login is decided leaves login at -1, so ended() is what
    // stops the wait in that case. The result is false for a refusal, a close or a time-out alike.
    return run([this] { return client.login != -1 || client.ended(); }) && client.login == 1;
  }

  // The id comes back in the reply's SYS_REQID, which lets the tests match replies to requests.
  static nv::message echoRequest(uint32_t id, const std::string& payload) {
    nv::message m;
    m.setU32Array1(nv::SYS_TO, ECHO_PATH);
    m.setU32(nv::SYS_TYPE, 1);
    m.setU32(nv::SYS_CMD, nv::CMD_GET);
    m.setBool(nv::SYS_REPLYEXP, true);
    m.setU32(nv::SYS_REQID, id);
    m.setRaw(PAYLOAD_KEY, nv::bytes((const uint8_t*)payload.data(), (const uint8_t*)payload.data() + payload.size()));
    return m;
  }
  static std::string payloadOf(const nv::message& m) {
    nv::bytes b = m.getRaw(PAYLOAD_KEY);
    return std::string((const char*)b.data(), b.size());
  }

  std::unique_ptr<nettest::LiveLoop> loop;
  ClientContext* context = nullptr;
  PeerProcess peer;
  Client client;
};

TEST_F(PeerTcp, LoginInBothVariants) {
  startPeer({"--version", "7.1"});
  for (const char* user : {"admin:secret", "ops:pw"}) {
    std::string u = user;
    // Splits at the first colon, so "ops:pw" gives the name ops and the password pw.
    std::string name = u.substr(0, u.find(':')), password = u.substr(u.find(':') + 1);
    client = Client();
    ASSERT_TRUE(loggedIn(name.c_str(), password.c_str())) << user << " " << (client.reasons.empty() ? "" : client.reasons[0]);
    EXPECT_EQ(static_cast<SecConn*>(client.conn.get())->getState(), SecConn::Established);
    nv::message version;
    // A request to path 24, 2 is answered with the version that the server was started with.
    version.setU32Array2(nv::SYS_TO, 24, 2);
    version.setU32(nv::SYS_CMD, nv::CMD_GET);
    version.setBool(nv::SYS_REPLYEXP, true);
    version.setU32(nv::SYS_REQID, 5);
    EXPECT_EQ(client.conn->send(version), 0u);
    ASSERT_TRUE(run([this] { return !client.received.empty() || client.ended(); }));
    ASSERT_EQ(client.received.size(), 1u);
    EXPECT_EQ(client.received[0].getU32(nv::SYS_REQID, 0), 5u);
    EXPECT_STREQ(client.received[0].getString(0x20000016).c_str(), "7.1");
    client.tearDown();
  }
  // One connection for each of the two users.
  EXPECT_GE(context->tcpConnections, 2u);
  EXPECT_GT(context->tcpBytesSent, 0u);
  EXPECT_GT(context->tcpBytesReceived, 0u);
  EXPECT_EQ(peer.stop(), 0) << peer.log();
}

TEST_F(PeerTcp, RefusedLoginsCompleteWithFalse) {
  startPeer({});
  struct Case {
    const char* user;
    // An unknown user and a wrong password have to look the same to the client: completion with
    // false and no close reason.
    const char* password;
  } cases[] = {{"admin", "wrong"}, {"ops", "wrong"}, {"nobody", "secret"}, {"admin+x", "wrong"}};
  for (const Case& c : cases) {
    client = Client();
    client.open(peer.port(), c.user, c.password);
    ASSERT_TRUE(run([this] { return client.ended(); })) << c.user;
    EXPECT_EQ(client.login, 0) << c.user;
    EXPECT_TRUE(client.reasons.empty()) << c.user << ": " << client.reasons[0];
  }
  EXPECT_EQ(peer.stop(), 0) << peer.log();
}

TEST_F(PeerTcp, ThousandsOfMessagesBothWaysIntactAndInOrder) {
  startPeer({});
  ASSERT_TRUE(loggedIn());
  std::mt19937 rng(2024);
  const uint32_t count = 2000;
  std::vector<std::string> payloads;
  for (uint32_t i = 0; i < count; ++i) {
    // Sizes spread over every order of magnitude up to the record limit.
    double scale = std::uniform_real_distribution<double>(0, 16)(rng);
    // The exponent is even between 0 and 16, so half the sizes lie below 256 bytes; an exponent of
    // 10 gives 1024, and anything above 65300 is cut to it.
    uint32_t size = (uint32_t)std::min(65300.0, std::pow(2.0, scale));
    // Forces the largest size for messages 0, 97, 194 and so on, 21 of the 2000, since a random
    // draw comes that close to the top only rarely.
    if (i % 97 == 0) size = 65300;
    std::string p(size, '\0');
    for (char& ch : p) ch = (char)rng();
    payloads.push_back(p);
  }
  uint32_t next = 0;
  uint32_t checked = 0;
  bool orderOk = true;
  client.onMessage = [&](nv::message& m) {
    // The default is no id in use, so a message without one counts as out of order.
    uint32_t id = m.getU32(nv::SYS_REQID, 0xFFFFFFFF);
    // checked is both the number of replies so far and the id expected next, so a lost, repeated
    // or swapped reply shows up here.
    if (id != checked || payloadOf(m) != payloads[checked] || m.getU32(nv::SYS_STATUS, 0) != nv::STATUS_OK) orderOk = false;
    ++checked;
  };
  uint64_t sentBefore = context->tcpBytesSent;
  ASSERT_TRUE(run(
      [&] {
        // The condition that run() keeps testing also does the sending. At most 16 requests are
        // unanswered at a time, about 1 MB at the largest size, so traffic flows both ways without
        // all the messages being queued at once.
        while (next < count && next < checked + 16) {
          EXPECT_EQ(client.conn->send(echoRequest(next, payloads[next])), 0u);
          ++next;
        }
        return checked == count || client.ended();
      },
      300000));
  EXPECT_TRUE(client.reasons.empty()) << client.reasons[0];
  EXPECT_EQ(checked, count);
  EXPECT_TRUE(orderOk);
  // The random sizes average about 5900 bytes, so with the 21 large ones some 13 million bytes are
  // expected, well over this bound.
  EXPECT_GT(context->tcpBytesSent - sentBefore, 10u * 1000 * 1000);
  EXPECT_EQ(peer.stop(), 0) << peer.log();
}

TEST_F(PeerTcp, TheSizeLimitIsTheRecordsAndTheSenderHearsOfIt) {
  startPeer({});
  ASSERT_TRUE(loggedIn());
  // The payload that makes the flat form (with the trace entry) exactly 65499 bytes.
  auto flatWithTrace = [](const nv::message& m) {
    nv::message copy = m;
    // The entry that send() adds to its own copy; without it the computed size would be too small
    // by the entry.
    copy.addString(nv::SYS_TRACE, string("zelk-") + ZELK_VERSION);
    return copy.flat().size();
  };
  std::string payload(65400, 'p');
  while (flatWithTrace(echoRequest(1, payload)) < 65499) payload += 'p';
  ASSERT_EQ(flatWithTrace(echoRequest(1, payload)), 65499u);
  // One character more gives one byte more, so the two messages lie on either side of the limit.
  ASSERT_EQ(flatWithTrace(echoRequest(2, payload + "x")), 65500u);
  nv::message atLimit = echoRequest(1, payload);
  looptest::CoutCapture out;
  EXPECT_EQ(client.conn->send(atLimit), 0u);
  nv::message over = echoRequest(2, payload + "x");
  EXPECT_EQ(client.conn->send(over), nv::ERROR_TOOBIG);
  EXPECT_NE(out.str().find("send msg too long 65500 backtrace:["), std::string::npos) << out.str();
  // Shows that the refused message left the connection usable. Only requests 1 and 3 reach the
  // server, hence the two replies awaited below.
  EXPECT_EQ(client.conn->send(echoRequest(3, "after")), 0u);
  ASSERT_TRUE(run([this] { return client.received.size() >= 2 || client.ended(); }));
  ASSERT_EQ(client.received.size(), 2u);
  // The server got the record whole: it answers (with the echo or, for a reply it cannot
  // send, with ERROR_TOOBIG to the same request).
  EXPECT_EQ(client.received[0].getU32(nv::SYS_REQID, 0), 1u);
  EXPECT_EQ(client.received[1].getU32(nv::SYS_REQID, 0), 3u);
  EXPECT_EQ(payloadOf(client.received[1]), "after");
  EXPECT_TRUE(client.reasons.empty());
  EXPECT_EQ(peer.stop(), 0) << peer.log();
}

TEST_F(PeerTcp, ResendingAMessageDoesNotGrowItsTrace) {
  startPeer({});
  ASSERT_TRUE(loggedIn());
  nv::message m = echoRequest(1, "again");
  EXPECT_EQ(client.conn->send(m), 0u);
  // If the entry were added to m itself, this second record would carry two, and its echo would
  // show them.
  EXPECT_EQ(client.conn->send(m), 0u);
  EXPECT_EQ(m.stringArrayCount(nv::SYS_TRACE), 0u) << "the caller's message is untouched";
  ASSERT_TRUE(run([this] { return client.received.size() >= 2 || client.ended(); }));
  for (const nv::message& r : client.received) {
    vector<string> trace = r.getStringArray(nv::SYS_TRACE);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_STREQ(trace[0].c_str(), "zelk-" ZELK_VERSION);
  }
  EXPECT_EQ(peer.stop(), 0) << peer.log();
}

// One fault knob of the server: its effect on the login, the replies and the close reason.
struct Fault {
  // Each is passed with a --fault of its own; the first one also selects the extra check at the
  // end of the loop.
  std::vector<std::string> knobs;
  const char* password;
  int echoes;  // echo requests sent after the login (each with a 600-byte payload)
  int login;   // expected completion: -1 none, 0 refused, 1 logged in
  int replies; // expected replies
  const char* reason;  // expected close reason, "" for none
};

TEST_F(PeerTcp, EveryFaultKnobEndsWithItsReason) {
  const Fault faults[] = {
      {{"close-at=accept"}, "secret", 0, -1, 0, "connection closed"},
      {{"close-at=challenge"}, "secret", 0, -1, 0, "connection closed"},
      {{"close-at=peer-challenge"}, "secret", 0, -1, 0, "connection closed"},
      {{"close-at=answer"}, "secret", 0, -1, 0, "connection closed"},
      {{"close-at=proof"}, "secret", 0, 1, 0, "connection closed"},
      {{"no-proof"}, "secret", 0, -1, 0, "timeout"},
      {{"challenge-delay=4000"}, "secret", 0, -1, 0, "timeout"},
      {{"wrong-proof"}, "secret", 0, 0, 0, ""},
      {{"bad-password=close"}, "wrong", 0, -1, 0, "connection closed"},
      {{"bad-password=proof"}, "wrong", 0, 0, 0, ""},
      {{"split-writes"}, "secret", 3, 1, 3, ""},
      {{"coalesce-proof"}, "secret", 1, 1, 1, ""},
      {{"two-in-frame"}, "secret", 3, 1, 3, ""},
      {{"two-in-frame", "record=2"}, "secret", 3, 1, 3, ""},
      {{"continuation-255"}, "secret", 3, 1, 3, ""},
      {{"bad-mac"}, "secret", 1, 1, 0, "decryption failed"},
      {{"bad-padding"}, "secret", 1, 1, 0, "decryption failed"},
      {{"len-0"}, "secret", 1, 1, 0, "decryption failed"},
      {{"len-16"}, "secret", 1, 1, 0, "decryption failed"},
      {{"len-65535"}, "secret", 1, 1, 0, "decryption failed"},
      {{"len-odd"}, "secret", 1, 1, 0, "decryption failed"},
      {{"bad-mac", "record=3"}, "secret", 3, 1, 2, "decryption failed"},
      {{"close-mid-record"}, "secret", 1, 1, 0, "connection closed"},
      {{"close-after-reply", "record=2"}, "secret", 3, 1, 2, "connection closed"},
      {{"never-reply"}, "secret", 2, 1, 0, ""},
  };
  for (const Fault& f : faults) {
    std::string name;
    std::vector<std::string> args;
    for (const std::string& k : f.knobs) {
      name += k + " ";
      args.push_back("--fault");
      args.push_back(k);
    }
    SCOPED_TRACE(name);
    startPeer(args);
    client = Client();
    client.open(peer.port(), "admin", f.password);
    // Ends as soon as the login is decided or the connection closes; the 8 s leave room for the
    // rows in which the client itself has to time out.
    bool settled = run([this] { return client.login != -1 || client.ended(); }, 8000);
    if (f.login == -1) {
      EXPECT_TRUE(settled);
      // Settled while login is still -1 can only mean that a close reason was recorded.
      EXPECT_EQ(client.login, -1);
    } else {
      ASSERT_TRUE(settled);
      EXPECT_EQ(client.login, f.login);
    }
    // A server that closes right after its proof can have ended the connection by now, in which
    // case conn is null although the login succeeded.
    if (client.login == 1 && client.conn) {
      // Each request repeats a letter of its own, a, b, c, so the check below also finds swapped
      // replies; 600 bytes need more than one frame.
      for (int i = 0; i < f.echoes; ++i) client.conn->send(echoRequest((uint32_t)i, std::string(600, (char)('a' + i))));
    }
    auto replyCount = [this] {
      uint32_t n = 0;
      // Only messages with a request id count, because the one that coalesce-proof adds is no
      // reply and has none.
      for (const nv::message& m : client.received) n += m.hasU32(nv::SYS_REQID) ? 1 : 0;
      return n;
    };
    // Wait for the expected end; without one, for the expected replies, and then give the
    // server time to misbehave.
    if (*f.reason) {
      EXPECT_TRUE(run([this] { return !client.reasons.empty(); }, 8000));
    } else {
      run([&] { return replyCount() >= (uint32_t)f.replies || !client.reasons.empty(); }, 8000);
      // A condition that is never true makes the loop run for the full 300 ms, time in which an
      // extra message or a late close would show.
      run([] { return false; }, 300);
    }
    uint32_t replies = 0;
    for (const nv::message& m : client.received)
      if (m.hasU32(nv::SYS_REQID)) {
        // The letter follows from the count so far: with bad-mac on record 3, the replies a and b
        // must arrive whole before the failure.
        EXPECT_EQ(payloadOf(m), std::string(600, (char)('a' + replies)));
        ++replies;
      }
    EXPECT_EQ(replies, (uint32_t)f.replies);
    if (*f.reason) {
      ASSERT_EQ(client.reasons.size(), 1u);
      // Compared only after the count is known to be one, so a second close report fails the test
      // too.
      EXPECT_EQ(client.reasons[0], f.reason);
    } else {
      EXPECT_TRUE(client.reasons.empty()) << client.reasons[0];
    }
    if (f.knobs[0] == "coalesce-proof") {
      ASSERT_FALSE(client.received.empty());
      EXPECT_EQ(client.received[0].getU32(nv::SYS_CMD, 0), nv::CMD_NOOP);
      EXPECT_STREQ(client.received[0].getString(nv::STD_DESCR).c_str(), "sent with the proof");
    }
    client.tearDown();
    EXPECT_EQ(peer.stop(), 0) << peer.log();
  }
}

TEST_F(PeerTcp, RefusedPortGivesConnectFailedWithTheCode) {
  uint16_t port = nettest::unusedLoopbackPort();
  client.open(port, "admin", "secret");
  ASSERT_TRUE(run([this] { return client.ended(); }));
  ASSERT_EQ(client.reasons.size(), 1u);
  // rfind with position 0 tests for a prefix, since the text after the code varies by system.
  // 10061 is the Winsock code for a refused connection and is expected on every platform.
  EXPECT_EQ(client.reasons[0].rfind("connect failed: 10061:", 0), 0u) << client.reasons[0];
  // The login callback must not run when no connection was made; only the close listener reports.
  EXPECT_EQ(client.login, -1);
}

TEST_F(PeerTcp, UnansweredConnectTimesOutAfterTenSeconds) {
  nettest::FullListener listener;
  ASSERT_TRUE(listener.ok());
  uint64_t start = nowMs();
  client.open(listener.port(), "admin", "secret");
  ASSERT_TRUE(run([this] { return client.ended(); }, 20000));
  uint64_t took = nowMs() - start;
  ASSERT_EQ(client.reasons.size(), 1u);
  EXPECT_EQ(client.reasons[0], "connection timeout") << "the handshake clock waits for the connection";
  // The bound lies slightly under 10 s to allow for timer rounding, while the 20 s given to run()
  // leave room for a late timer.
  EXPECT_GE(took, 9900u);
}

TEST_F(PeerTcp, BogusChallengeFromAServer) {
  nettest::ScriptedServer server([](nettest::ScriptedServer::Peer& p) {
    std::string challenge;
    if (!p.readFirstChallenge(challenge)) return;
    // Sent in place of the server's challenge: 48 equal bytes, which the client has to reject on
    // its own.
    p.frame(6, std::string(48, '\x11'));
    // If the script returned here, the socket would close and the client could report that in
    // place of the bogus challenge.
    p.waitClosed();
  });
  client.open(server.port(), "admin", "secret");
  ASSERT_TRUE(run([this] { return client.ended(); }));
  ASSERT_EQ(client.reasons.size(), 1u);
  EXPECT_EQ(client.reasons[0], "bogus challenge");
}

TEST_F(PeerTcp, FramesAfterARefusedProofAreGarbage) {
  nettest::ScriptedServer server([](nettest::ScriptedServer::Peer& p) {
    std::string challenge, answer;
    if (!p.readFirstChallenge(challenge)) return;
    // The remaining 28 bytes are zero. A fixed scalar gives a real key point, so the client
    // accepts this challenge and goes on to send its answer.
    uint8_t scalar[32] = {7, 1, 2, 3};
    blob point = keyPointBytes(blobview(scalar, 32));
    p.frame(6, std::string((const char*)point.data(), point.size()));
    // Two frame header bytes and the 24 bytes of the client's answer; the proof may follow only
    // after them.
    if (!p.read(answer, 2 + 24)) return;
    // The escape ends before S, which is no hex digit, so the payload starts with the byte 1 and
    // then S=. The client refuses this proof.
    p.frame(6, "\x01S=0000000000000000000000000000000000000000");
    p.frame(6, "more");
    p.waitClosed();
  });
  // Keeps the connection after the refusal; otherwise the client would drop it before it reads the
  // last frame.
  client.open(server.port(), "admin", "secret", true);
  // Waits for a reason and not for ended(), which is already true once the login is refused.
  ASSERT_TRUE(run([this] { return !client.reasons.empty(); }));
  EXPECT_EQ(client.login, 0);
  ASSERT_EQ(client.reasons.size(), 1u);
  EXPECT_EQ(client.reasons[0], "received garbage");
}

TEST_F(PeerTcp, UdpDatagramsOnLoopback) {
  uint16_t port = nettest::unusedLoopbackPort();
  Ptr<UDP> receiver = newUDP();
  Ptr<UDP> sender = newUDP();
  std::vector<std::string> got;
  uint16_t from = 0;
  receiver->setCallback([&](Datagram& d) {
    if (!d.failed) got.push_back(std::string((const char*)d.bytes, d.length));
    // The sender was never bound to a port by the test, so all that can be expected is that the
    // system gave it one, which is not 0.
    from = d.port;
  });
  ASSERT_TRUE(receiver->bind(port));
  EXPECT_TRUE(sender->sendTo("ping", 4, LOOPBACK, port));
  EXPECT_TRUE(sender->sendTo("pong!", 5, LOOPBACK, port));
  ASSERT_TRUE(run([&] { return got.size() == 2; }));
  EXPECT_EQ(got[0], "ping");
  EXPECT_EQ(got[1], "pong!");
  EXPECT_NE(from, 0);
  EXPECT_EQ(context->udpDatagramsSent, 2u);
  EXPECT_EQ(context->udpDatagramsReceived, 2u);
  // 4 bytes of "ping" and 5 of "pong!".
  EXPECT_EQ(context->udpBytesReceived, 9u);
}

// Fixed client randomness (the login key and every IV) and a seeded server make a whole
// login and one exchange a fixed transcript.
using looptest::readFile;

// The transcript without the lines that name the server's (free, so varying) ports and
// without the control exchanges that wait for its end.
std::string withoutPort(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  // Every kept line gets a newline, including a last one that had none, so the comparison does not
  // depend on how the text ends.
  while (std::getline(in, line))
    if (line.rfind("server log: listening on ", 0) != 0 && line.rfind("server log: control", 0) != 0)
      out += line + "\n";
  return out;
}

using msgtest::hexOf;

TEST_F(PeerTcp, HandshakeReplaysAsAFixedTranscript) {
  for (const char* variant : {"plain", "salted"}) {
    SCOPED_TRACE(variant);
    bool salted = std::string(variant) == "salted";
    auto fixedBytes = [](uint32_t& counter, uint8_t* out, uint32_t n) {
      // Gives 11, 48, 85, 122 and so on. The counter runs on across calls, so successive draws
      // differ, and as 37 is odd the sequence repeats only after 256 bytes.
      for (uint32_t i = 0; i < n; ++i) out[i] = (uint8_t)(counter++ * 37 + 11);
    };
    uint32_t counter = 0;
    setRandomSource(RandomSource([&](uint8_t* out, uint32_t n) {
      fixedBytes(counter, out, n);
      return true;
    }));
    // The key point the client must have sent: from the first 32 bytes of the source.
    uint32_t again = 0;
    uint8_t loginBytes[32];
    fixedBytes(again, loginBytes, 32);
    Authenticator expectedKey(salted ? "ops" : "admin", salted ? "pw" : "secret", blobview(loginBytes, 32));
    std::string dir = testhost::makeTempDir("zelk-transcript");
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/transcript";
    // The seed fixes the server's side of the handshake; the control port is needed for the wait
    // on its connection count below.
    startPeer({"--seed", "7", "--transcript", testhost::unixPath(path), "--control-port", "0"});
    client = Client();
    ASSERT_TRUE(loggedIn(salted ? "ops" : "admin", salted ? "pw" : "secret"));
    client.conn->send(echoRequest(1, "fixed"));
    ASSERT_TRUE(run([this] { return !client.received.empty() || client.ended(); }));
    client.tearDown();
    // The server has seen the close when it counts no connection.
    for (int i = 0; i < 100 && peer.control("connections") != "ok 0"; ++i) run([] { return false; }, 50);
    EXPECT_EQ(peer.stop(), 0) << peer.log();
    // Read only after the server has exited, when nothing more can be added to the file.
    std::string got = withoutPort(readFile(path));
    testhost::removeTree(dir);
    // What the server decoded is what the client made.
    EXPECT_NE(got.find("first challenge: A=" + hexOf(expectedKey.keyPoint())), std::string::npos) << got;
    std::string expectedPath = std::string(ZELK_SOURCE_DIR) + "/tests/net/data/handshake_" + variant + ".transcript";
    std::string expected = readFile(expectedPath);
    // The expected text was read before this write, so a run that records a changed transcript
    // still fails below, and the next one passes. Binary mode keeps the newlines as they are.
    if (getenv("ZELK_WRITE_TRANSCRIPTS")) std::ofstream(expectedPath, std::ios::binary) << got;
    EXPECT_FALSE(expected.empty()) << expectedPath;
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
