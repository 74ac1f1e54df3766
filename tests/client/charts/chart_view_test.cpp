// Charts on screen over a connected session (in-process connection) whose configuration
// gives the colours and the font: the view scrolling an interval through ten hours of
// samples (the scroll bar's range, page and position, following the newest sample, the
// wheel and the bar's arrows, a live series at the right edge), the frame's toolbar (with
// and without "Settings"), its slider, presets and typed intervals, the context menu and
// its commands, settings kept and read back (and clamped when a store holds nonsense), and
// the picture: a column of many samples reduced to its four points paints exactly the
// pixels that painting every sample paints, and ten lines with their areas laid on by the
// canvas in one pass paint the pixels of the toolkit's groups and masks.
#include "client/charts/cairo_series_canvas.h"
#include "tests/gui/client_pixels.h"
#include "client/charts/core/area_coverage.h"
#include "client/charts/chart_frame.h"
#include "client/charts/core/series_painter.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/layout.h"
#include "gui/toplevel.h"
#include "gui/trackbar.h"
#include "tests/client/charts/chart_session_fixture.h"
#include "tests/model/capture.h"
#include <cstdlib>
#include <commctrl.h>
#include <cmath>
#include <cstring>
#include <random>

using namespace charttest;
using clienttest::text;

namespace {

const double T0 = 1700000000;

class ChartViews : public ChartSession {
protected:
  Ptr<TopWindow> top;
  Ptr<ChartDrawer> drawer;
  Ptr<LocalChartData> rate;

  void SetUp() override {
    ChartSession::SetUp();
    drawer = new ChartDrawer(session);
    rate = new LocalChartData("rate", "bps", ChartPair::none());
    StreamCapture quiet(cout);
    // Ten hours, a sample a minute.
    for (int i = 0; i <= 600; ++i) rate->add(T0 + 60 * i, 100 + (i % 30));
    drawer->addSeries(rate, newSeriesStyle(0x0000FF, 50, 0xFFFFFFFFu));
    Size size(640, 400);
    top = newTopWindow(nullptr, string("chart"), nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    ChartSession::TearDown();
  }
  void showIn(IBase* content) {
    top->setCenter(content);
    Rect at(30, 30, 670, 430);
    top->getWindow()->setRect(nullptr, &at, 0);
    top->getWindow()->show(true);
    top->getWindow()->layout();
    top->getWindow()->update();
  }
  void paint(ChartView* view) { RedrawWindow(view->getWindow()->getHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  SCROLLINFO bar(ChartView* view) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view->getWindow()->getHandle(), SB_HORZ, &info);
    return info;
  }
};

}  // namespace

TEST_F(ChartViews, AnHourOfTenHoursFollowsAndScrolls) {
  Ptr<ChartView> view(new ChartView(top, drawer, Size(0, 0)));
  showIn(view);
  // "all" at first: no scroll bar, the drawer shows every sample.
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair::none());
  EXPECT_EQ(drawer->getVisibleX().first, T0);
  view->setInterval(3600);
  paint(view);
  SCROLLINFO info = bar(view);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 35999);
  EXPECT_EQ(info.nPage, 3600u);
  EXPECT_EQ(info.nPos, 32400);
  EXPECT_TRUE(view->isFollowing());
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0 + 32400, T0 + 36000));
  // A live series: the right edge stays on the newest sample.
  {
    StreamCapture quiet(cout);
    rate->add(T0 + 36060, 500);
  }
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0 + 32460, T0 + 36060));
  // The wheel away from the operator: a quarter interval back, following stops; new
  // samples no longer move the view.
  view->getWindow()->sendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(100, 100));
  EXPECT_FALSE(view->isFollowing());
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0 + 31560, T0 + 35160));
  {
    StreamCapture quiet(cout);
    rate->add(T0 + 36120, 90);
  }
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0 + 31560, T0 + 35160));
  EXPECT_EQ(bar(view).nPos, 31560);
  // The bar's left arrow: a line (900 s) back; its far right end: following again.
  view->getWindow()->sendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0 + 30660, T0 + 34260));
  view->getWindow()->sendMessage(WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_TRUE(view->isFollowing());
  paint(view);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0 + 32520, T0 + 36120));
  // The thumb dragged to the start.
  view->getWindow()->sendMessage(WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0, T0 + 3600));
  // The bar hidden: the view keeps its interval.
  view->showScrollbar(false);
  paint(view);
  EXPECT_EQ(bar(view).nMax, 0);
  EXPECT_EQ(drawer->getFixedX(), ChartPair(T0, T0 + 3600));
}

