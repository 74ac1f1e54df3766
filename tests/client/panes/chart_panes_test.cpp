// The chart panes over the test server's demo seed on the test's display: the charts tab
// pane with the charts and the data sources (tool bars, columns, rows, the filter by type,
// a chart activated asks the host to open it), the lines of one chart (the chart's own
// order, a new line belongs to the chart), the registrations, and the chart pane itself:
// its lines bound to the chart's data sources, a live line whose right edge stays on the
// newest value the server appends, the frame's choices told to the host and read back,
// "Settings" opening the chart's window, and export in every format of the frame's menu
// through the real Save dialog, each file opened by a standard tool, the PNG the same
// picture as a screenshot of the chart.
#include "tests/client/panes/list_pane_probe.h"
#include "client/charts/chart_frame.h"
#include "client/charts/core/db_chart_data.h"
#include "client/charts/series_binders.h"
#include "client/panes/chart_lines_pane.h"
#include "client/panes/chart_pane.h"
#include "client/panes/charts_pane.h"
#include "client/panes/charts_tab_pane.h"
#include "client/panes/data_sources_pane.h"
#include "model/types/device.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "gui/file_dialogs.h"
#include "gui/tabbedpane.h"
#include "model/types/chart.h"

using namespace panetest;

namespace {

const uint32_t CORE = 5100, UPLINK = 5101;

std::vector<std::vector<uint32_t>> openedWindows;
std::vector<Ptr<ObjectArray>> openedArrays;
void recordOpen(Session*, AMirror*, ObjectArray* objects, IWindow*) {
  std::vector<uint32_t> ids;
  for (const Ptr<BaseObject>& o : objects->objects) ids.push_back(o->getId());
  openedWindows.push_back(ids);
  openedArrays.push_back(objects);
}

class PaneEvents : public EventListener {
public:
  void onEvent(IEvent* event) override {
    PaneEvent* e = static_cast<PaneEvent*>(event);
    objects.push_back(e && e->getObject() ? e->getObject()->getId() : 0xFFFFFFFFu);
  }
  std::vector<uint32_t> objects;
};

class ChartPanesTest : public OnePaneTest<ListPane> {
protected:
  AMirror* charts = nullptr;
  AMirror* lines = nullptr;
  AMirror* sources = nullptr;

