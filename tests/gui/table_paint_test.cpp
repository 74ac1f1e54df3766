// The tree table's painting and scrolling on a real window: rows with indentation and
// expander boxes, selection and focus colours and the grid checked on a screenshot; the
// scroll bars, their codes and the wheel; sideways scrolling stopping at the content's
// width; the preferred size; tooltips of the header and of cut cells.
#include "gui/dc.h"
#include "gui/toplevel.h"
#include "model/baseobject.h"
#include "client_pixels.h"
#include "table_window_fixture.h"
#include "tooltip_probe.h"

using namespace tabletest;

namespace {

const COLORREF SELECTED = 0xEAC09D;

class TablePaintTest : public TableFixture {};

int32_t headerHeight(Table* t) { return t->headerHeight(); }

// Whether some pixel of the screen rectangle differs from the colour.
bool anyOtherThan(const Screenshot& shot, Rect r, COLORREF colour) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (shot.at(x, y) != colour) return true;
  return false;
}

TEST_F(TablePaintTest, RowsAreDrawnWithTreeDecorationsSelectionAndFocus) {
  fill();
  make();
  ASSERT_EQ(table->rows->shownCount(), 18u);
  EXPECT_TRUE(table->rows->hasHierarchy);
  // Sorted by name: node 1, node 11, node 111, node 112, node 12 ...
  EXPECT_EQ(shown()[0], 1u);
  EXPECT_EQ(shown()[1], 11u);
  EXPECT_EQ(shown()[2], 111u);
  EXPECT_EQ(table->treeColumn(), 1);
  table->rows->collapse(table->rows->rowOf(2));
  table->selectId(12);
  table->getWindow()->setFocus();
  paint();
  settle(300);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/table_paint.ppm", std::string(ZELK_BINARY_DIR) + "/table_paint.png"));
  Point origin = table->getWindow()->clientToScreen(Point(0, 0));
  int32_t h = headerHeight(table);
  auto rowTop = [&](int i) { return origin.y + h + Table::ROW_HEIGHT * i; };
  COLORREF window = GetSysColor(COLOR_WINDOW);
  // Row 0 (node 1, a root with children): its expander box at x 0..15 of the tree column.
  EXPECT_TRUE(anyOtherThan(shot, Rect(origin.x + 1, rowTop(0) + 2, origin.x + 15, rowTop(0) + 13), window));
  // Row 1 (node 11, depth 1) has its box one level in; the first level stays empty.
  EXPECT_FALSE(anyOtherThan(shot, Rect(origin.x + 1, rowTop(1) + 1, origin.x + 15, rowTop(1) + 13), window));
  EXPECT_TRUE(anyOtherThan(shot, Rect(origin.x + 17, rowTop(1) + 2, origin.x + 31, rowTop(1) + 13), window));
  // Row 2 (node 111, depth 2, no children): no box, its text starts after two levels + 2.
  EXPECT_FALSE(anyOtherThan(shot, Rect(origin.x + 1, rowTop(2) + 1, origin.x + 49, rowTop(2) + 13), window));
  EXPECT_TRUE(anyOtherThan(shot, Rect(origin.x + 50, rowTop(2) + 1, origin.x + 90, rowTop(2) + 13), window));
  // Row 4 (node 12) is selected and current: the selection colour between its texts.
  int idx = table->rows->indexOf(table->rows->rowOf(12));
  ASSERT_EQ(idx, 4);
  EXPECT_EQ(shot.at(origin.x + 130, rowTop(4) + 7), SELECTED);
  EXPECT_EQ(shot.at(origin.x + 130, rowTop(3) + 7), window);
  // The grid: the last pixel line of a row and the last pixel column of "Name".
  EXPECT_EQ(shot.at(origin.x + 130, rowTop(0) + 14), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(shot.at(origin.x + 139, rowTop(3) + 7), GetSysColor(COLOR_3DLIGHT));
  // The focus frame around the current row: its top line lies on the grid line above.
  EXPECT_NE(shot.at(origin.x + 131, rowTop(4) - 1), GetSysColor(COLOR_3DLIGHT));
  // Below the last row (node 3, row 8 after collapsing node 2) the body is empty.
  ASSERT_EQ(table->rows->shownCount(), 9u);
  EXPECT_FALSE(anyOtherThan(shot, Rect(origin.x + 5, rowTop(9) + 1, origin.x + 300, rowTop(11)), window));
  // The flat border of the window in the shadow colour.
  RECT wr;
  ASSERT_TRUE(GetWindowRect(table->getWindow()->getHandle(), &wr));
  EXPECT_EQ(shot.at(wr.left, wr.top + 50), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(shot.at(wr.right - 1, wr.top + 50), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(TablePaintTest, AFlatListHasNoIndentation) {
  for (uint32_t i = 1; i <= 5; ++i) add(i, -1, i, "");
  make();
  EXPECT_FALSE(table->rows->hasHierarchy);
  paint();
  settle(200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/table_flat.ppm", std::string(ZELK_BINARY_DIR) + "/table_flat.png"));
  Point origin = table->getWindow()->clientToScreen(Point(0, 0));
  int32_t top = origin.y + headerHeight(table);
  // The text of the first row starts within the first 16 pixels.
  EXPECT_TRUE(anyOtherThan(shot, Rect(origin.x + 2, top + 2, origin.x + 14, top + 13), GetSysColor(COLOR_WINDOW)));
}

TEST_F(TablePaintTest, ChangedRowsAreInvalidatedOnceUntilThePaint) {
  // A burst of changes asks the window system once for what is not invalid already; after
  // the paint (or a scroll of the pixels) every change is asked for again.
  for (uint32_t i = 1; i <= 12; ++i) add(i, -1, i, "");
  make();
  HWND handle = table->getWindow()->getHandle();
  RECT r;
  ASSERT_FALSE(GetUpdateRect(handle, &r, FALSE));
  const int32_t h = headerHeight(table);
  auto change = [&](int32_t index) {
    Item* it = static_cast<Item*>(table->rows->shownAt(index)->object.get());
    it->comment = "changed";
    items->emit(ENUM_CHANGED, it);
  };
  // The invalid part, as rows of the body: {first, last + 1}; {-1, -1} for none.
  auto invalidRows = [&]() -> std::pair<int32_t, int32_t> {
    RECT u;
    if (!GetUpdateRect(handle, &u, FALSE)) return {-1, -1};
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.right, table->getWindow()->getClientRect().width());
    return {(u.top - h) / Table::ROW_HEIGHT, (u.bottom - h + Table::ROW_HEIGHT - 1) / Table::ROW_HEIGHT};
  };
  change(2);
  EXPECT_EQ(invalidRows(), std::make_pair(2, 3));
  change(5);
  EXPECT_EQ(invalidRows(), std::make_pair(2, 6));
  change(3);
  EXPECT_EQ(invalidRows(), std::make_pair(2, 6));
  UpdateWindow(handle);
  EXPECT_EQ(invalidRows(), std::make_pair(-1, -1));
  change(3);
  EXPECT_EQ(invalidRows(), std::make_pair(3, 4));
  UpdateWindow(handle);
  // A line down moves the pixels: a change after it is asked for where the row now lies
  // (the third row on the body's second line).
  table->onVScroll(SB_LINEDOWN);
  ASSERT_EQ(table->rows->vScrollPos(), 0);  // all twelve rows fit: nothing to scroll
  Rect shorter(0, 0, WIDTH, h + 5 * Table::ROW_HEIGHT);
  table->getWindow()->setRect(nullptr, &shorter, 0);
  settle(100);
  UpdateWindow(handle);
  ASSERT_FALSE(GetUpdateRect(handle, &r, FALSE));
  table->onVScroll(SB_LINEDOWN);
  ASSERT_EQ(table->rows->vScrollPos(), 1);
  UpdateWindow(handle);
  change(2);
  EXPECT_EQ(invalidRows(), std::make_pair(1, 2));
  UpdateWindow(handle);
  EXPECT_EQ(invalidRows(), std::make_pair(-1, -1));
}

TEST_F(TablePaintTest, ABurstOfAddedRowsSendsTheBarsOnceTheLoopIsIdle) {
  fill(true);
  make();
  IWindow* w = table->getWindow();
  const int32_t before = (int32_t)table->rows->shownCount();
  auto barMax = [&] {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(w->getHandle(), SB_VERT, &si);
    return si.nMax;
  };
  settle();
  ASSERT_EQ(barMax(), before - 1);
  // The first row of the burst is sent at once; the rest wait for the loop to be idle,
  // and then the last range is sent.
  for (uint32_t i = 0; i < 300; ++i) add(1000 + i, -1, i % 6, "pushed");
  EXPECT_EQ((int32_t)table->rows->shownCount(), before + 300);
  EXPECT_EQ(barMax(), before) << "each added row redrew the bars";
  settle();
  EXPECT_EQ(barMax(), before + 300 - 1);
  // Scrolling within a burst is not held back, and takes the waiting range along.
  add(2000, -1, 1, "pushed");
  w->sendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(barMax(), before + 300);
  EXPECT_EQ(w->getVScrollPos(), table->rows->vScrollPos());
}

TEST_F(TablePaintTest, ScrollBarsWheelAndScrollCodes) {
  fill(true);
  make();
  IWindow* w = table->getWindow();
  int32_t page = table->rowsPerPage();
  int32_t rowsShown = (int32_t)table->rows->shownCount();
  ASSERT_EQ(rowsShown, 58);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w->getHandle(), SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, rowsShown - 1);
  EXPECT_EQ((int32_t)si.nPage, page);
  // A notch down: 3 rows; the header does not move, the top row does.
  Ptr<Counter> settings(new Counter);
  Ptr<IBase> sub(subscribe(table->settingsEvent(), settings));
  w->sendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(int16_t)-120), 0);
  EXPECT_EQ(table->rows->vScrollPos(), 3);
  EXPECT_EQ(w->getVScrollPos(), 3);
  EXPECT_EQ(table->rows->top, table->rows->shownAt(3));
  w->sendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(table->rows->vScrollPos(), 4);
  w->sendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(table->rows->vScrollPos(), 4 + page);
  w->sendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(table->rows->vScrollPos(), rowsShown - page);
  // At the last page a notch down does nothing.
  w->sendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(int16_t)-120), 0);
  EXPECT_EQ(table->rows->vScrollPos(), rowsShown - page);
  w->sendMessage(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(table->rows->vScrollPos(), rowsShown - 2 * page);
  w->sendMessage(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(table->rows->vScrollPos(), 0);
  w->sendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(table->rows->vScrollPos(), 0);
  // Removing rows at the last page moves the position back with the top row.
  w->sendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  for (uint32_t i = 80; i < 90; ++i) items->remove(i);
  EXPECT_EQ(table->rows->vScrollPos(), (int32_t)table->rows->shownCount() - page);
  EXPECT_EQ(table->rows->top, table->rows->shownAt(table->rows->vScrollPos()));
  // A taller window that shows every row scrolls back to the first.
  Rect tall(0, 0, WIDTH, 17 + 15 * 60 + 20);
  w->setRect(nullptr, &tall, 0);
  settle(50);
  EXPECT_EQ(table->rows->vScrollPos(), 0);
  EXPECT_EQ(table->rows->top, table->rows->firstShown());
  Rect back(0, 0, WIDTH, HEIGHT);
  w->setRect(nullptr, &back, 0);
  settle(50);
  // The moves are persisted settings: one notice 5 s after the last.
  EXPECT_EQ(settings->count, 0);
  toolkit::pumpUntil([&] { return settings->count > 0; }, 6000);
  EXPECT_EQ(settings->count, 1);
  sub = nullptr;
}

// A scroll step moves the pixels of the rows that stay and paints the rows that come into
// view alone (the header not at all): the picture is the one a whole paint gives at the new
// position, header included.
TEST_F(TablePaintTest, AScrollStepPaintsWhatAWholePaintWould) {
  fill(true);
  make();
  IWindow* w = table->getWindow();
  HWND handle = w->getHandle();
  const Rect client = w->getClientRect();
  const int32_t h = headerHeight(table);
  ASSERT_GT(h, 0);
  UpdateWindow(handle);
  const std::vector<uint32_t> first = clientPixels(handle);
  auto headerOf = [&](const std::vector<uint32_t>& pixels) {
    return std::vector<uint32_t>(pixels.begin(), pixels.begin() + (size_t)client.width() * (size_t)h);
  };
  struct Step {
    UINT message;
    WPARAM code;
    int32_t position;
  } steps[] = {{WM_VSCROLL, SB_LINEDOWN, 1},
               {WM_VSCROLL, SB_LINEDOWN, 2},
               {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(int16_t)-120), 5},
               {WM_VSCROLL, SB_LINEUP, 4},
               {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(int16_t)120), 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "to row " << s.position);
    ASSERT_FALSE(GetUpdateRect(handle, nullptr, FALSE));
    w->sendMessage(s.message, s.code, 0);
    ASSERT_EQ(table->rows->vScrollPos(), s.position);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(handle, &u, FALSE));
    EXPECT_GE(u.top, h) << "the header is not repainted";
    UpdateWindow(handle);
    const std::vector<uint32_t> stepped = clientPixels(handle);
    EXPECT_EQ(headerOf(stepped), headerOf(first));
    w->invalidate(false);
    UpdateWindow(handle);
    EXPECT_EQ(clientPixels(handle), stepped) << "the step's picture differs from a whole paint";
  }
}

