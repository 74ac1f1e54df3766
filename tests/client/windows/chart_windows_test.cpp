// The chart, chart line and data source windows over the test server's demo seed on the
// test's display: the chart's name with its lines as "Elements" (none for a new chart),
// the colour a new line takes (the chart's next configured colour, then random ones that a
// seed repeats), a built-in data source's name and unit shown only, the storage estimate
// of keep times (the example of a day, a month, a year and ten years), the "Chart" page of
// one existing data source only, and the link's bit-rate chart over its two data sources.
#include "tests/client/windows/window_peer_fixture.h"
#include "base/random15.h"
#include "client/charts/chart_frame.h"
#include "client/charts/core/chart_storage.h"
#include "client/charts/core/db_chart_data.h"
#include "client/panes/chart_lines_pane.h"
#include "client/widgets/chart_storage_form.h"
#include "client/windows/chart_line_window.h"
#include "client/windows/chart_window.h"
#include "client/windows/data_source_window.h"
#include "client/windows/link_window.h"
#include "gui/tabbedpane.h"
#include "model/types/chart.h"
#include "model/types/config.h"
#include "model/types/netmap.h"
#include "tests/client/panes/list_pane_probe.h"
#include "tests/client/windows/view_rows.h"

using namespace windowtest;
using namespace viewrows;

namespace {

const uint32_t CORE = 5100;
const uint32_t BUILTIN_TX = 5002, FUNCTION_SOURCE = 5000, KEEPS_A_YEAR = 5004;
const uint32_t UPLINK_LINK = 1604;

class ChartWindowsTest : public WindowPeerTest {
protected:
  AMirror* charts = nullptr;
  AMirror* lines = nullptr;
  AMirror* sources = nullptr;

  bool withFonts() override { return true; }
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    charts = session->mirrorOf<Chart>();
    lines = session->mirrorOf<ChartLine>();
    sources = session->mirrorOf<DataSource>();
    ASSERT_TRUE(charts && lines && sources);
    ASSERT_TRUE(pump([&] { return charts->isSynced() && lines->isSynced() && sources->isSynced(); }));
  }
  std::vector<std::string> rows(ObjectWindow* w) { return rowsOf(w->getForm()->getViewGroup()); }
  // A new line of the chart, in its window.
  ChartLineWindow* newLineOf(uint32_t chart) {
    Ptr<BaseObject> fresh(lines->create());
    static_cast<ChartLine*>(fresh.get())->chartID = chart;
    Ptr<ObjectArray> array(new ObjectArray(fresh));
    ChartLineWindow* w = dynamic_cast<ChartLineWindow*>(opener->open(lines, array, top.get()));
    if (w) settle(100);
    return w;
  }
};

}  // namespace