  bool withFonts() override { return true; }
  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    charts = session->mirrorOf<Chart>();
    lines = session->mirrorOf<ChartLine>();
    sources = session->mirrorOf<DataSource>();
    ASSERT_TRUE(charts && lines && sources);
    ASSERT_TRUE(pump([&] { return charts->isSynced() && lines->isSynced() && sources->isSynced(); }));
  }
  void TearDown() override {
    PaneOpeners::openObjects = nullptr;
    openedWindows.clear();
    openedArrays.clear();
    releaseFileDialogs();
    OnePaneTest::TearDown();
  }
  Point rowPoint(uint32_t id) {
    TableRow* row = pane->getTable()->rows->rowOf(id);
    EXPECT_TRUE(row);
    if (!row) return Point(0, 0);
    Rect r = pane->getTable()->rowRect(row);
    return Point(r.left + 60, (r.top + r.bottom) / 2);
  }
  // The chart pane of a chart as the registry makes it, shown, its lines loaded.
  ChartPane* openChart(uint32_t id, uint32_t lineCount) {
    Ptr<PaneRegistry> registry = new PaneRegistry;
    registerStandardPanes(registry);
    ChartPane* made = dynamic_cast<ChartPane*>(registry->createPane(session, top->getWindow(), charts->find(id)));
    EXPECT_TRUE(made);
    if (!made) return nullptr;
    showPane(made);
    EXPECT_TRUE(pump([&] { return made->getBinder()->seriesCount() == lineCount && loaded(made); }, 30000));
    return made;
  }
  static bool loaded(ChartPane* p) {
    GraphDrawer* g = p->getDrawer();
    for (uint32_t i = 0; i < g->seriesCount(); ++i) {
      DBChartData* d = dynamic_cast<DBChartData*>(g->seriesData(i));
      if (!d) return false;
      for (uint32_t l = 0; l < 4; ++l)
        if (d->index(l)->isLoading()) return false;
    }
    return g->seriesCount() > 0;
  }
  void paint(ChartView* view) {
    RedrawWindow(view->getWindow()->getHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
};

}  // namespace

TEST_F(ChartPanesTest, TheChartsTabPaneWithChartsAndDataSources) {
  Ptr<ChartsTabPane> tabs(new ChartsTabPane(session, top.get(), nullptr));
  showPane(tabs.get());
  EXPECT_EQ(text(tabs->getTitle()), "Charts");
  ChartsPane* chartsPane = tabs->getChartsPane();
  DataSourcesPane* sourcesPane = tabs->getDataSourcesPane();
  ASSERT_TRUE(chartsPane && sourcesPane);
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(0)), "Charts");
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(1)), "Data Sources");
  closePane(tabs.get());

  openPane(new ChartsPane(session, top.get(), nullptr));
  EXPECT_EQ(pane->getFlags(), 0xCEu);
  EXPECT_EQ(pane->getMirror(), charts);
  EXPECT_EQ(paneCommands(pane), (std::vector<int32_t>{100, 101, 102, 103, 107, 109}));
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Name", 250}, {"Notes", 250}}));
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"Core", "Uplink"}));
  // A double click asks the host to open the chart, not its property window.
  Ptr<PaneEvents> opened = new PaneEvents;
  pane->setOpenListener(opened);
  PaneOpeners::openObjects = &recordOpen;
  click(pane->getTable()->getWindow(), rowPoint(UPLINK), "click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pump([&] { return opened->objects.size() == 1; }, 5000));
  EXPECT_EQ(opened->objects[0], UPLINK);
  EXPECT_TRUE(openedWindows.empty());

  openPane(new DataSourcesPane(session, top.get(), nullptr));
  EXPECT_EQ(pane->getFlags(), 0xEEu);
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{
                                   {"", 32}, {"Name", 250}, {"Type", 80}, {"Last Value", 100}, {"Notes", 250}}));
  // By "Type", which orders by the type's name (builtin, function, snmp oid); one type's
  // sources in the order the table keeps them.
  // The built-in sources are the uplink's two and the round-trip times of the ping services
  // (one a device, in the devices' order).
  std::vector<std::string> expected = {"uplink tx|builtin|48.5 Mbps", "uplink rx|builtin|12.1 Mbps"};
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(devices && pump([&] { return devices->isSynced(); }));
  for (BaseObject* d = devices->next(nullptr); d; d = devices->next(d))
    expected.push_back("ping " + text(d->name) + "|builtin|");
  for (const char* other : {"web response|function|12 ms", "core load|function|37 %", "server temperature|snmp oid|41 C"})
    expected.push_back(other);
  EXPECT_EQ(paneRows(pane), expected);
  chooseFilter(pane, 0, 2);
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 2; }));
}

TEST_F(ChartPanesTest, TheLinesOfOneChartAndANewLineOfIt) {
  openPane(new ChartLinesPane(session, top.get(), charts->find(CORE)));
  EXPECT_EQ(text(pane->getTitle()), "Chart Lines");
  EXPECT_EQ(pane->getFlags(), 0xDFu);
  EXPECT_TRUE(pane->getTable()->rows->isStrictOrdering());
  EXPECT_EQ(paneColumns(pane), (std::vector<std::pair<std::string, int32_t>>{{"", 32}, {"Source", 200}, {"Notes", 250}}));
  EXPECT_EQ(paneRows(pane), (std::vector<std::string>{"web response", "core load"}));
  PaneOpeners::openObjects = &recordOpen;
  pane->addObject();
  ASSERT_EQ(openedArrays.size(), 1u);
  ChartLine* fresh = dynamic_cast<ChartLine*>(openedArrays[0]->objects.front().get());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->getId(), 0xFFFFFFFFu);
  EXPECT_EQ(fresh->chartID, CORE);
  // A line the server adds to the other chart does not show here.
  control("add 75 chartID=5101 sourceID=5004");
  control("add 75 chartID=5100 sourceID=5004");
  ASSERT_TRUE(pump([&] { return paneRows(pane).size() == 3; }));
  EXPECT_EQ(paneRows(pane)[2], "server temperature");
}

