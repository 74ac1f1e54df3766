// The waterfall drawn into image surfaces over a connected session: only the background
// before the first spectrum, image rows of the spectra in the scale's colours (white after
// the newest and for unmeasured spectra), the image's height at detail 1 and 10, the
// reading under a point, new spectra rendering only their rows, scrolling by rows, the
// three time representations, a PNG for a look, and the view's scroll bar following the
// newest data until the wheel scrolls back, and the zoom, detail and time representation
// controls with their persisted keys.
#include "client/charts/waterfall_drawer.h"
#include "gui/layout.h"
#include "gui/persist.h"
#include "gui/trackbar.h"
#include <commctrl.h>
#include "tests/client/charts/chart_session_fixture.h"
#include <cmath>

using namespace charttest;

namespace {

const double FROM = 2400e6, TO = 2500e6;
const uint32_t BLUE = 0xFF0000FFu, RED = 0xFFFF0000u;

// The cairo pixel of an image buffer as 0xAARRGGBB.
uint32_t imagePixel(PixelBuffer* image, int x, int y) {
  return ((const uint32_t*)(image->getPixels() + (size_t)y * image->getStride()))[x];
}

vector<int8_t> flat(int level, int bins = 50) {
  vector<int8_t> v;
  for (int i = 0; i < bins; ++i) v.push_back((int8_t)level);
  return v;
}

class Waterfalls : public ChartSession {
protected:
  Ptr<WaterfallHistory> history;
  Ptr<WaterfallDrawer> drawer;
  ColourScale scale;
  void SetUp() override {
    ChartSession::SetUp();
    history = new WaterfallHistory;
    drawer = new WaterfallDrawer(session);
    scale.addStop(-100, BLUE);
    scale.addStop(0, RED);
    drawer->setColourScale(scale);
    drawer->setHistory(history);
  }
  // n spectra one second apart, their level rising from -90 by 4 dB each.
  void addSpectra(int n, double t0 = 0) {
    for (int i = 0; i < n; ++i) history->addSample(t0 + i, FROM, TO, flat(-90 + 4 * (i % 20)));
    drawer->onHistoryChanged(nullptr);
  }
  double first() { return history->getBounds().first; }
};

}  // namespace

TEST_F(Waterfalls, BeforeTheFirstSpectrumOnlyTheBackground) {
  Canvas canvas(300, 200);
  canvas.fill(RGB(1, 2, 3));
  drawer->draw(canvas.cr, Size(300, 200));
  EXPECT_EQ(canvas.count(BACKGROUND), 300 * 200);
  EXPECT_FALSE(drawer->getImage());
}

TEST_F(Waterfalls, RowsOfTheSpectraInTheScalesColours) {
  addSpectra(10);
  history->addSample(10, FROM, TO, flat(127));
  drawer->onHistoryChanged(nullptr);
  EXPECT_EQ(drawer->getLevelUnit(), string("dbm"));
  EXPECT_EQ(drawer->getFrequencyRange(), ChartPair(FROM, TO));
  drawer->scrollTo(first() - 0.5);
  // Times relative to the first spectrum: the time ticks' grid lines lie on rows that do not
  // depend on the clock (0 and multiples of the step).
  drawer->setTimeRepresentation(1);
  Canvas canvas(400, 300);
  drawer->draw(canvas.cr, Size(400, 300));
  PixelBuffer* image = drawer->getImage();
  ASSERT_TRUE(image);
  const int F = lineHeight();
  EXPECT_EQ(drawer->getLineHeight(), F);
  // Detail 1: one image row per pixel row of the time axis.
  EXPECT_EQ(image->getSize().height, 300 - 2 * F - F / 2);
  EXPECT_EQ(drawer->getImageOrigin().y, F / 2);
  const int W = image->getSize().width;
  EXPECT_GT(W, 100);
  // Row 0 holds the first spectrum (-90 dBm: near the blue end), row 9 the tenth (-54).
  uint32_t row0 = imagePixel(image, W / 2, 0), row9 = imagePixel(image, W / 2, 9);
  EXPECT_EQ(row0, scale.lookup(-90));
  EXPECT_EQ(row9, scale.lookup(-54));
  EXPECT_GT((row9 >> 16) & 0xFF, (row0 >> 16) & 0xFF);
  // The unmeasured spectrum and the rows after the newest: white.
  EXPECT_EQ(imagePixel(image, W / 2, 10), 0xFFFFFFFFu);
  EXPECT_EQ(imagePixel(image, W / 2, 40), 0xFFFFFFFFu);
  // On the drawing: the image's second row, a white row and the colour bar at the left.
  // (Grid lines cross the image at the ticks: most of a row, not all of it, is its colour.)
  Point o = drawer->getImageOrigin();
  uint32_t row1 = imagePixel(image, W / 2, 1);
  EXPECT_EQ(row1, scale.lookup(-86));
  EXPECT_GT(canvas.count(RGB((row1 >> 16) & 0xFF, (row1 >> 8) & 0xFF, row1 & 0xFF), o.x, o.y + 1, o.x + W, o.y + 2), W * 3 / 4);
  EXPECT_GT(canvas.count(RGB(255, 255, 255), o.x, o.y + 41, o.x + W, o.y + 42), W * 3 / 4);
  EXPECT_GT(canvas.countNear(RGB(0, 0, 255), 8) + canvas.countNear(RGB(255, 0, 0), 8), 2 * F);
  // Tick texts: levels and times at the left, frequencies below the image.
  EXPECT_GT(canvas.countDark(0, 0, o.x, 300), 50);
  EXPECT_GT(canvas.countDark(o.x, 300 - F, 400, 300), 20);
}