namespace {

// The pixels a window's DC reads from what the window has drawn.
std::vector<uint32_t> canvasPixels(HWND canvas) { return clientPixels(canvas); }

}  // namespace

// The window system makes a paint message only when no input waits, so a view that merely
// invalidated itself on each arrow click shows its old picture for as long as clicks keep
// coming faster than it paints. Each scroll by the bar or the wheel is painted before the
// message returns: nothing is left to paint, and the view shows what a whole repaint of the
// new state shows.
TEST_F(ChartViews, EachScrollStepIsPaintedBeforeTheNextInput) {
  // Samples without a period that a step could match.
  Ptr<ChartDrawer> uneven(new ChartDrawer(session));
  Ptr<LocalChartData> values(new LocalChartData("uneven", "bps", ChartPair::none()));
  {
    StreamCapture quiet(cout);
    for (int i = 0; i <= 600; ++i) values->add(T0 + 60 * i, 100 + (i * i) % 211);
  }
  uneven->addSeries(values, newSeriesStyle(0x0000FF, 50, 0xFFFFFFFFu));
  Ptr<ChartView> view(new ChartView(top, uneven, Size(0, 0)));
  showIn(view);
  view->setInterval(3600);
  paint(view);
  HWND canvas = view->getWindow()->getHandle();
  ASSERT_TRUE(view->isFollowing());
  struct Step {
    const char* what;
    UINT message;
    WPARAM wParam;
    int64_t position;  // the left end afterwards, seconds from the first sample
  } steps[] = {
      {"wheel away", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 31500},
      {"left arrow", WM_HSCROLL, SB_LINELEFT, 30600},
      {"page left", WM_HSCROLL, SB_PAGELEFT, 27000},
      {"far left", WM_HSCROLL, SB_LEFT, 0},
      {"page right", WM_HSCROLL, SB_PAGERIGHT, 3600},
      {"right arrow", WM_HSCROLL, SB_LINERIGHT, 4500},
      {"wheel towards", WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-120), 5400},
      {"far right", WM_HSCROLL, SB_RIGHT, 32400},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<uint32_t> before = canvasPixels(canvas);
    view->getWindow()->sendMessage(step.message, step.wParam, MAKELPARAM(100, 100));
    EXPECT_EQ(view->getScroll().getPosition(), step.position);
    EXPECT_FALSE(GetUpdateRect(canvas, nullptr, FALSE)) << "a paint is left pending";
    std::vector<uint32_t> shown = canvasPixels(canvas);
    EXPECT_TRUE(!shown.empty() && shown != before) << "the old picture still shows";
    paint(view);
    EXPECT_TRUE(shown == canvasPixels(canvas)) << "not the picture a repaint gives";
  }
  EXPECT_TRUE(view->isFollowing());
}

TEST_F(ChartViews, AViewWithoutDataKeepsItsState) {
  Ptr<ChartDrawer> empty(new ChartDrawer(session));
  Ptr<LocalChartData> none(new LocalChartData("none", "bps", ChartPair::none()));
  empty->addSeries(none, newSeriesStyle(0x00FF00, 50, 0xFFFFFFFFu));
  Ptr<ChartView> view(new ChartView(top, empty, Size(0, 0)));
  showIn(view);
  view->setInterval(600);
  paint(view);
  EXPECT_EQ(empty->getFixedX(), ChartPair::none());
  EXPECT_EQ(view->getScroll().getTotal(), 0);
  // The wheel moves nothing there.
  view->getWindow()->sendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(10, 10));
  EXPECT_EQ(empty->getFixedX(), ChartPair::none());
}

TEST_F(ChartViews, TheRightButtonAsksForTheMenu) {
  Ptr<ChartView> view(new ChartView(top, drawer, Size(0, 0)));
  showIn(view);
  Ptr<clienttest::EventCounter> asked(new clienttest::EventCounter);
  Ptr<IBase> sub(subscribe(view->getMenuRequests(), asked));
  view->getWindow()->sendMessage(WM_RBUTTONUP, 0, MAKELPARAM(50, 50));
  EXPECT_EQ(asked->fired, 1);
  // The pointer goes to the drawer.
  view->getWindow()->sendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(70, 80));
  EXPECT_EQ(drawer->getPointer().x, 70);
  EXPECT_EQ(drawer->getPointer().y, 80);
}

