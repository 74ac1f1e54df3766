// Pies and their views drawn into image surfaces over a connected session: fixed counters
// (zeros left out, a counter that changes adds its slice), objects grouped by a key field
// with the four largest kept and the rest in grey "other", the legend on the right, the
// title, no pie for all-zero values, the background alone without a font, a PNG export
// checked with identify, and the view window on the screen.
#include "client/charts/pie_drawer.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include "tests/client/charts/chart_session_fixture.h"
#include "tests/host_tools.h"
#include <cmath>
#include <set>

using namespace charttest;

namespace {

const COLORREF GREY = RGB(128, 128, 128);

class Pies : public ChartSession {};

}  // namespace

TEST_F(Pies, FixedCountersLeaveZerosOutAndFollowTheirCounters) {
  uint32_t up = 3, down = 0, unknown = 1;
  Ptr<PieDrawer> pie(new PieDrawer(session));
  pie->addSlice(&up, "up", RGB(0, 200, 0));
  pie->addSlice(&down, "down", RGB(200, 0, 0));
  pie->addSlice(&unknown, "unknown", RGB(0, 0, 200));
  Canvas canvas(320, 200);
  pie->draw(canvas.cr, Size(320, 200));
  EXPECT_EQ(pie->getSlices().size(), 2u);
  const int F = lineHeight();
  // The pie fills a circle of radius 4F at most; up takes three quarters of it.
  int green = canvas.count(RGB(0, 200, 0)), blue = canvas.count(RGB(0, 0, 200));
  EXPECT_GT(green, 2 * blue);
  EXPECT_GT(blue, 200);
  EXPECT_LT(green + blue, (int)(M_PI * 16 * F * F) + 200);
  EXPECT_EQ(canvas.count(RGB(200, 0, 0)), 0);
  // The legend at the right: swatches and texts.
  EXPECT_GT(pie->getLegendWidth(), 0);
  EXPECT_GT(canvas.countDark(320 - pie->getLegendWidth(), 0, 320, 200), 30);
  down = 2;
  pie->draw(canvas.cr, Size(320, 200));
  EXPECT_EQ(pie->getSlices().size(), 3u);
  EXPECT_GT(canvas.count(RGB(200, 0, 0)), 100);
  // All zero: no pie, no legend entries.
  up = down = unknown = 0;
  canvas.fill(RGB(1, 2, 3));
  pie->draw(canvas.cr, Size(320, 200));
  EXPECT_EQ(pie->getSlices().size(), 0u);
  EXPECT_EQ(canvas.count(chartFaceColour()), 320 * 200);
}

TEST_F(Pies, ObjectsGroupedByKeyKeepTheLargestFourAndGreyOther) {
  static const MapEntry rows[] = {{5, "s5"}, {10, "s10"}, {20, "s20"}, {30, "s30"}, {40, "s40"}, {50, "s50"}, {0, nullptr}};
  Ptr<ArrayEnum> sources(new ArrayEnum(rows));
  ObjectInterface* type = BaseObject::typeInterface();
  Ptr<PieDrawer> pie(new PieDrawer(session));
  pie->setValueField(type->findProperty("sys-id"), type->findProperty("sys-name"), nullptr);
  pie->bindObjects(sources);
  pie->setTitle("Rx Bytes");
  EXPECT_EQ(pie->getNamedSliceLimit(), 4u);
  Canvas canvas(360, 240);
  pie->draw(canvas.cr, Size(360, 240));
  PieSlices& slices = pie->getSlices();
  ASSERT_EQ(slices.size(), 5u);
  ASSERT_NE(slices.get("other"), nullptr);
  EXPECT_EQ(slices.get("other")->value, 15u);
  EXPECT_EQ(slices.get("other")->colour, -1);
  EXPECT_EQ(slices.get("s10"), nullptr);
  // Every named slice has a colour of its own from the table.
  std::set<int32_t> used;
  for (const char* n : {"s50", "s40", "s30", "s20"}) {
    ASSERT_NE(slices.get(n), nullptr) << n;
    used.insert(slices.get(n)->colour);
  }
  EXPECT_EQ(used.size(), 4u);
  EXPECT_EQ(*used.begin(), 0);
  for (COLORREF c : LINE_COLOURS) EXPECT_GT(canvas.count(c), 50) << std::hex << c;
  EXPECT_GT(canvas.count(GREY), 50);
  // The title below the pie.
  EXPECT_GT(canvas.countDark(0, 240 - 2 * lineHeight(), 360 - pie->getLegendWidth(), 240), 10);
}

