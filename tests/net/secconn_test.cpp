// SecConn's handshake state machine over the scripted socket side: what goes out on channel
// 6, the timers, the close reasons of each state, and what the owner may do in its
// callbacks. (Logged-in behaviour against a real server side is in the native and peer
// tests.)
#include "message/vocabulary.h"
#include "net/secconn.h"
#include "tests/net/net_test_env.h"
#include "tests/net/wire_frames.h"
#include "ucrypto/ec.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using nettest::blocksOf;
using nettest::Frame;
using nettest::framesOf;
using nettest::NetEnv;

namespace {

// Builds the peer's public point from a fixed scalar, so each run sends the same valid challenge.
// The bytes wrap modulo 256: index 19 gives 252, index 20 gives 265 and is stored as 9. The result
// is the 33-byte form that the handshake accepts without a salt.
std::string serverPoint() {
  uint8_t scalar[32];
  for (int i = 0; i < 32; ++i) scalar[i] = (uint8_t)(i * 13 + 5);
  blob p = keyPointBytes(blobview(scalar, 32));
  return std::string((const char*)p.data(), p.size());
}

class SecConnTest : public ::testing::Test {
protected:
  // The connect is only pending when SetUp returns; a test calls connected() to complete it. That
  // lets tests start a login on either side of the connection event.
  void SetUp() override {
    medium = new Medium;
    medium->connect(0x0100007F, 8291);
    conn = newSecConn(medium);
    closeSub = conn->addCloseListener([this](string reason) {
      // The reason is copied before onClose runs, because onClose may release the connection while
      // this callback is still on the stack.
      reasons.push_back(reason.c_str());
      if (onClose) onClose();
    });
    conn->setMessageCallback([this](nv::message& m) { messages.push_back(m); });
  }
  // Subscription, connection and medium are dropped in that order while env still exists, so their
  // cleanup can still reach the scripted sockets.
  void TearDown() override {
    closeSub = nullptr;
    conn = nullptr;
    medium = nullptr;
  }
  // The cast is unchecked and conn must not be null, so don't call this or frame() once a test has
  // released the connection.
  SecConn* sec() { return static_cast<SecConn*>(conn.get()); }
  void start(const char* user = "admin", const char* password = "secret") {
    conn->start(user, password, [this](bool ok) {
      completions.push_back(ok);
      if (onCompletion) onCompletion();
    });
  }
  void connected() { env.sockets.post(NET_FD_CONNECT); }
  std::string sent() { return env.sockets.last().sent; }
  // Hands a payload straight to the state machine, past the framer, so it carries no length or
  // channel byte. Use receive() when the wire framing itself matters; its string must start with
  // those two bytes.
  void frame(const std::string& payload, uint32_t channel = 6) {
    sec()->onFrame((const uint8_t*)payload.data(), payload.size(), channel);
  }
  // Bytes as the socket delivers them.
  void receive(const std::string& wire) {
    env.sockets.last().incoming.push_back(wire);
    env.sockets.post(NET_FD_READ);
  }

