// Medium over the scripted socket side: the connect with its time-out, the output queue, reads,
// the one close reason and its deferred delivery, and the traffic counters.
#include "base/message_window.h"
#include "net/client_context.h"
#include "net/medium.h"
#include "tests/net/net_test_env.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using nettest::FakeSockets;
using nettest::NetEnv;

namespace {

const uint32_t LOOPBACK = 0x0100007F;  // 127.0.0.1 in network order

// Fixture that records what a Medium reports. Events posted to the fake socket act at once, while
// a close reason arrives only with a later env.tick(), so tests can look at the state in between.
// The medium starts unconnected; each test chooses connectNow(), a pending connect or attach().
class MediumTest : public ::testing::Test {
protected:
  void SetUp() override {
    medium = new Medium;
    medium->dataCallback = [this](const uint8_t* p, uint32_t n) {
      // A null pointer with length 0 is the notice that the connection stands, not data.
      if (!p && n == 0) {
        ++connects;
        events.push_back("connected");
      } else {
        data.append((const char*)p, n);
        events.push_back("data " + std::to_string(n));
      }
      // Runs after the recording and also for the connected notice, so tests that want data alone
      // set it after connecting.
      if (onData) onData();
    };
    medium->errorCallback = [this](const string& reason) {
      reasons.push_back(reason.c_str());
      events.push_back("closed");
      if (onError) onError();
    };
  }
  // Drops the medium while env still stands, since its destruction closes the socket in the fake.
  void TearDown() override { medium = nullptr; }

  // Follows the socket opened last, so after a second connect it means the new one.
  FakeSockets::Sock& sock() { return env.sockets.last(); }
  void connectNow() {
    env.sockets.connectResult = 0;
    medium->connect(LOOPBACK, 8291);
  }

  NetEnv env;
  Ptr<Medium> medium;
  int connects = 0;
  std::string data;
  std::vector<std::string> reasons;
  std::vector<std::string> events;
  std::function<void()> onData;
  std::function<void()> onError;
};

// By default the fake connect() would block, so the medium waits, asking for the connect event
// alone. When that comes, the mask changes to read and close.
TEST_F(MediumTest, ConnectNamesAndAsksForConnectEvent) {
  medium->connect(LOOPBACK, 8291);
  EXPECT_STREQ(medium->getName().c_str(), "127.0.0.1:8291");
  EXPECT_EQ(sock().mask, NET_FD_CONNECT);
  EXPECT_EQ(sock().connectedTo, LOOPBACK);
  EXPECT_EQ(sock().port, 8291);
  EXPECT_FALSE(medium->isConnected());
  env.sockets.post(NET_FD_CONNECT);
  EXPECT_TRUE(medium->isConnected());
  EXPECT_EQ(sock().mask, NET_FD_READ | NET_FD_CLOSE);
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(env.context->tcpConnections, 1u);
  std::string prefix = medium->describe().c_str();
  EXPECT_EQ(prefix.rfind("Medium-127.0.0.1:8291(0x", 0), 0u) << prefix;
  // The hexadecimal part in the middle differs from run to run, so only the start and the end are
  // compared.
  EXPECT_EQ(prefix.substr(prefix.size() - 3), "): ");
}

TEST_F(MediumTest, ImmediateConnectCallsBack) {
  connectNow();
  EXPECT_TRUE(medium->isConnected());
  EXPECT_EQ(connects, 1);
}

TEST_F(MediumTest, RefusedGivesOneReasonWithTheCode) {
  medium->connect(LOOPBACK, 1);
  // The code travels in the upper 16 bits of the event value, as WSAAsyncSelect packs it.
  env.sockets.post(NET_FD_CONNECT, NET_ECONNREFUSED);
  EXPECT_TRUE(reasons.empty()) << "the reason arrives after the caller's stack has unwound";
  EXPECT_TRUE(sock().closed);
  EXPECT_EQ(sock().mask, 0u);
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].rfind("connect failed: 10061:", 0), 0u) << reasons[0];
  // Goes well past the 10000 limit of the connect timer, which would add a second reason if it
  // were still running.
  env.tick(20000);
  EXPECT_EQ(reasons.size(), 1u) << "the connect timer went with the close";
}