TEST_F(ChartPanesTest, Registrations) {
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerStandardPanes(registry);
  EXPECT_TRUE(registry->isListed("Chart"));
  EXPECT_TRUE(registry->isListed("Chart Line"));
  EXPECT_FALSE(registry->isListed("Data Source"));
  BaseObject* root = session->getRootList();
  ASSERT_TRUE(root);
  Ptr<IPane> chartsTab(registry->createPane(session, top->getWindow(), session->getRootList()->find(42)));
  EXPECT_TRUE(dynamic_cast<ChartsTabPane*>(chartsTab.get()));
  Ptr<IPane> sourcesList(registry->createPane(session, top->getWindow(), session->getRootList()->find(41)));
  EXPECT_TRUE(dynamic_cast<DataSourcesPane*>(sourcesList.get()));
  Ptr<IPane> chart(registry->createPane(session, top->getWindow(), charts->find(CORE)));
  ASSERT_TRUE(dynamic_cast<ChartPane*>(chart.get()));
  EXPECT_EQ(text(chart->getTitle()), "Core");
  for (IPane* p : {chartsTab.get(), sourcesList.get(), chart.get()})
    if (IWindow* w = queryAs<IWindow>(p, IID_WINDOW)) w->destroy();
}

TEST_F(ChartPanesTest, AChartPaneFollowsTheServersNewValues) {
  ChartPane* chart = openChart(CORE, 2);
  ASSERT_TRUE(chart);
  GraphDrawer* drawer = chart->getDrawer();
  EXPECT_EQ(text(drawer->seriesData(0)->getName()), "web response");
  EXPECT_EQ(text(drawer->seriesData(1)->getName()), "core load");
  // Styled by the lines: "web response" in 0x0000FF, 1 pt.
  EXPECT_EQ(drawer->seriesStyle(0)->getLineColor(), 0x0000FFu);
  EXPECT_EQ(drawer->seriesStyle(1)->getLineWidth(), 2);
  DBChartData* web = dynamic_cast<DBChartData*>(drawer->seriesData(0));
  ASSERT_TRUE(web);
  EXPECT_EQ(web->rowCount(0), 4320u);
  EXPECT_EQ(web->rowCount(3), 365u);
  ChartFrame* frame = chart->getFrame();
  ChartView* view = frame->getView();
  frame->setInterval(420);
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(1700000000 - 420, 1700000000));
  // The server appends values: the right edge stays on the newest.
  EXPECT_EQ(control("db-append 69 5000 4"), "1700000120");
  ASSERT_TRUE(pump([&] { return web->rowCount(0) == 4324; }));
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(1700000120 - 420, 1700000120));
  EXPECT_TRUE(view->isFollowing());
  // Scrolled back it stays; at the right end it follows again.
  view->getWindow()->sendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_FALSE(view->isFollowing());
  control("db-append 69 5000 2");
  ASSERT_TRUE(pump([&] { return web->rowCount(0) == 4326; }));
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(1700000120 - 420 - 105, 1700000120 - 105));
  view->getWindow()->sendMessage(WM_HSCROLL, SB_RIGHT, 0);
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(1700000180 - 420, 1700000180));
}

TEST_F(ChartPanesTest, TheFramesChoicesAreThePanesSettings) {
  ChartPane* chart = openChart(UPLINK, 2);
  ASSERT_TRUE(chart);
  Ptr<clienttest::EventCounter> told(new clienttest::EventCounter);
  chart->setSettingsListener(told);
  chart->checkSettings();
  EXPECT_EQ(told->fired, 0);
  chart->getFrame()->onMenuCommand(-9);  // legend right
  chart->checkSettings();
  EXPECT_EQ(told->fired, 1);
  chart->checkSettings();
  EXPECT_EQ(told->fired, 1);
  // The timer tells it too, within about a second.
  chart->getFrame()->onMenuCommand(-4);  // no toolbar
  ASSERT_TRUE(pump([&] { return told->fired == 2; }, 5000));
  StringMap::Holder store;
  StringMap::make(store);
  chart->saveSettings(store);
  EXPECT_EQ(store->getInt("legend", 0), 4);
  EXPECT_FALSE(store->getBool("toolbar", true));
  // Read back into another pane of the chart.
  Ptr<ChartPane> other(new ChartPane(session, top.get(), charts->find(UPLINK)));
  other->loadSettings(*store);
  EXPECT_EQ(other->getDrawer()->getLegendPosition(), 4);
  EXPECT_FALSE(other->getFrame()->isToolbarShown());
  if (IWindow* w = other->getContainerWindow()) w->destroy();
  // "Settings": the chart's property window.
  chart->getFrame()->onMenuCommand(-4);
  PaneOpeners::openObjects = &recordOpen;
  chart->getFrame()->getButtons()->clickItem(ChartFrame::BUTTON_SETTINGS);
  ASSERT_EQ(openedWindows.size(), 1u);
  EXPECT_EQ(openedWindows[0], std::vector<uint32_t>{UPLINK});
}

