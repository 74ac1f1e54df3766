// The discovery (command 32 on the Discover Info list) on loopback: ranges outside
// 127.0.0.0/8 or larger than a /24 are refused with the reason; an accepted scan adds the
// first three free host addresses of each range as devices placed on the map and leaves a
// finished Discover Info record that names the map. On the server's own networks (the
// Network list's subnets): the made-up hosts there become devices with the services they
// answer, the devices there join the map, and nothing outside the networks is scanned. The
// service discovery of a device (commands 1 and 2 on the Device list): the services its host
// answers are added one probe at a time, then the start is answered; a cancel stops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "store/fields.h"
#include "suite/test_world.h"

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

Msg discover(uint32_t map, std::vector<uint32_t> ranges, std::vector<uint32_t> skippedProbes = {}) {
  Msg m = request({103, 11}, CMD_DISCOVER);
  m.setU32(STD_ID, map);
  m.setU32Array(K_SCAN_NETWORKS, ranges);
  m.setU32(keyOf("Discover Info", "interval"), 3600);
  if (!skippedProbes.empty()) m.setU32Array(0x881065A0, skippedProbes);  // "probeIDs"
  return m;
}

// A network of the server with a router (on the map), a printer (not on it) and probes of
// every kind the made-up hosts answer, and one that finds nothing by itself.
const char* kNetworkSeed = R"(
list 3
list 13
list 15
list 16
list 17
list 10
list 74
list 11
3 100 name=config
13 1300 name=ping typeID=1
13 1301 name=http typeID=3 defaultPort=80
13 1302 name=dns typeID=4 defaultPort=53
13 1303 name=coin typeID=2
13 1304 name=smtp typeID=3 defaultPort=25
16 1400 name=LAN subnets=10.1.0.0/24
16 1401 name=Servers subnets=10.2.0.0/24
10 700 name=site
15 601 name=router addresses=10.1.0.1 netMapIDs=700 status=1 servicesCount=1 servicesUp=1
15 602 name=printer addresses=10.1.0.100 status=1
15 603 name=far addresses=10.9.0.1
17 650 name="ping router" deviceID=601 probeID=1300 status=1
74 800 name=router mapID=700 type=0 itemType=0 itemID=601 itemX=100 itemY=40
)";

// The names of the records of a list, in id order, and the named field of one.
std::vector<std::string> names(World& w, uint32_t list, size_t from = 0) {
  std::vector<std::string> out;
  for (const Msg& m : w.readAll({103, list})) out.push_back(m.getString(STD_NAME));
  return std::vector<std::string>(out.begin() + static_cast<std::ptrdiff_t>(std::min(from, out.size())), out.end());
}

