// The text and clip items of printed documents on pages of an image surface: a paragraph
// that fits exactly, one that moves to the next page, one taller than a page, and a clip
// that leaves the area alone.
#include "client/draw/font_manager.h"
#include "client/draw/image.h"
#include "client/draw/print_items.h"
#include "tests/client/drawing_test_util.h"
#include <gtest/gtest.h>

using namespace drawtest;

namespace {

class PrintItems : public ::testing::Test {
protected:
  void SetUp() override {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!in) GTEST_SKIP() << "fonts-dejavu-core missing";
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