TEST_F(ChartViews, TheFramesToolbarSliderPresetsAndTypedIntervals) {
  int settingsAsked = 0;
  Ptr<ChartFrame> frame(new ChartFrame(top, drawer, [&settingsAsked] { ++settingsAsked; }));
  showIn(frame);
  ButtonBar* bar = frame->getButtons();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(bar->findItem(ChartFrame::BUTTON_SETTINGS));
  ASSERT_TRUE(bar->findItem(ChartFrame::BUTTON_EXPORT));
  bar->clickItem(ChartFrame::BUTTON_SETTINGS);
  EXPECT_EQ(settingsAsked, 1);
  // "all" at first.
  EXPECT_TRUE(frame->getView()->getScroll().showsAll());
  EXPECT_EQ(text(frame->getPresetBox()->getText()), "all");
  EXPECT_EQ(frame->getZoomBar()->getWindow()->sendMessage(TBM_GETPOS, 0, 0), 200);
  // The slider left at 100: about 29394 s, shown in the box.
  // The bar reports a new position when it is drawn with it (or let go after a drag).
  frame->getZoomBar()->getWindow()->sendMessage(TBM_SETPOS, TRUE, 100);
  frame->getZoomBar()->getWindow()->update();
  EXPECT_EQ(frame->getZoomBar()->getPosition(), 100u);
  EXPECT_NEAR(frame->getView()->getInterval(), 29394, 30);
  EXPECT_EQ(text(frame->getPresetBox()->getText()), text(chartIntervalText(frame->getView()->getInterval())));
  // A preset chosen: the slider follows.
  frame->getPresetBox()->select(3600);
  frame->onPresetChosen(nullptr);
  EXPECT_EQ(frame->getView()->getInterval(), 3600);
  EXPECT_EQ(frame->getZoomBar()->getWindow()->sendMessage(TBM_GETPOS, 0, 0), (LRESULT)chartZoomOfInterval(3600));
  // Typed: "00:07:00" is 420 s and position 46; a text that is no interval changes nothing.
  frame->getPresetBox()->setText("00:07:00");
  frame->onPresetTyped(nullptr);
  EXPECT_EQ(frame->getView()->getInterval(), 420);
  EXPECT_EQ(frame->getZoomBar()->getWindow()->sendMessage(TBM_GETPOS, 0, 0), 46);
  frame->getPresetBox()->setText("soon");
  frame->onPresetTyped(nullptr);
  EXPECT_EQ(frame->getView()->getInterval(), 420);
  // The toolbar hidden and shown again.
  frame->hideToolbar();
  EXPECT_FALSE(frame->getButtons());
  frame->showToolbar();
  ASSERT_TRUE(frame->getButtons());
  EXPECT_EQ(text(frame->getPresetBox()->getText()), "00:07:00");
}

TEST_F(ChartViews, AFrameWithoutSettingsHasNoSettingsButton) {
  Ptr<ChartFrame> frame(new ChartFrame(top, drawer, ChartFrame::SettingsCallback()));
  showIn(frame);
  ASSERT_TRUE(frame->getButtons());
  EXPECT_FALSE(frame->getButtons()->findItem(ChartFrame::BUTTON_SETTINGS));
  EXPECT_TRUE(frame->getButtons()->findItem(ChartFrame::BUTTON_EXPORT));
}

TEST_F(ChartViews, TheContextMenuAndItsCommands) {
  Ptr<ChartFrame> frame(new ChartFrame(top, drawer, ChartFrame::SettingsCallback()));
  showIn(frame);
  IMenu* menu = frame->buildMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->count(), 4);  // Legend, Scale, Toolbar, Scrollbar
  // Legend: -5 hidden to -9 right.
  frame->onMenuCommand(-9);
  EXPECT_EQ(drawer->getLegendPosition(), 4);
  frame->onMenuCommand(-5);
  EXPECT_EQ(drawer->getLegendPosition(), 0);
  frame->onMenuCommand(-7);
  EXPECT_EQ(drawer->getLegendPosition(), 2);
  // A preset from "Scale" is logged and shown.
  StreamCapture capture(cout);
  frame->onMenuCommand(7200);
  EXPECT_NE(capture.text().find("ChartFrame: id: 7200"), std::string::npos);
  EXPECT_EQ(frame->getView()->getInterval(), 7200);
  EXPECT_EQ(text(frame->getPresetBox()->getText()), "02:00:00");
  frame->onMenuCommand(-1);
  EXPECT_TRUE(frame->getView()->getScroll().showsAll());
  frame->onMenuCommand(-10);
  EXPECT_FALSE(frame->getView()->isScrollbarShown());
  frame->onMenuCommand(-4);
  EXPECT_FALSE(frame->isToolbarShown());
  frame->onMenuCommand(0);  // nothing
  frame->onMenuCommand(-4);
  EXPECT_TRUE(frame->isToolbarShown());
}

