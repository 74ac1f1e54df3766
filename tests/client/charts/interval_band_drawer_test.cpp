// Bands over a line graph drawn into image surfaces: a band from the left edge for an
// interval that starts before the visible range, a zero-length band that still has its
// label, no bands when the source is empty, the inner drawing alone without band series,
// and the inner drawer's state passed through.
#include "client/charts/interval_band_drawer.h"
#include "tests/client/charts/chart_session_fixture.h"
#include <cstring>
#include <vector>

using namespace charttest;

namespace {

const COLORREF BAND = RGB(255, 200, 0);

struct Intervals : IntervalSource {
  struct I {
    double start, end;
    const char* label;
  };
  std::vector<I> list;
  size_t cursor = 0;
  explicit Intervals(std::initializer_list<I> l) : list(l), cursor(l.size()) {}
  EventSource* getDependee() override { return nullDependee(); }
  void rewind() override { cursor = list.size(); }
  void advance() override { cursor = cursor >= list.size() ? 0 : cursor + 1; }
  ChartPair interval() override {
    return cursor < list.size() ? ChartPair(list[cursor].start, list[cursor].end) : ChartPair::none();
  }
  string label() override { return cursor < list.size() ? string(list[cursor].label) : string(); }
};

class Bands : public ChartSession {
protected:
  Ptr<GraphDrawer> graph;
  Ptr<IntervalBandDrawer> bands;
  void SetUp() override {
    ChartSession::SetUp();
    graph = new GraphDrawer(session);
    graph->setLegendPosition(0);
    Ptr<LocalChartData> data(new LocalChartData("rx", "bps", ChartPair::none()));
    data->add(0, 10);
    data->add(100, 10);
    // An invisible series: the plot shows the grid and the bands only.
    graph->addSeries(data, new SeriesStyle(RGB(255, 0, 0), 0, 0, RGB(255, 0, 0), 0, RGB(255, 0, 0)));
    graph->setFixedX(ChartPair(0, 100));
    graph->setFixedY(ChartPair(0, 100));
    bands = new IntervalBandDrawer(session, graph);
  }
};

}  // namespace

TEST_F(Bands, ClippedBandsAndTheirLabels) {
  Ptr<Intervals> source(new Intervals({{-20, 30, "early"}, {60, 60, "instant"}, {150, 200, "later"}}));
  bands->addSeries(source, new SeriesStyle(BAND, 1, 100, BAND, 100, BAND));
  Canvas canvas(420, 260);
  bands->draw(canvas.cr, Size(420, 260));
  Rect plot = bands->getPlotRect();
  ASSERT_GT(plot.right, plot.left);
  EXPECT_EQ(bands->getVisibleX(), ChartPair(0, 100));
  const double k = (double)(plot.right - plot.left) / 100;
  const int middle = (plot.top + plot.bottom) / 2;
  // The first band from the plot's left edge to 30.
  EXPECT_EQ(canvas.at(plot.left + 2, middle), BAND);
  EXPECT_EQ(canvas.at(plot.left + (int)(29 * k), middle), BAND);
  EXPECT_NE(canvas.at(plot.left + (int)(32 * k), middle), BAND);
  EXPECT_NE(canvas.at(plot.left - 2, middle), BAND);
  // Nothing of the interval outside the range, nothing right of 30 but the grid.
  for (int x = plot.left + (int)(32 * k); x < plot.right; ++x) ASSERT_NE(canvas.at(x, middle), BAND) << x;
  // Labels above the plot: "instant" centred on 60 even without a band of its own.
  const int x60 = plot.left + (int)(60 * k);
  EXPECT_GT(canvas.countDark(x60 - 25, 0, x60 + 25, plot.top), 10);
  // "early" centred on 5, left of which the plot's edge lies.
  const int x5 = plot.left + (int)(5 * k);
  EXPECT_GT(canvas.countDark(x5 - 20, 0, x5 + 20, plot.top), 10);
  // "later" lies outside: nothing written at the right end above the plot.
  EXPECT_EQ(canvas.countDark(plot.left + (int)(75 * k), 0, plot.right, plot.top), 0);
}

TEST_F(Bands, WithoutBandsTheInnerDrawingAlone) {
  Canvas plain(300, 200), banded(300, 200);
  graph->draw(plain.cr, Size(300, 200));
  bands->draw(banded.cr, Size(300, 200));
  EXPECT_EQ(memcmp(cairo_image_surface_get_data(plain.surface), cairo_image_surface_get_data(banded.surface),
                   (size_t)cairo_image_surface_get_stride(plain.surface) * 200),
            0);
  // An empty source draws nothing either.
  bands->addSeries(new Intervals({}), new SeriesStyle(BAND, 1, 100, BAND, 100, BAND));
  bands->draw(banded.cr, Size(300, 200));
  EXPECT_EQ(banded.count(BAND), 0);
}

TEST_F(Bands, InnerDrawerStateAndRedrawRequests) {
  bands->setLegendPosition(3);
  EXPECT_EQ(graph->getLegendPosition(), 3);
  bands->setFixedX(ChartPair(10, 20));
  EXPECT_EQ(graph->getFixedX(), ChartPair(10, 20));
  EXPECT_EQ(bands->getFixedX(), ChartPair(10, 20));
  EXPECT_EQ(bands->getDataBounds(), ChartPair(0, 100));
  struct Counter : EventListener {
    int n = 0;
    void onEvent(IEvent*) override { ++n; }
  };
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> sub(subscribe(bands->getChangeSource(), counter));
  graph->setFixedY(ChartPair(0, 50));
  EXPECT_EQ(counter->n, 1);
  bands->addSeries(new Intervals({}), new SeriesStyle(BAND, 1, 100, BAND, 100, BAND));
  EXPECT_EQ(counter->n, 2);
  // A drawing that stopped early leaves no bands.
  Canvas canvas(30, 30);
  bands->addSeries(new Intervals({{0, 100, "all"}}), new SeriesStyle(BAND, 1, 100, BAND, 100, BAND));
  bands->draw(canvas.cr, Size(30, 30));
  EXPECT_EQ(canvas.count(BAND), 0);
}
