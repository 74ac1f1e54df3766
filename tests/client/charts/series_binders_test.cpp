// Which series a graph shows, over a connected session (in-process connection): a series
// per object of a collection (added, restyled only when its data source changes, removed,
// all again on a reset; colours from the configuration, then the same random ones for the
// same seed), the lines of a chart styled by their Chart Line objects (an edited line
// restyles its series at once; a chart the server does not hold shows nothing), data
// sources added one by one, and one graph per unit of measure stacked for a device's
// services.
#include "base/random15.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/core/series_colours.h"
#include "client/charts/series_binders.h"
#include "client/draw/session_ui_services.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/chart.h"
#include "model/types/config.h"
#include "model/types/service.h"
#include "tests/client/chart_records.h"
#include "tests/client/chart_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>

namespace series_binders_test {

using namespace clienttest;

namespace {

const uint32_t RED = 0x0000FF, GREEN = 0x00FF00;

nv::message line(uint32_t id, uint32_t chart, uint32_t src, uint32_t colour, int64_t next = -2) {
  nv::message r = record(id, "line", next);
  r.setU32(0x10C350, chart);
  r.setU32(0x10C351, src);
  r.setU32(0x10C353, colour);
  r.setU32(0x10C355, colour);
  return r;
}

class Binders : public SessionTest {
protected:
  Config* config = nullptr;
  Ptr<ChartDrawer> graph;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(41, "Data Source"), rootEntry(42, "Chart", true),
            rootEntry(75, "Chart Line", true), rootEntry(17, "Service")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    config = session->getConfig();
    config->chartLineColors = vector<uint32_t>{RED, GREEN};
    graph = new ChartDrawer(session);
    StreamCapture quiet(cout);
    loadList(41, {dataSourceRecord(10, "latency", "ms"), dataSourceRecord(11, "loss", "%"), dataSourceRecord(12, "jitter", "ms"),
                  dataSourceRecord(13, "cpu", "%")});
  }
  AMirror* services() { return session->mirrorOf<Service>(); }
  void push(uint32_t typeId, const std::vector<nv::message>& records) {
    StreamCapture quiet(cout);
    connection->deliver(notification(session->getTypeMirror(typeId)->handlerId(), records));
  }
};

}  // namespace

TEST_F(Binders, ASeriesPerObjectFollowsTheCollection) {
  StreamCapture quiet(cout);
  loadList(17, {});
  Ptr<ChartSeriesBinder> binder(new ChartSeriesBinder(session, graph));
  binder->bind(services(), ZELK_FIELD_OFFSET(Service, dataSourceID));
  EXPECT_EQ(graph->seriesCount(), 0u);
  push(17, {serviceRecord(100, 1, 10), serviceRecord(101, 1, 11)});
  ASSERT_EQ(graph->seriesCount(), 2u);
  EXPECT_EQ(binder->sourceOf(100), 10u);
  // The configured colours in order: line and fill, 50 % and 20 %, width 1.
  SeriesStyle* first = binder->styleOf(100);
  EXPECT_EQ(first->getLineColor(), RED);
  EXPECT_EQ(first->getFillColor(), RED);
  EXPECT_EQ(first->getLegendColor(), RED);
  EXPECT_EQ(first->getLineOpacity(), 50u);
  EXPECT_EQ(first->getFillOpacity(), 20u);
  EXPECT_EQ(first->getLineWidth(), 1);
  EXPECT_EQ(binder->styleOf(101)->getLineColor(), GREEN);
  // Another field changed: the same series (its data keeps its subscriptions).
  ChartData* before = binder->seriesOf(100);
  nv::message renamed = record(100, "renamed");
  push(17, {renamed});
  EXPECT_EQ(binder->seriesOf(100), before);
  // Another data source: new data, the same colour.
  push(17, {serviceRecord(100, 1, 12)});
  EXPECT_NE(binder->seriesOf(100), before);
  EXPECT_EQ(binder->sourceOf(100), 12u);
  EXPECT_EQ(binder->styleOf(100), first);
  EXPECT_EQ(graph->seriesCount(), 2u);
  // Removed: its series goes.
  push(17, {deadRecord(101)});
  EXPECT_EQ(graph->seriesCount(), 1u);
  EXPECT_FALSE(binder->seriesOf(101));
  // Beyond the configured colours: random ones, the same for the same seed.
  seedRandom15(1);
  push(17, {serviceRecord(102, 2, 13), serviceRecord(103, 2, 10)});
  EXPECT_EQ(binder->styleOf(102)->getLineColor(), GREEN);  // the second series held
  EXPECT_EQ(binder->styleOf(103)->getLineColor(), 0x2923BEu);
  // An object without a data source: a series that stays empty.
  push(17, {serviceRecord(104, 2, 0xFFFFFFFFu)});
  EXPECT_EQ(graph->seriesCount(), 4u);
  EXPECT_EQ(binder->seriesOf(104)->getBounds(), ChartPair::none());
  // Series others add to the graph are left alone by the binder, and go with it.
  Ptr<LocalChartData> own(new LocalChartData("own", "u", ChartPair::none()));
  graph->addSeries(own, newSeriesStyle(0, 50, 0xFFFFFFFFu));
  binder = nullptr;
  EXPECT_EQ(graph->seriesCount(), 1u);
}

