// The cell renderers: texts, order and tooltips of field, conditional, pair, icon, flag and
// bar cells, and what they draw into a memory bitmap (right-aligned numbers, cut texts,
// marks that stop where they no longer fit, bar widths).
#include "base/globals.h"
#include "gui/dc.h"
#include "gui/mark_drawing.h"
#include "gui/resource.h"
#include "gui/table_cells.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include "model/collection.h"
#include "model/marks.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <string>

namespace {

class Thing : public BaseObject {
public:
  Thing(int32_t id, const char* name, uint32_t number) : BaseObject(id, name), number(number) {}
  uint32_t number;
  vector<Ptr<IMark>> marks;
  // Appends to the caller's list without clearing it; the order of marks is the order in which the
  // marks are handed on.
  void getFlags(vector<Ptr<IMark>>& list) override {
    for (const Ptr<IMark>& m : marks) list.push_back(m);
  }
  uint32_t color = 0;
  uint32_t getTextColor() override { return color; }
};

// The offset counts from the BaseObject part, not from Thing, because the cells are handed a
// BaseObject pointer and add the offset to that. It is measured on a live object since Thing has
// virtual functions, and offsetof is only conditionally supported for such classes.
int32_t numberOffset() {
  Thing t(1, "", 0);
  return (int32_t)(reinterpret_cast<char*>(&t.number) - reinterpret_cast<char*>(static_cast<BaseObject*>(&t)));
}
int32_t nameOffset() {
  Thing t(1, "", 0);
  return (int32_t)(reinterpret_cast<char*>(&t.name) - reinterpret_cast<char*>(static_cast<BaseObject*>(&t)));
}
// Copies by length, so a zero byte inside the text would not end the comparison early.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// A memory bitmap with a DC in the default GUI font, white, black text.
struct MemoryCanvas {
  // Declared before dc so that it is initialised first and destroyed last; the constructor needs
  // it for both the memory DC and the bitmap.
  Ptr<DC> screen{createScreenDC()};
  Ptr<DC> dc;
  HBITMAP bitmap;
  MemoryCanvas(int w, int h) {
    dc = createCompatibleDC(screen);
    // The bitmap must match the screen DC. A new memory DC holds a 1 by 1 monochrome bitmap, so a
    // bitmap made compatible with that DC would be monochrome and lose the bar colours. For the
    // same reason selectBitmap has to come before the fill.
    bitmap = CreateCompatibleBitmap(screen->getHandle(), w, h);
    dc->selectBitmap(newBitmap(bitmap));
    dc->fillRect(Rect(0, 0, w, h), createSolidBrush(RGB(255, 255, 255)));
    dc->selectFont(getDefaultGuiFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(RGB(0, 0, 0));
  }
  COLORREF at(int x, int y) { return GetPixel(dc->getHandle(), x, y); }
  // Counts pixels in a half-open rectangle whose channels sum to less than 300: black gives 0 and
  // counts, a grey of 128 gives 384 and does not, so faint smoothed edges are ignored. Outside the
  // bitmap GetPixel returns CLR_INVALID, whose channels sum to 765, so such pixels are not counted
  // either.
  int dark(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        COLORREF c = at(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++n;
      }
    return n;
  }
  int colored(COLORREF c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (at(x, y) == c) ++n;
    return n;
  }
};

class TableCellsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Globals are created only where none exist yet. Otherwise the member stays null and the
    // delete in TearDown does nothing, which leaves an object owned elsewhere alone.
    if (!base) globals = new BaseGlobals;
    createResourceImages(GetModuleHandleW(nullptr));
    installMarkDrawing();
  }
  void TearDown() override {
    releaseResourceImages();
    delete globals;
  }
  BaseGlobals* globals = nullptr;
};

