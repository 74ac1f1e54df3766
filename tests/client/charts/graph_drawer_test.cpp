// Line graphs drawn into image surfaces over a connected session (in-process connection)
// whose server configuration gives the colours and the font: the background alone, the
// legend of empty series, grid lines at the ticks, runs cut at the left edge, gaps,
// outlines of width 0, one-column runs, stacked graphs, change events, and a PNG export
// checked with identify.
#include "client/charts/graph_drawer.h"
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "model/types/config.h"
#include "model/types/fonts.h"
#include "tests/client/chart_test_util.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <vector>

namespace graph_drawer_test {

using namespace clienttest;
using namespace charttest;

namespace {

const COLORREF BACKGROUND = RGB(250, 250, 240), GRID = RGB(192, 192, 192), TEXT = RGB(0, 0, 0);
const COLORREF RED = RGB(255, 0, 0), BLUE = RGB(0, 0, 255), GREEN = RGB(0, 160, 0);

// Samples as given; find goes to the newest sample at or before x, as the server's series
// do, else to the first.
struct Samples : ChartDataBase {
  struct S {
    double x, y;
  };
  std::vector<S> samples;
  size_t cursor = 0;
  explicit Samples(std::initializer_list<S> s) : ChartDataBase(ChartPair::none()), samples(s) {}
  string getName() override { return "samples"; }
  string getUnit() override { return "bps"; }
  void find(double x) override {
    cursor = 0;
    while (cursor + 1 < samples.size() && samples[cursor + 1].x <= x) ++cursor;
  }
  ChartPair next() override {
    if (cursor >= samples.size()) return ChartPair::none();
    const S& s = samples[cursor++];
    return ChartPair(s.x, s.y);
  }
};

// A solid style: line and fill in their own colours, fully opaque.
SeriesStyle* solid(COLORREF line, int32_t width, COLORREF fill) { return new SeriesStyle(line, width, 100, fill, 100, fill); }

class Graphs : public SessionTest {
protected:
  Ptr<FontManager> fonts;
  Config* config = nullptr;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    fonts = newDejaVuFonts();
    installSessionUi(session)->setFontManager(fonts);
    config = session->getConfig();
    config->chartBackgroundColor = BACKGROUND;
    config->chartGridColor = GRID;
    config->chartTextColor = TEXT;
    config->chartFont = makeFontRecord(12, 400, 1, "DejaVu Sans");
  }
  int lineHeight() {
    ScaledFont* f = chartFont(session, config);
    return f ? (int)f->getLineHeight() : 0;
  }
};

// A graph that notes where and at what size the stack draws it.
struct SpyGraph : GraphDrawer {
  explicit SpyGraph(Session* s) : GraphDrawer(s) {}
  double originY = -1;
  Size drawnAt;
  void draw(cairo_t* cr, const Size& size) override {
    double x = 0, y = 0;
    cairo_user_to_device(cr, &x, &y);
    originY = y;
    drawnAt = size;
    GraphDrawer::draw(cr, size);
  }
};

int countEvents(Dependee* source, const std::function<void()>& action) {
  struct Counter : EventListener {
    int n = 0;
    void onEvent(IEvent*) override { ++n; }
  };
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> sub(subscribe(source, counter));
  action();
  return counter->n;
}

}  // namespace

TEST_F(Graphs, WithoutSeriesOnlyTheBackground) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  Canvas canvas(200, 100);
  canvas.fill(RGB(1, 2, 3));
  graph->draw(canvas.cr, Size(200, 100));
  EXPECT_EQ(canvas.count(BACKGROUND), 200 * 100);
  EXPECT_TRUE(graph->getVisibleX().isEnd());
  EXPECT_TRUE(graph->getVisibleY().isEnd());
  EXPECT_EQ(graph->getPlotRect().right, 0);
  // Without a font manager: still the background, nothing else.
  session->getUi()->setFontManager(nullptr);
  Ptr<LocalChartData> data(new LocalChartData("rx", "bps", ChartPair::none()));
  data->add(1, 1);
  data->add(2, 2);
  graph->addSeries(data, newSeriesStyle(RED, 100, 0xFFFFFFFF));
  canvas.fill(RGB(1, 2, 3));
  graph->draw(canvas.cr, Size(200, 100));
  EXPECT_EQ(canvas.count(BACKGROUND), 200 * 100);
}

