// Charts of a year of samples, under wine on a real X display: the test server holds one
// data source with a year of raw values every 30 s (ZELK_BENCH_SAMPLES, 1,000,000 by
// default; the test run's smoke run takes 20,000) and its 10-minute, 2-hour and daily
// values, and ten more sources with a tenth of that each; a chart of the one source and a
// chart of ten lines over the ten. For each chart, opened as Contents opens it (the pane
// registry's chart pane), are timed:
//   - first paint: from the pane's opening (the four tables of each source subscribed and
//     loaded page by page through the session) to the first paint of all the values;
//   - a repaint at the interval "all" and at one hour (the newest hour);
//   - one scroll step (a quarter hour back) with its repaint.
// Each repaint figure is the median of RUNS repaints (ZELK_BENCH_RUNS, 21 by default); the
// goal is every repaint under 16 ms however many samples are in view, and the first paint
// of the year under 1 s.
#include "tests/client/panes/pane_peer_fixture.h"
#include "bench/bench_util.h"
#include "client/charts/chart_frame.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/series_binders.h"
#include "client/panes/chart_pane.h"
#include "client/panes/pane_registry.h"
#include "common/mirror.h"
#include "model/types/chart.h"
#include "model/types/types.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace panetest;
using namespace benchutil;

const uint32_t SAMPLES = envNumber("ZELK_BENCH_SAMPLES", 1000000);
const uint32_t RUNS = std::max<uint32_t>(1, envNumber("ZELK_BENCH_RUNS", 21));
const uint32_t NEWEST = 1700000000;
const uint32_t YEAR_SOURCE = 9000, YEAR_CHART = 9100, LINES_CHART = 9101;

std::string generate(uint32_t table, uint32_t source, uint32_t n, uint32_t newest, uint32_t step) {
  return "generate values " + std::to_string(table) + " " + std::to_string(source) + " " + std::to_string(n) + " " +
         std::to_string(newest) + " " + std::to_string(step);
}