TEST_F(Waterfalls, DetailTenMakesATenthOfTheRows) {
  addSpectra(5);
  drawer->setDetail(10);
  drawer->scrollTo(first() - 0.5);
  Canvas canvas(400, 300);
  drawer->draw(canvas.cr, Size(400, 300));
  const int F = lineHeight();
  ASSERT_TRUE(drawer->getImage());
  EXPECT_EQ(drawer->getImage()->getSize().height, (300 - 2 * F - F / 2) / 10);
  // Each data row ten pixels high: one colour over the first ten pixel rows.
  Point o = drawer->getImageOrigin();
  const int W = drawer->getImage()->getSize().width;
  uint32_t first = imagePixel(drawer->getImage(), W / 3, 0);
  COLORREF colour = RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF);
  int rows = 0;
  for (int y = 0; y < 10; ++y)
    if (canvas.count(colour, o.x, o.y + y, o.x + W, o.y + y + 1) > W * 3 / 4) ++rows;
  // At most one of them carries a time tick's grid line.
  EXPECT_GE(rows, 9);
}

TEST_F(Waterfalls, ReadingNewRowsAndScrolling) {
  addSpectra(10);
  drawer->scrollTo(first() - 0.5);
  Canvas canvas(400, 300);
  drawer->draw(canvas.cr, Size(400, 300));
  PixelBuffer* image = drawer->getImage();
  ASSERT_TRUE(image);
  const int W = image->getSize().width;
  Point o = drawer->getImageOrigin();
  // The reading: the frequency across, the time down; nothing off the image or the data.
  ChartPair r = drawer->valueAtPoint(o.x + W / 2, o.y + 3);
  EXPECT_NEAR(r.first, (FROM + TO) / 2, (TO - FROM) / W);
  EXPECT_NEAR(r.second, drawer->getStartTime() + 3, 1e-6);
  EXPECT_LE(drawer->getStartTime(), first());
  EXPECT_EQ(drawer->valueAtPoint(o.x - 1, o.y + 3), ChartPair(0, 0));
  EXPECT_EQ(drawer->valueAtPoint(o.x + 5, o.y + 100), ChartPair(0, 0));
  // A new spectrum renders its row only.
  EXPECT_EQ(imagePixel(image, 5, 10), 0xFFFFFFFFu);
  history->addSample(10, FROM, TO, flat(-10));
  drawer->onHistoryChanged(nullptr);
  EXPECT_EQ(drawer->getImage(), image);
  EXPECT_EQ(imagePixel(image, 5, 10), scale.lookup(-10));
  EXPECT_EQ(drawer->getRowsFilled(), 11);
  // Scrolling down by 4 rows moves the picture up by 4.
  uint32_t row6 = imagePixel(image, 5, 6);
  double start = drawer->getStartTime();
  drawer->scrollRows(4);
  EXPECT_DOUBLE_EQ(drawer->getStartTime(), start + 4);
  EXPECT_EQ(imagePixel(image, 5, 2), row6);
  EXPECT_EQ(imagePixel(image, 5, image->getSize().height - 1), 0xFFFFFFFFu);
  // And back up: the uncovered rows are rendered again from the history.
  drawer->scrollTo(start);
  EXPECT_DOUBLE_EQ(drawer->getStartTime(), start);
  EXPECT_EQ(imagePixel(image, 5, 0), scale.lookup(-90));
  EXPECT_EQ(imagePixel(image, 5, 6), row6);
  // Less than a row: nothing moves.
  drawer->scrollTo(start + 0.4);
  EXPECT_DOUBLE_EQ(drawer->getStartTime(), start);
  // A new time step drops the image.
  drawer->setTimeStep(2);
  EXPECT_FALSE(drawer->getImage());
}

