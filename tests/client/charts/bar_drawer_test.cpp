// Bar charts drawn into image surfaces over a connected session: clustered bars of the
// series with heights in proportion to their totals, the value axis and its grid, the
// legend and title, nothing beyond the legend without a collection, many groups in a
// narrow drawing, and a PNG export checked with identify.
#include "client/charts/bar_drawer.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include "tests/client/charts/chart_session_fixture.h"
#include "tests/host_tools.h"

using namespace charttest;

namespace {

const COLORREF TOTAL = RGB(0, 0, 220), RX = RGB(0, 180, 0);

class Bars : public ChartSession {
protected:
  Ptr<BarDrawer> bars;
  void SetUp() override {
    ChartSession::SetUp();
    ObjectInterface* type = BaseObject::typeInterface();
    bars = new BarDrawer(session);
    // Two series over the same field: equal bars side by side.
    bars->addSeries(type->findProperty("sys-id"), "Total", TOTAL);
    bars->addSeries(type->findProperty("sys-id"), "Rx", RX);
    bars->setKeyField(type->findProperty("sys-name"), nullptr);
  }
  // The height of the bar run of the colour in column x (its filled pixels).
  static int columnRun(Canvas& c, int x, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < c.height; ++y)
      if (c.at(x, y) == colour) ++n;
    return n;
  }
};

}  // namespace

TEST_F(Bars, HeightsFollowTheTotals) {
  static const MapEntry rows[] = {{10, "a"}, {40, "b"}, {0, nullptr}};
  Ptr<ArrayEnum> objects(new ArrayEnum(rows));
  bars->bindObjects(objects);
  bars->setTitle("Bytes");
  Canvas canvas(400, 240);
  bars->draw(canvas.cr, Size(400, 240));
  const vector<BarGroup>& groups = bars->getGroups();
  ASSERT_EQ(groups.size(), 2u);
  const BarPlacement& place = bars->getPlacement();
  ASSERT_GT(place.barWidth, 2);
  // The middle of each group's first bar: b's is four times as high as a's.
  int xa = place.columnLeft(0) + place.barOffset + place.barWidth / 2;
  int xb = place.columnLeft(1) + place.barOffset + place.barWidth / 2;
  int ha = columnRun(canvas, xa, TOTAL), hb = columnRun(canvas, xb, TOTAL);
  EXPECT_GT(ha, 3);
  EXPECT_NEAR(hb, 4 * ha, 4);
  EXPECT_NEAR(hb, place.barHeight(40), 2);
  // The second series beside the first, just as high.
  int xr = xb + place.barWidth;
  EXPECT_NEAR(columnRun(canvas, xr, RX), hb, 1);
  // Grid lines right of the label column, labels left of it, names below the bars.
  EXPECT_GT(canvas.count(GRID), 50);
  EXPECT_GT(canvas.countDark(0, 0, place.axis.plotLeft(), 240), 20);
  EXPECT_GT(canvas.countDark(place.axis.plotLeft(), place.axis.y + place.axis.h + 1, place.columnLeft(2), 240), 10);
  // The legend's swatches on the right.
  EXPECT_GT(canvas.count(TOTAL, 300, 0, 400, 240), 10);
}

TEST_F(Bars, WithoutCollectionOnlyTheLegend) {
  Canvas canvas(300, 200);
  bars->draw(canvas.cr, Size(300, 200));
  EXPECT_EQ(bars->getGroups().size(), 0u);
  // No grid: no row holds a run of grid-coloured pixels.
  for (int y = 0; y < 200; ++y) ASSERT_LT(canvas.count(GRID, 0, y, 300, y + 1), 10) << y;
  EXPECT_GT(canvas.count(RX), 10);
}

TEST_F(Bars, ManyGroupsInANarrowDrawing) {
  static const MapEntry rows[] = {{1, "g01"},  {2, "g02"},  {3, "g03"},  {4, "g04"},  {5, "g05"},  {6, "g06"},
                                  {7, "g07"},  {8, "g08"},  {9, "g09"},  {10, "g10"}, {11, "g11"}, {12, "g12"},
                                  {0, nullptr}};
  Ptr<ArrayEnum> objects(new ArrayEnum(rows));
  bars->bindObjects(objects);
  Canvas canvas(360, 220);
  bars->draw(canvas.cr, Size(360, 220));
  EXPECT_TRUE(bars->getLayoutState().twoRows);
  const vector<BarGroup>& groups = bars->getGroups();
  ASSERT_GE(groups.size(), 2u);
  EXPECT_LT(groups.size(), 12u);
  EXPECT_EQ(groups.back().name, string("other"));
  EXPECT_GT(canvas.count(TOTAL), 50);
}

TEST_F(Bars, ExportedPicture) {
  static const MapEntry rows[] = {{1500, "10.0.0.1"}, {700, "10.0.0.2"}, {2600, "10.0.0.3"}, {0, nullptr}};
  Ptr<ArrayEnum> objects(new ArrayEnum(rows));
  bars->bindObjects(objects);
  bars->setTitle("Bytes");
  drawtest::removeFile("bars.png");
  ASSERT_TRUE(bars->exportToFile(drawtest::winPath("bars.png"), EXPORT_PNG, Size(420, 240)));
  ZELK_REQUIRE_TOOLS("identify");
  std::string info = drawtest::run("identify '" + drawtest::unixPath("bars.png") + "'");
  EXPECT_NE(info.find("PNG 420x240"), std::string::npos) << info;
}
