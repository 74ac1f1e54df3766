// The items of printed documents on pages of an image surface: a paragraph that fits
// exactly, one that moves to the next page, one taller than a page, a clip that leaves the
// area alone, a table that goes on over several areas, a table wider than the area printed
// smaller, and the separator.
#include "client/draw/font_manager.h"
#include "client/draw/image.h"
#include "client/draw/print_items.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "tests/client/drawing_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>

using namespace drawtest;

namespace {

class PrintItems : public ::testing::Test {
protected:
  void SetUp() override {
    ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core");
    fonts = new FontManager(vector<string>{string("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf")});
    font = fonts->getScaledFont(fonts->getFace("DejaVu Sans", false, false), 12);
    lineHeight = (int32_t)font->getLineHeight();
    page = newBlankSurface(Size(200, 300));
    cr = createCairoContext(page->getSurface());
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  void TearDown() override {
    if (cr) cairo_destroy(cr);
  }
  // Opaque pixels in the rows [top, bottom).
  int inkIn(int top, int bottom) {
    cairo_surface_flush(page->getSurface());
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      const uint32_t* row = (const uint32_t*)(cairo_image_surface_get_data(page->getSurface()) +
                                              y * cairo_image_surface_get_stride(page->getSurface()));
      for (int x = 0; x < 200; ++x) n += (row[x] >> 24) > 0;
    }
    return n;
  }
  Ptr<FontManager> fonts;
  ScaledFont* font = nullptr;
  int32_t lineHeight = 0;
  Ptr<ISurface> page;
  cairo_t* cr = nullptr;
};

const char* const TWO_LINES = "A paragraph that takes two lines";

}  // namespace

TEST_F(PrintItems, TextThatFitsExactly) {
  TextBlock probe;
  probe.setText(font, TWO_LINES, 180, -1);
  ASSERT_EQ(probe.getLines().size(), 2u);
  Ptr<PrintItem> item(new PrintText(TWO_LINES));
  Rect area(10, 50, 190, 50 + 2 * lineHeight);
  EXPECT_FALSE(item->draw(cr, font, &area));
  EXPECT_EQ(area, Rect(10, 50 + 2 * lineHeight, 190, 50 + 2 * lineHeight));
  EXPECT_GT(inkIn(50, 50 + 2 * lineHeight), 50);
  EXPECT_EQ(inkIn(0, 50), 0);
}

TEST_F(PrintItems, TextOneLineTooHighGoesToTheNextPage) {
  Ptr<PrintItem> item(new PrintText(TWO_LINES));
  Rect area(10, 280 - 2 * lineHeight + 1, 190, 280);
  Rect before = area;
  EXPECT_TRUE(item->draw(cr, font, &area));
  EXPECT_EQ(area, before);
  EXPECT_EQ(inkIn(0, 300), 0);
  // The fresh page.
  Rect fresh(10, 10, 190, 280);
  EXPECT_FALSE(item->draw(cr, font, &fresh));
  EXPECT_EQ(fresh.top, 10 + 2 * lineHeight);
  EXPECT_GT(inkIn(10, 10 + 2 * lineHeight), 50);
}

TEST_F(PrintItems, TextTallerThanAPageIsPrintedInParts) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "word" + std::to_string(i) + " ";
  Ptr<PrintItem> item(new PrintText(string(text.c_str())));
  // Pages of three lines: 12 words at 60 pixels are about six lines.
  int pages = 0;
  bool more = true;
  int printedHeight = 0;
  while (more && pages < 20) {
    Rect area(0, 0, 60, 3 * lineHeight);
    more = item->draw(cr, font, &area);
    printedHeight += area.top;
    ++pages;
  }
  EXPECT_FALSE(more);
  EXPECT_GE(pages, 3);  // the first call only moves to a fresh page
  EXPECT_LE(pages, 6);
  EXPECT_GE(printedHeight, 4 * lineHeight);
  // Not even one line fits a page: given up with a log line, never a page without end.
  Ptr<PrintItem> hopeless(new PrintText("x"));
  Rect tiny(0, 0, 60, lineHeight / 2);
  EXPECT_TRUE(hopeless->draw(cr, font, &tiny));
  Rect tinyFresh(0, 0, 60, lineHeight / 2);
  EXPECT_FALSE(hopeless->draw(cr, font, &tinyFresh));
}

