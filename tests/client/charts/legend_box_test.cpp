// The legend box of line graphs: columns at the top and bottom, one centred column at the
// sides, the area left for the chart, areas too small, and the painted swatches and texts.
#include "client/charts/legend_box.h"
#include "tests/client/chart_test_util.h"
#include <gtest/gtest.h>
#include <cmath>

namespace legend_box_test {

using namespace charttest;

namespace {

class Legend : public ::testing::Test {
protected:
  Ptr<FontManager> fonts{newDejaVuFonts()};
  ScaledFont* font = nullptr;
  int h = 0, g = 0, c = 0, s = 0;
  void SetUp() override {
    font = fonts->getScaledFont(fonts->getFace("DejaVu Sans", false, false), 12);
    ASSERT_TRUE(font);
    h = (int)font->getLineHeight();
    g = h / 2;
    c = 2 * g;
    s = c + h * 5 / 2;
  }
  // Rounded up, as the box measures.
  int widthOf(const char* text) { return (int)std::ceil(font->getTextSize(text).width); }
};

const COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 255, 0), BLUE = RGB(0, 0, 255), WHITE = RGB(255, 255, 255);

}  // namespace

TEST_F(Legend, ColumnsAtTheTop) {
  LegendBox legend;
  legend.addLine("in", RED);
  legend.addLine("outgoing", GREEN);
  legend.addLine("out", BLUE);
  int e = s + widthOf("outgoing");
  ASSERT_GT(400 / e, 3) << "three columns fit";
  Rect rest = legend.layout(font, LegendBox::TOP, Rect(0, 0, 400, 300), 0, 0);
  EXPECT_EQ(legend.getColumns(), 3);
  EXPECT_EQ(legend.getRows(), 1);
  // One row: the box is the margins and one line high, the full width, at the top.
  EXPECT_EQ(legend.getBox().top, 0);
  EXPECT_EQ(legend.getBox().height(), c + h);
  EXPECT_EQ(legend.getBox().width(), 400);
  EXPECT_EQ(rest.top, c + h);
  EXPECT_EQ(rest.left, 0);
  EXPECT_EQ(rest.right, 400);
  EXPECT_EQ(rest.bottom, 300);

  // Narrower: two columns, two rows, at the bottom.
  int width = 2 * e + e / 2;
  rest = legend.layout(font, LegendBox::BOTTOM, Rect(0, 0, width, 300), 0, 0);
  EXPECT_EQ(legend.getColumns(), 2);
  EXPECT_EQ(legend.getRows(), 2);
  int boxHeight = c + g + 2 * h;
  EXPECT_EQ(legend.getBox().height(), boxHeight);
  EXPECT_EQ(legend.getBox().top, 300 - boxHeight);
  EXPECT_EQ(rest.bottom, 300 - boxHeight);
  EXPECT_EQ(rest.top, 0);
}

TEST_F(Legend, OneCentredColumnAtTheSides) {
  LegendBox legend;
  legend.addLine("in", RED);
  legend.addLine("outgoing", GREEN);
  legend.addLine("out", BLUE);
  int e = s + widthOf("outgoing");
  Rect rest = legend.layout(font, LegendBox::LEFT, Rect(0, 0, 400, 300), 0, 0);
  EXPECT_EQ(legend.getColumns(), 1);
  EXPECT_EQ(legend.getRows(), 3);
  int boxHeight = c + 2 * g + 3 * h;
  int leftover = 300 - boxHeight;
  EXPECT_EQ(legend.getBox().height(), boxHeight);
  EXPECT_EQ(legend.getBox().top, leftover / 2);
  EXPECT_EQ(legend.getBox().width(), e);
  EXPECT_EQ(rest.left, e);
  EXPECT_EQ(rest.right, 400);
  // Right, at least the minimum width.
  rest = legend.layout(font, LegendBox::RIGHT, Rect(0, 0, 400, 300), 150, 0);
  EXPECT_EQ(legend.getBox().width(), 150);
  EXPECT_EQ(legend.getBox().left, 250);
  EXPECT_EQ(rest.right, 250);
  EXPECT_EQ(rest.left, 0);
}

TEST_F(Legend, AreasTooSmall) {
  LegendBox legend;
  legend.addLine("in", RED);
  legend.addLine("out", BLUE);
  struct Case {
    const char* what;
    int position;
    Rect area;
    bool fits;
  } cases[] = {
      {"narrower than the swatch column", LegendBox::TOP, Rect(0, 0, s - 1, 300), false},
      {"lower than the margins", LegendBox::TOP, Rect(0, 0, 400, c - 1), false},
      {"two rows do not fit", LegendBox::TOP, Rect(0, 0, s + widthOf("out"), c + g + 2 * h - 1), false},
      {"two rows fit", LegendBox::TOP, Rect(0, 0, s + widthOf("out"), c + g + 2 * h), true},
      {"a side without height for the lines", LegendBox::LEFT, Rect(0, 0, 400, c + h), false},
  };
  for (const Case& k : cases) {
    Rect r = legend.layout(font, k.position, k.area, 0, 0);
    bool zero = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
    EXPECT_EQ(!zero, k.fits) << k.what;
    if (!k.fits) {
      EXPECT_EQ(legend.getColumns(), 0) << k.what;
    }
  }
  // Hidden: the area unchanged, nothing to paint.
  Rect area(5, 6, 7, 8);
  Rect r = legend.layout(font, LegendBox::HIDDEN, area, 0, 0);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 8);
  EXPECT_EQ(legend.getColumns(), 0);
}