TEST_F(Binders, AResetShowsEverySeriesAgainFromTheFirstColour) {
  StreamCapture quiet(cout);
  loadList(17, {serviceRecord(100, 1, 10), serviceRecord(101, 1, 11)});
  Ptr<ChartSeriesBinder> binder(new ChartSeriesBinder(session, graph));
  Ptr<SwitchableEnum> list(new SwitchableEnum);
  list->setSource(services());
  binder->bind(list, ZELK_FIELD_OFFSET(Service, dataSourceID));
  // Held, so that the series made again cannot take the old one's address.
  Ptr<ChartData> before(binder->seriesOf(101));
  list->setSource(services());  // code 3
  EXPECT_EQ(graph->seriesCount(), 2u);
  EXPECT_NE(binder->seriesOf(101), before.get());
  EXPECT_EQ(binder->styleOf(100)->getLineColor(), RED);
  EXPECT_EQ(binder->styleOf(101)->getLineColor(), GREEN);
}

TEST_F(Binders, TheLinesOfAChartStyledByTheirLines) {
  StreamCapture quiet(cout);
  Ptr<ChartLinesBinder> binder(new ChartLinesBinder(session, graph, 50));
  loadList(42, {record(50, "web", 51), record(51, "other", -1)});
  loadList(75, {line(60, 50, 10, 0x112233, 61), line(61, 51, 11, 0x445566, 62), line(62, 50, 11, 0x778899, -1)});
  ASSERT_EQ(graph->seriesCount(), 2u);
  ASSERT_TRUE(binder->getChart());
  EXPECT_EQ(binder->styleOf(60)->getLineColor(), 0x112233u);
  EXPECT_EQ(binder->styleOf(62)->getLineColor(), 0x778899u);
  EXPECT_EQ(binder->styleOf(62)->getLineWidth(), 1);
  EXPECT_FALSE(binder->seriesOf(61));
  // An edited line restyles its series at once.
  Ptr<EventCounter> redraws(new EventCounter);
  Ptr<IBase> sub(subscribe(graph->getChangeSource(), redraws));
  nv::message edited = line(62, 50, 11, 0xABCDEF);
  edited.setU32(0x10C352, 3);
  push(75, {edited});
  EXPECT_GE(redraws->fired, 1);
  EXPECT_EQ(binder->styleOf(62)->getLineColor(), 0xABCDEFu);
  EXPECT_EQ(binder->styleOf(62)->getLineWidth(), 3);
  // A line added to the chart joins; one of another chart does not.
  push(75, {line(63, 50, 13, 0x010203, -1), line(64, 51, 13, 0x010203, -1)});
  EXPECT_EQ(graph->seriesCount(), 3u);
  // A chart the server does not hold: nothing bound.
  Ptr<ChartDrawer> none(new ChartDrawer(session));
  Ptr<ChartLinesBinder> missing(new ChartLinesBinder(session, none, 999));
  EXPECT_EQ(none->seriesCount(), 0u);
  EXPECT_FALSE(missing->getChart());
}