TEST_F(TableCellsTest, FieldCellsShowCompareAndDescribeThroughTheirConvertor) {
  // The last argument is the left-align flag; false puts the text at the right edge.
  Ptr<FieldCell> cell(new FieldCell(numberOffset(), newIntegerInRangeConvertor(0, 1000000, 0), false));
  Ptr<Thing> a(new Thing(1, "a", 9)), b(new Thing(2, "b", 10));
  EXPECT_EQ(s(cell->text(a)), "9");
  EXPECT_EQ(s(cell->toolTipText(a)), "9");
  EXPECT_TRUE(cell->less(a, b));  // numbers, not texts ("10" < "9")
  EXPECT_FALSE(cell->less(b, a));
  EXPECT_EQ(cell->fieldOffset(), numberOffset());
  EXPECT_NE(cell->changeSource(), nullptr);

  Ptr<FieldCell> names(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true));
  EXPECT_EQ(s(names->text(b)), "b");
  EXPECT_TRUE(names->less(a, b));
}

TEST_F(TableCellsTest, RightAlignedNumbersThatDoNotFitAreCutAndGetATooltip) {
  Ptr<FieldCell> cell(new FieldCell(numberOffset(), newIntegerInRangeConvertor(0, 2000000000, 0), false));
  Ptr<Thing> t(new Thing(1, "", 1234567890));
  MemoryCanvas c(200, 20);
  // Measured with the same DC and font that draw uses, so the limits below hold for whatever font
  // the system supplies.
  int32_t textWidth = c.dc->getTextExtent("1234567890").width;
  // Wide enough: right-aligned, the whole width used, no tooltip.
  EXPECT_EQ(cell->draw(c.dc, t, 0, Rect(0, 0, 150, 15)), 150);
  // One column of slack is left before the text. With a text 60 pixels wide, columns 0 to 88 must
  // be clear, column 89 is not checked and the digits are looked for from 90 to 149.
  EXPECT_EQ(c.dark(0, 0, 150 - textWidth - 1, 15), 0);
  EXPECT_GT(c.dark(150 - textWidth, 0, 150, 15), 10);
  EXPECT_EQ(cell->toolTip(nullptr, c.dc, t, Point(), Rect(0, 0, 150, 15)), nullptr);
  // Too narrow: drawn from the left, cut with "...", and a tooltip with the full text.
  MemoryCanvas n(200, 20);
  // The cell spans columns 10 to 39, so the returned width is held against 30, the width of the
  // cell, and not against its right edge.
  int32_t used = cell->draw(n.dc, t, 0, Rect(10, 0, 40, 15));
  EXPECT_GT(used, 0);
  EXPECT_LE(used, 30);
  EXPECT_GT(n.dark(10, 0, 40, 15), 3);
  EXPECT_EQ(n.dark(41, 0, 200, 15), 0);
  Ptr<IWindow> tip(cell->toolTip(nullptr, n.dc, t, Point(), Rect(10, 0, 40, 15)));
  ASSERT_TRUE(tip);
  tip->destroy();
}

TEST_F(TableCellsTest, ADifferentTooltipTextAlwaysGivesATooltip) {
  Ptr<FieldCell> cell(new FieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0),
                                    newIntegerConvertor(16, 0, 0xFFFFFFFFu, 0), true, nullptr, nullptr));
  Ptr<Thing> t(new Thing(1, "", 31));
  MemoryCanvas c(200, 20);
  EXPECT_EQ(s(cell->text(t)), "31");
  EXPECT_NE(s(cell->toolTipText(t)), "31");
  // "31" fits easily into 150 pixels, so a cut text cannot be the reason for this tooltip; the
  // differing tooltip text is.
  Ptr<IWindow> tip(cell->toolTip(nullptr, c.dc, t, Point(), Rect(0, 0, 150, 15)));
  ASSERT_TRUE(tip);
  tip->destroy();
  // A tooltip function of the owner comes first.
  static int calls = 0;
  // The lambda captures nothing and so converts to a plain function pointer; its counter arrives
  // through the context argument, here &calls.
  Ptr<FieldCell> own(new FieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0), nullptr, true,
                                   [](void* ctx, IWindow*, BaseObject*) -> IWindow* {
                                     ++*static_cast<int*>(ctx);
                                     return nullptr;
                                   },
                                   &calls));
  // Null alone would prove little, as a text that fits gives null too. The call count shows that
  // the function was asked and its null taken as the answer.
  EXPECT_EQ(own->toolTip(nullptr, c.dc, t, Point(), Rect(0, 0, 150, 15)), nullptr);
  EXPECT_EQ(calls, 1);
}

