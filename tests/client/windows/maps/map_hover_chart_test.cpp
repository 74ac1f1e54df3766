// The charts of the map editor's hover popup as the operator meets them: the real pointer
// (xdotool) rests on the link of the map "Editor", and the popup shows the server's
// description of the link's element with the last hour of the link's two bit rates below
// it; it rests on a device, and the popup charts the device's services. The test server's
// transcript shows the description asked for and the charted data sources subscribed, and
// a screenshot shows the series drawn in the chart (the configured colours: blue for the
// first series, red for the second).
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/charts/chart_view.h"
#include "client/charts/popup_chart.h"
#include "client/windows/maps/element_popup.h"
#include "gui/keyboard.h"
#include "gui/monitor.h"
#include "model/types/device.h"
#include "model/types/service.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/work_area_on_display.h"

using namespace maptest;

namespace {

const uint32_t TX_SOURCE = 5002, RX_SOURCE = 5003, WEB_SOURCE = 5000;

// The pixels of the chart on the display whose hue is the series' colour (blue or red
// over the white background, whatever the opacity), and the chart's size.
struct ChartShot {
  bool taken = false;
  int width = 0, height = 0;
  int blue = 0, red = 0;
};

class MapHoverChartTest : public MapEditorTest {
protected:
  void TearDown() override {
    run("xdotool mousemove 1279 1023");
    MapEditorTest::TearDown();
  }
  // Rests the pointer on the view point (a move just beside it first, so that the canvas
  // sees the pointer arrive) and waits for the popup of the element.
  ElementPopup* restOn(Point p) {
    front();
    run("xdotool mousemove " + screen(canvas(), p + Point(-3, 0)) + " sleep 0.2 mousemove " + screen(canvas(), p));
    ElementPopup* popup = nullptr;
    pump([&] {
      popup = static_cast<ElementPopup*>(editor->getLastPopup());
      return popup && popup->getWindow() && IsWindowVisible(popup->getWindow()->getHandle());
    }, 10000);
    return popup;
  }
  // Whether the server was asked for the element's description and subscribed every
  // source's chart rows, from the index on.
  bool describedAndSubscribed(size_t from, uint32_t element, const std::vector<uint32_t>& sources) {
    bool described = false;
    std::vector<bool> subscribed(sources.size(), false);
    for (const Received& m : sentFrom(from)) {
      if (m.to == "103, 74" && m.cmd == "20" && m.has("STD_ID", std::to_string(element))) described = true;
      if (m.cmd != std::to_string(nv::CMD_SUBSCRIBE)) continue;
      for (size_t i = 0; i < sources.size(); ++i)
        if (m.body.find(std::to_string(sources[i])) != std::string::npos) subscribed[i] = true;
    }
    return described && std::find(subscribed.begin(), subscribed.end(), false) == subscribed.end();
  }
  // Whether every source's chart rows were unsubscribed from the index on.
  bool unsubscribed(size_t from, const std::vector<uint32_t>& sources) {
    std::vector<Received> sent = receivedFrom(from, {std::to_string(nv::CMD_UNSUBSCRIBE)});
    for (uint32_t source : sources) {
      bool found = false;
      for (const Received& m : sent) found = found || m.body.find(std::to_string(source)) != std::string::npos;
      if (!found) return false;
    }
    return true;
  }
  // The chart as the display shows it.
  ChartShot shoot(PopupChart* chart) {
    ChartShot shot;
    IWindow* w = chart ? queryAs<IWindow>(chart->getView(), IID_WINDOW) : nullptr;
    if (!w) return shot;
    RECT r;
    GetWindowRect(w->getHandle(), &r);
    shot.width = r.right - r.left;
    shot.height = r.bottom - r.top;
    std::string file = drawtest::unixPath("map_hover_chart.ppm");
    run("import -window root -depth 8 ppm:'" + file + "'");
    drawtest::Pixels pixels;
    if (!pixels.readPpm(file)) return shot;
    shot.taken = true;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, pixels.height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, pixels.width); ++x) {
        COLORREF c = pixels.at(x, y);
        int red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
        if (blue - std::max(red, green) >= 30) ++shot.blue;
        if (red - std::max(green, blue) >= 30) ++shot.red;
      }
    return shot;
  }
  // A service of ed-a whose data source the device's chart draws, in the session's mirror.
  bool addServiceOfEdA() {
    control("add 17 name=http-ed-a deviceID=2100 probeID=1301 dataSourceID=" + std::to_string(WEB_SOURCE));
    AMirror* services = session->mirrorOf<Service>();
    return services && pump([&] {
      for (BaseObject* o = services->next(nullptr); o; o = services->next(o))
        if (static_cast<Service*>(o)->deviceID == 2100) return true;
      return false;
    });
  }
  // Takes shots until the series show (their rows come after the popup).
  ChartShot shootUntil(PopupChart* chart, const std::function<bool(const ChartShot&)>& drawn) {
    ChartShot shot;
    pump([&] {
      shot = shoot(chart);
      return shot.taken && drawn(shot);
    }, 20000);
    return shot;
  }
};