// The limit is 10000: nothing has happened at 9999, and one more step closes the socket and
// delivers the reason in the same tick.
TEST_F(MediumTest, ConnectTimeoutClosesAndIgnoresLaterEvents) {
  medium->connect(LOOPBACK, 8291);
  SocketHandle s = env.sockets.lastHandle;
  env.tick(9999);
  EXPECT_TRUE(reasons.empty());
  env.tick(1);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "connection timeout");
  EXPECT_TRUE(env.sockets.sockets[s].closed);
  // A connect event that was already on its way must not bring the closed medium back to life.
  env.sockets.postTo(s, NET_FD_CONNECT);
  env.tick();
  EXPECT_EQ(connects, 0);
  EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(MediumTest, ConnectionStopsTheTimeout) {
  medium->connect(LOOPBACK, 8291);
  env.sockets.post(NET_FD_CONNECT);
  env.tick(60000);
  EXPECT_TRUE(reasons.empty());
}

// Opening the socket fails before any event can exist, yet the reason takes the same route,
// through the error callback on the next tick.
TEST_F(MediumTest, SocketFailure) {
  env.sockets.failOpen = true;
  medium->connect(LOOPBACK, 8291);
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].rfind("socket failed: 10024:", 0), 0u) << reasons[0];
}

TEST_F(MediumTest, TooManyConnections) {
  // Take every private message number of the shared window.
  std::vector<uint32_t> taken;
  for (;;) {
    uint32_t id = messageWindow->addListener(nullptr);
    if (id == MessageWindow::NONE) break;
    taken.push_back(id);
  }
  // The whole range was free although SetUp() had made a medium, so a medium takes its number in
  // connect() and not when it is built.
  EXPECT_EQ(taken.size(), MessageWindow::LAST_MESSAGE - MessageWindow::FIRST_MESSAGE + 1);
  medium->connect(LOOPBACK, 8291);
  // The message number is obtained before the socket is opened, so running out of numbers leaves
  // no socket behind.
  EXPECT_EQ(env.sockets.lastHandle, NO_SOCKET) << "no socket is made";
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "too many connections");
  for (uint32_t id : taken) messageWindow->removeListener(id);
}

// Bytes sent before the connection stands are queued, with or without flush. The connect event
// sends them all in one go, and as nothing remains, write events are not asked for.
TEST_F(MediumTest, QueuedBytesLeaveInOrderWhenConnected) {
  medium->connect(LOOPBACK, 8291);
  medium->send("abc", 3, false);
  medium->send("def", 3, true);
  EXPECT_EQ(sock().sent, "");
  env.sockets.post(NET_FD_CONNECT);
  EXPECT_EQ(sock().sent, "abcdef");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "connected");
  EXPECT_EQ(env.context->tcpBytesSent, 6u);
  EXPECT_EQ(env.context->bytesSent, 6u);
  EXPECT_EQ(medium->getInterestMask(), NET_FD_READ | NET_FD_CLOSE);
}

TEST_F(MediumTest, UnflushedBytesWaitForAFlush) {
  connectNow();
  medium->send("ab", 2, false);
  EXPECT_EQ(sock().sent, "");
  medium->send("c", 1, true);
  EXPECT_EQ(sock().sent, "abc");
}

// Each flush or write event makes one send() call. With a limit of 4, ten bytes leave 6 queued and
// two more make 8; the first write event takes "4567", the blocked one takes nothing, and the last
// takes "89ab" and drops FD_WRITE from the mask.
TEST_F(MediumTest, PartialSendsWaitForWriteEvents) {
  connectNow();
  sock().sendLimit = 4;
  medium->send("0123456789", 10, true);
  EXPECT_EQ(sock().sent, "0123");
  EXPECT_EQ(medium->getInterestMask(), NET_FD_READ | NET_FD_WRITE | NET_FD_CLOSE);
  medium->send("ab", 2, true);  // FD_WRITE is asked for: nothing is sent before it comes
  EXPECT_EQ(sock().sent, "0123");
  env.sockets.post(NET_FD_WRITE);
  EXPECT_EQ(sock().sent, "01234567");
  sock().sendLimit = 0;  // would block
  env.sockets.post(NET_FD_WRITE);
  EXPECT_EQ(sock().sent, "01234567");
  sock().sendLimit = 100;
  env.sockets.post(NET_FD_WRITE);
  EXPECT_EQ(sock().sent, "0123456789ab");
  EXPECT_EQ(medium->getInterestMask(), NET_FD_READ | NET_FD_CLOSE);
  EXPECT_EQ(medium->queuedBytes(), 0u);
  EXPECT_TRUE(reasons.empty());
}