TEST_F(Binders, TheLinesOfAChartWhoseListsAreLoadedBindAtOnce) {
  // Contents opens a chart whose lists the session has already loaded: the binder binds
  // within its construction and stays alive to be held.
  StreamCapture quiet(cout);
  loadList(42, {record(50, "web", 51)});
  loadList(75, {line(60, 50, 10, 0x112233, 61), line(61, 50, 11, 0x445566, -1)});
  Ptr<ChartLinesBinder> binder(new ChartLinesBinder(session, graph, 50));
  EXPECT_EQ(binder->refCount(), 1u);
  ASSERT_EQ(graph->seriesCount(), 2u);
  EXPECT_EQ(binder->seriesCount(), 2u);
  EXPECT_EQ(binder->styleOf(61)->getLineColor(), 0x445566u);
  // Still live: a line the server adds joins.
  push(75, {line(62, 50, 12, 0x010203, -1)});
  EXPECT_EQ(graph->seriesCount(), 3u);
}

TEST_F(Binders, DataSourcesAddedOneByOne) {
  StreamCapture quiet(cout);
  Ptr<SingleSeriesBinder> binder(new SingleSeriesBinder(session, graph));
  binder->addSource(10);
  binder->addSource(11);
  ASSERT_EQ(graph->seriesCount(), 2u);
  EXPECT_EQ(binder->sourceCount(), 2u);
  // In the configured colours, named after their Data Source objects.
  EXPECT_EQ(graph->seriesStyle(0)->getLineColor(), RED);
  EXPECT_EQ(graph->seriesStyle(1)->getLineColor(), GREEN);
  EXPECT_EQ(text(graph->seriesData(0)->getName()), "latency");
  EXPECT_EQ(text(graph->seriesData(1)->getUnit()), "%");
}

TEST_F(Binders, AGraphPerUnitStackedForADevicesServices) {
  StreamCapture quiet(cout);
  loadList(17, {serviceRecord(100, 7, 10), serviceRecord(101, 7, 11), serviceRecord(102, 7, 0xFFFFFFFFu), serviceRecord(103, 8, 13),
                serviceRecord(104, 7, 12)});
  Ptr<ObjectGraphDrawer> stack(new ObjectGraphDrawer(session));
  Ptr<SeriesFeeder> feeder(new SeriesFeeder(session, stack));
  ASSERT_TRUE(feeder->isReady());
  Ptr<IEnum> ofDevice(filterEnum(services(), fieldEquals(ZELK_FIELD_OFFSET(Service, deviceID), 7)));
  feeder->bind(ofDevice, ZELK_FIELD_OFFSET(Service, dataSourceID));
  // "ms" met first (latency), then "%" (loss); the service without a source is ignored.
  ASSERT_EQ(feeder->units().size(), 2u);
  EXPECT_EQ(text(feeder->units()[0]), "ms");
  EXPECT_EQ(text(feeder->units()[1]), "%");
  EXPECT_EQ(stack->graphCount(), 2u);
  EXPECT_EQ(feeder->binderOf("ms")->seriesCount(), 2u);  // latency and jitter
  EXPECT_EQ(feeder->binderOf("%")->seriesCount(), 1u);
  // The "%" service removed: its graph stays, empty.
  push(17, {deadRecord(101)});
  EXPECT_EQ(stack->graphCount(), 2u);
  EXPECT_EQ(feeder->binderOf("%")->seriesCount(), 0u);
}

}  // namespace series_binders_test