Msg byName(World& w, uint32_t list, const std::string& name) {
  for (const Msg& m : w.readAll({103, list}))
    if (m.getString(STD_NAME) == name) return m;
  return Msg();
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

TEST(PeerDiscovery, TheServersNetworksGiveTheirMadeUpHostsAndDevices) {
  World w(kNetworkSeed);
  const Msg reply = w.ask(discover(700, {wire(10, 1, 0, 0), wire(10, 1, 0, 255)}));
  ASSERT_FALSE(isError(reply)) << reply.getString(SYS_ERRSTR);
  // Three made-up hosts of 10.1.0.0/24 become devices, up, on the map, with the services they
  // answer (never "coin"); the router (on the map already) and the printer are there too.
  EXPECT_EQ(names(w, 15, 3), (std::vector<std::string>{"10.1.0.110", "10.1.0.167", "10.1.0.250"}));
  EXPECT_EQ(names(w, 17, 1), (std::vector<std::string>{"ping 10.1.0.110", "http 10.1.0.110", "ping 10.1.0.167",
                                                        "smtp 10.1.0.167", "ping 10.1.0.250", "dns 10.1.0.250",
                                                        "smtp 10.1.0.250"}));
  const Msg host = byName(w, 15, "10.1.0.250");
  EXPECT_EQ(host.getU32Array(keyOf("Device", "addresses")), (std::vector<uint32_t>{wire(10, 1, 0, 250)}));
  EXPECT_EQ(host.getU32(keyOf("Device", "status")), 1u);
  EXPECT_EQ(host.getU32(keyOf("Device", "servicesCount")), 3u);
  EXPECT_EQ(host.getU32(keyOf("Device", "servicesUp")), 3u);
  EXPECT_EQ(host.getU32Array(keyOf("Device", "netMapIDs")), (std::vector<uint32_t>{700}));
  EXPECT_EQ(byName(w, 17, "dns 10.1.0.250").getU32(keyOf("Service", "deviceID")), host.getU32(STD_ID));
  EXPECT_EQ(byName(w, 17, "dns 10.1.0.250").getU32(keyOf("Service", "timeSinceChanged")), 1700000000u);
  // The printer joins the map; the router keeps its one element. Found things go in a row
  // below the map's items, the devices first, their labels from the templates.
  EXPECT_EQ(byName(w, 15, "printer").getU32Array(keyOf("Device", "netMapIDs")), (std::vector<uint32_t>{700}));
  std::vector<std::string> placed;
  for (const Msg& e : w.readAll({103, 74}))
    placed.push_back(e.getString(STD_NAME) + "@" + std::to_string(e.getU32(keyOf("Network Map Element", "itemX"))) +
                     "," + std::to_string(e.getU32(keyOf("Network Map Element", "itemY"))) + " " +
                     e.getString(keyOf("Network Map Element", "label")));
  EXPECT_EQ(placed, (std::vector<std::string>{"router@100,40 router\r\n", "printer@100,120 printer\r\n",
                                              "10.1.0.110@230,120 10.1.0.110\r\n", "10.1.0.167@360,120 10.1.0.167\r\n",
                                              "10.1.0.250@490,120 10.1.0.250\r\n"}));
  // The map counts the four devices it shows from now on (the seed counted none), all up.
  const Msg site = byName(w, 10, "site");
  EXPECT_EQ(site.getU32(keyOf("Network Map", "devicesCount")), 4u);
  EXPECT_EQ(site.getU32(keyOf("Network Map", "devicesUp")), 4u);
  EXPECT_EQ(site.getU32(keyOf("Network Map", "status")), 1u);
  std::set<uint32_t> elementIds;
  for (const Msg& e : w.readAll({103, 74})) elementIds.insert(e.getU32(STD_ID));
  for (const char* name : {"printer", "10.1.0.250"}) {
    const std::vector<uint32_t> shown = byName(w, 15, name).getU32Array(keyOf("Device", "netMapElementIDs"));
    ASSERT_EQ(shown.size(), 1u) << name;
    EXPECT_TRUE(elementIds.count(shown[0])) << name;
  }
  // The scan is done and comes again after its interval.
  const std::vector<Msg> jobs = w.readAll({103, 11});
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].getBool(K_SCANNING, true));
  EXPECT_EQ(jobs[0].getU32(keyOf("Discover Info", "nextScan")), 1700003600u);
  // The same scan again finds nothing new.
  ASSERT_FALSE(isError(w.ask(discover(700, {wire(10, 1, 0, 0), wire(10, 1, 0, 255)}))));
  EXPECT_EQ(w.control("count 15"), "ok 6");
  EXPECT_EQ(w.control("count 17"), "ok 8");
  EXPECT_EQ(w.control("count 74"), "ok 5");
}