TEST_F(MediumTest, ReadsGoToTheDataCallbackThroughTheSharedBuffer) {
  connectNow();
  const uint8_t* seen = nullptr;
  medium->dataCallback = [&](const uint8_t* p, uint32_t n) {
    seen = p;
    data.append((const char*)p, n);
  };
  sock().incoming.push_back("hello");
  env.sockets.post(NET_FD_READ);
  EXPECT_EQ(data, "hello");
  // The callback gets a pointer into the context's own buffer, not a copy, so it must copy
  // whatever it wants to keep past the call.
  EXPECT_EQ(seen, env.context->receiveBuffer);
  EXPECT_EQ(env.context->tcpBytesReceived, 5u);
  EXPECT_EQ(env.context->bytesReceived, 5u);
  env.sockets.post(NET_FD_READ);  // nothing there: would block, ignored
  EXPECT_TRUE(reasons.empty());
}

// A read event leads to a single recv(). The 1808 bytes beyond the buffer stay in the socket until
// the second event.
TEST_F(MediumTest, OneReadTakesAtMostTheBuffer) {
  connectNow();
  const size_t buffer = ClientContext::RECEIVE_BUFFER_SIZE;
  sock().incoming.push_back(std::string(buffer + 1808, 'x'));
  env.sockets.post(NET_FD_READ);
  EXPECT_EQ(data.size(), buffer);
  env.sockets.post(NET_FD_READ);
  EXPECT_EQ(data.size(), buffer + 1808);
}

TEST_F(MediumTest, PeerCloseIsReportedOnceAfterItsData) {
  connectNow();
  // The close event comes while data is still unread: the data is delivered first.
  sock().incoming.push_back("last words");
  sock().incoming.push_back(std::string(9000, 'y'));
  sock().peerClosed = true;
  // The close event makes the medium read until recv() gives 0, so both chunks come out without a
  // read event.
  env.sockets.post(NET_FD_CLOSE);
  EXPECT_EQ(data.size(), 10u + 9000u);
  EXPECT_EQ(data.substr(0, 10), "last words");
  env.sockets.post(NET_FD_READ);  // a read event queued before the close: ignored
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "connection closed");
  EXPECT_EQ(events.back(), "closed");
}

// The zero-length read already closes the medium, so the close event behind it must not add a
// second reason.
TEST_F(MediumTest, ReadOfZeroCloses) {
  connectNow();
  sock().peerClosed = true;
  env.sockets.post(NET_FD_READ);
  env.sockets.post(NET_FD_CLOSE);
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "connection closed");
}

// The same code, 10054, gets a different prefix depending on the event that carried it.
TEST_F(MediumTest, ErrorsByEvent) {
  struct Case {
    uint32_t event;
    const char* prefix;
  } cases[] = {
      {NET_FD_READ, "receive failed: 10054:"},
      {NET_FD_WRITE, "send failed: 10054:"},
      {NET_FD_CONNECT, "connect failed: 10054:"},
      {NET_FD_CLOSE, "operation failed: 10054:"},
  };
  for (const Case& c : cases) {
    reasons.clear();
    // A closed medium keeps its first reason, so each case needs a new one. The assignment also
    // releases the one before.
    medium = new Medium;
    medium->errorCallback = [this](const string& r) { reasons.push_back(r.c_str()); };
    connectNow();
    env.sockets.post(c.event, NET_ECONNRESET);
    EXPECT_EQ(sock().mask, 0u);
    env.tick();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0].rfind(c.prefix, 0), 0u) << reasons[0];
  }
}

