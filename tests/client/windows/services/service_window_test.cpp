// The service's property window over the test server's demo seed on the test's display:
// its pages and rows for one service and for several, the "Time Up" and "Time Down" rows
// following the status the server changes, the live outages of the service, the row of
// list commands, and a new service's device fixed while its probe is chosen.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/charts/chart_frame.h"
#include "client/charts/chart_view.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/graph_drawer.h"
#include "client/panes/services/outages_pane.h"
#include "client/windows/services/service_window.h"
#include "client/session/db_mirror.h"
#include "common/dbindex.h"
#include "gui/form.h"
#include "gui/tabbedpane.h"
#include "model/types/service.h"

using namespace panetest;

namespace {

// Opens the service window for one service, for two at once and for a new one, and checks how its
// pages, rows and buttons differ between them. The tests change data on the server through control
// lines and then pump the message loop until the change has come through to the open window, so
// each such check is a wait and not a direct comparison. Commands are checked the other way: a
// button is pressed and the server's received messages are searched from a position noted before.
// SetUp must finish first, because the windows need the service, device and probe mirrors synced.
const uint32_t SERVICE_LIST = 17;

class ServiceWindowTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerServiceWindows();
    services = session->mirrorOf<Service>();
    ASSERT_TRUE(services && pump([&] { return services->isSynced(); }));
    // The windows show a service's device and probe, which live in lists of their own, so these
    // must be in before a window is opened.
    for (AMirror* m : {session->mirrorOf<Device>(), session->mirrorOf<Probe>()})
      ASSERT_TRUE(m && pump([&] { return m->isSynced(); }));
  }
  std::vector<std::string> pages(ObjectWindow* w) {
    TabbedPane* tabs = w->getForm()->getTabbedPane();
    std::vector<std::string> out;
    // A form without tabs gives an empty list: the null test is part of the loop condition, so
    // getTabCount is not called on null.
    for (int32_t i = 0; tabs && i < tabs->getTabCount(); ++i) out.push_back(text(tabs->getTitle(i)));
    return out;
  }
  std::vector<std::string> rows(ObjectWindow* w) { return viewrows::rowsOf(w->getForm()->getViewGroup()); }
  int32_t timesCase(ServiceWindow* w) {
    int32_t key = -1;
    // A window for several services has no times section; the key then stays -1, which is no
    // status used here.
    if (w->getTimesSection()) w->getTimesSection()->currentKey(&key);
    return key;
  }

  AMirror* services = nullptr;
};