TEST_F(Graphs, EmptySeriesShowTheLegendOnly) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  Ptr<LocalChartData> a(new LocalChartData("rx", "bps", ChartPair::none()));
  Ptr<LocalChartData> b(new LocalChartData("tx", "bps", ChartPair::none()));
  graph->addSeries(a, newSeriesStyle(RED, 100, 0xFFFFFFFF));
  graph->addSeries(b, newSeriesStyle(BLUE, 100, 0xFFFFFFFF));
  EXPECT_EQ(graph->getDataBounds(), ChartPair(CHART_MAX, -CHART_MAX));
  EXPECT_TRUE(graph->getValueRange(ChartPair(0, 10)).isEnd());
  Canvas canvas(300, 200);
  graph->draw(canvas.cr, Size(300, 200));
  // The legend's swatches at the bottom; no grid, no plot.
  EXPECT_GT(canvas.count(RED, 0, 150), 10);
  EXPECT_GT(canvas.count(BLUE, 0, 150), 10);
  EXPECT_EQ(canvas.count(GRID), 0);
  EXPECT_EQ(canvas.countDark(0, 0, 300, 150), 0);
  EXPECT_TRUE(graph->getVisibleX().isEnd());
}

TEST_F(Graphs, GridLinesAtTheTicks) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  graph->setLegendPosition(0);
  Ptr<Samples> data(new Samples({{0, 0}, {100, 100}}));
  // An invisible series: the plot shows only the grid.
  graph->addSeries(data, new SeriesStyle(RED, 0, 0, RED, 0, RED));
  Canvas canvas(400, 300);
  graph->draw(canvas.cr, Size(400, 300));
  Rect plot = graph->getPlotRect();
  int F = lineHeight();
  ASSERT_GT(F, 5);
  AxisLabelLayout* x = graph->getXAxisLayout();
  AxisLabelLayout* y = graph->getYAxisLayout();
  ASSERT_TRUE(x && y);
  EXPECT_EQ(graph->getVisibleX(), ChartPair(x->min, x->max));
  EXPECT_EQ(graph->getVisibleY(), ChartPair(y->min, y->max));
  EXPECT_LE(graph->getVisibleX().first, 0);
  EXPECT_GE(graph->getVisibleX().second, 100);
  // The plot: a line height above and below the texts, half at the right.
  EXPECT_EQ(plot.top, F);
  EXPECT_EQ(plot.bottom, 300 - 2 * F);
  EXPECT_EQ(plot.right, 400 - F / 2);
  EXPECT_GT(plot.left, F);
  ASSERT_GE(x->tickCount(), 2u);
  ASSERT_GE(y->tickCount(), 2u);
  std::set<int> columns, rows;
  for (uint32_t i = 0; i < x->tickCount(); ++i)
    columns.insert(plot.left + (int)std::trunc((x->tick(i).value - x->min) * x->scale));
  for (uint32_t i = 0; i < y->tickCount(); ++i)
    rows.insert(plot.bottom - (int)std::lround((y->tick(i).value - y->min) * y->scale));
  // Every grid line on its pixels, and nothing of the grid elsewhere in the plot.
  // (The lines' round caps shade the end pixels only partly.)
  for (int r : rows)
    for (int c = plot.left + 1; c < plot.right; ++c) ASSERT_EQ(canvas.at(c, r), GRID) << c << "," << r;
  for (int c : columns)
    for (int r = plot.top + 1; r < plot.bottom; ++r) ASSERT_EQ(canvas.at(c, r), GRID) << c << "," << r;
  for (int r = plot.top + 1; r < plot.bottom; ++r)
    for (int c = plot.left + 1; c < plot.right; ++c)
      if (!rows.count(r) && !columns.count(c)) { ASSERT_EQ(canvas.at(c, r), BACKGROUND) << c << "," << r; }
  // Tick texts left of the plot and below it.
  EXPECT_GT(canvas.countDark(0, 0, plot.left, plot.bottom), 20);
  EXPECT_GT(canvas.countDark(plot.left, plot.bottom + 1, 400, 300), 20);
}