// Dark pixels of a cairo image surface in a column range.
int cairoDark(cairo_surface_t* surface, int x0, int x1) {
  // Pending drawing must be flushed before the pixels are read directly. Rows are stride bytes
  // apart, and each RGB24 pixel is a native 32-bit word with red in bits 16 to 23. Nothing checks
  // the range, so x1 must not exceed the surface width.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface), h = cairo_image_surface_get_height(surface);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t p = *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
      if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 300) ++n;
    }
  return n;
}

TEST_F(TableCellsTest, CairoTextsAreRightAlignedOrLeftAlignedAndNotCut) {
  Ptr<Thing> t(new Thing(1, "a long name that runs on", 42));
  // Each case names a column range that must hold ink and one that must stay empty. Right-aligned,
  // "42" ends at 150 and leaves 0 to 100 empty; left-aligned, the long name starts at 0 and has to
  // end before 160.
  struct Case {
    bool alignLeft;
    int darkFrom, darkTo, clearFrom, clearTo;
  } cases[] = {{false, 110, 150, 0, 100}, {true, 0, 20, 160, 400}};
  for (const Case& c : cases) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 20);
    cairo_t* cr = cairo_create(surface);
    // A new image surface is zeroed, which is black in RGB24. Without this white fill every pixel
    // would count as dark.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    Ptr<FieldCell> cell(new FieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0), c.alignLeft));
    Ptr<FieldCell> name(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true));
    if (c.alignLeft)
      name->drawCairo(cr, t, 0, Rect(0, 0, 60, 15));  // longer than the cell: not cut
    else
      cell->drawCairo(cr, t, 0, Rect(0, 0, 150, 15));
    EXPECT_GT(cairoDark(surface, c.darkFrom, c.darkTo), 5) << c.alignLeft;
    EXPECT_EQ(cairoDark(surface, c.clearFrom, c.clearTo), 0) << c.alignLeft;
    if (c.alignLeft) { EXPECT_GT(cairoDark(surface, 60, 120), 5); }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
}

TEST_F(TableCellsTest, ConditionalCellsShowNothingForAnUnsetValue) {
  Ptr<ConditionalFieldCell> cell(
      new ConditionalFieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0), false));  // 0 = unset
  Ptr<Thing> unset(new Thing(1, "", 0)), set(new Thing(2, "", 7));
  EXPECT_EQ(s(cell->text(unset)), "");
  EXPECT_EQ(s(cell->text(set)), "7");
  MemoryCanvas c(100, 20);
  EXPECT_EQ(cell->draw(c.dc, unset, 0, Rect(0, 0, 80, 15)), 0);
  EXPECT_EQ(c.dark(0, 0, 100, 20), 0);
  EXPECT_TRUE(cell->less(unset, set));
  // No tooltip over the empty cell, also where the tooltip convertor has a text for the
  // value that is not set.
  Ptr<ConditionalFieldCell> tipped(new ConditionalFieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0),
                                                            newIntegerConvertor(16, 0, 0xFFFFFFFFu, 5), false,
                                                            nullptr, nullptr));
  EXPECT_EQ(s(tipped->toolTipText(unset)), "");
  EXPECT_EQ(tipped->toolTip(nullptr, c.dc, unset, Point(), Rect(0, 0, 80, 15)), nullptr);
  // The same cell does give a text for 7, so the empty result above comes from the unset value and
  // not from the convertor.
  EXPECT_NE(s(tipped->toolTipText(set)), "");
}

