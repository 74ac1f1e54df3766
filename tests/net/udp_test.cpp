// UDP over the scripted socket side: the socket with FD_READ, bind and connect failures,
// sends that count only when whole, received and failed datagrams.
#include "net/udp.h"
#include "tests/net/net_test_env.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using nettest::NetEnv;

namespace {

// A copy of one delivered datagram, kept so that tests can inspect it after the callback has
// returned.
struct Seen {
  bool failed;
  std::string bytes;
  uint32_t address;
  uint16_t port;
};

class UdpTest : public ::testing::Test {
protected:
  void SetUp() override {
    udp = newUDP();
    udp->setCallback([this](Datagram& d) {
      seen.push_back(Seen{d.failed != 0, std::string((const char*)d.bytes, d.length), d.address, d.port});
    });
  }
  // Releases the socket while env is still alive to record the close.
  void TearDown() override { udp = nullptr; }
  NetEnv env;
  Ptr<UDP> udp;
  std::vector<Seen> seen;
};

TEST_F(UdpTest, ReadsDatagramsAndCountsThem) {
  ASSERT_TRUE(udp->isOpen());
  EXPECT_TRUE(env.sockets.last().datagram);
  EXPECT_EQ(env.sockets.last().mask, NET_FD_READ);
  EXPECT_STREQ(udp->describe(), "UDP: ");
  env.sockets.last().incoming.push_back("ping");
  env.sockets.post(NET_FD_READ);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].failed);
  EXPECT_EQ(seen[0].bytes, "ping");
  EXPECT_EQ(seen[0].address, 0x0100007Fu);
  EXPECT_EQ(seen[0].port, 4242);
  EXPECT_EQ(env.context->udpBytesReceived, 4u);
  EXPECT_EQ(env.context->udpDatagramsReceived, 1u);
  EXPECT_EQ(env.context->bytesReceived, 4u);
  // An empty read is not swallowed: the callback gets an entry marked failed. The same holds for
  // the event below that carries an error code.
  env.sockets.post(NET_FD_READ);  // nothing there
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].failed);
  looptest::CoutCapture out;
  env.sockets.post(NET_FD_READ, NET_ECONNRESET);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[2].failed);
  EXPECT_NE(out.str().find("UDP: recv problem: 10054"), std::string::npos) << out.str();
}

TEST_F(UdpTest, SendsCountOnlyWhenWhole) {
  EXPECT_TRUE(udp->sendTo("hello", 5, 0x0100007F, 9));
  EXPECT_EQ(env.sockets.last().sent, "hello");
  EXPECT_EQ(env.context->udpBytesSent, 5u);
  EXPECT_EQ(env.context->udpDatagramsSent, 1u);
  EXPECT_EQ(env.context->bytesSent, 5u);
  // The socket takes 3 of the 5 bytes. A datagram can't be finished later, so send() reports
  // failure and the count stays at 1.
  env.sockets.last().sendLimit = 3;
  EXPECT_FALSE(udp->send("hello", 5));
  EXPECT_EQ(env.context->udpDatagramsSent, 1u);
  env.sockets.last().sendError = 10051;
  EXPECT_FALSE(udp->send("x", 1));
}

TEST_F(UdpTest, BindAndConnect) {
  EXPECT_TRUE(udp->bind(5678));
  EXPECT_EQ(env.sockets.last().port, 5678);
  env.sockets.connectResult = 0;
  EXPECT_TRUE(udp->connect(0x0100007F, 161));
  env.sockets.connectResult = -1;
  Ptr<UDP> other = newUDP();
  // The handle is saved first because a failed connect closes the socket, and the script's table
  // is then the only way to look at it.
  SocketHandle s = env.sockets.lastHandle;
  EXPECT_FALSE(other->connect(0x0100007F, 161));
  EXPECT_TRUE(env.sockets.sockets[s].closed);
  EXPECT_FALSE(other->isOpen());
  EXPECT_FALSE(other->send("x", 1));
}

TEST_F(UdpTest, SocketFailureLeavesNoSocket) {
  // Must be set before newUDP(), which opens the socket during creation. The fixture's own object
  // is already open and unaffected.
  env.sockets.failOpen = true;
  looptest::CoutCapture out;
  Ptr<UDP> broken = newUDP();
  EXPECT_FALSE(broken->isOpen());
  EXPECT_NE(out.str().find("UDP: socket: 10024:"), std::string::npos) << out.str();
  EXPECT_FALSE(broken->bind(1));
}

TEST_F(UdpTest, DestructionStopsEventsAndReturnsTheNumber) {
  // Taken while the object is alive, so the drop by exactly one shows that its window message
  // number was given back.
  uint32_t bound = messageWindow->boundCount();
  SocketHandle s = env.sockets.lastHandle;
  udp = nullptr;
  EXPECT_EQ(messageWindow->boundCount(), bound - 1);
  EXPECT_TRUE(env.sockets.sockets[s].closed);
  // Event selection must be cleared as well as the socket closed, or events could still be posted
  // for an object that is gone.
  EXPECT_EQ(env.sockets.sockets[s].mask, 0u);
}

}  // namespace