TEST_F(Graphs, RunStartsExactlyAtTheLeftEdge) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  graph->setLegendPosition(0);
  Ptr<Samples> data(new Samples({{0, 50}, {100, 50}}));
  graph->addSeries(data, solid(BLUE, 1, RED));
  graph->setFixedX(ChartPair(20, 80));
  graph->setFixedY(ChartPair(0, 100));
  Canvas canvas(400, 300);
  graph->draw(canvas.cr, Size(400, 300));
  Rect plot = graph->getPlotRect();
  EXPECT_EQ(graph->getVisibleX(), ChartPair(20, 80));
  EXPECT_EQ(graph->getVisibleY(), ChartPair(0, 100));
  int middle = plot.bottom - (plot.bottom - plot.top) / 4;
  EXPECT_EQ(canvas.at(plot.left + 1, middle), RED);
  EXPECT_EQ(canvas.at(plot.right - 1, middle), RED);
  EXPECT_EQ(canvas.at(plot.left - 1, middle), BACKGROUND);
  EXPECT_EQ(canvas.at(plot.right + 1, middle), BACKGROUND);
  // The outline at 50 along the whole width, the fill below it only.
  int line = plot.bottom - (int)std::lround(50 * (plot.bottom - plot.top) / 100.0);
  // (The fill covers the lower half of the 1-pixel outline.)
  EXPECT_GT(GetBValue(canvas.at((plot.left + plot.right) / 2 + 7, line)), 100);
  EXPECT_EQ(canvas.at((plot.left + plot.right) / 2 + 7, line - 3), BACKGROUND);
  // Samples all left of the interval draw nothing.
  graph->setFixedX(ChartPair(200, 300));
  canvas.fill(RGB(1, 2, 3));
  graph->draw(canvas.cr, Size(400, 300));
  EXPECT_EQ(canvas.count(RED) + canvas.count(BLUE), 0);
}

TEST_F(Graphs, GapSplitsRuns) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  graph->setLegendPosition(0);
  Ptr<LocalChartData> data(new LocalChartData("rx", "bps", ChartPair::none()));
  data->add(10, 50);
  data->add(40, 50);
  data->addGap();
  data->add(60, 50);
  data->add(90, 50);
  graph->addSeries(data, solid(RED, 0, RED));
  graph->setFixedX(ChartPair(0, 100));
  graph->setFixedY(ChartPair(0, 100));
  Canvas canvas(400, 300);
  graph->draw(canvas.cr, Size(400, 300));
  Rect plot = graph->getPlotRect();
  double xs = graph->getXAxisLayout()->scale;
  int row = plot.bottom - 5;
  EXPECT_EQ(canvas.at(plot.left + (int)(25 * xs), row), RED);
  EXPECT_EQ(canvas.at(plot.left + (int)(75 * xs), row), RED);
  // Between the runs (and before the first) nothing of the series.
  EXPECT_NE(canvas.at(plot.left + (int)(50 * xs), row), RED);
  EXPECT_NE(canvas.at(plot.left + (int)(5 * xs), row), RED);
  // The second run starts at its first sample, not at the gap.
  EXPECT_NE(canvas.at(plot.left + (int)(59 * xs), row), RED);
  EXPECT_EQ(canvas.at(plot.left + (int)(61 * xs), row), RED);
}

TEST_F(Graphs, LineWidthZeroFillsWithoutOutline) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  graph->setLegendPosition(0);
  Ptr<Samples> data(new Samples({{0, 20}, {50, 80}, {100, 40}}));
  graph->setFixedX(ChartPair(0, 100));
  graph->setFixedY(ChartPair(0, 100));
  graph->addSeries(data, solid(BLUE, 0, RED));
  Canvas canvas(400, 300);
  graph->draw(canvas.cr, Size(400, 300));
  EXPECT_GT(canvas.count(RED), 1000);
  EXPECT_EQ(canvas.countNear(BLUE, 100), 0);
  // With a width the outline shows.
  graph->removeSeries(data);
  graph->addSeries(data, solid(BLUE, 3, RED));
  graph->draw(canvas.cr, Size(400, 300));
  EXPECT_GT(canvas.countNear(BLUE, 100), 200);
}