TEST_F(PrintItems, ClipConfinesTheDrawingAndLeavesTheArea) {
  Ptr<IBase> held(new Dependee);
  Ptr<PrintItem> clip(new PrintClip(held));
  Rect area(20, 100, 120, 150);
  cairo_save(cr);
  EXPECT_FALSE(clip->draw(cr, font, &area));
  EXPECT_EQ(area, Rect(20, 100, 120, 150));
  // Coordinates are now relative to the area, and nothing leaves it.
  cairo_rectangle(cr, -50, -50, 400, 400);
  cairo_fill(cr);
  cairo_restore(cr);
  EXPECT_EQ(inkIn(0, 100), 0);
  EXPECT_EQ(inkIn(150, 300), 0);
  EXPECT_EQ(inkIn(100, 150), 100 * 50);
  // The following items draw unclipped again.
  cairo_rectangle(cr, 0, 0, 10, 10);
  cairo_fill(cr);
  EXPECT_EQ(inkIn(0, 10), 100);
}

namespace {

// Rows of a table print-out: a name and a number.
class PrintRow : public BaseObject {
public:
  PrintRow(int32_t id, const char* name, uint32_t number) : BaseObject(id, name), number(number) {}
  static ObjectInterface* typeInterface() { return nullptr; }
  uint32_t number;
};

// A cell that prints the row number it is given (the program's row-number cell prints
// nothing on paper).
class RowNumberInk : public TextCell {
public:
  RowNumberInk() : TextCell(true) {}
  string text(BaseObject*) override { return string(); }
  bool less(BaseObject*, BaseObject*) override { return false; }
  void drawCairo(_cairo* cr, BaseObject*, int32_t row, const Rect& cell) override {
    numbers.push_back(row);
    cells.push_back(cell);
    // Where the cell lands on the page.
    double left = cell.left, top = cell.top, right = cell.right, bottom = cell.bottom;
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    onPage.push_back({left, right});
  }
  std::vector<int32_t> numbers;
  std::vector<Rect> cells;
  std::vector<std::pair<double, double>> onPage;
};

// A table of rows 1..n whose first columns are their row numbers ("#", 30 wide, inked into
// numbers) and an icon ("Icon", 20 wide).
Ptr<PrintTable> numberedTable(int n, Ptr<RowNumberInk>& numbers) {
  Ptr<TypedCollection<PrintRow>> rows(new TypedCollection<PrintRow>);
  for (int i = 1; i <= n; ++i) rows->add(new PrintRow(i, "row", (uint32_t)i));
  Ptr<PrintTable> table(new PrintTable(rows));
  numbers = new RowNumberInk;
  table->addColumn(numbers, "#", 30);
  table->addColumn(new IconCell(emptyEnum()), "Icon", 20);
  return table;
}

}  // namespace

// A table longer than the area goes on in the next call with its title line again; the
// row numbers go on; an area under three lines gets nothing; a cell without a cairo
// drawing leaves its column blank; the columns stand one line height apart.
TEST_F(PrintItems, TableContinuesWithItsTitleAndRowNumbers) {
  Ptr<RowNumberInk> numbers;
  Ptr<PrintTable> table = numberedTable(20, numbers);
  Ptr<RowNumberInk> third(new RowNumberInk);
  int32_t h = lineHeight;
  // As wide as the area leaves: the table fits it.
  const int32_t thirdWidth = 180 - (30 + h + 20 + h);
  table->addColumn(third, "Third", thirdWidth);
  // Three lines fit: the title line takes two, one row fits.
  Rect area(10, 0, 190, 3 * h);
  EXPECT_TRUE(table->draw(cr, font, &area));
  EXPECT_EQ(area.top, 3 * h);
  EXPECT_EQ(numbers->numbers, std::vector<int32_t>{0});
  EXPECT_EQ(numbers->cells[0], Rect(10, 2 * h, 40, 3 * h));
  // Less than three lines: nothing, not even the title.
  Rect cramped(10, 0, 190, 3 * h - 1);
  cairo_surface_flush(page->getSurface());
  int before = inkIn(0, 300);
  EXPECT_TRUE(table->draw(cr, font, &cramped));
  EXPECT_EQ(cramped.top, 0);
  EXPECT_EQ(inkIn(0, 300), before);
  // The rest: ten rows a page, the numbers going on.
  int pages = 1;
  for (bool more = true; more && pages < 10; ++pages) {
    Rect next(10, 0, 190, 12 * h);
    more = table->draw(cr, font, &next);
  }
  EXPECT_EQ(pages, 3);
  ASSERT_EQ(numbers->numbers.size(), 20u);
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(numbers->numbers[i], i);
  EXPECT_EQ(table->printedRows(), 20);
  // The third column starts at 10 + 30 + h + 20 + h and ends at the area's right edge.
  ASSERT_FALSE(third->cells.empty());
  EXPECT_EQ(third->cells[0], Rect(10 + 30 + h + 20 + h, 2 * h, 190, 3 * h));
}