TEST_F(Pies, WithoutFontOnlyTheBackground) {
  uint32_t up = 3;
  Ptr<PieDrawer> pie(new PieDrawer(session));
  pie->addSlice(&up, "up", RGB(0, 200, 0));
  session->getUi()->setFontManager(nullptr);
  Canvas canvas(200, 100);
  canvas.fill(RGB(1, 2, 3));
  pie->draw(canvas.cr, Size(200, 100));
  EXPECT_EQ(canvas.count(chartFaceColour()), 200 * 100);
}

TEST_F(Pies, ANarrowDrawingHasNoLegend) {
  uint32_t up = 3;
  Ptr<PieDrawer> pie(new PieDrawer(session));
  pie->addSlice(&up, "up", RGB(0, 200, 0));
  Canvas canvas(60, 60);
  pie->draw(canvas.cr, Size(60, 60));
  EXPECT_EQ(pie->getLegendWidth(), 0);
  EXPECT_GT(canvas.count(RGB(0, 200, 0)), 100);
}

TEST_F(Pies, ExportedPictureAndView) {
  uint32_t up = 5, down = 2, unknown = 1;
  Ptr<PieDrawer> pie(new PieDrawer(session));
  pie->addSlice(&up, "up", RGB(0, 200, 0));
  pie->addSlice(&down, "down", RGB(220, 0, 0));
  pie->addSlice(&unknown, "unknown", RGB(0, 0, 220));
  pie->setTitle("Devices");
  drawtest::removeFile("pie.png");
  ASSERT_TRUE(pie->exportToFile(drawtest::winPath("pie.png"), EXPORT_PNG, Size(320, 200)));
  ZELK_REQUIRE_TOOLS("identify");
  std::string info = drawtest::run("identify '" + drawtest::unixPath("pie.png") + "'");
  EXPECT_NE(info.find("PNG 320x200"), std::string::npos) << info;
  drawtest::Pixels png;
  ASSERT_TRUE(png.read(drawtest::unixPath("pie.png")));
  int green = 0;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      if (png.at(x, y) == RGB(0, 200, 0)) ++green;
  EXPECT_GT(green, 500);

  // The view on the screen: painted through its window, repainted when the drawer asks.
  struct Top : WidgetBase {
    void setWindow(IWindow* w) { window = w; }
    bool isTopLevel() override { return true; }
  };
  ASSERT_TRUE(registerWindowClass("zelk_test_pie_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) ||
              GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
  Ptr<Top> top(new Top);
  top->setWindow(createWindow(nullptr, top, "zelk_test_pie_top", string("pie"), WS_POPUP, WS_EX_TOPMOST));
  ASSERT_TRUE(top->getWindow());
  Ptr<PieView> view(new PieView(session, top));
  ASSERT_TRUE(view->getWindow());
  EXPECT_EQ(view->getPreferredSize(0, 0), Size(100, 100));
  Rect frame(40, 40, 360, 240);
  top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
  Rect inner(0, 0, 320, 200);
  view->getWindow()->setRect(nullptr, &inner, 0);
  view->getPie()->addSlice(&up, "up", RGB(0, 200, 0));
  top->getWindow()->show(true);
  top->getWindow()->update();
  PieDrawer* drawn = view->getPie();
  EXPECT_TRUE(drawtest::pumpUntil([drawn] { return drawn->getLastSize() == Size(320, 200); }, 5000));
  top->getWindow()->destroy();
  drawtest::pumpUntil([] { return false; }, 50);
}