TEST_F(Graphs, RunOnOnePixelColumnIsNotDrawn) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  graph->setLegendPosition(0);
  Ptr<LocalChartData> data(new LocalChartData("rx", "bps", ChartPair::none()));
  data->add(50, 10);
  data->add(50.01, 90);
  graph->setFixedX(ChartPair(0, 100));
  graph->setFixedY(ChartPair(0, 100));
  graph->addSeries(data, solid(BLUE, 2, RED));
  Canvas canvas(400, 300);
  graph->draw(canvas.cr, Size(400, 300));
  EXPECT_EQ(canvas.count(RED) + canvas.count(BLUE), 0);
  // One more sample a few pixels on: a run.
  data->add(52, 90);
  graph->draw(canvas.cr, Size(400, 300));
  EXPECT_GT(canvas.count(RED), 0);
}

TEST_F(Graphs, ThreeStackedGraphsIn100Pixels) {
  Ptr<ObjectGraphDrawer> stack(new ObjectGraphDrawer(session));
  EXPECT_EQ(stack->getLegendPosition(), 0);
  EXPECT_TRUE(stack->getFixedX().isEnd());
  EXPECT_TRUE(stack->getVisibleY().isEnd());
  EXPECT_EQ(stack->getPlotRect().bottom, 0);
  EXPECT_EQ(stack->getDataBounds(), ChartPair(CHART_MAX, -CHART_MAX));
  EXPECT_TRUE(stack->getValueRange(ChartPair(0, 1)).isEnd());
  Canvas canvas(300, 100);
  canvas.fill(RGB(1, 2, 3));
  stack->draw(canvas.cr, Size(300, 100));
  EXPECT_EQ(canvas.count(BACKGROUND), 300 * 100);

  Ptr<SpyGraph> graphs[3] = {new SpyGraph(session), new SpyGraph(session), new SpyGraph(session)};
  Ptr<Samples> data[3] = {new Samples({{0, 1}, {10, 2}}), new Samples({{5, 100}, {20, 100}}),
                          new Samples({{0, -5}, {1, -5}})};
  for (int i = 0; i < 3; ++i) {
    graphs[i]->addSeries(data[i], solid(RED, 0, RED));
    EXPECT_EQ(countEvents(stack->getChangeSource(), [&] { stack->addGraph(graphs[i]); }), 0);
  }
  EXPECT_EQ(stack->graphCount(), 3u);
  stack->setLegendPosition(0);
  for (auto& g : graphs) EXPECT_EQ(g->getLegendPosition(), 0);
  EXPECT_EQ(stack->getDataBounds(), ChartPair(0, 20));
  EXPECT_EQ(stack->getValueRange(ChartPair(0, 20)).first, -5);
  EXPECT_EQ(stack->getValueRange(ChartPair(0, 20)).second, 100);
  stack->draw(canvas.cr, Size(300, 100));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(graphs[i]->originY, 33.0 * i);
    EXPECT_EQ(graphs[i]->drawnAt.height, 33);
    EXPECT_EQ(graphs[i]->drawnAt.width, 300);
  }
  EXPECT_EQ(stack->getPlotRect().bottom, graphs[0]->getPlotRect().bottom);
  EXPECT_EQ(stack->getVisibleX(), graphs[0]->getVisibleX());
  stack->setFixedX(ChartPair(1, 2));
  for (auto& g : graphs) EXPECT_EQ(g->getFixedX(), ChartPair(1, 2));
  // A graph's redraw request becomes the stack's; a removed graph's does not.
  EXPECT_EQ(countEvents(stack->getChangeSource(), [&] { graphs[1]->setFixedY(ChartPair(0, 1)); }), 1);
  stack->removeGraph(graphs[1]);
  EXPECT_EQ(stack->graphCount(), 2u);
  EXPECT_EQ(countEvents(stack->getChangeSource(), [&] { graphs[1]->setFixedY(ChartPair(0, 2)); }), 0);
}