TEST_F(TableCellsTest, PairCellsJoinTheirTexts) {
  Ptr<TableCell> name(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true));
  Ptr<TableCell> number(new ConditionalFieldCell(numberOffset(), newIntegerInRangeConvertor(0, 100, 0), true));
  Ptr<PairCell> pair(new PairCell(name, number, " / "));
  Ptr<Thing> both(new Thing(1, "eth1", 5)), first(new Thing(2, "eth2", 0)), second(new Thing(3, "", 6)),
      none(new Thing(4, "", 0));
  // The separator appears only between two non-empty texts; with one side empty the other stands
  // alone.
  EXPECT_EQ(s(pair->text(both)), "eth1 / 5");
  EXPECT_EQ(s(pair->text(first)), "eth2");
  EXPECT_EQ(s(pair->text(second)), "6");
  EXPECT_EQ(s(pair->text(none)), "");
  // The first cell orders; the second breaks its ties.
  Ptr<Thing> same(new Thing(5, "eth1", 9));
  EXPECT_TRUE(pair->less(both, same));
  EXPECT_FALSE(pair->less(same, both));
  // "eth1" sorts before "eth2" although the numbers, 5 and 0, run the other way, so the second
  // cell is not consulted when the first decides.
  EXPECT_TRUE(pair->less(both, first));
  EXPECT_EQ(pair->fieldOffset(), nameOffset());
}

TEST_F(TableCellsTest, BarCellsDrawANumberAndABarOfTheValue) {
  Ptr<BarCell> bar(newBarCell(numberOffset(), 1, 0, 100));
  // Widths: 1 % of 1000 pixels still shows 2; 0 none; above the maximum full.
  EXPECT_EQ(bar->barWidth(1, 1000), 10u);
  Ptr<BarCell> fine(newBarCell(numberOffset(), 1, 0, 1000));
  EXPECT_EQ(fine->barWidth(1, 1000), 2u);  // 1 pixel is widened to 2
  Ptr<BarCell> tiny(newBarCell(numberOffset(), 1, 0, 10000));
  // 100 of 10000 over 1000 pixels is exactly 10. The next value, 1, would be a tenth of a pixel
  // and is still raised to 2, so any small non-zero value stays distinguishable from 0, which
  // draws no bar.
  EXPECT_EQ(tiny->barWidth(100, 1000), 10u);
  EXPECT_EQ(tiny->barWidth(1, 1000), 2u);
  EXPECT_EQ(bar->barWidth(0, 1000), 0u);
  EXPECT_EQ(bar->barWidth(250, 1000), 1000u);
  // Here the third argument is 10 and is added to the value: (0 + 10) of 100 over 100 pixels gives
  // 10, so even a zero shows a bar.
  Ptr<BarCell> biased(newBarCell(numberOffset(), 1, 10, 100));
  EXPECT_EQ(biased->barWidth(0, 100), 10u);

  Ptr<Thing> half(new Thing(1, "", 50)), zero(new Thing(2, "", 0));
  EXPECT_EQ(s(bar->text(half)), "50");
  EXPECT_TRUE(bar->less(zero, half));
  MemoryCanvas c(200, 20);
  // The number column is as wide as the maximum, "100", not as the value shown. The cell is then a
  // pixels for the number, 1 for the gap and 120 for the bar.
  int32_t a = c.dc->getTextExtent("100").width;
  EXPECT_EQ(bar->draw(c.dc, half, 0, Rect(0, 0, 121 + a, 15)), 121 + a);
  // Number right-aligned in the first a pixels, bar from a + 1 over half of 120 pixels.
  EXPECT_GT(c.dark(0, 0, a, 15), 5);
  // An exact count: 50 of 100 fills 60 of the 120 columns, over rows 1 to 13 of the 15-pixel cell.
  // A single missing or blended pixel fails it.
  EXPECT_EQ(c.colored(BarCell::BAR_COLOR, a + 1, 1, a + 61, 14), 60 * 13);
  EXPECT_EQ(c.colored(BarCell::BAR_COLOR, a + 61, 0, 200, 20), 0);
  EXPECT_EQ(c.colored(BarCell::BAR_COLOR, 0, 0, 200, 1), 0);
  // A cell narrower than 6 pixels draws nothing.
  MemoryCanvas n(50, 20);
  EXPECT_EQ(bar->draw(n.dc, half, 0, Rect(0, 0, 5, 15)), 0);
  EXPECT_EQ(n.dark(0, 0, 50, 20), 0);
  Ptr<IWindow> tip(bar->toolTip(nullptr, n.dc, half, Point(), Rect(0, 0, 200, 15)));
  ASSERT_TRUE(tip);
  tip->destroy();
}