TEST_F(ChartPanesTest, ExportInEveryFormatThroughTheSaveDialog) {
  ChartPane* chart = openChart(CORE, 2);
  ASSERT_TRUE(chart);
  ChartFrame* frame = chart->getFrame();
  ChartView* view = frame->getView();
  frame->setInterval(6 * 3600);
  paint(view);
  settle(300);
  struct Format {
    uint32_t id;
    const char* ext;
    const char* dialog;
  } formats[] = {{1, "bmp", "Save Bitmap"},
                 {2, "jpeg", "Save JPEG"},
                 {3, "png", "Save Portable Network Graphics"},
                 {4, "pdf", "Save Portable Document Format"},
                 {5, "ps", "Save Postscript"},
                 {6, "svg", "Save Scalable Vector Graphics"}};
  ButtonBar* bar = frame->getButtons();
  const Size shown = view->getWindow()->getClientRect().size();
  for (const Format& f : formats) {
    const std::string file = unixPath(std::string("chart-export.") + f.ext);
    ::remove(file.c_str());
    // The "Export" button's menu, the format chosen with the keys. The menu's modal loop
    // holds the test's thread, so the keys come from the background.
    std::string keys;
    for (uint32_t i = 0; i < f.id; ++i) keys += " Down";  // the first Down lights the first entry
    bringToFront(bar->getWindow());
    run("( sleep 1.2; xdotool key" + keys + " Return ) >/dev/null 2>&1 &");
    Rect item = bar->itemRect(ChartFrame::BUTTON_EXPORT);
    click(bar->getWindow(), Point((item.left + item.right) / 2, (item.top + item.bottom) / 2), PACED_CLICK);
    ASSERT_TRUE(pump([&] { return getFileDialogs()->pendingCount() == 1; }, 10000)) << f.ext << ": no Save dialog";
    answerSaveDialog(f.dialog, file);
    ASSERT_TRUE(pump([&] { return getFileDialogs()->pendingCount() == 0 && std::ifstream(file).good(); }, 20000))
        << f.ext << ": nothing written";
    settle(300);
  }
  const std::string w = std::to_string(shown.width), h = std::to_string(shown.height);
  int status = 0;
  for (const char* ext : {"bmp", "jpeg", "png"}) {
    std::string out = run("identify -format '%m %w %h' '" + unixPath(std::string("chart-export.") + ext) + "'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(w + " " + h), std::string::npos) << ext << ": " << out;
  }
  std::string info = run("pdfinfo '" + unixPath("chart-export.pdf") + "'", &status);
  EXPECT_EQ(status, 0) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
  run("pdftoppm -png -r 72 '" + unixPath("chart-export.pdf") + "' '" + unixPath("chart-export-pdf") + "'", &status);
  EXPECT_EQ(status, 0);
  std::string gs = run("gs -q -dNOPAUSE -dBATCH -sDEVICE=png16m -sOutputFile='" + unixPath("chart-export-ps.png") +
                           "' '" + unixPath("chart-export.ps") + "'",
                       &status);
  EXPECT_EQ(status, 0) << gs;
  std::string xml = run("xmllint --noout '" + unixPath("chart-export.svg") + "'", &status);
  EXPECT_EQ(status, 0) << xml;
  run("rsvg-convert -o '" + unixPath("chart-export-svg.png") + "' '" + unixPath("chart-export.svg") + "'", &status);
  EXPECT_EQ(status, 0);
  // The PNG is the chart on screen: a screenshot of the view, pixel for pixel.
  paint(view);
  settle(200);
  Point origin = view->getWindow()->clientToScreen(Point(0, 0));
  run("import -window root -crop " + w + "x" + h + "+" + std::to_string(origin.x) + "+" + std::to_string(origin.y) +
      " +repage '" + unixPath("chart-screen.png") + "'");
  std::string differ = run("compare -metric AE '" + unixPath("chart-export.png") + "' '" + unixPath("chart-screen.png") +
                               "' null: 2>&1",
                           &status);
  EXPECT_EQ(differ, "0") << "pixels that differ between the export and the screen";
}