// A table wider than the area is printed smaller, all of it, rather than cut at the area's
// right edge: its columns keep their widths and places within the table, the whole table is
// scaled down to the area's width (the last column ends on the page at the area's right
// edge), and the area's top moves down by the table's scaled height.
TEST_F(PrintItems, ATableWiderThanTheAreaIsPrintedSmaller) {
  Ptr<RowNumberInk> numbers;
  Ptr<PrintTable> table = numberedTable(3, numbers);
  Ptr<RowNumberInk> wide(new RowNumberInk);
  table->addColumn(wide, "Wide", 400);
  int32_t h = lineHeight;
  const int32_t width = 30 + h + 20 + h + 400;
  const double scale = 180.0 / width;
  Rect area(10, 0, 190, 300);
  EXPECT_FALSE(table->draw(cr, font, &area)) << "every row fits the scaled table";
  ASSERT_EQ(wide->cells.size(), 3u);
  EXPECT_EQ(wide->cells[2], Rect(30 + h + 20 + h, 4 * h, width, 5 * h)) << "in the table's own units";
  EXPECT_NEAR(numbers->onPage[0].first, 10, 0.01);
  EXPECT_NEAR(wide->onPage[0].second, 190, 0.01);
  EXPECT_NEAR(area.top, 5 * h * scale, 1.0);
  EXPECT_EQ(table->printedRows(), 3);
}

TEST_F(PrintItems, TableTitleRuleAndColumnRules) {
  Ptr<TypedCollection<PrintRow>> rows(new TypedCollection<PrintRow>);
  Ptr<PrintTable> table(new PrintTable(rows));
  table->addColumn(new IconCell(emptyEnum()), "", 40);
  table->addColumn(new IconCell(emptyEnum()), "", 40);
  cairo_set_line_width(cr, 1);
  int32_t h = lineHeight;
  Rect area(0, 20, 200, 200);
  EXPECT_FALSE(table->draw(cr, font, &area)) << "no rows: done after the title line";
  EXPECT_EQ(area.top, 20 + 2 * h);
  // The rule under the titles at top + h + h/2, across the area; a column rule in the
  // middle of the gap (x = 40 + h/2) from the top to the new top; no ink elsewhere.
  cairo_surface_flush(page->getSurface());
  int y = 20 + h + h / 2;
  EXPECT_GT(inkIn(y - 1, y + 1), 150);
  // (Round line caps reach half the line width past the ends.)
  EXPECT_EQ(inkIn(0, 19), 0);
  EXPECT_EQ(inkIn(20 + 2 * h + 1, 300), 0);
}

TEST_F(PrintItems, SeparatorTakesItsLinesOrIsDroppedAtAPageEnd) {
  cairo_set_line_width(cr, 1);
  Ptr<PrintItem> rule(new PrintSeparator(2));
  Rect area(0, 10, 200, 10 + 2 * lineHeight);
  EXPECT_FALSE(rule->draw(cr, font, &area));
  EXPECT_EQ(area.top, 10 + 2 * lineHeight);
  int y = 10 + lineHeight;
  EXPECT_GT(inkIn(y - 1, y + 1), 150);
  // Not enough room: a new page is asked for once, and the rule is not drawn there.
  Ptr<PrintItem> late(new PrintSeparator(2));
  Rect tight(0, 250, 200, 250 + 2 * lineHeight - 1);
  EXPECT_TRUE(late->draw(cr, font, &tight));
  Rect fresh(0, 0, 200, 300);
  EXPECT_FALSE(late->draw(cr, font, &fresh));
  EXPECT_EQ(fresh.top, 0);
  EXPECT_EQ(inkIn(250, 300), 0);
}