TEST_F(ChartViews, SettingsAreKeptAndReadBackClamped) {
  Ptr<ChartFrame> frame(new ChartFrame(top, drawer, ChartFrame::SettingsCallback()));
  showIn(frame);
  frame->setInterval(900);
  frame->onMenuCommand(-10);  // no scroll bar
  frame->onMenuCommand(-4);   // no toolbar
  frame->onMenuCommand(-8);   // legend left
  StringMap::Holder store;
  StringMap::make(store);
  frame->saveSettings(store);
  EXPECT_EQ(store->getDouble("interval", 0), 900);
  EXPECT_FALSE(store->getBool("toolbar", true));
  EXPECT_FALSE(store->getBool("scrollbar", true));
  EXPECT_EQ(store->getInt("legend", 0), 3);

  Ptr<ChartDrawer> other(new ChartDrawer(session));
  Ptr<ChartFrame> again(new ChartFrame(top, other, ChartFrame::SettingsCallback()));
  again->loadSettings(*store);
  EXPECT_EQ(again->getView()->getInterval(), 900);
  EXPECT_FALSE(again->isToolbarShown());
  EXPECT_FALSE(again->getView()->isScrollbarShown());
  EXPECT_EQ(other->getLegendPosition(), 3);
  // A hand-edited store: nonsense is clamped, missing keys keep what is shown.
  struct Case {
    double interval;
    int32_t legend;
    double expectedInterval;
    int32_t expectedLegend;
  } cases[] = {
      {std::nan(""), 77, CHART_MAX, 4}, {-60, -1, CHART_MAX, 4}, {1e300, 1, 86400000.0, 1}, {0, 0, CHART_MAX, 0}};
  for (const Case& c : cases) {
    StringMap::Holder bad;
    StringMap::make(bad);
    StringMap::set(bad, "interval", c.interval);
    StringMap::set(bad, "legend", c.legend);
    again->loadSettings(*bad);
    EXPECT_EQ(again->getView()->getInterval(), c.expectedInterval) << c.interval;
    EXPECT_EQ(other->getLegendPosition(), c.expectedLegend) << c.legend;
    EXPECT_FALSE(again->isToolbarShown());
  }
  // A store without the keys.
  StringMap::Holder blank;
  StringMap::make(blank);
  again->setInterval(600);
  again->loadSettings(*blank);
  EXPECT_EQ(again->getView()->getInterval(), 600);
}

// The picture of a column of many samples: the painter hands the canvas a column's first,
// topmost, bottommost and last point; stroked with the toolkit's round joins and caps and
// filled down to the bottom, that is exactly the picture of every sample's point.
namespace {

struct CairoRuns : SeriesCanvas {
  cairo_t* cr;
  int width;
  explicit CairoRuns(cairo_t* c, int w = 1) : cr(c), width(w) {}
  void moveTo(int32_t x, int32_t y) override { cairo_move_to(cr, x, y); }
  void lineTo(int32_t x, int32_t y) override { cairo_line_to(cr, x, y); }
  void fillRun(int32_t startX, int32_t endX, int32_t bottom) override {
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
    cairo_stroke_preserve(cr);
    cairo_line_to(cr, endX, bottom);
    cairo_line_to(cr, startX, bottom);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 0, 0, 0.2);
    cairo_fill(cr);
  }
  void dropRun() override { cairo_new_path(cr); }
};