TEST_F(ChartWindowsTest, AChartWithItsLines) {
  ChartWindow* w = open<ChartWindow>(charts, {CORE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Core - Chart");
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  EXPECT_FALSE(w->getForm()->getTabbedPane());
  ChartLinesPane* elements = w->getLinesPane();
  ASSERT_TRUE(elements);
  elements->getTable()->rows->rebuildIfPending();
  EXPECT_EQ(paneRows(elements), (std::vector<std::string>{"web response", "core load"}));
  // A new chart has no lines yet.
  ChartWindow* fresh = open<ChartWindow>(charts, {});
  ASSERT_TRUE(fresh);
  Ptr<ObjectWindow> holdFresh(fresh);
  EXPECT_FALSE(fresh->getLinesPane());
  EXPECT_EQ(rows(fresh), std::vector<std::string>{"Name"});
}

TEST_F(ChartWindowsTest, ANewLineTakesItsChartsNextColour) {
  Config* config = session->getConfig();
  ASSERT_TRUE(config);
  const vector<uint32_t> configured = config->chartLineColors;
  ASSERT_GE(configured.size(), 3u);
  // "Core" has two lines: the third colour, for line and fill.
  ChartLineWindow* w = newLineOf(CORE);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ChartLine* line = static_cast<ChartLine*>(w->getWorkingCopy());
  EXPECT_EQ(line->lineColor, configured[2]);
  EXPECT_EQ(line->fillColor, configured[2]);
  EXPECT_EQ(rows(w), (std::vector<std::string>{"Source", "Line Style", "Line Color", "Line Opacity", "Fill Color",
                                               "Fill Opacity"}));
  w->close();
  // A chart without lines: the first colour.
  ChartLineWindow* first = newLineOf(7777);
  ASSERT_TRUE(first);
  Ptr<ObjectWindow> holdFirst(first);
  EXPECT_EQ(static_cast<ChartLine*>(first->getWorkingCopy())->lineColor, configured[0]);
  first->close();
  // More lines than colours: a random one, the same for the same seed.
  config->chartLineColors = vector<uint32_t>{configured[0]};
  seedRandom15(1);
  ChartLineWindow* random = newLineOf(CORE);
  ASSERT_TRUE(random);
  Ptr<ObjectWindow> holdRandom(random);
  EXPECT_EQ(static_cast<ChartLine*>(random->getWorkingCopy())->lineColor, 0x2923BEu);
  EXPECT_EQ(static_cast<ChartLine*>(random->getWorkingCopy())->fillColor, 0x2923BEu);
  random->close();
  config->chartLineColors = configured;
  // An existing line keeps its colours.
  ChartLineWindow* existing = open<ChartLineWindow>(lines, {5200});
  ASSERT_TRUE(existing);
  Ptr<ObjectWindow> holdExisting(existing);
  EXPECT_EQ(static_cast<ChartLine*>(existing->getWorkingCopy())->lineColor, 0x0000FFu);
}

TEST_F(ChartWindowsTest, BuiltInDataSourcesAreShownOnly) {
  DataSourceWindow* builtIn = open<DataSourceWindow>(sources, {BUILTIN_TX});
  ASSERT_TRUE(builtIn);
  Ptr<ObjectWindow> hold(builtIn);
  EXPECT_TRUE(builtIn->isBuiltIn());
  EXPECT_FALSE(builtIn->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  std::vector<std::string> shown = rows(builtIn);
  EXPECT_TRUE(dynamic_cast<InfoView*>(viewNamed(builtIn->getForm()->getViewGroup(), "Name")));
  EXPECT_TRUE(dynamic_cast<InfoView*>(viewNamed(builtIn->getForm()->getViewGroup(), "Unit")));
  for (const char* absent : {"Device", "Code", "Interval"})
    EXPECT_EQ(std::count(shown.begin(), shown.end(), absent), 0) << absent;
  // A function's source: everything editable.
  DataSourceWindow* function = open<DataSourceWindow>(sources, {FUNCTION_SOURCE});
  ASSERT_TRUE(function);
  Ptr<ObjectWindow> holdFunction(function);
  EXPECT_FALSE(function->isBuiltIn());
  ViewGroup* group = function->getForm()->getViewGroup();
  EXPECT_TRUE(dynamic_cast<EditView*>(viewNamed(group, "Name")));
  for (const char* present : {"Device", "Code", "Interval", "Last Value Time", "Last Value",
                              "Raw Value Keep Time", "1 Day Value Keep Time", "Approximate Storage Size"})
    EXPECT_TRUE(viewNamed(group, present)) << present;
}

TEST_F(ChartWindowsTest, TheStorageEstimateOfKeepTimes) {
  // A day of raw values, a month of 10-minute ones, a year of 2-hour ones and ten years of
  // daily ones: 25 * (8640 + 4320 + 4380 + 3650) bytes.
  DataSourceWindow* w = open<DataSourceWindow>(sources, {KEEPS_A_YEAR});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(w->getStorage());
  EXPECT_EQ(w->getStorage()->getSize(), 524750u);
  EXPECT_EQ(text(w->getStorage()->getSizeText()), "512.4 kB");
  // A source of keep times 0 counts the server configuration's defaults.
  DataSourceWindow* defaults = open<DataSourceWindow>(sources, {FUNCTION_SOURCE});
  ASSERT_TRUE(defaults);
  Ptr<ObjectWindow> holdDefaults(defaults);
  Config* config = session->getConfig();
  uint32_t keep[4] = {config->chartValueKeepTimeRaw, config->chartValueKeepTime10min, config->chartValueKeepTime2hour,
                      config->chartValueKeepTime1day};
  EXPECT_EQ(defaults->getStorage()->getSize(), chartStorageEstimate(keep, nullptr));
}

TEST_F(ChartWindowsTest, TheChartPageOfOneExistingSource) {
  DataSourceWindow* w = open<DataSourceWindow>(sources, {FUNCTION_SOURCE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->getTabCount(), 2);
  EXPECT_EQ(text(tabs->getTitle(1)), "Chart");
  ASSERT_TRUE(w->getChartFrame());
  EXPECT_FALSE(w->getChartFrame()->getButtons()->findItem(ChartFrame::BUTTON_SETTINGS));
  ChartDrawer* drawer = w->getChartDrawer();
  ASSERT_EQ(drawer->seriesCount(), 1u);
  DBChartData* values = dynamic_cast<DBChartData*>(drawer->seriesData(0));
  ASSERT_TRUE(values);
  ASSERT_TRUE(pump([&] { return values->rowCount(0) == 4320; }, 20000));
  EXPECT_EQ(text(values->getName()), "web response");
  // A new source, and several: no "Chart" page.
  DataSourceWindow* fresh = open<DataSourceWindow>(sources, {});
  ASSERT_TRUE(fresh);
  Ptr<ObjectWindow> holdFresh(fresh);
  EXPECT_FALSE(fresh->getChartFrame());
  EXPECT_EQ(fresh->getForm()->getTabbedPane()->getTabCount(), 1);
  // (The window of 5000 is still open: the opener would raise it for a list led by 5000.)
  DataSourceWindow* several = open<DataSourceWindow>(sources, {5001, 5000});
  ASSERT_TRUE(several);
  Ptr<ObjectWindow> holdSeveral(several);
  EXPECT_FALSE(several->getChartFrame());
}

TEST_F(ChartWindowsTest, TheLinksBitRateChart) {
  AMirror* links = session->mirrorOf<Link>();
  ASSERT_TRUE(links && pump([&] { return links->isSynced(); }));
  LinkWindow* w = open<LinkWindow>(links, {UPLINK_LINK});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  ASSERT_TRUE(w->getChartFrame());
  ChartDrawer* drawer = w->getChartDrawer();
  ASSERT_EQ(drawer->seriesCount(), 2u);
  DBChartData* tx = dynamic_cast<DBChartData*>(drawer->seriesData(0));
  DBChartData* rx = dynamic_cast<DBChartData*>(drawer->seriesData(1));
  ASSERT_TRUE(tx && rx);
  ASSERT_TRUE(pump([&] { return tx->rowCount(0) == 4320 && rx->rowCount(3) == 365 && text(rx->getName()) == "uplink rx"; },
                   20000));
  EXPECT_EQ(text(tx->getName()), "uplink tx");
  EXPECT_EQ(text(tx->getUnit()), "bps");
  // On its page the chart shows the link's data, once the window is large enough for a
  // plot beside its legend (the window opens at the size of its first page's rows).
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  tabs->select(1);
  Rect larger(w->getWindow()->getRect().topLeft(), Size(700, 500));
  w->getWindow()->setRect(nullptr, &larger, 0);
  settle(300);
  RedrawWindow(w->getChartFrame()->getView()->getWindow()->getHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(drawer->getVisibleX().second, 1700000000);
}
