// The discovery on loopback (command 32 on the Discover Info list): ranges outside
// 127.0.0.0/8 or larger than a /24 are refused with the reason; an accepted scan adds the
// first three free host addresses of each range as devices placed on the map and leaves a
// finished Discover Info record that names the map.
#include <gtest/gtest.h>

#include "test_world.h"

using namespace peer;
using peertest::World;
using peertest::isError;
using peertest::request;

namespace {

constexpr uint32_t K_SCAN_NETWORKS = 0x88106590;
constexpr uint32_t K_NET_MAP = 0x08106598;
constexpr uint32_t K_SCANNING = 0x001065AA;

uint32_t wire(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }

const char* kSeed = R"(
list 15
list 11
list 10
list 74
10 700 name=site
15 601 name=taken addresses=127.0.3.1
)";

Msg discover(uint32_t map, std::vector<uint32_t> ranges) {
  Msg m = request({103, 11}, CMD_DISCOVER);
  m.setU32(STD_ID, map);
  m.setU32Array(K_SCAN_NETWORKS, ranges);
  return m;
}

}  // namespace

TEST(PeerDiscovery, RefusesRangesOffLoopbackOrLargerThanA24) {
  World w(kSeed);
  struct Case {
    std::vector<uint32_t> ranges;
    const char* reason;
  } cases[] = {
      {{wire(10, 0, 0, 0), wire(10, 0, 0, 255)}, "scan network 10.0.0.0-10.0.0.255 is outside 127.0.0.0/8"},
      {{wire(127, 0, 0, 0), wire(127, 0, 1, 255)}, "scan network 127.0.0.0-127.0.1.255 is larger than a /24"},
      {{}, "no scan networks"},
      {{wire(127, 0, 0, 1)}, "no scan networks"},
  };
  for (const Case& c : cases) {
    const Msg reply = w.ask(discover(700, c.ranges));
    ASSERT_TRUE(isError(reply));
    EXPECT_EQ(reply.getU32(SYS_ERRNO), ERROR_FAILED);
    EXPECT_EQ(reply.getString(SYS_ERRSTR), c.reason);
  }
  EXPECT_EQ(w.control("count 15"), "ok 1");
  EXPECT_EQ(w.control("count 11"), "ok 0");
}

TEST(PeerDiscovery, AddsTheFirstFreeHostsOnTheMap) {
  World w(kSeed);
  const Msg reply = w.ask(discover(700, {wire(127, 0, 3, 0), wire(127, 0, 3, 255)}));
  ASSERT_FALSE(isError(reply));
  // 127.0.3.1 is taken: .2, .3 and .4 are found.
  EXPECT_EQ(w.control("count 15"), "ok 4");
  EXPECT_EQ(w.control("count 74"), "ok 3");
  const std::vector<Msg> jobs = w.readAll({103, 11});
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].getU32(K_NET_MAP), 700u);
  EXPECT_FALSE(jobs[0].getBool(K_SCANNING, true));
  // A second scan of the map reuses its record; the found hosts are not added twice: of
  // .1 to .6, only .5 and .6 are new.
  ASSERT_FALSE(isError(w.ask(discover(700, {wire(127, 0, 3, 0), wire(127, 0, 3, 7)}))));
  EXPECT_EQ(w.control("count 11"), "ok 1");
  EXPECT_EQ(w.control("count 15"), "ok 6");
  EXPECT_EQ(w.control("command-count 32"), "ok 2");
}

TEST(PeerDiscovery, AHeldScanRunsUntilEnded) {
  World w(kSeed);
  ASSERT_EQ(w.control("discovery-hold on"), "ok");
  ASSERT_FALSE(isError(w.ask(discover(700, {wire(127, 0, 4, 0), wire(127, 0, 4, 255)}))));
  EXPECT_EQ(w.control("count 15"), "ok 4") << "the devices come while the scan runs";
  std::vector<Msg> jobs = w.readAll({103, 11});
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].getBool(K_SCANNING, false));
  EXPECT_EQ(jobs[0].getString(0x201065AB), "127.0.4.0-127.0.4.255");
  EXPECT_EQ(jobs[0].getU32(0x081065AC), 50u);
  EXPECT_EQ(w.control("discovery-end"), "ok 1");
  jobs = w.readAll({103, 11});
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].getBool(K_SCANNING, true));
  EXPECT_EQ(jobs[0].getU32(0x081065AC), 100u);
  EXPECT_EQ(w.control("discovery-end"), "ok 0");
  EXPECT_EQ(w.control("discovery-hold maybe"), "error: discovery-hold on|off");
}