// Every sample's point, as the graph drawer's text has it (no gaps in these series).
void paintEveryPoint(cairo_t* cr, const std::vector<ChartPair>& samples, double xmin, double ymin, double xscale,
                     double yscale, int width = 1) {
  SeriesPainter pixels(nullptr, 20, 280, xscale, yscale);
  bool first = true;
  int32_t startX = 0, endX = 0;
  for (const ChartPair& s : samples) {
    int32_t x = pixels.pixelX(s.first - xmin), y = pixels.pixelY(s.second - ymin);
    if (first) {
      cairo_move_to(cr, x, y);
      startX = x;
      first = false;
    } else {
      cairo_line_to(cr, x, y);
    }
    endX = x;
  }
  CairoRuns(cr, width).fillRun(startX, endX, 280);
}

// A random walk of n samples, one a unit of x, by steps of up to `step` up or down, with a
// spike now and then; as local chart data and as the list of its samples, with their
// lowest and highest value.
struct Walk {
  Ptr<LocalChartData> data;
  std::vector<ChartPair> samples;
  double low, high;
};

Walk randomWalk(std::mt19937& rng, int n, int step) {
  Walk w;
  w.data = new LocalChartData("d", "u", ChartPair::none());
  double y = 50;
  {
    StreamCapture quiet(cout);
    for (int i = 0; i < n; ++i) {
      y += (int)(rng() % (2 * step + 1)) - step;
      if (rng() % 97 == 0) y += (int)(rng() % 400) - 200;
      w.samples.push_back(ChartPair(i, y));
      w.data->add(i, y);
    }
  }
  w.low = w.high = w.samples[0].second;
  for (const ChartPair& s : w.samples) w.low = std::min(w.low, s.second), w.high = std::max(w.high, s.second);
  return w;
}

}  // namespace

TEST_F(ChartViews, ReducedColumnsPaintTheSamePixelsAsEverySample) {
  std::mt19937 rng(17);
  for (int round = 0; round < 12; ++round) {
    // Up to 200 samples a column, walking up and down, with spikes.
    const int n = 2000 + round * 3000;
    Walk walk = randomWalk(rng, n, 10);
    Ptr<LocalChartData> d = walk.data;
    const std::vector<ChartPair>& samples = walk.samples;
    const double low = walk.low, high = walk.high;
    const double xscale = 560.0 / (n - 1), yscale = 260.0 / (high - low);
    Canvas reduced(600, 300), every(600, 300);
    reduced.fill(RGB(255, 255, 255));
    every.fill(RGB(255, 255, 255));
    for (Canvas* c : {&reduced, &every}) cairo_translate(c->cr, 0.5, 0.5);
    CairoRuns runs(reduced.cr);
    SeriesPainter painter(&runs, 20, 280, xscale, yscale);
    paintSeries(d, 0, n - 1, low, painter);
    paintEveryPoint(every.cr, samples, 0, low, xscale, yscale);
    cairo_surface_flush(reduced.surface);
    cairo_surface_flush(every.surface);
    // The same picture, but for the rasteriser's rounding where the paths split differently:
    // a channel value one or two levels apart. A lost extreme or sample leaves a whole
    // stroke (about a hundred levels) missing.
    const int stride = cairo_image_surface_get_stride(reduced.surface);
    const unsigned char* a = cairo_image_surface_get_data(reduced.surface);
    const unsigned char* b = cairo_image_surface_get_data(every.surface);
    int worst = 0, differing = 0;
    for (int i = 0; i < stride * 300; ++i) {
      int d = std::abs((int)a[i] - (int)b[i]);
      worst = std::max(worst, d);
      if (d) ++differing;
    }
    EXPECT_LE(worst, 2) << "round " << round << ": the pictures differ (" << differing << " bytes)";
  }
}

