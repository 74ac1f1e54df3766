// The bandwidth test window against the test server's bandwidth test handler (made-up rates,
// tests/peer/bandwidth_tests.h): the states of a run as the window shows them, the rates it
// draws, the start's settings and the one stop in the server's transcript; closing mid-run
// leaves nothing going; a second launch for the same router raises the open window.
#include "tests/client/tools/router_tools_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/charts/core/chart_data.h"
#include "client/tools/bw_test_window.h"
#include "client/tools/tool_launcher.h"
#include "gui/buttonbar.h"
#include "gui/statusbar.h"

using namespace routertest;

namespace {

const char* const BWTEST_PATH = "103, 78, 2000, 29";

class BwTestPeerTest : public RouterToolPeerTest {
protected:
  std::string statusText(BwTestWindow* w) {
    StatusBar* s = w->getStatus();
    return s && s->findField(1) ? text(s->findField(1)->text) : "?";
  }
  // The values of a rate line, in order.
  static std::vector<double> values(LocalChartData* data) {
    std::vector<double> out;
    data->find(-CHART_MAX);
    for (ChartPair p = data->next(); p.first != -CHART_MAX && out.size() < 100; p = data->next())
      if (p.second != -CHART_MAX) out.push_back(p.second);
    return out;
  }
};

TEST_F(BwTestPeerTest, StatesOfARunItsRatesAndOneStop) {
  control("bwtest-seconds 2");
  const size_t from = received().size();
  Ptr<BwTestWindow> w(new BwTestWindow(session, CORE_ROUTER, EDGE_ROUTER));
  ASSERT_TRUE(w->getWindow());
  ASSERT_TRUE(w->isRunning());
  // Every status the window shows, in order, until the run ends by itself.
  std::vector<std::string> shown;
  ASSERT_TRUE(pump(
      [&] {
        std::string s = statusText(w.get());
        if (!s.empty() && (shown.empty() || shown.back() != s)) shown.push_back(s);
        return !w->isRunning();
      },
      30000));
  EXPECT_EQ(shown, (std::vector<std::string>{"connecting...", "running...", "done"}));
  EXPECT_FALSE(w->hasPendingRequest());
  EXPECT_FALSE(w->hasPollTimer());
  // Receiving only (the default): the server's receive rates, none sent.
  EXPECT_EQ(values(w->getRx()), (std::vector<double>{20000000, 40000000}));
  EXPECT_TRUE(values(w->getTx()).empty());
  ASSERT_TRUE(roundTrip());
  std::vector<Received> starts = at(BWTEST_PATH, 2, from);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(field(starts[0], "0x0800001e"), "23374016") << starts[0].body;  // 192.168.100.1
  EXPECT_EQ(field(starts[0], "0x20000021"), "\"tester\"") << starts[0].body;
  EXPECT_EQ(field(starts[0], "0x08000020"), "256") << starts[0].body;
  // The first poll at once, then one a second after each reply: connecting, two seconds
  // running, done; then the one stop.
  std::vector<Received> polls = at(BWTEST_PATH, 1, from), stops = at(BWTEST_PATH, 3, from);
  EXPECT_EQ(polls.size(), 4u);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(field(stops[0], "STD_ID"), "1");
  EXPECT_EQ(control("bwtest-stats"), "starts=1 polls=4 stops=1 running=0");
  EXPECT_NE(peer.log().find("bandwidth test 1 stopped after 4 polls"), std::string::npos);
}

TEST_F(BwTestPeerTest, ClosingMidRunStopsTheTestAndNothingKeepsGoing) {
  control("bwtest-seconds 0");  // runs until stopped
  Ptr<BwTestWindow> w(new BwTestWindow(session, CORE_ROUTER, EDGE_ROUTER));
  ASSERT_TRUE(pump([&] { return w->getRx()->size() >= 1; }, 15000));
  w->getWindow()->destroy();
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  EXPECT_FALSE(w->hasPollTimer());
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(BWTEST_PATH, 3).size(), 1u);
  const std::string after = control("bwtest-stats");
  EXPECT_NE(after.find("running=0"), std::string::npos) << after;
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(control("bwtest-stats"), after);
}

TEST_F(BwTestPeerTest, ASecondLaunchForTheRouterRaisesTheOpenTest) {
  const size_t from = received().size();
  openBwTestWindow(session, device(CORE_ROUTER), EDGE_ROUTER);
  WindowManager* manager = session->windowManager();
  ASSERT_EQ(manager->size(), 1u);
  openBwTestWindow(session, device(CORE_ROUTER), EDGE_ROUTER);
  EXPECT_EQ(manager->size(), 1u);
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(BWTEST_PATH, 2, from).size(), 1u);  // one test started
  manager->closeAll();
  ASSERT_TRUE(roundTrip());
  EXPECT_NE(control("bwtest-stats").find("running=0"), std::string::npos);
}

}  // namespace