class ChartBench : public PanePeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    std::vector<std::string> a;
    auto line = [&a](const std::string& l) {
      a.push_back("--control");
      a.push_back(l);
    };
    // A year: raw values every 30 s, and the coarser levels over the same span.
    auto source = [&](uint32_t id, uint32_t samples) {
      line("41 " + std::to_string(id) + " name=source-" + std::to_string(id) + " type=1 unit=bps");
      line(generate(69, id, samples, NEWEST, 30));
      line(generate(70, id, samples * 30 / 600 + 1, NEWEST - NEWEST % 600, 600));
      line(generate(71, id, samples * 30 / 7200 + 1, NEWEST - NEWEST % 7200, 7200));
      line(generate(72, id, samples * 30 / 86400 + 1, NEWEST - NEWEST % 86400, 86400));
    };
    source(YEAR_SOURCE, SAMPLES);
    line("42 " + std::to_string(YEAR_CHART) + " name=year type=\"Chart Line\" ordered=yes");
    line("75 9200 chartID=" + std::to_string(YEAR_CHART) + " sourceID=" + std::to_string(YEAR_SOURCE));
    line("42 " + std::to_string(LINES_CHART) + " name=lines type=\"Chart Line\" ordered=yes");
    for (uint32_t i = 0; i < 10; ++i) {
      source(YEAR_SOURCE + 1 + i, SAMPLES / 10);
      line("75 " + std::to_string(9201 + i) + " chartID=" + std::to_string(LINES_CHART) +
           " sourceID=" + std::to_string(YEAR_SOURCE + 1 + i));
    }
    return a;
  }
  bool recordTranscript() override { return false; }
  bool withFonts() override { return true; }

  // Paints the view now.
  void paintNow(ChartView* view) {
    RedrawWindow(view->getWindow()->getHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // The chart's data sources, once the binder has made them.
  std::vector<DBChartData*> series(ChartPane* pane, uint32_t lines) {
    std::vector<DBChartData*> out;
    ChartLinesBinder* binder = pane->getBinder();
    for (uint32_t i = 0; i < binder->seriesCount() && binder->getCollection(); ++i) {
      BaseObject* o = binder->getCollection()->next(nullptr);
      for (uint32_t k = 0; k < i && o; ++k) o = binder->getCollection()->next(o);
      if (o) out.push_back(dynamic_cast<DBChartData*>(binder->seriesOf(o->getId())));
    }
    return out.size() == lines ? out : std::vector<DBChartData*>();
  }
  static bool loaded(const std::vector<DBChartData*>& all) {
    if (all.empty()) return false;
    for (DBChartData* d : all)
      for (uint32_t l = 0; l < 4; ++l)
        if (!d || d->index(l)->isLoading()) return false;
    return true;
  }

  void measure(uint32_t chartId, uint32_t lines, const char* what) {
    AMirror* charts = session->mirrorOf<Chart>();
    ASSERT_TRUE(charts);
    ASSERT_TRUE(pump([&] { return charts->isSynced() && charts->find(chartId); }, 60000));
    BaseObject* chart = charts->find(chartId);
    Ptr<PaneRegistry> registry = new PaneRegistry;
    registerStandardPanes(registry);

    auto t0 = std::chrono::steady_clock::now();
    Ptr<IPane> made(registry->createPane(session, top->getWindow(), chart));
    ChartPane* pane = dynamic_cast<ChartPane*>(made.get());
    ASSERT_TRUE(pane) << "no chart pane for the chart";
    show(pane);
    std::vector<DBChartData*> all;
    ASSERT_TRUE(pump([&] { return loaded(all = series(pane, lines)); }, 300000)) << "the values did not load";
    const double loadMs = msSince(t0);
    ChartView* view = pane->getFrame()->getView();
    paintNow(view);
    const double firstMs = msSince(t0);
    uint64_t rows = 0;
    for (DBChartData* d : all) rows += d->rowCount(0);
    ASSERT_GT(pane->getDrawer()->getPlotRect().right, 0) << "the chart was not drawn";

    auto repaints = [&](const std::function<void()>& before) {
      std::vector<double> ms;
      for (uint32_t i = 0; i < RUNS; ++i) {
        if (before) before();
        auto t = std::chrono::steady_clock::now();
        paintNow(view);
        ms.push_back(msSince(t));
      }
      return ms;
    };
    std::vector<double> all_ = repaints(nullptr);
    pane->getFrame()->setInterval(3600);
    paintNow(view);
    std::vector<double> hour = repaints(nullptr);
    // Scroll steps back from the newest hour, each with its repaint.
    std::vector<double> scroll;
    for (uint32_t i = 0; i < RUNS; ++i) {
      auto t = std::chrono::steady_clock::now();
      view->scrollBy(-900);
      paintNow(view);
      scroll.push_back(msSince(t));
    }
    printf("%s: %u lines, %llu raw samples (%u runs, repaints are medians; ms)\n", what, (unsigned)lines,
           (unsigned long long)rows, (unsigned)RUNS);
    printf("  %-52s %9.1f\n", "values of the four tables loaded after opening", loadMs);
    printf("  %-52s %9.1f\n", "first paint after opening", firstMs);
    printf("  %-52s %9.2f (max %.2f)\n", "repaint at \"all\"", median(all_), *std::max_element(all_.begin(), all_.end()));
    printf("  %-52s %9.2f (max %.2f)\n", "repaint at one hour", median(hour), *std::max_element(hour.begin(), hour.end()));
    printf("  %-52s %9.2f (max %.2f)\n", "scroll step with its repaint", median(scroll),
           *std::max_element(scroll.begin(), scroll.end()));
    std::string name = std::string(lines == 1 ? "chart of one line" : "chart of ten lines");
    // The first paint's goal is the year's, the chart of one source of a year of samples.
    if (lines == 1) printGoal((name + ": first paint").c_str(), firstMs, 1000);
    printGoal((name + ": repaint at \"all\"").c_str(), median(all_), 16);
    printGoal((name + ": repaint at one hour").c_str(), median(hour), 16);
    printGoal((name + ": scroll step").c_str(), median(scroll), 16);
    fflush(stdout);
    closePane(pane);
    made = nullptr;
    settle(100);
  }
};

TEST_F(ChartBench, AYearOfSamplesOneLineAndTenLines) {
  measure(YEAR_CHART, 1, "Chart of one data source over a year");
  measure(LINES_CHART, 10, "Chart of ten lines");
}

}  // namespace