TEST(PeerDiscovery, OnlyTheRangesPartsOnTheNetworksAreScanned) {
  World w(kNetworkSeed);
  // 10.0.0.0-10.1.0.200 meets the LAN up to .200: two made-up hosts and the printer; http is
  // not to be discovered. 10.2.0.200-10.2.0.240 holds one host of the servers' network.
  ASSERT_FALSE(isError(w.ask(discover(700, {wire(10, 0, 0, 0), wire(10, 1, 0, 200), wire(10, 2, 0, 200),
                                            wire(10, 2, 0, 240)},
                                      {1301}))));
  EXPECT_EQ(names(w, 15, 3), (std::vector<std::string>{"10.1.0.110", "10.1.0.167", "10.2.0.220", "10.2.0.239"}));
  EXPECT_EQ(names(w, 17, 1), (std::vector<std::string>{"ping 10.1.0.110", "ping 10.1.0.167", "smtp 10.1.0.167",
                                                        "ping 10.2.0.220", "dns 10.2.0.220", "smtp 10.2.0.220",
                                                        "ping 10.2.0.239"}));
  // A range that meets neither loopback nor the networks is refused, naming them; nothing
  // changes. The device "far" (10.9.0.1) is not found.
  const Msg refused = w.ask(discover(700, {wire(10, 9, 0, 0), wire(10, 9, 0, 255)}));
  ASSERT_TRUE(isError(refused));
  EXPECT_EQ(refused.getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(refused.getString(SYS_ERRSTR),
            "scan network 10.9.0.0-10.9.0.255 is outside 127.0.0.0/8 and the server's networks (10.1.0.0/24, 10.2.0.0/24)");
  EXPECT_EQ(w.control("count 15"), "ok 7");
  EXPECT_TRUE(byName(w, 15, "far").getU32Array(keyOf("Device", "netMapIDs")).empty());
}

namespace {

// The reply to the request with the id that went to the connection since (taken out), or an
// empty message.
Msg replyTo(World& w, uint32_t reqId) {
  for (auto it = w.out.sent.begin(); it != w.out.sent.end(); ++it)
    if (it->msg.getU32(SYS_TYPE) == TYPE_REPLY && it->msg.getU32(SYS_REQID) == reqId) {
      Msg m = it->msg;
      w.out.sent.erase(it);
      return m;
    }
  return Msg();
}

Msg serviceDiscovery(uint32_t cmd, uint32_t device) {
  Msg m = request({103, 15}, cmd);
  m.setU32(STD_ID, device);
  return m;
}

// One step of every running service discovery (the server's loop makes one each 200 ms).
void step(World& w) { w.services.runDue(ServiceDiscoveries::kNoStep - 1, w.out); }

}  // namespace

TEST(PeerServiceDiscovery, TheDevicesHostIsAskedProbeByProbeThenTheStartIsAnswered) {
  World w(kNetworkSeed);
  // The router (10.1.0.1) has its ping; http, dns and smtp are tried ("coin" finds nothing by
  // itself), one a step, and the router answers all three.
  EXPECT_TRUE(w.ask(serviceDiscovery(1, 601)).fields().empty()) << "answered before its end";
  const uint32_t start = w.lastReq;
  EXPECT_EQ(w.services.serviceDiscoveries.running(), 1u);
  EXPECT_NE(w.services.nextStepUs(), ServiceDiscoveries::kNoStep);
  const std::vector<std::string> expected = {"ping router", "http router", "dns router", "smtp router"};
  for (size_t steps = 1; steps <= 3; ++steps) {
    EXPECT_TRUE(replyTo(w, start).fields().empty()) << steps;
    step(w);
    EXPECT_EQ(names(w, 17), std::vector<std::string>(expected.begin(), expected.begin() + 1 + steps));
    EXPECT_EQ(byName(w, 15, "router").getU32(keyOf("Device", "servicesCount")), 1 + steps);
  }
  const Msg done = replyTo(w, start);
  ASSERT_FALSE(done.fields().empty()) << "the start was not answered at its end";
  EXPECT_FALSE(isError(done));
  EXPECT_EQ(byName(w, 15, "router").getU32(keyOf("Device", "servicesUp")), 4u);
  EXPECT_EQ(byName(w, 17, "smtp router").getU32(keyOf("Service", "deviceID")), 601u);
  EXPECT_EQ(w.services.serviceDiscoveries.running(), 0u);
  EXPECT_EQ(w.services.nextStepUs(), ServiceDiscoveries::kNoStep);
  // Again: nothing new to find.
  w.ask(serviceDiscovery(1, 601));
  const uint32_t again = w.lastReq;
  step(w);
  EXPECT_FALSE(replyTo(w, again).fields().empty());
  EXPECT_EQ(w.control("count 17"), "ok 4");
  // A device off the networks answers nothing: its discovery ends at its first step.
  w.ask(serviceDiscovery(1, 603));
  const uint32_t far = w.lastReq;
  step(w);
  EXPECT_FALSE(replyTo(w, far).fields().empty());
  EXPECT_EQ(w.control("count 17"), "ok 4");
}

// The start is answered at the discovery's end, and a reply rule the start met applies to
// that answer as to any other: held until "release", delayed, or never sent.
TEST(PeerServiceDiscovery, TheStartsReplyRuleAppliesToItsLateAnswer) {
  World w(kNetworkSeed);
  ASSERT_EQ(w.control("rule 15 * hold count=1"), "ok");
  w.ask(serviceDiscovery(1, 601));
  const uint32_t held = w.lastReq;
  for (int steps = 0; steps < 4; ++steps) step(w);
  EXPECT_EQ(w.services.serviceDiscoveries.running(), 0u);
  EXPECT_TRUE(replyTo(w, held).fields().empty()) << "a held start was answered at its end";
  EXPECT_EQ(w.control("held"), "ok 1");
  EXPECT_EQ(w.control("release"), "ok 1");
  EXPECT_FALSE(replyTo(w, held).fields().empty());
  // Delayed.
  ASSERT_EQ(w.control("rule 15 1 delay 300 count=1"), "ok");
  w.ask(serviceDiscovery(1, 602));
  const uint32_t delayed = w.lastReq;
  for (int steps = 0; steps < 5; ++steps) step(w);
  const auto late = std::find_if(w.out.sent.begin(), w.out.sent.end(), [&](const peertest::Sent& s) {
    return s.msg.getU32(SYS_TYPE) == TYPE_REPLY && s.msg.getU32(SYS_REQID) == delayed;
  });
  ASSERT_NE(late, w.out.sent.end());
  EXPECT_EQ(late->delayMs, 300u);
  // Silent; a rule does not outlive its request: the next start is answered.
  ASSERT_EQ(w.control("rule 15 1 silent count=1"), "ok");
  w.ask(serviceDiscovery(1, 601));
  const uint32_t silent = w.lastReq;
  step(w);
  w.ask(serviceDiscovery(1, 601));
  const uint32_t next = w.lastReq;
  step(w);
  EXPECT_TRUE(replyTo(w, silent).fields().empty());
  EXPECT_FALSE(replyTo(w, next).fields().empty());
}

TEST(PeerServiceDiscovery, ACancelStopsItAndBothAreAnswered) {
  World w(kNetworkSeed);
  ASSERT_EQ(w.control("discovery-hold on"), "ok");
  w.ask(serviceDiscovery(1, 601));
  const uint32_t start = w.lastReq;
  step(w);
  EXPECT_EQ(w.control("count 17"), "ok 1") << "a held discovery makes no step";
  EXPECT_EQ(w.ask(serviceDiscovery(1, 601)).getU32(SYS_ERRNO), ERROR_BUSY);
  const Msg cancelled = w.ask(serviceDiscovery(2, 601));
  EXPECT_FALSE(isError(cancelled));
  EXPECT_FALSE(replyTo(w, start).fields().empty()) << "the start was not answered";
  EXPECT_EQ(w.services.serviceDiscoveries.running(), 0u);
  EXPECT_EQ(w.control("discovery-end"), "ok 0");
  EXPECT_EQ(w.control("count 17"), "ok 1") << "nothing was found after the cancel";
  // A cancel without a discovery is answered; a held one ends with "discovery-end", which
  // runs it to its end.
  EXPECT_FALSE(isError(w.ask(serviceDiscovery(2, 602))));
  w.ask(serviceDiscovery(1, 601));
  const uint32_t second = w.lastReq;
  EXPECT_EQ(w.control("discovery-end"), "ok 1");
  EXPECT_FALSE(replyTo(w, second).fields().empty());
  EXPECT_EQ(w.control("count 17"), "ok 4");
  // Errors.
  Msg anonymous = request({103, 15}, 1);
  EXPECT_EQ(w.ask(anonymous).getU32(SYS_ERRNO), ERROR_MISSING);
  EXPECT_EQ(w.ask(serviceDiscovery(1, 9999)).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
}
