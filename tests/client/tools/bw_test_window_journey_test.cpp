// The bandwidth test window against the test server's bandwidth test handler (made-up rates,
// tests/peer/tools/bandwidth_tests.h): the states of a run as the window shows them, the rates it
// draws, the start's settings and the one stop in the server's transcript; a run started
// from the window's own controls, both rates in the chart frame's series in their
// colours; closing mid-run leaves nothing going; a Stop or a close before the start's reply
// (held back by a reply rule of the server) stops the test that reply names; a second
// launch for the same router raises the open window.
#include "tests/client/tools/router_tools_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/charts/chart_frame.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/graph_drawer.h"
#include "client/tools/bw_test_window.h"
#include "client/tools/tool_launcher.h"
#include "gui/buttonbar.h"
#include "gui/captionedpane.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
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
  // The sample times of a rate line, in order.
  static std::vector<double> times(LocalChartData* data) {
    std::vector<double> out;
    data->find(-CHART_MAX);
    for (ChartPair p = data->next(); p.first != -CHART_MAX && out.size() < 100; p = data->next())
      if (p.second != -CHART_MAX && p.second != CHART_MAX) out.push_back(p.first);
    return out;
  }
};

struct ChildFinder {
  const WCHAR* text;
  HWND found = nullptr;
};

BOOL CALLBACK findByText(HWND h, LPARAM p) {
  ChildFinder* f = reinterpret_cast<ChildFinder*>(p);
  WCHAR buffer[64] = {};
  GetWindowTextW(h, buffer, 64);
  if (lstrcmpW(f->text, buffer) == 0) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND childWithText(HWND parent, const WCHAR* text) {
  ChildFinder f;
  f.text = text;
  EnumChildWindows(parent, findByText, (LPARAM)&f);
  return f.found;
}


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

// Opened for a router with no "To" device the window waits; the "To" device chosen in its
// section, "both <-->" and "Start" run the test, and the server's rates of both ways fill
// the chart frame's "Tx" and "Rx" series one second apart from the start; the frame follows
// them, Tx in red and Rx in blue.
TEST_F(BwTestPeerTest, ARunStartedFromTheWindowFillsTheChartFrame) {
  control("bwtest-seconds 3");
  const size_t from = received().size();
  WindowManager* manager = session->windowManager();
  Ptr<BwTestWindow> w(new BwTestWindow(session, CORE_ROUTER, 0xFFFFFFFFu));
  ASSERT_TRUE(w->getWindow());
  manager->open(w, string("bwtest"), (int32_t)CORE_ROUTER, nullptr);
  EXPECT_FALSE(w->isRunning());
  HWND top = w->getWindow()->getHandle();

  ASSERT_EQ(w->getSections().size(), 4u);
  HWND to = w->getSections()[2]->getWindow()->getHandle();
  HWND toDevice = FindWindowExW(w->getSections()[2]->getContent()->getHandle(), nullptr, L"ComboBox", nullptr);
  ASSERT_TRUE(toDevice);
  // Picked from the list: the selection, then the notice the box sends its parent.
  ASSERT_NE(SendMessageW(toDevice, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)L"edge-router"), CB_ERR);
  SendMessageW(GetParent(toDevice), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(toDevice), CBN_SELENDOK), (LPARAM)toDevice);
  HWND both = childWithText(top, L"both <-->");
  ASSERT_TRUE(both);
  EXPECT_FALSE(childWithText(to, L"both <-->"));  // the direction is no row of "To"
  SendMessageW(both, BM_CLICK, 0, 0);
  w->getButtons()->clickItem(ToolWindow::BUTTON_START);
  string error;
  w->getForm2()->getErrorText(error);
  ASSERT_TRUE(w->isRunning()) << statusText(w.get()) << " " << text(error);
  ASSERT_TRUE(pump([&] { return !w->isRunning(); }, 30000));
  EXPECT_EQ(statusText(w.get()), "done");
  ASSERT_TRUE(roundTrip());
  std::vector<Received> starts = at(BWTEST_PATH, 2, from);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(field(starts[0], "0x0800001e"), "23374016") << starts[0].body;  // edge-router, 192.168.100.1
  EXPECT_EQ(field(starts[0], "0x08000020"), "768") << starts[0].body;       // both ways

  // The frame's drawer holds the window's two series, and they hold the server's rates.
  ChartFrame* frame = w->getChart();
  ASSERT_TRUE(frame);
  ChartDrawer* drawer = w->getDrawer();
  ASSERT_EQ(frame->getDrawer(), drawer);
  ASSERT_EQ(drawer->seriesCount(), 2u);
  const struct {
    LocalChartData* data;
    const char* name;
    uint32_t colour;
    std::vector<double> rates;
  } lines[] = {{w->getTx(), "Tx (bit/s)", 0x0000FF, {10000000, 20000000, 30000000}},
               {w->getRx(), "Rx (bit/s)", 0xFF0000, {20000000, 40000000, 60000000}}};
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(drawer->seriesData(i), lines[i].data) << i;
    EXPECT_EQ(text(lines[i].data->getName()), lines[i].name);
    EXPECT_EQ(text(lines[i].data->getUnit()), "bit/s");
    EXPECT_EQ(drawer->seriesStyle(i)->getLineColor(), lines[i].colour) << i;
    EXPECT_EQ(values(lines[i].data), lines[i].rates) << i;
  }
  std::vector<double> seconds = times(w->getTx());
  ASSERT_EQ(seconds.size(), 3u);
  EXPECT_EQ(times(w->getRx()), seconds);
  EXPECT_EQ(seconds[1] - seconds[0], 1);
  EXPECT_EQ(seconds[2] - seconds[1], 1);
  EXPECT_FALSE(frame->getButtons()->findItem(ChartFrame::BUTTON_SETTINGS));
  const std::string tick = text(drawer->getYAxisLayout()->format(1000));
  EXPECT_EQ(tick.substr(tick.size() - 5), "bit/s") << tick;

  // The frame's view shows all of the run and keeps following it.
  EXPECT_TRUE(frame->getView()->isFollowing());
  EXPECT_EQ(frame->getView()->getInterval(), CHART_MAX);
  manager->closeAll();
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

