// The cairo sliders over a connected session (in-process connection) whose configuration
// gives the chart font and colour: normalising loads, preferred sizes, the drawing read back
// from an image surface, presses, drags, pages and the wheel posted as mouse messages, the
// integer slider, the range slider's pages and drags, a slider without session, a screenshot
// and one real drag with xdotool.
#include "client/charts/graph_drawer.h"
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "client/widgets/slider.h"
#include "model/types/config.h"
#include "model/types/fonts.h"
#include "tests/client/chart_test_util.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <vector>

namespace slider_test {

using namespace clienttest;
using namespace charttest;
using namespace drawtest;

namespace {

const COLORREF ACCENT = RGB(0, 0, 160);

using Top = TopWidget;

struct Counter : EventListener {
  int count = 0;
  void onEvent(IEvent* e) override {
    EXPECT_EQ(e, nullptr);
    ++count;
  }
};

vector<double> V(std::initializer_list<double> l) {
  vector<double> v;
  for (double d : l) v.push_back(d);
  return v;
}
std::vector<double> S(const vector<double>& v) { return std::vector<double>(v.begin(), v.end()); }

class Sliders : public SessionTest {
protected:
  Ptr<FontManager> fonts;
  Ptr<Top> top;
  Ptr<Counter> changes{new Counter};
  Ptr<IBase> sub;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    fonts = newDejaVuFonts();
    installSessionUi(session)->setFontManager(fonts);
    Config* config = session->getConfig();
    config->chartTextColor = ACCENT;
    config->chartFont = makeFontRecord(12, 400, 1, "DejaVu Sans");
    top = new Top;
    ASSERT_TRUE(openTopWindow(top, "zelk_test_slider_top", "sliders", Rect(100, 100, 560, 300), 0, 0));
    top->getWindow()->show(true);
  }
  void TearDown() override {
    sub = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    pumpUntil([] { return false; }, 50);
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
  }
  int h() {
    ScaledFont* f = chartFont(session, session->getConfig());
    return f ? (int)f->getLineHeight() : 0;
  }
  // Places the slider at (10, 10) with the width and its preferred height, and paints it.
  void place(SliderBase* s, int width) {
    Size p = s->getPreferredSize(width, -1);
    Rect r(10, 10, 10 + p.width, 10 + p.height);
    s->getWindow()->setRect(nullptr, &r, 0);
    s->getWindow()->invalidate(false);
    s->getWindow()->update();
    pumpUntil([] { return false; }, 30);
    sub = subscribe(s->getDependee(), changes);
  }
  // The client x of a value on the slider's axis.
  int xOf(SliderBase* s, double v) { return h() + (int)((v - s->getLayout()->min) * s->getLayout()->scale); }
  void send(SliderBase* s, UINT m, int x, int y, WPARAM w = 0) {
    SendMessageW(s->getWindow()->getHandle(), m, w, MAKELPARAM(x, y));
  }
};

TEST_F(Sliders, LoadingNormalisesAndFiresOnlyWhenItCorrected) {
  Ptr<TrackSelect> s(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session, true));
  sub = subscribe(s->getDependee(), changes);
  vector<double> v = V({5, 1, 3, 0});
  s->setValue(&v);
  vector<double> out;
  s->getValue(&out);
  EXPECT_EQ(S(out), (std::vector<double>{5, 5, 5, 1}));
  EXPECT_EQ(changes->count, 1);
  v = V({0, 100, 40});
  s->setValue(&v);
  EXPECT_EQ(changes->count, 2) << "a vector of 3 elements fires too";
  v = V({0, 100, 40, 10});
  s->setValue(&v);
  EXPECT_EQ(changes->count, 2);
  EXPECT_TRUE(s->isValid());
  EXPECT_EQ(s->queryInterface(1), s->getWindow());
}

TEST_F(Sliders, PreferredSizes) {
  const int H = h();
  ASSERT_GT(H, 0);
  Ptr<TrackSelect> plain(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session, false));
  Ptr<TrackSelect> shown(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session, true));
  Ptr<RangeSelect> range(newRangeSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session));
  EXPECT_EQ(plain->getPreferredSize(0, -1), Size(12 * H, H / 2 + 2 * H + H));
  EXPECT_EQ(shown->getPreferredSize(1000, -1), Size(1000, H / 2 + 2 * H + 2 * H));
  EXPECT_EQ(range->getPreferredSize(0, -1), Size(20 * H, 5 * H + H / 2));
  EXPECT_EQ(range->getPreferredSize(900, -1), Size(900, 5 * H + H / 2));
}