  // Declared first and so destroyed last, after the pointers below that depend on it.
  NetEnv env;
  Ptr<Medium> medium;
  Ptr<Connection> conn;
  Ptr<IBase> closeSub;
  std::vector<std::string> reasons;
  std::vector<bool> completions;
  std::vector<nv::message> messages;
  // Optional hooks, empty by default, that run inside the callbacks. The release tests use them to
  // drop the objects in the middle of a delivery.
  std::function<void()> onClose;
  std::function<void()> onCompletion;
};

TEST_F(SecConnTest, ChallengeWaitsForTheConnectionAndSoDoesTheClock) {
  looptest::CoutCapture out;
  start("admin+t", "secret");
  EXPECT_EQ(sec()->getState(), SecConn::ChallengeSent);
  EXPECT_EQ(sent(), "");
  EXPECT_FALSE(sec()->isHandshakeTimed()) << "the 3000 ms run from the connection";
  // Three times the limit passes while unconnected. A clock started by start() would have expired
  // here.
  env.tick(9000);
  EXPECT_TRUE(reasons.empty());
  connected();
  std::vector<std::string> blocks = blocksOf(sent());
  ASSERT_EQ(blocks.size(), 1u);
  // The key takes 33 bytes, "admin+t" 7 and the terminator 1, so the block is 41 bytes long.
  EXPECT_EQ(blocks[0].size(), 33u + 7u + 1u);
  EXPECT_EQ(blocks[0].substr(33), std::string("admin+t\0", 8)) << "the whole user name, then NUL";
  for (const Frame& f : framesOf(sent())) EXPECT_EQ(f.channel, 6u);
  EXPECT_TRUE(sec()->isHandshakeTimed());
  env.tick(2999);
  EXPECT_TRUE(reasons.empty());
  env.tick(1);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "timeout");
  EXPECT_NE(out.str().find("): sending first challenge"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("SecConn(0x"), std::string::npos) << out.str();
}

// The reverse order of the previous test: with the connection already up, start() itself sends the
// challenge and arms the timer.
TEST_F(SecConnTest, ClockStartsAtOnceWhenAlreadyConnected) {
  connected();
  start();
  EXPECT_TRUE(sec()->isHandshakeTimed());
  EXPECT_EQ(blocksOf(sent()).size(), 1u);
  env.tick(3000);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "timeout");
}

TEST_F(SecConnTest, DescribeCarriesTheMediumPrefix) {
  std::string d = conn->describe().c_str();
  // rfind with position 0 can match only at the start, so this is a prefix test. The address after
  // 0x differs between runs and is left out.
  EXPECT_EQ(d.rfind("SecConn(0x", 0), 0u) << d;
  EXPECT_NE(d.find("): Medium-127.0.0.1:8291(0x"), std::string::npos) << d;
}

TEST_F(SecConnTest, FrameInIdleIsGarbage) {
  frame("x");
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "received garbage");
  EXPECT_EQ(sec()->getState(), SecConn::Idle);
  EXPECT_EQ(sec()->bufferedRecordBytes(), 0u) << "not taken as a record";
}

// The channel is checked before the state. The first frame arrives in Idle, where the same bytes
// on channel 6 would close with "received garbage".
TEST_F(SecConnTest, OtherChannelsAreLoggedAndIgnoredInEveryState) {
  looptest::CoutCapture out;
  frame("abc", 7);
  connected();
  start();
  frame("abc", 0);
  frame("", 255);
  EXPECT_TRUE(reasons.empty());
  EXPECT_EQ(sec()->getState(), SecConn::ChallengeSent);
  EXPECT_NE(out.str().find("ignore frame proto:7, len:3"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("ignore frame proto:0, len:3"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("ignore frame proto:255, len:0"), std::string::npos) << out.str();
}

TEST_F(SecConnTest, BogusChallenges) {
  std::string valid = serverPoint();
  // Accepted lengths are 33 for a bare point and 49 for a point plus a 16-byte salt. 48 and 50 sit
  // on either side of the salted length; the 33-byte cases have a good length but a bad point.
  std::string cases[] = {
      std::string(48, '\x01'),
      std::string(50, '\x01'),
      std::string(33, '\0'),  // u = 0: a point of small order
      std::string(),
      std::string(31, '\0') + '\x02' + '\0',  // u = 2 is not on the curve
  };
  for (const std::string& challenge : cases) {
    reasons.clear();
    medium = new Medium;
    // The scripted connect now succeeds at once, so start() sends its challenge without a
    // connected() call.
    env.sockets.connectResult = 0;
    medium->connect(0x0100007F, 8291);
    // The old subscription goes before its connection is replaced, and each case gets a fresh one
    // because a subscription hears only one reason.
    closeSub = nullptr;
    conn = newSecConn(medium);
    closeSub = conn->addCloseListener([this](string r) { reasons.push_back(r.c_str()); });
    start();
    frame(challenge);
    ASSERT_EQ(reasons.size(), 1u) << challenge.size() << " " << (int)challenge[31];
    EXPECT_EQ(reasons[0], "bogus challenge");
    EXPECT_EQ(sec()->getState(), SecConn::ChallengeSent);
    EXPECT_FALSE(sec()->isHandshakeTimed()) << "the handshake timer is cancelled";
    // The single block is our own challenge; an answer would have been the second.
    EXPECT_EQ(blocksOf(env.sockets.last().sent).size(), 1u) << "no answer goes out";
  }
}

// Sending the answer doesn't end the timed part. A server that goes silent before its proof is
// dropped after 3000 ms, just like one that doesn't answer the challenge.
TEST_F(SecConnTest, AnswerThenTheProofIsTimedToo) {
  connected();
  start();
  frame(serverPoint());
  EXPECT_EQ(sec()->getState(), SecConn::AnswerSent);
  std::vector<std::string> blocks = blocksOf(sent());
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].size(), 24u) << "the plain answer is the NT-response";
  EXPECT_TRUE(sec()->isHandshakeTimed());
  env.tick(2999);
  EXPECT_TRUE(reasons.empty());
  env.tick(1);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "timeout");
}

