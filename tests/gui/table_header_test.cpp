// The table header painted in a real window and checked on a screenshot of the X display:
// the face, the shadow lines at the column edges, titles, the sort arrows of the primary
// and the secondary key (none on a narrow column or in strict ordering), a pressed column,
// and the "#" column's cell.
#include "base/globals.h"
#include "gui/core/table_header.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/table_cells.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include "model/number_convertors.h"
#include "tooltip_probe.h"
#include <gtest/gtest.h>

namespace {

const int LEFT = 100, TOP = 100, WIDTH = 420, HEIGHT = 80;

class Obj : public BaseObject {
public:
  Obj() : BaseObject(1, "x") {}
};

struct HeaderCanvas : WidgetBase {
  Ptr<TableHeader> header{new TableHeader(1)};
  SortKey keys[2];
  uint32_t keyCount = 0;
  bool strict = false;
  int32_t pressed = -1;
  int paints = 0;
  int32_t numberWidth = -1;
  Ptr<TableCell> numberCell{newRowNumberCell(&strict)};
  void setWindow(IWindow* w) { window = w; }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) override {
    if (m == WM_ERASEBKGND) {
      *r = 1;
      return true;
    }
    if (m != WM_PAINT) return false;
    Ptr<DC> paint(newPaintDC(window));
    Rect client = window->getClientRect();
    Ptr<DC> dc(newBufferDC(paint, client));
    dc->fillRect(client, createSolidBrush(RGB(255, 255, 255)));
    header->paint(dc, Rect(0, 0, client.right, header->getHeight()), keys, keyCount, strict, pressed);
    // The "#" cell of row 41 below the header.
    Ptr<Obj> o(new Obj);
    dc->selectFont(getDefaultGuiFont());
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(RGB(0, 0, 0));
    numberWidth = numberCell->draw(dc, o, 41, Rect(2, 30, 40, 45));
    ++paints;
    *r = 0;
    return true;
  }
};

class TableHeaderPaint : public ::testing::Test {
protected:
  struct Top : WidgetBase {
    void setWindow(IWindow* w) { window = w; }
    bool isTopLevel() override { return true; }
  };
  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    createResourceImages(GetModuleHandleW(nullptr));
    if (!registerWindowClass("zelk_test_header_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0)) {
      ASSERT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    }
    top = new Top;
    keepTop = top;
    top->setWindow(createWindow(nullptr, top, "zelk_test_header_top", string("header"), WS_POPUP, 0));
    canvas = new HeaderCanvas;
    keepCanvas = canvas;
    canvas->setWindow(createCanvasWindow(top, canvas, WS_CHILD | WS_VISIBLE, 0, false, true));
    Rect frame(LEFT, TOP, LEFT + WIDTH, TOP + HEIGHT);
    top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
    Rect inner(0, 0, WIDTH, HEIGHT);
    canvas->getWindow()->setRect(nullptr, &inner, 0);
    Ptr<TableCell> cell(new FieldCell(0, newIntegerInRangeConvertor(0, 100, 0), false));
    TableHeader* h = canvas->header;
    h->add(new TableColumn(canvas->numberCell, "#", 40));
    name = new TableColumn(cell, "Name", 120);
    address = new TableColumn(cell, "Address", 100);
    narrow = new TableColumn(cell, "Narrow", 12);
    longTitle = new TableColumn(cell, "A very long title that is cut", 100);
    h->add(name);
    h->add(address);
    h->add(narrow);
    h->add(longTitle);
  }
  void TearDown() override {
    top->getWindow()->destroy();
    pumpMessages();
    keepCanvas = nullptr;
    keepTop = nullptr;
    name = address = narrow = longTitle = nullptr;
    releaseResourceImages();
    delete globals;
  }
  BaseGlobals* globals = nullptr;
  void shoot(const char* stem) {
    canvas->getWindow()->invalidate(false);
    top->getWindow()->show(true);
    top->getWindow()->update();
    pumpMessages(500);
    std::string base = std::string(ZELK_BINARY_DIR) + "/" + stem;
    ASSERT_TRUE(shot.take(base + ".ppm", base + ".png"));
  }
  COLORREF at(int x, int y) { return shot.at(LEFT + x, TOP + y); }
  // Drawn pixels in a rectangle of the canvas: those unlike its background there.
  int ink(int x0, int y0, int x1, int y1, COLORREF background) {
    return shot.inkPixels(LEFT + x0, TOP + y0, LEFT + x1, TOP + y1, background);
  }

  Top* top;
  Ptr<IBase> keepTop;
  HeaderCanvas* canvas;
  Ptr<IBase> keepCanvas;
  Ptr<TableColumn> name, address, narrow, longTitle;
  Screenshot shot;
};