TEST_F(Sliders, DrawingOfTrackHandleTicksAndValue) {
  Ptr<TrackSelect> s(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session, true));
  vector<double> v = V({0, 100, 50, 1});
  s->setValue(&v);
  const int H = h(), T = 2 * H, W = 400;
  Canvas c(W, H / 2 + 2 * H + T);
  s->draw(c.cr, Size(W, c.height));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(c.at(2, 2), face);
  // The accent line at T + h/2 and the white one below it, between the ends of the track.
  const int y = T + H / 2;
  EXPECT_EQ(c.at(H + 20, y), ACCENT);
  EXPECT_EQ(c.at(H + 20, y + 1), RGB(255, 255, 255));
  EXPECT_EQ(c.at(H - 3, y), face) << "the track starts h pixels in";
  EXPECT_EQ(c.at(W - H + 3, y), face);
  // The handle stands over the middle of the track: its face colour inside an accent edge.
  const int X = xOf(s, 50);
  EXPECT_NEAR(X, H + (W - 2 * H) / 2, 2);
  EXPECT_GT(c.count(ACCENT, X - H / 2 - 1, T - H / 2 - 1, X + H / 2 + 2, T + H / 2 + 1), 8);
  EXPECT_EQ(c.at(X, T - 1), face);
  // Tick texts below the track and the value text above the handle: accent pixels there.
  EXPECT_GT(c.countNear(ACCENT, 90), 100);
  EXPECT_GT(c.count(ACCENT, 0, T + H, W, c.height), 20) << "tick texts";
  EXPECT_GT(c.count(ACCENT, X - 3 * H, 0, X + 3 * H, H + 2), 5) << "the value text";
}

TEST_F(Sliders, PagesDragsAndTheWheel) {
  Ptr<TrackSelect> s(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session, false));
  vector<double> v = V({0, 100, 40, 10});
  s->setValue(&v);
  place(s, 400);
  const int H = h(), T = H;
  const int e = xOf(s, 40) - H;
  // Right of the handle: a page up (2 x 10); left of it: a page down.
  send(s, WM_LBUTTONDOWN, e + 3 * H, T + H / 2);
  send(s, WM_LBUTTONUP, e + 3 * H, T + H / 2);
  EXPECT_EQ(s->getValues()[2], 60);
  EXPECT_EQ(changes->count, 1);
  send(s, WM_LBUTTONDOWN, 2, T + H / 2);
  send(s, WM_LBUTTONUP, 2, T + H / 2);
  EXPECT_EQ(s->getValues()[2], 40);
  EXPECT_EQ(changes->count, 2);
  // A drag from the handle box beyond the end clamps and keeps the last point, so moving
  // back to the same x updates again.
  const int hx = xOf(s, 40) - H + 2 + H / 2;
  send(s, WM_LBUTTONDOWN, hx, T - H / 2);
  EXPECT_TRUE(s->isDragging());
  EXPECT_TRUE(s->getWindow()->hasCapture());
  send(s, WM_MOUSEMOVE, 1000, T);
  EXPECT_EQ(s->getValues()[2], 100);
  EXPECT_EQ(changes->count, 3);
  send(s, WM_MOUSEMOVE, xOf(s, 70), T);
  EXPECT_EQ(s->getValues()[2], 70);
  send(s, WM_MOUSEMOVE, xOf(s, 70), T);
  EXPECT_EQ(changes->count, 4) << "the same x again does nothing";
  send(s, WM_LBUTTONUP, 0, 0);
  EXPECT_FALSE(s->isDragging());
  EXPECT_FALSE(s->getWindow()->hasCapture());
  send(s, WM_MOUSEMOVE, xOf(s, 30) + H, T);
  EXPECT_EQ(s->getValues()[2], 70) << "no drag after the release";
  // The wheel: one notch away from the user lowers by one step, no change event; it works
  // while disabled, presses do not.
  s->setEnabled(false);
  send(s, WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, 120));
  EXPECT_EQ(s->getValues()[2], 60);
  send(s, WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, (WORD)(short)-60));
  EXPECT_EQ(s->getValues()[2], 65);
  send(s, WM_LBUTTONDOWN, 2, T + H / 2);
  EXPECT_EQ(s->getValues()[2], 65);
  EXPECT_EQ(changes->count, 4);
}

TEST_F(Sliders, IntegerSlider) {
  Ptr<IntTrackSelect> s(newIntTrackSelect(top->getWindow(), session, new ValueAxisLabelLayout("", false, false, false),
                                          true, 1, 10, 1));
  uint32_t in = 7;
  s->setValue(&in);
  EXPECT_EQ(S(s->getValues()), (std::vector<double>{1, 10, 7, 1}));
  in = 50;
  s->setValue(&in);
  int32_t out = 0;
  s->getValue(&out);
  EXPECT_EQ(out, 10) << "clamped to the maximum";
  place(s, 300);
  send(s, WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, 60));
  s->getValue(&out);
  EXPECT_EQ(out, 9) << "9.5 truncated";
}