// A window made smaller than both the rows and the columns gets both bars in one sending:
// the horizontal bar's range makes the page shorter, the vertical one's the client area
// narrower, each resizing the window within the sending. Each bar ends with the client
// area as it is then: the horizontal page its width (the last pixels of the columns within
// reach), the vertical page the rows it holds.
TEST_F(TablePaintTest, BarsShownTogetherTakeTheFinalClientArea) {
  fill();
  make();
  IWindow* w = table->getWindow();
  auto bar = [&](int which) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(w->getHandle(), which, &si);
    return si;
  };
  struct Case {
    int32_t width, height;
  } cases[] = {{WIDTH + 100, HEIGHT + 100}, {WIDTH, HEIGHT}, {WIDTH + 100, HEIGHT + 100}, {WIDTH - 40, HEIGHT - 60}};
  for (const Case& c : cases) {
    Rect r(0, 0, c.width, c.height);
    w->setRect(nullptr, &r, 0);
    settle(50);
    const Rect client = w->getClientRect();
    const int32_t total = table->rows->header->totalWidth(), count = (int32_t)table->rows->shownCount();
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", client " << client.width() << "x"
                                    << client.height());
    const SCROLLINFO h = bar(SB_HORZ), v = bar(SB_VERT);
    if (client.width() < total) {
      EXPECT_EQ(h.nMax, total - 1);
      EXPECT_EQ((int32_t)h.nPage, client.width());
    } else {
      EXPECT_EQ(h.nMax, 0);
    }
    if (table->rowsPerPage() < count) {
      EXPECT_EQ(v.nMax, count - 1);
      EXPECT_EQ((int32_t)v.nPage, table->rowsPerPage());
    } else {
      EXPECT_EQ(v.nMax, 0);
    }
  }
}