TEST_F(Graphs, ChangesFireTheDrawer) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  Ptr<LocalChartData> data(new LocalChartData("rx", "bps", ChartPair::none()));
  Ptr<SeriesStyle> style(newSeriesStyle(RED, 50, 0xFFFFFFFF));
  Dependee* source = graph->getChangeSource();
  EXPECT_EQ(countEvents(source, [&] { graph->addSeries(data, style); }), 1);
  EXPECT_EQ(countEvents(source, [&] { data->add(1, 1); }), 1);
  // The same data twice: both entries listen.
  EXPECT_EQ(countEvents(source, [&] { graph->addSeries(data, style); }), 1);
  EXPECT_EQ(countEvents(source, [&] { data->add(2, 1); }), 2);
  EXPECT_EQ(countEvents(source, [&] { graph->removeSeries(data); }), 1);
  EXPECT_EQ(graph->seriesCount(), 1u);
  EXPECT_EQ(countEvents(source, [&] { data->add(3, 1); }), 1);
  graph->removeSeries(data);
  EXPECT_EQ(countEvents(source, [&] { data->add(4, 1); }), 0);
  EXPECT_EQ(countEvents(source, [&] { graph->setLegendPosition(3); }), 1);
  EXPECT_EQ(graph->getLegendPosition(), 3);
  EXPECT_EQ(countEvents(source, [&] { graph->setFixedX(ChartPair(1, 2)); }), 1);
  EXPECT_EQ(countEvents(source, [&] { graph->setXAxisLayout(new ValueAxisLabelLayout("s", false, false, false)); }), 1);
  // The pointer position is only kept.
  EXPECT_EQ(countEvents(source, [&] { graph->pointerMoved(4, 5); }), 0);
  EXPECT_EQ(graph->getPointer().x, 4);
  EXPECT_EQ(graph->getPointer().y, 5);
}

TEST_F(Graphs, TimeChartExportedAsPng) {
  Ptr<ChartDrawer> chart(new ChartDrawer(session));
  EXPECT_TRUE(dynamic_cast<AbsoluteTimeAxisLabelLayout*>(chart->getXAxisLayout()));
  Ptr<LocalChartData> rx(new LocalChartData("rx", "bps", ChartPair::none()));
  Ptr<LocalChartData> tx(new LocalChartData("tx", "bps", ChartPair::none()));
  double t0 = 1700000000;
  for (int i = 0; i <= 60; ++i) {
    if (i == 30) {
      rx->addGap();
      continue;
    }
    rx->add(t0 + i * 60, 5e6 + 3e6 * std::sin(i / 6.0));
    tx->add(t0 + i * 60, 2e6 + 1e6 * std::cos(i / 9.0));
  }
  chart->addSeries(rx, newSeriesStyle(RGB(0, 120, 255), 40, 0xFFFFFFFF));
  chart->addSeries(tx, new SeriesStyle(RGB(200, 0, 0), 2, 100, RGB(255, 160, 160), 30, RGB(200, 0, 0)));
  drawtest::removeFile("graph.png");
  ASSERT_TRUE(chart->exportToFile(drawtest::winPath("graph.png"), EXPORT_PNG, Size(480, 260)));
  ZELK_REQUIRE_TOOLS("identify");
  std::string info = drawtest::run("identify '" + drawtest::unixPath("graph.png") + "'");
  EXPECT_NE(info.find("PNG 480x260"), std::string::npos) << info;
  EXPECT_EQ(chart->getVisibleX().first, t0);
  EXPECT_EQ(chart->getVisibleX().second, t0 + 3600);
  EXPECT_GT(chart->getPlotRect().right, 400);
}