TEST_F(Legend, PaintsSwatchesAndTexts) {
  LegendBox legend;
  legend.addLine("in", RED);
  legend.addLine("out", BLUE);
  Canvas canvas(300, 100);
  canvas.fill(WHITE);
  legend.layout(font, LegendBox::TOP, Rect(0, 0, 300, 100), 0, RGB(0, 0, 0));
  legend.paint(canvas.cr);
  int columnWidth = legend.getBox().width() / 2;
  // Swatch (2h x h) at (g, g) in each column's cell: its middle in the line's colour, its
  // outline black, its corners rounded (the very corner stays white).
  EXPECT_EQ(canvas.at(g + h, g + h / 2), RED);
  EXPECT_EQ(canvas.at(g + columnWidth + h, g + h / 2), BLUE);
  EXPECT_GT(GetRValue(canvas.at(g, g)), 100);
  EXPECT_GT(GetGValue(canvas.at(g, g)), 100);
  EXPECT_EQ(canvas.at(g + h, g), RGB(0, 0, 0));
  // Texts in the frame colour right of the swatches; nothing below the box.
  int textLeft = g + h * 5 / 2;
  EXPECT_GT(canvas.countDark(textLeft, g, textLeft + widthOf("in") + 1, g + h), 5);
  EXPECT_EQ(canvas.countDark(textLeft + widthOf("in") + 2, g, columnWidth, g + h), 0);
  EXPECT_EQ(canvas.count(WHITE, 0, legend.getBox().bottom + 1, 300, 100), 300 * (100 - legend.getBox().bottom - 1));
  // Nothing laid out: nothing painted.
  LegendBox none;
  none.addLine("x", RED);
  none.layout(font, LegendBox::TOP, Rect(0, 0, 2, 2), 0, 0);
  canvas.fill(WHITE);
  none.paint(canvas.cr);
  EXPECT_EQ(canvas.count(WHITE), 300 * 100);
}

namespace {

// Metrics without a cairo font: lines 12 pixels high, every character 10 pixels wide.
struct FixedFont : ScaledFont {
  FixedFont() : ScaledFont(nullptr) {}
  double getLineHeight() override { return 12; }
  double getAscent() override { return 10; }
  TextExtent getTextSize(const string& text) override { return TextExtent{10.0 * text.length(), 12}; }
};

}  // namespace

// The worked sizes: h = 12 gives g = 6, c = 12 and s = 42; texts of 40, 60 and 50 pixels
// make columns of e = 102.
TEST(LegendArithmetic, WorkedSizes) {
  Ptr<FixedFont> font(new FixedFont);
  LegendBox legend;
  legend.addLine("aaaa", RGB(255, 0, 0));
  legend.addLine("bbbbbb", RGB(0, 255, 0));
  legend.addLine("ccccc", RGB(0, 0, 255));
  Rect rest = legend.layout(font, LegendBox::TOP, Rect(0, 0, 400, 300), 0, 0);
  EXPECT_EQ(legend.getColumns(), 3);
  EXPECT_EQ(legend.getRows(), 1);
  EXPECT_EQ(legend.getBox().height(), 24);
  EXPECT_EQ(legend.getBox().width(), 400);
  EXPECT_EQ(rest.top, 24);
  EXPECT_EQ(rest.bottom, 300);

  // Left: one column of width 102, centred in the leftover height: 300 - 12 - 2 x 6 - 3 x 12
  // = 240 left over, the box 60 high at 120.
  rest = legend.layout(font, LegendBox::LEFT, Rect(0, 0, 400, 300), 0, 0);
  EXPECT_EQ(legend.getColumns(), 1);
  EXPECT_EQ(legend.getRows(), 3);
  EXPECT_EQ(legend.getBox().width(), 102);
  EXPECT_EQ(legend.getBox().height(), 60);
  EXPECT_EQ(legend.getBox().top, 120);
  EXPECT_EQ(rest.left, 102);
  EXPECT_EQ(rest.top, 0);
  EXPECT_EQ(rest.bottom, 300);

  // Bottom in 250 pixels: two columns, two rows: box 12 + 6 + 24 = 42 high.
  rest = legend.layout(font, LegendBox::BOTTOM, Rect(0, 0, 250, 300), 0, 0);
  EXPECT_EQ(legend.getColumns(), 2);
  EXPECT_EQ(legend.getRows(), 2);
  EXPECT_EQ(legend.getBox().top, 258);
  EXPECT_EQ(rest.bottom, 258);

  // Narrower than s: no room for the chart at all.
  rest = legend.layout(font, LegendBox::TOP, Rect(0, 0, 41, 300), 0, 0);
  EXPECT_EQ(rest.right, 0);
  EXPECT_EQ(rest.bottom, 0);
  EXPECT_EQ(legend.getColumns(), 0);
  // A side narrower than the texts wraps them to 30 pixels: two lines each.
  rest = legend.layout(font, LegendBox::LEFT, Rect(0, 0, 72, 300), 0, 0);
  EXPECT_EQ(legend.getBox().width(), 72);
  EXPECT_EQ(legend.getBox().height(), 12 + 2 * 6 + 6 * 12);
  // ... and when the wrapped lines do not fit the height, nothing is left for the chart.
  rest = legend.layout(font, LegendBox::LEFT, Rect(0, 0, 72, 80), 0, 0);
  EXPECT_EQ(rest.right, 0);
  EXPECT_EQ(legend.getColumns(), 0);
}

}  // namespace legend_box_test