TEST_F(TablePaintTest, SidewaysScrollingStopsAtTheContentsWidth) {
  fill();
  make();
  IWindow* w = table->getWindow();
  int32_t clientWidth = w->getClientRect().width();
  int32_t total = table->rows->header->totalWidth();
  ASSERT_EQ(total, 400);
  ASSERT_LT(clientWidth, total);
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w->getHandle(), SB_HORZ, &si));
  EXPECT_EQ(si.nMax, total - 1);
  EXPECT_EQ((int32_t)si.nPage, clientWidth);
  w->sendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(table->hScrollPos(), 10);
  w->sendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(table->hScrollPos(), total - clientWidth);
  w->sendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(table->hScrollPos(), total - clientWidth);
  EXPECT_EQ(w->getHScrollPos(), total - clientWidth);
  // The columns moved with the content: "Value" starts at 140 - position.
  Point p(140 - table->hScrollPos() + 3, headerHeight(table) + 3);
  EXPECT_EQ(table->columnAt(&p), 1);
  paint();
  w->sendMessage(WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(table->hScrollPos(), 0);
  w->sendMessage(WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(table->hScrollPos(), total - clientWidth);
  paint();
  settle(200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/table_hscroll.ppm", std::string(ZELK_BINARY_DIR) + "/table_hscroll.png"));
}

// An owner's drop handler that highlights the row and shows the line.
struct Highlighter : TableDropHandler {
  uint32_t flags = 0xC1;
  int leaves = 0, drops = 0;
  uint32_t dragOver(uint32_t, IDataObject*, const Point*) override { return flags; }
  uint32_t drop(uint32_t, IDataObject*, const Point*) override {
    ++drops;
    return DROPEFFECT_COPY;
  }
  void leave() override { ++leaves; }
};

TEST_F(TablePaintTest, DropIndicatorsAreDrawn) {
  fill();
  make();
  Ptr<Highlighter> handler(new Highlighter);
  table->setDropHandler(handler);
  Point over = rowPoint(3, 100);
  EXPECT_EQ(table->onDragOver(nullptr, &over), (uint32_t)DROPEFFECT_COPY);
  EXPECT_EQ(table->rows->dropTarget, table->rows->shownAt(3));
  EXPECT_EQ(table->rows->dropLine, table->rows->shownAt(4)) << "the line goes above the row 8 pixels lower";
  paint();
  settle(200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/table_drop.ppm", std::string(ZELK_BINARY_DIR) + "/table_drop.png"));
  Point origin = table->getWindow()->clientToScreen(Point(0, 0));
  int32_t h = headerHeight(table);
  EXPECT_EQ(shot.at(origin.x + 130, origin.y + h + 15 * 3 + 5), scaleColor(0xEAC09D, 80));
  // The line XOR-ed over the top of row 4 (window colour there, white XOR shadow grey).
  COLORREF line = shot.at(origin.x + 130, origin.y + h + 15 * 4 - 1);
  EXPECT_NE(line, GetSysColor(COLOR_WINDOW));
  EXPECT_NE(line, scaleColor(0xEAC09D, 80));
  // A drop the handler accepts goes to it; leaving clears the indicators.
  EXPECT_TRUE(table->onDrop(nullptr, &over));
  EXPECT_EQ(handler->drops, 1);
  EXPECT_EQ(table->rows->dropTarget, nullptr);
  table->onDragOver(nullptr, &over);
  table->onDragLeave();
  EXPECT_EQ(handler->leaves, 1);
  EXPECT_EQ(table->rows->dropTarget, nullptr);
  EXPECT_EQ(table->rows->dropLine, nullptr);
  // A handler that declines: nothing in sorting mode.
  handler->flags = 0;
  EXPECT_EQ(table->onDragOver(nullptr, &over), 0u);
  EXPECT_FALSE(table->onDrop(nullptr, &over));
}

TEST_F(TablePaintTest, WithoutColumnsTheRowsStartAtTheTop) {
  fill();
  table = newTable(topWindow);
  Rect r(0, 0, WIDTH, HEIGHT);
  table->getWindow()->setRect(nullptr, &r, 0);
  table->setSource(source);
  paint();
  EXPECT_EQ(table->headerHeight(), 0);
  EXPECT_EQ(table->rowsPerPage(), table->getWindow()->getClientRect().height() / 15);
  EXPECT_EQ(table->rowRect(table->rows->firstShown()).top, 0);
  Point p(5, 3);
  EXPECT_EQ(table->idAt(&p, false), table->rows->firstShown()->id());
  EXPECT_EQ(table->getPreferredSize(-1, -1).height, 10 * 15 + 2);
}

TEST_F(TablePaintTest, PreferredSize) {
  fill();
  make();
  int32_t h = headerHeight(table);
  EXPECT_EQ(table->getPreferredSize(-1, -1), Size(0, h + 10 * 15 + 2));
  table->setPreferredWidth(250);
  table->setPreferredRows(4);
  EXPECT_EQ(table->getPreferredSize(-1, -1), Size(250, h + 4 * 15 + 2));
  EXPECT_EQ(table->getPreferredSize(300, 500), Size(300, 500));
  EXPECT_EQ(table->getPreferredSize(100, 0), Size(250, h + 4 * 15 + 2));
}

TEST_F(TablePaintTest, TooltipsForTheHeaderAndForCutTexts) {
  fill();
  make();
  int32_t h = headerHeight(table);
  // The "#" column's header tells what a click does.
  table->setStrictOrdering(true);
  paint();
  Point hash(5, 5);
  Ptr<IWindow> tip(table->getToolTip(&hash));
  ASSERT_TRUE(tip);
  EXPECT_TRUE(toolTipShows(tip, "press to active sorting mode"));
  EXPECT_FALSE(toolTipShows(tip, "press to active strict ordering mode"));
  tip->destroy();
  table->setStrictOrdering(false);
  table->rows->rebuildOrder();
  table->rows->header->column(0)->visible = false;
  table->scrollBarsChanged();
  paint();
  // A title that fits has none; a narrow column's title has one.
  Point name(20, 5);
  EXPECT_FALSE(table->getToolTip(&name));
  table->setColumnWidths(vector<uint32_t>{140, 20, 200});
  Point value(150, 5);
  tip = table->getToolTip(&value);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(toolTipShows(tip, "Value"));
  tip->destroy();
  // The long comment of node 1 is cut: its tooltip holds it whole; node 2's fits.
  Point comment(170 + 20, h + 7);
  ASSERT_EQ(table->idAt(&comment, false), 1u);
  tip = table->getToolTip(&comment);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(toolTipShows(tip, "the first root, whose comment is far too long to be read in this column"));
  tip->destroy();
  table->rows->collapse(table->rows->rowOf(1));
  Point second(170 + 20, h + 15 + 7);
  ASSERT_EQ(table->idAt(&second, false), 2u);
  EXPECT_FALSE(table->getToolTip(&second));
  tip = nullptr;
}

}  // namespace