TEST_F(TableHeaderPaint, TitlesEdgesAndSortArrowsInSortingMode) {
  canvas->header->column(0)->visible = false;  // "#" hidden: Name starts at 0
  canvas->keys[0].column = name;
  canvas->keys[0].ascending = true;
  canvas->keys[1].column = address;
  canvas->keys[1].ascending = false;
  canvas->keyCount = 2;
  canvas->pressed = 2;  // Address
  shoot("table_header_sorting");
  COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
           light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // Spans: Name [0,120), Address [120,220), Narrow [220,232), long [232,332), then face.
  EXPECT_EQ(at(60, 16), shadow);   // the bottom line
  EXPECT_EQ(at(119, 8), shadow);   // Name's right edge
  EXPECT_EQ(at(219, 8), shadow);   // Address's
  EXPECT_EQ(at(231, 8), shadow);   // Narrow's
  EXPECT_EQ(at(331, 8), shadow);   // the long title's
  EXPECT_EQ(at(60, 0), light);     // Name is raised
  EXPECT_EQ(at(0, 8), light);
  EXPECT_EQ(at(380, 0), light);    // the top line runs on to the right
  EXPECT_EQ(at(380, 8), face);
  EXPECT_EQ(at(200, 3), scaleColor(face, 87));  // Address is pressed
  // Titles: ink in Name's title area, none past the long column.
  EXPECT_GT(ink(2, 2, 60, 15, face), 20);
  EXPECT_EQ(ink(333, 1, 420, 15, face), 0);
  // The primary arrow (black, up) in the last 17 pixels of Name, the secondary (grey) in
  // Address's; the narrow column shows no arrow and a title of w - 4 pixels at most.
  int primary = ink(120 - 17 + 2, 2, 119, 15, face);
  EXPECT_GT(primary, 5);
  EXPECT_GT(ink(220 - 17 + 2, 2, 219, 15, scaleColor(face, 87)), 5);
  // The long title is cut with "..." before the next edge.
  EXPECT_GT(ink(236, 2, 330, 15, face), 20);
  EXPECT_EQ(ink(332, 2, 340, 15, face), 0);
  // In sorting mode the "#" cell shows "..." right-aligned in its rectangle (on white).
  EXPECT_EQ(canvas->numberWidth, 38);
  const COLORREF white = RGB(255, 255, 255);
  EXPECT_GT(ink(20, 30, 40, 45, white), 0);
  EXPECT_EQ(ink(2, 30, 18, 45, white), 0);
}

TEST_F(TableHeaderPaint, StrictOrderingShowsNoArrowsAndASunkenNumberColumn) {
  canvas->keys[0].column = name;
  canvas->keyCount = 1;
  canvas->strict = true;
  shoot("table_header_strict");
  COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // "#" [0,40) sunken: highlight along its bottom inner line and right inner edge.
  EXPECT_EQ(at(20, 15), light);
  EXPECT_EQ(at(38, 8), light);
  EXPECT_NE(at(20, 0), light);
  // "#" title centred: ink in the middle, none at the far left.
  EXPECT_GT(ink(10, 2, 30, 15, face), 3);
  EXPECT_EQ(ink(0, 2, 8, 15, face), 0);
  // No arrow at the end of Name [40,160).
  EXPECT_EQ(ink(160 - 17 + 2, 2, 159, 15, face), 0);
  EXPECT_EQ(at(150, 8), face);
  // Row 41 is numbered "42", right-aligned.
  EXPECT_EQ(canvas->numberWidth, 38);
  EXPECT_GT(ink(26, 30, 40, 45, RGB(255, 255, 255)), 0);
}

TEST(TableHeaderCells, RowNumberToolTipsFollowTheMode) {
  BaseGlobals* globals = base ? nullptr : new BaseGlobals;
  bool strict = false;
  Ptr<TableCell> cell(newRowNumberCell(&strict));
  Ptr<IWindow> tip(cell->toolTip(nullptr, nullptr, nullptr, Point(), Rect()));
  ASSERT_TRUE(tip);
  EXPECT_TRUE(toolTipShows(tip, "sorting mode"));
  EXPECT_FALSE(toolTipShows(tip, "strict ordering mode"));
  tip->destroy();
  strict = true;
  tip = cell->toolTip(nullptr, nullptr, nullptr, Point(), Rect());
  ASSERT_TRUE(tip);
  EXPECT_TRUE(toolTipShows(tip, "strict ordering mode"));
  tip->destroy();
  EXPECT_EQ(cell->text(nullptr).length(), 0u);
  EXPECT_EQ(cell->fieldOffset(), 0);
  cell = nullptr;
  delete globals;
}

}  // namespace