TEST_F(TableCellsTest, FlagCellsDrawTheMarksThatFitAndJoinTheirTooltips) {
  Ptr<Thing> t(new Thing(1, "", 0));
  t->marks.push_back(Ptr<IMark>(activeFlag()));
  t->marks.push_back(Ptr<IMark>(dynamicFlag()));
  t->marks.push_back(Ptr<IMark>(upStatusMark()));
  // The collection stays empty; the objects are passed straight to draw and less.
  Ptr<IEnum> items(new TypedCollection<Thing>);
  Ptr<FlagsCell> cell(new FlagsCell(items));
  EXPECT_EQ(s(FlagsCell::joinedToolTips(t->marks)), "A - active, D - dynamic, up");
  MemoryCanvas c(200, 20);
  int32_t wide = cell->draw(c.dc, t, 0, Rect(0, 0, 150, 15));
  EXPECT_GT(wide, 0);
  // With room for the first letter only, drawing stops at the mark that does not fit.
  int32_t letterA = c.dc->getTextExtent("A").width;
  MemoryCanvas n(200, 20);
  // After the "A" one pixel is left, too little for the next mark. The result counts only what was
  // drawn, hence letterA and not the cell width.
  EXPECT_EQ(cell->draw(n.dc, t, 0, Rect(0, 0, letterA + 1, 15)), letterA);
  EXPECT_EQ(n.dark(letterA + 1, 0, 200, 20), 0);
  // Order: by mark identity element by element, a prefix first.
  Ptr<Thing> prefix(new Thing(2, "", 0));
  // Marks compare by identity, so this is a prefix of t's list only if activeFlag() yields the
  // same mark on both calls.
  prefix->marks.push_back(Ptr<IMark>(activeFlag()));
  EXPECT_TRUE(cell->less(prefix, t));
  EXPECT_FALSE(cell->less(t, prefix));
  // An object must not sort before itself, as sorting relies on a strict order.
  EXPECT_FALSE(cell->less(t, t));
  EXPECT_EQ(s(cell->text(t)), "");
}

TEST_F(TableCellsTest, IconCellsSortByTextColourAndDrawTheIcon) {
  Ptr<IEnum> items(new TypedCollection<Thing>);
  Ptr<IconCell> cell(newIconCell(items));
  Ptr<Thing> a(new Thing(1, "", 0)), b(new Thing(2, "", 0));
  // The colours serve as sort keys here: 0x10 goes before 0x20.
  a->color = 0x10;
  b->color = 0x20;
  EXPECT_TRUE(cell->less(a, b));
  EXPECT_FALSE(cell->less(b, a));
  MemoryCanvas c(40, 20);
  EXPECT_EQ(cell->draw(c.dc, a, 0, Rect(0, 0, 30, 15)), 0);  // no icon
  EXPECT_EQ(s(cell->text(a)), "");
}

}  // namespace