// The graph drawer's own canvas draws a column of many samples as a bar of the line's width:
// the picture of every sample's point but for the bar's square ends, where the stroke's are
// round (a part of one pixel at each end of a column), whatever the line's width and
// however dense or sparse the samples.
TEST_F(ChartViews, BarsOfDenseColumnsPaintThePictureOfEverySample) {
  std::mt19937 rng(23);
  for (int round = 0; round < 8; ++round) {
    const int width = 1 + round % 2;
    // From a few samples a column to hundreds, noisy, with spikes.
    const int n = 300 + round * round * 4000;
    Walk walk = randomWalk(rng, n, 20);
    Ptr<LocalChartData> d = walk.data;
    const std::vector<ChartPair>& samples = walk.samples;
    const double low = walk.low, high = walk.high;
    const double xscale = 560.0 / (n - 1), yscale = 260.0 / (high - low);
    Canvas bars(600, 300), every(600, 300);
    bars.fill(RGB(255, 255, 255));
    every.fill(RGB(255, 255, 255));
    for (Canvas* c : {&bars, &every}) cairo_translate(c->cr, 0.5, 0.5);
    Ptr<SeriesStyle> style(new SeriesStyle(0x0000FF, width, 50, 0x0000FF, 20, 0x0000FF));
    CairoSeriesCanvas canvas(bars.cr, style);
    SeriesPainter painter(&canvas, 20, 280, xscale, yscale);
    paintSeries(d, 0, n - 1, low, painter);
    paintEveryPoint(every.cr, samples, 0, low, xscale, yscale, width);
    cairo_surface_flush(bars.surface);
    cairo_surface_flush(every.surface);
    const int stride = cairo_image_surface_get_stride(bars.surface);
    const unsigned char* a = cairo_image_surface_get_data(bars.surface);
    const unsigned char* b = cairo_image_surface_get_data(every.surface);
    int worst = 0, differing = 0, inked = 0;
    for (int i = 0; i < stride * 300; ++i) {
      int diff = std::abs((int)a[i] - (int)b[i]);
      worst = std::max(worst, diff);
      if (diff > 2) ++differing;
      if (b[i] != 255) ++inked;
    }
    // A bar's square end against the stroke's round one: part of a pixel's ink, a third
    // of the line's at most (half of it at width 2), on the few pixels at the columns'
    // ends. A bar or link left out would leave the line's whole ink (about 127 levels).
    EXPECT_LE(worst, 64) << "round " << round << ", width " << width << ": " << differing << " bytes differ";
    EXPECT_LE(differing * 20, inked) << "round " << round << ", width " << width << ": worst " << worst;
  }
}

// The area under a line through its exact pixel coverage against the toolkit's filled
// path of the same points: the same mask but for the rasteriser's own rounding.
TEST_F(ChartViews, TheAreaByCoverageIsTheFilledPath) {
  std::mt19937 rng(31);
  for (int round = 0; round < 20; ++round) {
    const int32_t width = 300, height = 200;
    cairo_surface_t* path = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_surface_t* exact = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    // Pixel centres, up to four heights a column, now and then below the base.
    std::vector<AreaPoint> points;
    const double base = 120.5 + (round % 3) * 30;
    for (int32_t x = 10 + round; x < 290; x += 1 + (int32_t)(rng() % (round % 4 + 1))) {
      const int heights = 1 + (int)(rng() % 4);
      for (int k = 0; k < heights; ++k) points.push_back({x + 0.5, 0.5 + (double)(rng() % 190)});
    }
    cairo_t* cr = cairo_create(path);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (const AreaPoint& p : points) cairo_line_to(cr, p.x, p.y);
    cairo_line_to(cr, points.back().x, base);
    cairo_line_to(cr, points[0].x, base);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(path);
    cairo_surface_flush(exact);
    AreaCoverage coverage(cairo_image_surface_get_data(exact), cairo_image_surface_get_stride(exact), width, height);
    coverage.fill(points.data(), (uint32_t)points.size(), base);
    const int stride = cairo_image_surface_get_stride(path);
    const unsigned char* a = cairo_image_surface_get_data(path);
    const unsigned char* b = cairo_image_surface_get_data(exact);
    int worst = 0, differing = 0, covered = 0;
    for (int i = 0; i < stride * height; ++i) {
      int diff = std::abs((int)a[i] - (int)b[i]);
      worst = std::max(worst, diff);
      if (diff > 2) ++differing;
      if (a[i]) ++covered;
    }
    // The toolkit samples a pixel at 15 heights: its coverage is within half a step (about
    // 9 levels) of the exact one, and mostly equal.
    EXPECT_LE(worst, 10) << "round " << round << ": " << differing << " pixels differ";
    EXPECT_LE(differing * 50, covered) << "round " << round << ": worst " << worst;
    cairo_surface_destroy(path);
    cairo_surface_destroy(exact);
  }
}