// Stop pressed, or the window closed, before the start's reply: the stop goes out with the
// id that reply brings once it comes, the window gone by then.
TEST_F(BwTestPeerTest, AStopBeforeTheStartsReplyStopsTheTestItNames) {
  control("bwtest-seconds 0");  // runs until stopped
  WindowManager* manager = session->windowManager();
  struct Case {
    const char* how;
    const char* test;  // the id the held reply brings
  } cases[] = {{"Stop", "1"}, {"close", "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    control("rule 103,78,2000,29 2 hold count=1");
    const size_t from = received().size();
    if (std::string(c.how) == "Stop") {
      Ptr<BwTestWindow> w(new BwTestWindow(session, CORE_ROUTER, EDGE_ROUTER));
      ASSERT_TRUE(w->isRunning());
      ASSERT_TRUE(pump([&] { return control("held") == "1"; }));
      w->getButtons()->clickItem(BwTestWindow::BUTTON_STOP);
      EXPECT_FALSE(w->isRunning());
      EXPECT_FALSE(w->hasPendingRequest());
      EXPECT_EQ(statusText(w.get()), "stopped");
      w->getWindow()->destroy();
    } else {
      openBwTestWindow(session, device(CORE_ROUTER), EDGE_ROUTER);
      ASSERT_EQ(manager->size(), 1u);
      ASSERT_TRUE(pump([&] { return control("held") == "1"; }));
      manager->closeAll();
    }
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(at(BWTEST_PATH, 3, from).size(), 0u);  // no stop without an id
    EXPECT_NE(control("bwtest-stats").find("running=1"), std::string::npos);
    control("release");
    ASSERT_TRUE(pump([&] { return control("bwtest-stats").find("running=0") != std::string::npos; }))
        << control("bwtest-stats");
    std::vector<Received> stops = at(BWTEST_PATH, 3, from);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(field(stops[0], "STD_ID"), c.test);
    EXPECT_EQ(at(BWTEST_PATH, 1, from).size(), 0u);  // and no poll
  }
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