// Here the events carry no error; the failure comes from the recv() or send() call itself and its
// lastError().
TEST_F(MediumTest, ReadAndWriteFailures) {
  connectNow();
  sock().recvError = NET_ECONNRESET;
  env.sockets.post(NET_FD_READ);
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].rfind("receive failed: 10054:", 0), 0u) << reasons[0];

  reasons.clear();
  medium = new Medium;
  medium->errorCallback = [this](const string& r) { reasons.push_back(r.c_str()); };
  connectNow();
  sock().sendError = NET_ECONNRESET;
  medium->send("x", 1, true);
  // Even when send() fails inside the caller's own call, the reason waits for the tick.
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].rfind("send failed: 10054:", 0), 0u) << reasons[0];
}

TEST_F(MediumTest, OnlyTheFirstReasonIsDelivered) {
  connectNow();
  medium->close("first");
  medium->close("second");
  env.tick();
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0], "first");
  EXPECT_STREQ(medium->getCloseReason().c_str(), "first");
}

// The reason is already scheduled when the medium goes. It must be cancelled with it, or the tick
// would call into a destroyed object.
TEST_F(MediumTest, DestructionCancelsThePendingReason) {
  connectNow();
  SocketHandle s = env.sockets.lastHandle;
  medium->close("bye");
  medium = nullptr;
  env.tick();
  EXPECT_TRUE(reasons.empty());
  EXPECT_TRUE(env.sockets.sockets[s].closed);
}

// The connect is still pending when the medium is dropped: its message number goes back to the
// window, and the socket's events are switched off as well as the socket closed.
TEST_F(MediumTest, DestructionClosesAndReturnsTheMessageNumber) {
  uint32_t bound = messageWindow->boundCount();
  medium->connect(LOOPBACK, 8291);
  SocketHandle s = env.sockets.lastHandle;
  EXPECT_EQ(messageWindow->boundCount(), bound + 1);
  medium = nullptr;
  EXPECT_EQ(messageWindow->boundCount(), bound);
  EXPECT_TRUE(env.sockets.sockets[s].closed);
  EXPECT_EQ(env.sockets.sockets[s].mask, 0u);
}

// The last reference is dropped from within the medium's own callback, so the delivery must not
// touch the medium afterwards.
TEST_F(MediumTest, OwnerMayDropTheMediumInTheErrorCallback) {
  connectNow();
  onError = [this] { medium = nullptr; };
  medium->close("gone");
  env.tick();
  EXPECT_EQ(reasons.size(), 1u);
  EXPECT_FALSE(medium);
}

// The drain loop calls the owner between reads. Once the owner has let go, it must stop: "two" is
// never delivered and no close reason follows.
TEST_F(MediumTest, OwnerMayDropTheMediumWhileDraining) {
  connectNow();
  sock().incoming.push_back("one");
  sock().incoming.push_back("two");
  sock().peerClosed = true;
  onData = [this] {
    if (data == "one") medium = nullptr;
  };
  env.sockets.post(NET_FD_CLOSE);
  EXPECT_EQ(data, "one");
  env.tick();
  EXPECT_TRUE(reasons.empty());
}

TEST_F(MediumTest, UnexpectedEventIsLogged) {
  connectNow();
  // Must exist before the event is posted, because the message is written while the event is being
  // handled.
  looptest::CoutCapture out;
  env.sockets.post(64);
  EXPECT_NE(out.str().find("unexpected event: 64"), std::string::npos) << out.str();
  EXPECT_TRUE(reasons.empty());
}

// Handle 77 was not opened through the fake, so lastHandle does not point to it; the test names it
// and uses postTo(). With no address given, the name is made from the handle.
TEST_F(MediumTest, AttachTakesAConnectedSocket) {
  medium->attach(77);
  EXPECT_STREQ(medium->getName().c_str(), "fd=77");
  EXPECT_TRUE(medium->isConnected());
  EXPECT_EQ(env.sockets.sockets[77].mask, NET_FD_READ | NET_FD_CLOSE);
  env.sockets.sockets[77].incoming.push_back("x");
  env.sockets.postTo(77, NET_FD_READ);
  EXPECT_EQ(data, "x");
}

}  // namespace
