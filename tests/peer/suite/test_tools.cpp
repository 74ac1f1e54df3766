// The echo tool's made-up routes: the loopback route and the routes to the devices of the
// Device list (the demo seed's own), a device that is down, addresses on no route, and echoes
// through a device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

constexpr uint32_t ECHO_ADDRESS = 0x08000001;
constexpr uint32_t ECHO_SIZE = 0x08000003;
constexpr uint32_t ECHO_TIME = 0x08000004;
constexpr uint32_t ECHO_TTL = 0x08000005;
constexpr uint32_t ECHO_STATUS = 0x2000000E;

uint32_t ip(const std::string& text) {
  uint32_t v = 0;
  EXPECT_TRUE(parseIpv4(text, v)) << text;
  return v;
}

Msg echo(World& w, const std::string& target, uint32_t ttl, const std::vector<uint32_t>& to = {22}) {
  Msg m = request(to, 0x70001);
  m.setU32(ECHO_ADDRESS, ip(target));
  m.setU32(ECHO_SIZE, 56);
  m.setU32(ECHO_TTL, ttl);
  return w.ask(m);
}

// What a traceroute shows: the answering host of each TTL from 1 until the target, with
// "*" for an echo that got the "timeout" error; at most `most` hops.
std::vector<std::string> trace(World& w, const std::string& target, uint32_t most = 8) {
  std::vector<std::string> hops;
  for (uint32_t ttl = 1; ttl <= most; ++ttl) {
    Msg r = echo(w, target, ttl);
    if (isError(r)) {
      hops.push_back("*");
      continue;
    }
    hops.push_back(ipv4Text(r.getU32(ECHO_ADDRESS)) + " " + std::to_string(r.getU32(ECHO_TIME)) + " ms " +
                   r.getString(ECHO_STATUS));
    if (r.getU32(ECHO_ADDRESS) == ip(target)) break;
  }
  return hops;
}

}  // namespace

TEST(PeerTools, TheDemoDevicesLieAFewHopsAway) {
  World w("@demo");
  // core-router is its own network's router: one hop.
  EXPECT_EQ(trace(w, "10.1.0.1"), std::vector<std::string>{"10.1.0.1 0 ms "});
  // server-03 behind its network's router.
  EXPECT_EQ(trace(w, "10.2.0.12"), (std::vector<std::string>{"10.2.0.1 0 ms TTL exceeded", "10.2.0.12 1 ms "}));
  // dmz-host-1 behind 192.168.0.1 and edge-router.
  EXPECT_EQ(trace(w, "192.168.100.2"), (std::vector<std::string>{"192.168.0.1 0 ms TTL exceeded",
                                                                  "192.168.100.1 1 ms TTL exceeded",
                                                                  "192.168.100.2 2 ms "}));
  // A ping (TTL 0) of each: an answer from the device itself, of the size asked for.
  for (const char* up : {"10.1.0.1", "10.4.0.1", "10.1.0.10", "10.2.0.12", "10.3.0.11", "192.168.100.5"}) {
    Msg r = echo(w, up, 0);
    ASSERT_FALSE(isError(r)) << up;
    EXPECT_EQ(r.getU32(ECHO_ADDRESS), ip(up)) << up;
    EXPECT_EQ(r.getU32(ECHO_SIZE), 56u) << up;
    EXPECT_GE(r.getU32(ECHO_TTL), 62u) << up;
    EXPECT_FALSE(r.has(ECHO_STATUS)) << up;
  }
}

TEST(PeerTools, ADeviceThatIsDownDoesNotAnswer) {
  World w("@demo");
  // switch-floor5 (status 3): its router answers, the device never does.
  Msg r = echo(w, "10.1.0.14", 0);
  ASSERT_TRUE(isError(r));
  EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_TIMEOUT);
  EXPECT_EQ(r.getU32(ECHO_ADDRESS), ip("10.1.0.14"));
  EXPECT_EQ(trace(w, "10.1.0.14", 4), (std::vector<std::string>{"10.1.0.1 0 ms TTL exceeded", "*", "*", "*"}));
  // The route follows the live list: up again, it answers; down, it stops.
  EXPECT_EQ(w.control("set 15 2007 status=1"), "ok 2007");
  EXPECT_FALSE(isError(echo(w, "10.1.0.14", 0)));
  EXPECT_EQ(w.control("set 15 2000 status=3"), "ok 2000");
  EXPECT_TRUE(isError(echo(w, "10.1.0.1", 0)));
}

TEST(PeerTools, AddressesOnNoRouteTimeOut) {
  World w("@demo");
  for (const char* none : {"10.1.0.99", "10.2.0.1", "8.8.8.8", "0.0.0.0"}) {
    Msg r = echo(w, none, 0);
    ASSERT_TRUE(isError(r)) << none;
    EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_TIMEOUT) << none;
    EXPECT_EQ(r.getString(SYS_ERRSTR), "timeout") << none;
  }
  // Without a Device list only the loopback route answers.
  World bare("list 3\n");
  EXPECT_TRUE(isError(echo(bare, "10.1.0.1", 0)));
  EXPECT_EQ(trace(bare, "127.0.0.3"), (std::vector<std::string>{"127.0.0.1 0 ms TTL exceeded",
                                                                  "127.0.0.2 1 ms TTL exceeded", "127.0.0.3 2 ms "}));
  Msg unreachable = echo(bare, "127.0.0.0", 0);
  EXPECT_FALSE(isError(unreachable));
  EXPECT_EQ(unreachable.getString(ECHO_STATUS), "net unreachable");
}

TEST(PeerTools, EchoesThroughADevice) {
  World w("@demo");
  Msg r = echo(w, "10.2.0.12", 1, {103, 78, 2000, 22});
  ASSERT_FALSE(isError(r));
  EXPECT_EQ(r.getU32(ECHO_ADDRESS), ip("10.2.0.1"));
  EXPECT_EQ(r.getString(ECHO_STATUS), "TTL exceeded");
  // Through a device the server does not know: no route.
  EXPECT_TRUE(isError(echo(w, "10.2.0.12", 1, {103, 78, 999999, 22})));
  EXPECT_EQ(w.services.tools.echoes(), 1u);
}