TEST_F(SecConnTest, SaltedAnswerIs32Bytes) {
  connected();
  start("ops", "pw");
  // 33 bytes of point and 16 of salt make the 49-byte challenge, and the extra salt selects the
  // longer answer.
  frame(serverPoint() + std::string(16, '\x5a'));
  std::vector<std::string> blocks = blocksOf(sent());
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].size(), 32u);
}

TEST_F(SecConnTest, WrongProofRejectsAndFurtherFramesAreGarbage) {
  connected();
  start();
  frame(serverPoint());
  size_t before = sent().size();
  // Well formed but wrong: one leading byte, then "S=" and 40 hex digits. The \x01 escape ends at
  // S, which is not a hex digit.
  frame("\x01S=0000000000000000000000000000000000000000");
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_FALSE(completions[0]);
  EXPECT_EQ(sec()->getState(), SecConn::Rejected);
  EXPECT_EQ(sent().size(), before) << "nothing is sent";
  EXPECT_FALSE(sec()->isHandshakeTimed());
  // A rejection reaches the owner through the completion alone. The connection stays open with no
  // timer until the owner drops it or another frame arrives.
  env.tick(10000);
  EXPECT_TRUE(reasons.empty());
  frame(std::string(40, 'r'));
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "received garbage");
  EXPECT_EQ(sec()->bufferedRecordBytes(), 0u);
}

// Tries send() in Idle, ChallengeSent and AnswerSent. Each call must fail and leave the sent bytes
// as they were, so nothing is queued for later either.
TEST_F(SecConnTest, NothingIsSentBeforeTheLogin) {
  nv::message m;
  m.setU32(nv::SYS_CMD, nv::CMD_NOOP);
  EXPECT_EQ(conn->send(m), nv::ERROR_FAILED);
  connected();
  start();
  size_t before = sent().size();
  EXPECT_EQ(conn->send(m), nv::ERROR_FAILED);
  frame(serverPoint());
  size_t afterAnswer = sent().size();
  EXPECT_EQ(conn->send(m), nv::ERROR_FAILED);
  EXPECT_EQ(sent().size(), afterAnswer);
  EXPECT_GT(afterAnswer, before);
}

TEST_F(SecConnTest, StartAgainReplacesTheLogin) {
  connected();
  start();
  frame(serverPoint());
  bool firstCalled = false;
  conn->start("other", "pw", [&](bool) { firstCalled = true; });
  EXPECT_EQ(sec()->getState(), SecConn::ChallengeSent);
  std::vector<std::string> blocks = blocksOf(sent());
  // Block 0 is the first challenge, block 1 its answer and block 2 the new challenge. The restart
  // reuses the connection but not the key.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[2].substr(33), std::string("other\0", 6));
  EXPECT_NE(blocks[2].substr(0, 33), blocks[0].substr(0, 33)) << "a new key";
}