TEST_F(Waterfalls, TimeRepresentationsAndPicture) {
  addSpectra(60);
  drawer->scrollTo(first() - 0.5);
  for (uint32_t mode : {0u, 1u, 2u}) {
    drawer->setTimeRepresentation(mode);
    Canvas canvas(420, 300);
    drawer->draw(canvas.cr, Size(420, 300));
    ASSERT_TRUE(drawer->getImage()) << mode;
    // The time labels between the colour bar and the image.
    Point o = drawer->getImageOrigin();
    EXPECT_GT(canvas.countDark(o.x / 3, 0, o.x, 300), 30) << mode;
  }
  drawtest::removeFile("waterfall.png");
  ASSERT_TRUE(drawer->exportToFile(drawtest::winPath("waterfall.png"), EXPORT_PNG, Size(480, 320)));
  std::string info = drawtest::run("identify '" + drawtest::unixPath("waterfall.png") + "'");
  EXPECT_NE(info.find("PNG 480x320"), std::string::npos) << info;
}

TEST_F(Waterfalls, TheViewFollowsUntilTheWheelScrollsBack) {
  struct Top : WidgetBase {
    void setWindow(IWindow* w) { window = w; }
    bool isTopLevel() override { return true; }
  };
  ASSERT_TRUE(registerWindowClass("zelk_test_waterfall_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) ||
              GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
  Ptr<Top> top(new Top);
  top->setWindow(createWindow(nullptr, top, "zelk_test_waterfall_top", string("waterfall"), WS_POPUP, WS_EX_TOPMOST));
  ASSERT_TRUE(top->getWindow());
  Ptr<WaterfallView> view(new WaterfallView(session, top));
  ASSERT_TRUE(view->getWindow());
  WaterfallDrawer* d = view->getDrawer();
  d->setColourScale(scale);
  d->setHistory(history);
  // Far more spectra than rows fit.
  for (int i = 0; i < 600; ++i) history->addSample(i, FROM, TO, flat(-80 + (i % 50)));
  d->onHistoryChanged(nullptr);
  Rect frame(60, 60, 460, 360);
  top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
  Rect inner(0, 0, 400, 300);
  view->getWindow()->setRect(nullptr, &inner, 0);
  top->getWindow()->show(true);
  top->getWindow()->update();
  ASSERT_TRUE(drawtest::pumpUntil([&] { return d->getImage() != nullptr; }, 5000));
  ASSERT_GT(view->getTotal(), view->getPage());
  EXPECT_TRUE(view->isFollowing());
  EXPECT_EQ(view->getPosition(), view->getTotal() - view->getPage());
  // The newest spectrum near the bottom of the view.
  const double newest = history->getBounds().second;
  const int F = d->chartLineHeight();
  EXPECT_NEAR(d->getStartTime() + (300 - 2 * F - F / 2) * d->getTimeStep(), newest, 2);
  // One notch away from the user: 20 rows back, no longer following.
  const int before = view->getPosition();
  view->getWindow()->sendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(100, 100));
  EXPECT_EQ(view->getPosition(), before - 20);
  EXPECT_FALSE(view->isFollowing());
  // To the bottom: following again.
  view->getWindow()->sendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_TRUE(view->isFollowing());
  EXPECT_EQ(view->getPosition(), view->getTotal() - view->getPage());
  top->getWindow()->destroy();
  drawtest::pumpUntil([] { return false; }, 50);
}

TEST_F(Waterfalls, ControlsApplyZoomDetailAndTimeRepresentation) {
  struct Top : WidgetBase {
    void setWindow(IWindow* w) { window = w; }
    bool isTopLevel() override { return true; }
  };
  ASSERT_TRUE(registerWindowClass("zelk_test_waterfall_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) ||
              GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
  Ptr<Top> top(new Top);
  top->setWindow(createWindow(nullptr, top, "zelk_test_waterfall_top", string("controls"), WS_POPUP, WS_EX_TOPMOST));
  ASSERT_TRUE(top->getWindow());
  Ptr<WaterfallControls> controls(new WaterfallControls(session, top));
  ASSERT_TRUE(controls->getContainer());
  EXPECT_EQ(getPersistent(controls), static_cast<IPersistent*>(controls.get()));
  WaterfallDrawer* d = controls->getView()->getDrawer();
  d->setHistory(history);
  // Within 100 ms the drawer takes the controls' values: zoom 0, detail 10, relative to end.
  EXPECT_EQ(d->getTimeRepresentation(), 0u);
  timers.tick(100);
  EXPECT_EQ(d->getTimeRepresentation(), 2u);
  EXPECT_NEAR(d->getTimeStep(), 0.01, 1e-12);
  EXPECT_EQ(d->getDetail(), 1);
  // A step of one second: the zoom slider at 500.
  controls->setTimeStep(1);
  EXPECT_EQ(controls->getZoom(), 500u);
  EXPECT_NEAR(d->getTimeStep(), 1, 1e-12);
  EXPECT_EQ(controls->getZoomBar()->getWindow()->sendMessage(TBM_GETPOS, 0, 0), 500);
  controls->setTimeStep(1e6);
  EXPECT_EQ(controls->getZoom(), 1000u);
  // The detail slider moved to "less": ten pixel rows a data row.
  controls->getDetailBar()->getWindow()->sendMessage(TBM_SETPOS, TRUE, 1);
  timers.tick(100);
  EXPECT_EQ(d->getDetail(), 10);
  EXPECT_NEAR(d->getTimeStep(), 100, 1e-9);
  // Saved and loaded under their keys; missing keys read as 0.
  StringMap::Holder saved;
  StringMap::make(saved);
  controls->save(saved);
  EXPECT_EQ(saved->getInt("scale", -1), 1000);
  EXPECT_EQ(saved->getInt("detail", -1), 1);
  EXPECT_EQ(saved->getInt("timeRep", -1), 2);
  StringMap::Holder settings;
  StringMap::make(settings);
  StringMap::set(settings, "scale", (uint32_t)250);
  StringMap::set(settings, "detail", (uint32_t)7);
  controls->load(*settings);
  EXPECT_EQ(controls->getZoom(), 250u);
  EXPECT_EQ(controls->getDetail(), 7u);
  EXPECT_EQ(controls->getTimeRepresentation(), 0u);
  EXPECT_EQ(d->getDetail(), 4);
  EXPECT_NEAR(d->getTimeStep(), 0.1, 1e-12);
  EXPECT_EQ(d->getTimeRepresentation(), 0u);
  // On the screen: the three rows above the view, which takes the rest.
  Rect frame(80, 80, 600, 480);
  top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
  Rect inner(0, 0, 520, 400);
  controls->getContainer()->getWindow()->setRect(nullptr, &inner, 0);
  top->getWindow()->show(true);
  top->getWindow()->update();
  drawtest::pumpUntil([] { return false; }, 500);
  Rect viewRect = controls->getView()->getWindow()->getClientRect();
  EXPECT_EQ(viewRect.width(), 520);
  EXPECT_GT(viewRect.height(), 200);
  EXPECT_LT(viewRect.height(), 400 - 3 * 20);
  drawtest::removeFile("waterfall_controls.png");
  drawtest::run("import -window root -crop 520x400+80+80 '" + drawtest::unixPath("waterfall_controls.png") + "'");
  top->getWindow()->destroy();
  drawtest::pumpUntil([] { return false; }, 50);
}