TEST_F(MapHoverChartTest, RestingOnALinkChartsItsTwoBitRates) {
  control("set 31 1650 history=yes txDataSourceID=" + std::to_string(TX_SOURCE) +
          " rxDataSourceID=" + std::to_string(RX_SOURCE));
  ASSERT_TRUE(pump([&] {
    MapLinkItem* l = editor->findLinkItem(LINK_AB);
    return l && l->link && l->link->history && l->link->rxDataSourceID == RX_SOURCE;
  }));
  const size_t from = received().size();
  ElementPopup* popup = restOn(linkMiddle(LINK_AB));
  ASSERT_TRUE(popup) << "no popup over the link";
  ASSERT_TRUE(popup->getChart()) << "the link's popup has no chart";
  EXPECT_TRUE(pump([&] { return describedAndSubscribed(from, LINK_AB, {TX_SOURCE, RX_SOURCE}); }))
      << "the link's description or one of its bit rates was not asked for";
  ChartShot shot = shootUntil(popup->getChart(), [](const ChartShot& s) { return s.blue > 100 && s.red > 100; });
  ASSERT_TRUE(shot.taken);
  EXPECT_GE(shot.width, 500);
  EXPECT_GE(shot.height, 400);
  EXPECT_GT(shot.blue, 100) << "the transmit rate is not drawn";
  EXPECT_GT(shot.red, 100) << "the receive rate is not drawn";

  // The pointer leaves for the empty map: the popup goes, and with it the chart's
  // subscriptions, though the editor still knows its last popup.
  const size_t shown = received().size();
  front();
  run("xdotool mousemove " + screen(canvas(), at(ED_A) + Point(0, 80)));
  ASSERT_TRUE(pump([&] { return !popup->getWindow() || !IsWindowVisible(popup->getWindow()->getHandle()); }, 10000))
      << "the popup stayed";
  EXPECT_TRUE(pump([&] { return unsubscribed(shown, {TX_SOURCE, RX_SOURCE}); }))
      << "the bit rates stay subscribed after the popup went";
}

TEST_F(MapHoverChartTest, ALinkWithoutHistoryHasNoChart) {
  ElementPopup* popup = restOn(linkMiddle(LINK_AB));
  ASSERT_TRUE(popup) << "no popup over the link";
  EXPECT_FALSE(popup->getChart());
}

TEST_F(MapHoverChartTest, RestingOnADeviceChartsItsServices) {
  ASSERT_TRUE(addServiceOfEdA());
  const size_t from = received().size();
  ElementPopup* popup = restOn(at(ED_A));
  ASSERT_TRUE(popup) << "no popup over ed-a";
  ASSERT_TRUE(popup->getChart()) << "the device's popup has no chart";
  EXPECT_TRUE(pump([&] { return describedAndSubscribed(from, ED_A, {WEB_SOURCE}); }))
      << "ed-a's description or its service's data source was not asked for";
  ChartShot shot = shootUntil(popup->getChart(), [](const ChartShot& s) { return s.blue > 100; });
  ASSERT_TRUE(shot.taken);
  EXPECT_GE(shot.width, 500);
  EXPECT_GE(shot.height, 400);
  EXPECT_GT(shot.blue, 100) << "the service's series is not drawn";
  EXPECT_EQ(shot.red, 0) << "a second series in a chart of one service";
}

// An element low on the screen, above a desktop's panel: its popup comes up fitted into the
// work area, with the first text, and grows when the server's description comes in under the
// chart; grown, it still lies inside the work area less the tooltip's margin, so the chart's
// legend and lower axis stay on the screen.
TEST_F(MapHoverChartTest, APopupLowOnTheScreenStaysInsideTheWorkAreaWhenItGrows) {
  ZELK_REQUIRE_TOOLS("xprop");
  const Rect workArea(0, 0, 1280, 960);
  WorkAreaOnDisplay desktop(workArea);
  ASSERT_TRUE(monitorWorkArea(Rect(0, 0, 1, 1)) == workArea) << "Wine took the display's work area";
  Rect inside = workArea;
  inside.deflate(Rect(TOOLTIP_MARGIN, TOOLTIP_MARGIN, TOOLTIP_MARGIN, TOOLTIP_MARGIN));
  ASSERT_TRUE(addServiceOfEdA());
  // The frame moved down until ed-a stands 60 pixels above the work area's bottom.
  IWindow* frame = top->getWindow();
  Rect placed = frame->getRect();
  placed.offset(Point(0, workArea.bottom - 60 - canvas()->clientToScreen(at(ED_A)).y));
  frame->setRect(nullptr, &placed, SWP_NOACTIVATE);
  settle(200);
  ASSERT_EQ(canvas()->clientToScreen(at(ED_A)).y, workArea.bottom - 60);

  const size_t from = received().size();
  ElementPopup* popup = restOn(at(ED_A));
  ASSERT_TRUE(popup) << "no popup over ed-a";
  ASSERT_TRUE(popup->getChart()) << "the device's popup has no chart";
  IWindow* window = popup->getWindow();
  const Rect first = window->getRect();
  EXPECT_GE(first.top, inside.top) << "placed inside the work area when it showed";
  EXPECT_LE(first.bottom, inside.bottom) << "placed inside the work area when it showed";
  // The description and the chart's rows come in.
  ASSERT_TRUE(pump([&] { return !popup->isRequestPending() && describedAndSubscribed(from, ED_A, {WEB_SOURCE}); }))
      << "ed-a's description or its service's data source was not asked for";
  ASSERT_EQ(text(popup->getText()), "ed-a\r\n10.9.0.1\r\nstatus: up");
  ChartShot shot = shootUntil(popup->getChart(), [](const ChartShot& s) { return s.blue > 100; });
  EXPECT_GT(shot.blue, 100) << "the service's series is not drawn";

  const Rect grown = window->getRect();
  EXPECT_GT(grown.height(), first.height()) << "the description's three lines take more room than the first text";
  EXPECT_GE(grown.left, inside.left);
  EXPECT_GE(grown.top, inside.top);
  EXPECT_LE(grown.right, inside.right);
  EXPECT_LE(grown.bottom, inside.bottom) << "the grown popup runs off the work area's bottom";
  EXPECT_EQ(grown.size(), window->getPreferredSize(-1, -1)) << "sized to its new content";
}

}  // namespace