// The canvas lays each line and the area under it on itself, in one pass over their pixels
// (the line drawn whole into a layer, the area by its coverage column by column), where a
// document gets a group of the whole clip for the line and the toolkit's mask for the area:
// on charts of ten lines whose dense columns (bars), links and areas overlap each other, at
// line opacities under and at 100 and fill opacities from none to past 100, the same picture to
// the bit, whatever the line's width, the drawing's origin (a graph's band lower in the
// window) and its clip (one rectangle, two, or one off the pixel grid, which the toolkit
// lays on as before).
TEST_F(ChartViews, TenLinesLaidOnInOnePassPaintThePictureOfGroupsAndMasks) {
  enum Clip { NONE, ONE, TWO, OFF_GRID };
  struct Case {
    int width;
    double originY;
    Clip clip;
    int32_t surfaceWidth;
  } cases[] = {{1, 0, NONE, 640}, {2, 0, NONE, 637}, {3, 0, ONE, 640}, {1, 37, ONE, 641},
               {2, 37, TWO, 640}, {1, 0, TWO, 643},  {0, 0, NONE, 640}, {1, 0, OFF_GRID, 640}};
  std::mt19937 rng(41);
  for (const Case& c : cases) {
    const int32_t W = c.surfaceWidth, H = 400;
    cairo_surface_t* blended = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_surface_t* grouped = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    std::vector<Walk> walks;
    std::vector<Ptr<SeriesStyle>> styles;
    for (int line = 0; line < 10; ++line) {
      // From a few samples a column to hundreds: links between sparse points as well as bars.
      walks.push_back(randomWalk(rng, 500 + line * line * 700, 15 + line * 3));
      const uint32_t colour = (uint32_t)(rng() & 0xFFFFFF), fill = (uint32_t)(rng() & 0xFFFFFF);
      const uint32_t lineOpacity = line == 9 ? 100 : 30 + line * 7;
      // A fill opacity past 100 (a store's nonsense) is full opacity.
      const uint32_t fillOpacity = line % 3 == 2 ? 0 : line == 7 ? 130 : 15 + line * 9;
      styles.push_back(new SeriesStyle(colour, c.width, lineOpacity, fill, fillOpacity, colour));
    }
    CairoAreaMask blendedArea, groupedArea, layer(CAIRO_FORMAT_ARGB32);
    StreamCapture quiet(cout);
    for (cairo_surface_t* surface : {blended, grouped}) {
      cairo_t* cr = createCairoContext(surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_translate(cr, 0, c.originY);
      if (c.clip == ONE) cairo_rectangle(cr, 60, 10, 400, 200);
      if (c.clip == TWO) {
        cairo_rectangle(cr, 30, 20, 200, 300);
        cairo_rectangle(cr, 300, 100, 250, 150);
      }
      if (c.clip == OFF_GRID) cairo_rectangle(cr, 60.5, 10.25, 400, 200);
      if (c.clip != NONE) cairo_clip(cr);
      cairo_translate(cr, 0.5, 0.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      for (int line = 0; line < 10; ++line) {
        const Walk& w = walks[line];
        const int n = (int)w.samples.size();
        cairo_new_path(cr);
        CairoSeriesCanvas canvas(cr, styles[line], surface == blended ? &blendedArea : &groupedArea, &layer);
        canvas.useGroups(surface == grouped);
        SeriesPainter painter(&canvas, 20, 300, 580.0 / (n - 1), 260.0 / (w.high - w.low));
        paintSeries(w.data, 0, n - 1, w.low, painter);
      }
      cairo_destroy(cr);
      cairo_surface_flush(surface);
    }
    const int stride = cairo_image_surface_get_stride(blended);
    const unsigned char* a = cairo_image_surface_get_data(blended);
    const unsigned char* b = cairo_image_surface_get_data(grouped);
    int worst = 0, differing = 0, inked = 0;
    for (int i = 0; i < stride * H; ++i) {
      const int diff = std::abs((int)a[i] - (int)b[i]);
      worst = std::max(worst, diff);
      if (diff) ++differing;
      if (b[i] != 255) ++inked;
    }
    // The same arithmetic on the same pixels: exactly the same picture. A line or an area
    // laid on twice or left out, or a pixel rounded the other way, differs.
    EXPECT_GT(inked, W * H / 8) << "width " << c.width << ": the lines were not drawn";
    EXPECT_EQ(worst, 0) << "width " << c.width << ", origin " << c.originY << ", clip " << c.clip << ": " << differing
                        << " bytes differ";
    cairo_surface_destroy(blended);
    cairo_surface_destroy(grouped);
  }
}