TEST_F(ServiceWindowTest, OneServiceItsPagesRowsAndTimesFollowingTheStatus) {
  ServiceWindow* w = open<ServiceWindow>(services, {3009});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "ping server-01 - Service");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Notifications", "Outages", "History"}));
  std::vector<std::string> shown = rows(w);
  // Checks only that each of these rows is present, in any order and with others between them; the
  // test for several services compares the whole list.
  for (const char* row : {"Device", "Probe", "Agent", "Enabled", "Probe Port", "Probe Interval", "Probe Timeout",
                          "Probe Down Count", "Status", "Problem", "Probes Down", "Time Last Up", "Time Last Down",
                          "Use Notifications", "Graph Poll Times"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << row << " in " << ::testing::PrintToString(shown);
  // Up: the time since it came up, and how long the last outage lasted.
  EXPECT_EQ(timesCase(w), 1);
  EXPECT_EQ(viewrows::rowsOf(w->getTimesSection()->getCurrentGroup()), (std::vector<std::string>{"Time Up", "Time Down"}));
  // The status goes from 1 to 2 and then to 0, so each step has to switch the section to another
  // case while the window stays open.
  control("set 17 3009 status=2");
  ASSERT_TRUE(pump([&] { return timesCase(w) == 2; })) << "down: the time since it went down";
  control("set 17 3009 status=0");
  ASSERT_TRUE(pump([&] { return timesCase(w) == 0; })) << "unknown: both durations";
  // The service's own outages, live.
  OutagesPane* outages = w->getOutagesPane();
  ASSERT_TRUE(outages);
  EXPECT_EQ(outages->getMode(), OUTAGES_OF_SERVICE);
  EXPECT_EQ(outages->getScopeId(), 3009u);
  // The rows must be complete before they are counted: a fetch still running would add rows of its
  // own and spoil the comparison with before + 1.
  ASSERT_TRUE(pump([&] { return outages->getStream() && !outages->getStream()->isFetching(); }));
  size_t before = outages->getRows()->size();
  // Passing null starts the walk, and passing a row gives the one after it. A row of another
  // service would mean that the pane's scope is not applied.
  for (BaseObject* o = outages->getRows()->next(nullptr); o; o = outages->getRows()->next(o))
    EXPECT_EQ(static_cast<OutageRow*>(o)->serviceId, 3009u);
  // The new outage belongs to service 3009, so the pane must take it in by itself and grow by
  // exactly one row.
  control("db-add 18 3009 2009 1500 1700009999 1 0");
  ASSERT_TRUE(pump([&] { return outages->getRows()->size() == before + 1; }));
  // "Reprobe": the list command for the service.
  size_t from = received().size();
  press(w, ServiceWindow::BUTTON_REPROBE);
  ASSERT_TRUE(pump([&] { return commandsFrom(from, "103, 17", 3).size() == 1; }));
  EXPECT_TRUE(commandsFrom(from, "103, 17", 3)[0].has("STD_ID", "3009"));
  // The status changes came from the server and the reprobe is a command, so neither may count as
  // an edit that Ok would send.
  expectOkSendsNothing(w);
}

TEST_F(ServiceWindowTest, TheHistoryPageChartsTheServicesDataSource) {
  // "http server-03" polls into the data source "web response" (5000).
  ServiceWindow* w = open<ServiceWindow>(services, {3014});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ChartFrame* chart = w->getChart();
  // Stops the test at the first null in the chain, since the lines below use the chart without
  // testing it again.
  ASSERT_TRUE(chart && chart->getView() && chart->getView()->getWindow());
  EXPECT_FALSE(chart->getButtons()->findItem(ChartFrame::BUTTON_SETTINGS));
  ChartDrawer* drawer = w->getChartDrawer();
  ASSERT_TRUE(drawer);
  // Must hold before series 0 is read below.
  ASSERT_EQ(drawer->seriesCount(), 1u);
  DBChartData* values = dynamic_cast<DBChartData*>(drawer->seriesData(0));
  ASSERT_TRUE(values);
  // The values arrive from the server after the window has opened, so the row count is awaited,
  // for up to 20 seconds.
  ASSERT_TRUE(pump([&] { return values->rowCount(0) == 4320; }, 20000));
  EXPECT_EQ(text(values->getName()), "web response");
  expectOkSendsNothing(w);
}

// Two services share their settings but not their device, probe, status or times, so the rows for
// those are left out, and so are the outages page and the chart.
TEST_F(ServiceWindowTest, SeveralServicesShowOnlyWhatTheyShare) {
  ServiceWindow* w = open<ServiceWindow>(services, {3009, 3010});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Notifications", "History"}));
  // The whole list in order; the empty string is a row without a caption.
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Agent", "Enabled", "Probe Port", "Probe Interval", "Probe Timeout",
                                               "Probe Down Count", "Use Notifications", "", "Graph Poll Times"}));
  EXPECT_FALSE(w->getTimesSection());
  EXPECT_FALSE(w->getOutagesPane());
  EXPECT_FALSE(w->getChart());
  // "Ack" for each.
  size_t from = received().size();
  press(w, ServiceWindow::BUTTON_ACK);
  // One press must give one command for each object of the window, so two services make two
  // commands.
  ASSERT_TRUE(pump([&] { return commandsFrom(from, "103, 17", 4).size() == 2; }));
  expectOkSendsNothing(w);
}

TEST_F(ServiceWindowTest, ANewServiceOfADeviceChoosesItsProbe) {
  Ptr<BaseObject> fresh(services->create());
  // Set before the window is opened, because the window decides from the object it is given
  // whether the device is fixed.
  static_cast<Service*>(fresh.get())->deviceID = 2009;
  Ptr<ObjectArray> array(new ObjectArray(fresh));
  ServiceWindow* w = dynamic_cast<ServiceWindow*>(opener->open(services, array, top.get()));
  ASSERT_TRUE(w);
  settle(100);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Service");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Notifications", "History"})) << "no outages yet";
  EXPECT_FALSE(w->getButtons()->findItem(ServiceWindow::BUTTON_REPROBE)) << "nothing to reprobe yet";
  View* device = viewrows::viewNamed(w->getForm()->getViewGroup(), "Device");
  View* probe = viewrows::viewNamed(w->getForm()->getViewGroup(), "Probe");
  ASSERT_TRUE(device && probe);
  // The device is shown by name (no choice to make); the probe is chosen.
  EXPECT_FALSE(device->queryInterface(26)) << "the device shown, not chosen";
  EXPECT_TRUE(probe->queryInterface(26)) << "the probe chosen";
  // Closed without Ok, so the new service is not added; w is not used afterwards, so no reference
  // is held.
  w->close();
}

}  // namespace