TEST_F(Sliders, RangePagesAndDrags) {
  Ptr<RangeSelect> s(newRangeSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session));
  vector<double> v = V({0, 100, 40, 60, 1});
  s->setValue(&v);
  place(s, 440);
  const int H = h();
  const int barY = 3 * H;
  // Right of the range, three times: [60, 80], [80, 100], [80, 100].
  for (double expect : {60.0, 80.0, 80.0}) {
    send(s, WM_LBUTTONDOWN, 439, barY);
    send(s, WM_LBUTTONUP, 439, barY);
    EXPECT_EQ(s->getValues()[2], expect);
    EXPECT_EQ(s->getValues()[3], expect + 20);
  }
  EXPECT_EQ(changes->count, 3);
  // Left of it: back by its width, pushed back at the minimum.
  send(s, WM_LBUTTONDOWN, 2, barY);
  send(s, WM_LBUTTONUP, 2, barY);
  EXPECT_EQ(s->getValues()[2], 60);
  // Drag the low handle past the high one: high follows.
  int lx = xOf(s, 60) - H + H;  // inside the low handle's box (l0 .. l0 + 2h)
  send(s, WM_LBUTTONDOWN, lx - H / 2, H + H / 2);
  EXPECT_EQ(s->dragState(), 1);
  send(s, WM_MOUSEMOVE, xOf(s, 90), H + H / 2);
  EXPECT_EQ(s->getValues()[2], 90);
  EXPECT_EQ(s->getValues()[3], 90);
  send(s, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(s->dragState(), 0);
  // The wheel moves both ends and stops at the maximum.
  send(s, WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, (WORD)(short)-1200));
  EXPECT_EQ(S(s->getValues()), (std::vector<double>{0, 100, 100, 100, 1}));
}

TEST_F(Sliders, RangeValueTexts) {
  Ptr<RangeSelect> s(newRangeSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session));
  const int H = h(), W = 440;
  auto valueRowInk = [&](double low, double high) {
    vector<double> v = V({0, 100, low, high, 1});
    s->setValue(&v);
    Canvas c(W, 5 * H + H / 2);
    s->draw(c.cr, Size(W, c.height));
    return c.count(ACCENT, 0, 0, W, H + 2);
  };
  int single = valueRowInk(50, 50);
  int pair = valueRowInk(10, 90);
  int joined = valueRowInk(49, 51);
  EXPECT_GT(single, 0);
  EXPECT_GT(pair, single) << "two numbers";
  EXPECT_GT(joined, pair) << "\"49 - 51\" in one text has the dash besides both numbers";
}

TEST_F(Sliders, WithoutSessionOnlyTheBackground) {
  Ptr<TrackSelect> s(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), nullptr, true));
  vector<double> v = V({0, 10, 5, 1});
  s->setValue(&v);
  EXPECT_EQ(s->getPreferredSize(50, -1), Size(50, 0));
  Canvas c(100, 40);
  s->draw(c.cr, Size(100, 40));
  EXPECT_EQ(c.count(GetSysColor(COLOR_BTNFACE)), 100 * 40);
  send(s, WM_LBUTTONDOWN, 5, 5);
  send(s, WM_LBUTTONUP, 5, 5);
  EXPECT_EQ(s->getValues()[2], 5);
}

TEST_F(Sliders, ScreenshotAndARealDrag) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Ptr<TrackSelect> s(newTrackSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session, true));
  Ptr<RangeSelect> r(newRangeSelect(top->getWindow(), new ValueAxisLabelLayout("", false, false, false), session));
  vector<double> v = V({0, 100, 20, 5});
  s->setValue(&v);
  vector<double> rv = V({0, 1000, 250, 600, 10});
  r->setValue(&rv);
  Size rp = r->getPreferredSize(420, -1);
  Rect rr(10, 90, 10 + rp.width, 90 + rp.height);
  r->getWindow()->setRect(nullptr, &rr, 0);
  place(s, 420);
  SetForegroundWindow(top->getWindow()->getHandle());
  pumpUntil([] { return false; }, 200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(unixPath("sliders.ppm"), unixPath("sliders.png")));
  Point o = s->getWindow()->clientToScreen(Point(0, 0));
  const int H = h(), T = 2 * H;
  EXPECT_EQ(shot.at(o.x + H + 30, o.y + T + H / 2), ACCENT);
  // A real drag of the handle to the value 80.
  Point from = s->getWindow()->clientToScreen(Point(xOf(s, 20) - H + H / 2 + 2, T - H / 2));
  Point to = s->getWindow()->clientToScreen(Point(xOf(s, 80), T));
  run("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " mousedown 1");
  ASSERT_TRUE(pumpUntil([&] { return s->isDragging(); }, 3000));
  run("xdotool mousemove " + std::to_string(to.x) + " " + std::to_string(to.y));
  EXPECT_TRUE(pumpUntil([&] { return s->getValues()[2] == 80; }, 3000)) << s->getValues()[2];
  run("xdotool mouseup 1");
  EXPECT_TRUE(pumpUntil([&] { return !s->isDragging(); }, 3000));
  EXPECT_GT(changes->count, 0);
  run("xdotool mousemove 5 5");
}

}  // namespace

}  // namespace slider_test