TEST_F(SecConnTest, FailingRandomGeneratorEndsTheLoginWithoutAWeakKey) {
  setRandomSource(RandomSource([](uint8_t*, uint32_t) { return false; }));
  looptest::CoutCapture out;
  connected();
  start();
  EXPECT_EQ(sent(), "") << "no challenge";
  EXPECT_TRUE(reasons.empty()) << "reported after the caller's stack has unwound";
  // The failure is raised from the loop, not inside start(), so the caller can finish using the
  // connection before its close listener runs.
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "random source failed");
  EXPECT_NE(out.str().find("no login key: random source failed"), std::string::npos) << out.str();
  EXPECT_TRUE(completions.empty());
}

TEST_F(SecConnTest, MediumReasonsReachTheListenersUnchanged) {
  start();
  env.sockets.post(NET_FD_CONNECT, NET_ECONNREFUSED);
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  // Only the prefix is compared, since the text after the error number comes from elsewhere.
  EXPECT_EQ(reasons[0].rfind("connect failed: 10061:", 0), 0u) << reasons[0];
}

TEST_F(SecConnTest, EachListenerHearsOneReason) {
  int second = 0;
  Ptr<IBase> sub2 = conn->addCloseListener([&](string) { ++second; });
  sec()->fail("first");
  // The first fail() emptied the listener list, so this one finds nobody to tell, although both
  // subscription handles are still held.
  sec()->fail("second");
  EXPECT_EQ(reasons.size(), 1u);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(conn->getCloseListeners()->size(), 0u);
  // A listener subscribed later hears a later reason.
  Ptr<IBase> sub3 = conn->addCloseListener([&](string r) { reasons.push_back(r.c_str()); });
  sec()->fail("third");
  ASSERT_EQ(reasons.size(), 2u);
  EXPECT_EQ(reasons[1], "third");
}

TEST_F(SecConnTest, OwnerMayReleaseEverythingInTheCloseListener) {
  // As the session does: the close listener drops the connection, its framer and medium.
  onClose = [this] {
    closeSub = nullptr;
    conn = nullptr;
    medium = nullptr;
  };
  connected();
  start();
  receive(std::string("\x02\x06" "xx", 4));  // a 2-byte peer challenge: bogus
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_FALSE(conn);
  // Runs well past the 3000 ms limit, so a handshake timer that outlived the connection would fire
  // here.
  env.tick(10000);
}

TEST_F(SecConnTest, OwnerMayReleaseEverythingInTheCompletion) {
  onCompletion = [this] {
    closeSub = nullptr;
    conn = nullptr;
    medium = nullptr;
  };
  connected();
  start();
  std::string challenge = serverPoint();
  std::string wire = std::string(1, (char)challenge.size()) + '\x06' + challenge;
  std::string proof = "\x01S=0000000000000000000000000000000000000000";
  // The proof and a further frame in one read: nothing after the completion is delivered.
  receive(wire);
  // The literal is split because a, b and c are hex digits and would otherwise extend the \x06
  // escape. The read holds 45 bytes of proof frame and 5 of the next one.
  receive(std::string(1, (char)proof.size()) + '\x06' + proof + std::string("\x03\x06" "abc", 5));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(reasons.empty());
  env.tick(10000);
}

TEST_F(SecConnTest, PeerCloseStillDeliversTheLastFrame) {
  connected();
  start();
  std::string challenge = std::string(48, 'q');
  // Queued without a read event, so the close event alone has to drain it. "bogus challenge" then
  // uses up the subscription, and "connection closed" is visible only on the medium.
  env.sockets.last().incoming.push_back(std::string(1, (char)challenge.size()) + '\x06' + challenge);
  env.sockets.last().peerClosed = true;
  env.sockets.post(NET_FD_CLOSE);
  env.tick();
  ASSERT_EQ(reasons.size(), 1u) << "a subscription hears one reason";
  EXPECT_EQ(reasons[0], "bogus challenge") << "the frame sent before the close was read";
  EXPECT_STREQ(medium->getCloseReason().c_str(), "connection closed");
}

}  // namespace
