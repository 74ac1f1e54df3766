// The chart of a hover popup over a connected session (in-process connection): a view of
// the newest hour without scroll bar at the asked minimum size; a link's chart holds its
// transmit and receive data sources in that order, a device's chart one graph per unit of
// its own services; the chart released with its window unsubscribes every series' rows.
#include "client/charts/chart_view.h"
#include "client/charts/popup_chart.h"
#include "client/charts/series_binders.h"
#include "client/draw/session_ui_services.h"
#include "common/db_consumer.h"
#include "gui/toplevel.h"
#include "message/vocabulary.h"
#include "model/types/config.h"
#include "tests/client/session_fixture.h"
#include "tests/client/chart_records.h"
#include "tests/gui/toolkit_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <set>

using namespace clienttest;

namespace {


class PopupCharts : public SessionTest {
protected:
  Ptr<TopWindow> top;

  void SetUp() override {
    installSessionUi(session);
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(41, "Data Source"), rootEntry(17, "Service")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    StreamCapture quiet(cout);
    loadList(41, {dataSourceRecord(10, "tx", "bps"), dataSourceRecord(11, "rx", "bps"), dataSourceRecord(12, "latency", "ms"),
                  dataSourceRecord(13, "loss", "%")});
    loadList(17, {serviceRecord(100, 7, 12), serviceRecord(101, 7, 13), serviceRecord(102, 8, 10)});
    Size size(640, 480);
    top = newTopWindow(nullptr, string("popup"), nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    SessionTest::TearDown();
  }
  // Drops the chart and its view's window, as a popup's window does when it goes.
  void release(Ptr<PopupChart>& chart) {
    if (IWindow* w = queryAs<IWindow>(chart->getView(), IID_WINDOW)) w->destroy();
    chart = nullptr;
    toolkit::pumpUntil([] { return false; }, 20);
  }
  void expectHourWithoutScrollBar(PopupChart* chart, Size minimum) {
    ChartView* view = chart->getView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getInterval(), 3600.0);
    EXPECT_FALSE(view->isScrollbarShown());
    Size preferred = view->getPreferredSize(10, 10);
    EXPECT_EQ(preferred.width, minimum.width);
    EXPECT_EQ(preferred.height, minimum.height);
  }
};

}  // namespace

TEST_F(PopupCharts, ALinksChartHoldsItsTransmitThenReceiveRate) {
  StreamCapture quiet(cout);
  const size_t from = connection->sent.size();
  Ptr<PopupChart> chart(PopupChart::ofLinkRates(session, top->getWindow(), 10, 11, Size(500, 400)));
  expectHourWithoutScrollBar(chart, Size(500, 400));
  ChartDrawer* graph = dynamic_cast<ChartDrawer*>(chart->getDrawer());
  ASSERT_TRUE(graph);
  ASSERT_EQ(graph->seriesCount(), 2u);
  EXPECT_EQ(text(graph->seriesData(0)->getName()), "tx");
  EXPECT_EQ(text(graph->seriesData(1)->getName()), "rx");
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_SUBSCRIBE, from), (std::set<uint64_t>{10, 11}));
  const size_t shown = connection->sent.size();
  release(chart);
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_UNSUBSCRIBE, shown), (std::set<uint64_t>{10, 11}));
}

TEST_F(PopupCharts, ADevicesChartStacksAGraphPerUnitOfItsServices) {
  StreamCapture quiet(cout);
  const size_t from = connection->sent.size();
  Ptr<PopupChart> chart(PopupChart::ofDeviceServices(session, top->getWindow(), 7, Size(400, 300)));
  expectHourWithoutScrollBar(chart, Size(400, 300));
  ObjectGraphDrawer* stack = dynamic_cast<ObjectGraphDrawer*>(chart->getDrawer());
  SeriesFeeder* feeder = dynamic_cast<SeriesFeeder*>(chart->getBinder());
  ASSERT_TRUE(stack && feeder);
  ASSERT_EQ(feeder->units().size(), 2u);
  EXPECT_EQ(text(feeder->units()[0]), "ms");
  EXPECT_EQ(text(feeder->units()[1]), "%");
  EXPECT_EQ(stack->graphCount(), 2u);
  // Only the device's own services: not device 8's transmit rate.
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_SUBSCRIBE, from), (std::set<uint64_t>{12, 13}));
  const size_t shown = connection->sent.size();
  release(chart);
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_UNSUBSCRIBE, shown), (std::set<uint64_t>{12, 13}));
}