TEST_F(Graphs, StopsLeaveTheBackgroundAndNoIntervals) {
  Ptr<GraphDrawer> graph(new GraphDrawer(session));
  Ptr<Samples> data(new Samples({{0, 1}, {10, 2}}));
  graph->addSeries(data, solid(BLUE, 1, RED));
  Canvas canvas(300, 200);
  // A fixed x interval that ends before it starts: background and legend only.
  graph->setFixedX(ChartPair(5, 1));
  graph->draw(canvas.cr, Size(300, 200));
  EXPECT_TRUE(graph->getVisibleX().isEnd());
  EXPECT_EQ(graph->getPlotRect().right, 0);
  EXPECT_EQ(canvas.count(GRID), 0);
  EXPECT_GT(canvas.count(RED), 0);  // the legend's swatch
  EXPECT_GT(canvas.count(BACKGROUND), 300 * 150);
  // The same for a fixed value range upside down.
  graph->setFixedX(ChartPair::none());
  graph->setFixedY(ChartPair(3, 2));
  graph->draw(canvas.cr, Size(300, 200));
  EXPECT_TRUE(graph->getVisibleY().isEnd());
  EXPECT_EQ(canvas.count(GRID), 0);
  // A legend at the side that leaves less than four line heights for the graph.
  graph->setFixedY(ChartPair::none());
  graph->setLegendPosition(3);
  int F = lineHeight();
  canvas.fill(RGB(1, 2, 3));
  graph->draw(canvas.cr, Size(4 * F + 60, 200));
  EXPECT_TRUE(graph->getVisibleX().isEnd());
  EXPECT_EQ(canvas.count(GRID), 0);
  EXPECT_GT(canvas.count(BACKGROUND, 0, 0, 4 * F + 60, 200), 0);
  EXPECT_EQ(canvas.count(RGB(1, 2, 3), 0, 0, 4 * F + 60, 200), 0);
  // Drawn normally at full size.
  graph->draw(canvas.cr, Size(300, 200));
  EXPECT_FALSE(graph->getVisibleX().isEnd());
  EXPECT_GT(graph->getPlotRect().left, 0);
}

TEST_F(Graphs, StackedGraphsKeepToTheirBands) {
  Ptr<ObjectGraphDrawer> stack(new ObjectGraphDrawer(session));
  Ptr<GraphDrawer> graphs[3] = {new GraphDrawer(session), new GraphDrawer(session), new GraphDrawer(session)};
  Ptr<Samples> data(new Samples({{0, 100}, {100, 100}}));
  graphs[1]->addSeries(data, solid(RED, 0, RED));
  for (auto& g : graphs) stack->addGraph(g);
  stack->setLegendPosition(0);
  stack->setFixedY(ChartPair(0, 100));
  Canvas canvas(300, 300);
  stack->draw(canvas.cr, Size(300, 300));
  EXPECT_GT(canvas.count(RED, 0, 100, 300, 200), 1000);
  EXPECT_EQ(canvas.count(RED, 0, 0, 300, 100), 0);
  EXPECT_EQ(canvas.count(RED, 0, 200, 300, 300), 0);
  EXPECT_GT(graphs[1]->getPlotRect().bottom, 0);
  EXPECT_LE(graphs[1]->getPlotRect().bottom, 100);
}

// A session that is not connected has no configuration: drawers draw nothing, and the time
// axis reads the local clock.
TEST(GraphsWithoutConnection, DrawNothing) {
  Ptr<Session> session(new Session);
  Ptr<ChartDrawer> chart(new ChartDrawer(session));
  Ptr<LocalChartData> data(new LocalChartData("rx", "bps", ChartPair::none()));
  data->add(1, 1);
  data->add(2, 2);
  chart->addSeries(data, newSeriesStyle(RED, 100, 0xFFFFFFFF));
  Ptr<ObjectGraphDrawer> stack(new ObjectGraphDrawer(session));
  Canvas canvas(100, 100);
  canvas.fill(RGB(1, 2, 3));
  chart->draw(canvas.cr, Size(100, 100));
  stack->draw(canvas.cr, Size(100, 100));
  EXPECT_EQ(canvas.count(RGB(1, 2, 3)), 100 * 100);
  EXPECT_TRUE(chart->getVisibleX().isEnd());
  EXPECT_EQ(chartConfig(session), nullptr);
  EXPECT_EQ(chartConfig(nullptr), nullptr);
  EXPECT_FALSE(chart->getXAxisLayout()->format(1700000000).empty());
}

}  // namespace graph_drawer_test
