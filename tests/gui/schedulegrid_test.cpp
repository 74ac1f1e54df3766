// The active-hours grid in a real window of Wine: its preferred size, loading, clicks and
// drags posted as mouse messages (one cell, whole days from the day names, whole hours from
// the hour labels, dragging back), the log line of a press, a disabled grid, the active
// colour on a screenshot, and one real drag with xdotool.
#include "gui/dc.h"
#include "gui/schedulegrid.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <string>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// Drives a schedule grid through its window and reads the result back as seven day masks, in which
// bit h stands for hour h. The fixture opens a top window, places the grid at its preferred size
// and waits for the first paint, as the cell sizes are not known before. Tests then turn cells
// into client points with cell(), send mouse messages with drag() or send(), and compare week()
// with the expected masks. Counter hears the grid's change notices, counts them and notes whether
// each came with a null event.
struct Counter : EventListener {
  void onEvent(IEvent* e) override {
    ++count;
    nullEvent = nullEvent && e == nullptr;
  }
  int count = 0;
  bool nullEvent = true;
};

class ScheduleGridTest : public Fixture {
protected:
  IWindow* topWindow = nullptr;
  Ptr<ScheduleGrid> grid;
  Ptr<Counter> changes;
  // Keeps the subscription of changes; it is dropped before the grid in TearDown.
  Ptr<IBase> sub;
  void SetUp() override {
    Fixture::SetUp();
    topWindow = openTop("schedule", Rect(30, 30, 600, 560));
    ASSERT_TRUE(topWindow);
    grid = newScheduleGrid(topWindow);
    Size s = grid->getPreferredSize(-1, -1);
    Rect r(10, 10, 10 + s.width, 10 + s.height);
    grid->getWindow()->setRect(nullptr, &r, 0);
    changes = new Counter;
    sub = subscribe(grid->getDependee(), changes);
    grid->getWindow()->update();
    // The cell width stays 0 until the grid has painted, and cell() would then put all cells on
    // one spot.
    ASSERT_TRUE(pumpUntil([&] { return grid->getCellWidth() > 0; }, 3000)) << "painted";
  }
  void TearDown() override {
    sub = nullptr;
    grid = nullptr;
    Fixture::TearDown();
  }
  // The client point in the middle of a cell (column/row -1 for the headers).
  Point cell(int day, int hour) {
    // The headers take column and row 0, so day 0 starts one cell width in. With a left edge of 5
    // and cells 30 wide, day 2 gives 5 + 90 + 15 = 110.
    Rect g = grid->getGridRect();
    return Point(g.left + (day + 1) * grid->getCellWidth() + grid->getCellWidth() / 2,
                 g.top + (hour + 1) * grid->getCellHeight() + grid->getCellHeight() / 2);
  }
  void send(UINT m, Point p) {
    // SendMessageW returns after the window has handled the message, so a test can read the grid
    // straight away. Press and move report the left button as held; the release does not.
    SendMessageW(grid->getWindow()->getHandle(), m, m == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  void drag(Point from, Point to) {
    send(WM_LBUTTONDOWN, from);
    send(WM_MOUSEMOVE, to);
    send(WM_LBUTTONUP, to);
  }
  std::vector<uint32_t> week() {
    // The grid fills the toolkit's own vector, which is copied into a standard one for comparing
    // and printing.
    vector<uint32_t> v;
    grid->getValue(&v);
    return std::vector<uint32_t>(v.begin(), v.end());
  }
};

TEST_F(ScheduleGridTest, PreferredSizeFromTheExtentOfWWW) {
  Ptr<DC> dc(newWindowDC(grid->getWindow()));
  // The text must be measured in the GUI font; otherwise the extent would be that of the DC's
  // default font.
  dc->selectFont(getDefaultGuiFont());
  Size e = dc->getTextExtent("WWW");
  // Eight columns of e.width + 1 take 8 * e.width + 8, leaving 3 pixels. The header and 24 hours
  // take 25 * e.height + 25, leaving a text line and 5 pixels below.
  EXPECT_EQ(grid->getPreferredSize(0, 0), Size(8 * e.width + 11, 26 * e.height + 30));
  EXPECT_EQ(grid->getPreferredSize(5000, 5000), grid->getPreferredSize(0, 0)) << "offers are ignored";
  EXPECT_EQ(grid->getCellWidth(), e.width + 1);
  EXPECT_EQ(grid->getCellHeight(), e.height + 1);
  EXPECT_EQ(grid->queryInterface(1), grid->getWindow());
}

TEST_F(ScheduleGridTest, AShortVectorLoadsAsSevenDays) {
  vector<uint32_t> five;
  for (uint32_t v : {1u, 2u, 3u, 4u, 5u}) five.push_back(v);
  grid->setValue(&five);
  EXPECT_EQ(week(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 0, 0}));
  vector<uint32_t> nine;
  for (uint32_t v = 1; v <= 9; ++v) nine.push_back(v);
  grid->setValue(&nine);
  // Values beyond the seventh day are dropped.
  EXPECT_EQ(week().size(), 7u);
  EXPECT_EQ(changes->count, 0) << "loading is no change of the user";
}

TEST_F(ScheduleGridTest, AClickTogglesOneCellOnceAndLogsIt) {
  LogCapture log;
  send(WM_LBUTTONDOWN, cell(2, 5));
  EXPECT_EQ(week()[2], 1u << 5) << "the press applies the one-cell rectangle";
  send(WM_LBUTTONUP, cell(2, 5));
  std::string text = log.stop();
  EXPECT_NE(text.find("cell: 2,5"), std::string::npos) << text;
  std::vector<uint32_t> expect(7, 0);
  expect[2] = 1u << 5;
  EXPECT_EQ(week(), expect);
  // The release applies the same rectangle to the same starting week, so it notifies again without
  // turning the cell back off.
  EXPECT_EQ(changes->count, 2) << "press and release";
  EXPECT_TRUE(changes->nullEvent);
  EXPECT_FALSE(grid->getWindow()->hasCapture());
  // A second click turns it off again.
  drag(cell(2, 5), cell(2, 5));
  EXPECT_EQ(week(), std::vector<uint32_t>(7, 0));
}

TEST_F(ScheduleGridTest, DayNamesTakeWholeDays) {
  drag(cell(1, -1), cell(3, -1));
  // A drag within the header row covers all 24 hours of the days it passes, and 0xFFFFFF is 24 set
  // bits.
  EXPECT_EQ(week(), (std::vector<uint32_t>{0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0}));
}

TEST_F(ScheduleGridTest, HourLabelsTakeWholeHours) {
  drag(cell(-1, 8), cell(-1, 10));
  // Hours 8, 9 and 10 are the bits 0x100, 0x200 and 0x400, together 0x700, in each of the seven
  // days.
  EXPECT_EQ(week(), std::vector<uint32_t>(7, 0x700));
}

TEST_F(ScheduleGridTest, DraggingBackRestoresTheSnapshot) {
  vector<uint32_t> start;
  for (uint32_t v : {0x1u, 0x0u, 0xF0u, 0u, 0u, 0u, 0x800000u}) start.push_back(v);
  grid->setValue(&start);
  send(WM_LBUTTONDOWN, cell(0, 0));
  send(WM_MOUSEMOVE, cell(4, 6));
  // Hours 0 to 6 are the seven bits 0x7F, and the rectangle flips what was there: 0xF0 becomes
  // 0x8F.
  EXPECT_EQ(week()[2], 0xF0u ^ 0x7Fu);
  send(WM_MOUSEMOVE, cell(0, 1));
  // Each move starts again from the week as it was at the press. The rectangle is now day 0, hours
  // 0 and 1, so 0x1 ^ 0x3 gives 0x2, and day 2 has its 0xF0 back.
  EXPECT_EQ(week(), (std::vector<uint32_t>{0x2, 0, 0xF0, 0, 0, 0, 0x800000}));
  // Beyond the last row and column the drag is clamped into the week.
  send(WM_MOUSEMOVE, Point(5000, 5000));
  send(WM_LBUTTONUP, Point(5000, 5000));
  std::vector<uint32_t> w = week();
  EXPECT_EQ(w[0], 0x1u ^ 0xFFFFFFu);
  EXPECT_EQ(w[6], 0x800000u ^ 0xFFFFFFu);
  // A day has 24 hours, so the top byte must stay clear even after a drag far outside.
  for (uint32_t m : w) EXPECT_EQ(m & 0xFF000000u, 0u);
}

TEST_F(ScheduleGridTest, TheCornerTheLegendAndADisabledGridChangeNothing) {
  drag(cell(-1, -1), cell(3, 3));
  // A press on the corner starts no drag, so the move into the cells that followed had no effect.
  EXPECT_FALSE(grid->getWindow()->hasCapture());
  Rect client = grid->getWindow()->getClientRect();
  drag(Point(40, client.bottom - 3), Point(40, client.bottom - 3));
  grid->setEnabled(false);
  drag(cell(2, 2), cell(3, 3));
  EXPECT_EQ(week(), std::vector<uint32_t>(7, 0));
  EXPECT_EQ(changes->count, 0);
  grid->setEnabled(true);
  // Shows that the grid does react once enabled, so the silence before came from its disabled
  // state.
  drag(cell(2, 2), cell(2, 2));
  EXPECT_EQ(week()[2], 1u << 2);
}

TEST_F(ScheduleGridTest, ActiveCellsOnAScreenshot) {
  vector<uint32_t> v;
  for (uint32_t m : {0u, 0x100u, 0u, 0u, 0u, 0u, 0u}) v.push_back(m);
  grid->setValue(&v);
  grid->getWindow()->update();
  // The condition is never true, so this handles messages for the full 150 ms and gives the
  // display time to show the new cells.
  pumpUntil([] { return false; }, 150);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/schedulegrid.ppm", std::string(ZELK_BINARY_DIR) + "/schedulegrid.png"));
  Point on = grid->getWindow()->clientToScreen(cell(1, 8));
  Point off = grid->getWindow()->clientToScreen(cell(2, 8));
  Point header = grid->getWindow()->clientToScreen(cell(-1, 8));
  // Away from the centred label text.
  Point onEdge(on.x - grid->getCellWidth() / 2 + 2, on.y - grid->getCellHeight() / 2 + 2);
  EXPECT_EQ(shot.at(onEdge.x, onEdge.y), ScheduleGrid::ACTIVE);
  EXPECT_EQ(shot.at(off.x, off.y), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(shot.at(header.x - grid->getCellWidth() / 2 + 2, header.y - grid->getCellHeight() / 2 + 2),
            scaleColor(GetSysColor(COLOR_BTNFACE), 115));
  // A black grid line between Monday and Tuesday.
  Rect g = grid->getGridRect();
  // Three cell widths are the header column, day 0 and day 1, so this is the line at the left of
  // day 2.
  int lineX = grid->getWindow()->clientToScreen(Point(g.left + 3 * grid->getCellWidth(), 0)).x;
  EXPECT_EQ(shot.at(lineX, off.y), RGB(0, 0, 0));
  // Day names and hour labels are drawn: dark pixels in the header row and column.
  Point o = grid->getWindow()->clientToScreen(Point(g.left, g.top));
  // The area is the header cell of day 0, drawn in by a pixel or two so that the black grid lines
  // do not count as text.
  EXPECT_GT(shot.darkPixels(o.x + grid->getCellWidth() + 2, o.y + 1, o.x + 2 * grid->getCellWidth() - 1,
                            o.y + grid->getCellHeight() - 1, 100),
            5);
}

TEST_F(ScheduleGridTest, RealDragWithXdotool) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Point a = grid->getWindow()->clientToScreen(cell(4, 10));
  Point b = grid->getWindow()->clientToScreen(cell(5, 12));
  shell("xdotool mousemove " + std::to_string(a.x) + " " + std::to_string(a.y) + " mousedown 1");
  // Real input arrives some time after xdotool returns, so each step waits for its effect before
  // the next one is sent.
  ASSERT_TRUE(pumpUntil([&] { return week()[4] == (1u << 10); }, 3000));
  shell("xdotool mousemove " + std::to_string(b.x) + " " + std::to_string(b.y));
  // Hours 10 to 12 are 0x400, 0x800 and 0x1000, together 0x1C00.
  ASSERT_TRUE(pumpUntil([&] { return week()[5] == 0x1C00u; }, 3000));
  shell("xdotool mouseup 1");
  ASSERT_TRUE(pumpUntil([&] { return !grid->getWindow()->hasCapture(); }, 3000));
  EXPECT_EQ(week(), (std::vector<uint32_t>{0, 0, 0, 0, 0x1C00, 0x1C00, 0}));
  shell("xdotool mousemove 5 5");
}

}  // namespace
