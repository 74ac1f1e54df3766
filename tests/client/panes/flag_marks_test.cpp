// The "Flag" column of every pane whose objects carry state marks, as the operator sees it:
// the pane over the test server's demo seed in a frame of the test's display, a screenshot of
// the display, and each shown row's Flag cell read by its pixels. The program's start makes
// nothing more than the pictures' cache (createResourceImages), as the fixture does.
// Devices: the status icon of each device (up green, partially down orange, down red, acked
// blue) and the 'X' of a device whose probing is off; tools and functions: the '*' of the
// built-in ones only; discoveries: the scanning icon and the 'D' of a single-time scan;
// history: the 'U' and 'R' of steps that can be undone and redone.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/devices_pane.h"
#include "client/panes/discover_infos_pane.h"
#include "client/panes/functions_pane.h"
#include "client/panes/history_actions_pane.h"
#include "client/panes/tools_pane.h"
#include "gui/table.h"
#include "model/types/device.h"
#include "model/types/discovery.h"
#include "model/types/records.h"
#include "model/types/tool.h"
#include <cmath>
#include <map>

using namespace panetest;
using drawtest::Pixels;

namespace {

// What a Flag cell shows, judged by its pixels.
enum class Ink { None, Letter, Green, Amber, Red, Blue, Other };

const char* inkName(Ink ink) {
  switch (ink) {
    case Ink::None: return "nothing";
    case Ink::Letter: return "a letter";
    case Ink::Green: return "a green icon";
    case Ink::Amber: return "an orange or yellow icon";
    case Ink::Red: return "a red icon";
    case Ink::Blue: return "a blue icon";
    case Ink::Other: return "some other picture";
  }
  return "?";
}

// The cells' pixels: icons by the hue of their coloured pixels (red, orange to yellow,
// green, blue), letters as grey ink, the rest background.
struct CellPixels {
  int green = 0, amber = 0, red = 0, blue = 0, dark = 0, coloured = 0;
  void add(COLORREF c) {
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int top = std::max(r, std::max(g, b)), bottom = std::min(r, std::min(g, b));
    if (top - bottom < 40) {
      // Ink of a letter: black, or the grey of a greyed row (a disabled device, a built-in
      // tool), never the white or near-white of the cell.
      if (top < 200) ++dark;
      return;
    }
    ++coloured;
    // The hue in degrees, 0 red, 60 yellow, 120 green, 240 blue.
    double span = top - bottom, hue;
    if (top == r) hue = 60 * std::fmod((g - b) / span + 6, 6.0);
    else if (top == g) hue = 60 * ((b - r) / span + 2);
    else hue = 60 * ((r - g) / span + 4);
    if (hue < 15 || hue >= 330) ++red;
    else if (hue < 70) ++amber;
    else if (hue >= 90 && hue < 170) ++green;
    else if (hue >= 190 && hue < 260) ++blue;
  }
  Ink ink() const {
    if (coloured >= 12) {
      int most = std::max(std::max(green, amber), std::max(red, blue));
      if (most * 2 < coloured) return Ink::Other;
      return most == green ? Ink::Green : most == amber ? Ink::Amber : most == red ? Ink::Red : Ink::Blue;
    }
    return dark >= 5 ? Ink::Letter : Ink::None;
  }
};

class FlagMarksTest : public PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Tall enough for every device of the demo seed.
    IWindow* w = top->getWindow();
    Rect at(40, 10, 40 + 640, 10 + 900);
    w->setRect(nullptr, &at, 0);
  }

  template <class P>
  P* open(P* pane, AMirror* mirror) {
    EXPECT_TRUE(pump([&] { return mirror->isSynced(); }));
    showListPane(pane);
    pane->getTable()->rows->clearSelection();
    top->getWindow()->layout();
    top->getWindow()->update();
    settle(300);
    return pane;
  }

  // The Flag cell of each shown row, by the row's object id, read from a screenshot.
  std::map<uint32_t, CellPixels> flagCells(ListPane* pane) {
    std::map<uint32_t, CellPixels> cells;
    Table* table = pane->getTable();
    table->rows->rebuildIfPending();
    table->invalidateAll();
    table->getWindow()->update();
    settle(300);
    std::string shot = unixPath(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ppm");
    run("import -window root -depth 8 ppm:'" + shot + "'");
    Pixels pixels;
    EXPECT_TRUE(pixels.readPpm(shot)) << shot;
    if (pixels.width == 0) return cells;
    uint32_t flag = table->rows->header->fixedColumns;
    int32_t left = table->columnLeft(flag), right = table->columnLeft(flag + 1);
    for (TableRow* row = table->rows->firstShown(); row; row = table->rows->nextShown(row)) {
      Rect r = table->rowRect(row);
      if (r.isEmpty()) continue;
      Point from = table->getWindow()->clientToScreen(Point(left + 1, r.top + 1));
      Point to = table->getWindow()->clientToScreen(Point(right - 1, r.bottom - 1));
      CellPixels& cell = cells[row->id()];
      for (int y = from.y; y < to.y && y < pixels.height; ++y)
        for (int x = from.x; x < to.x && x < pixels.width; ++x) cell.add(pixels.at(x, y));
    }
    return cells;
  }

  // Every expected row is shown and shows what it should; the picture is kept on failure.
  void expectMarks(ListPane* pane, const std::map<uint32_t, Ink>& expected) {
    std::map<uint32_t, CellPixels> cells = flagCells(pane);
    for (const auto& e : expected) {
      auto cell = cells.find(e.first);
      ASSERT_NE(cell, cells.end()) << "row " << e.first << " is not on the screen";
      EXPECT_EQ(inkName(cell->second.ink()), std::string(inkName(e.second)))
          << "row " << e.first << ": green " << cell->second.green << ", amber " << cell->second.amber << ", red "
          << cell->second.red << ", blue " << cell->second.blue << ", dark " << cell->second.dark;
    }
  }
};

TEST_F(FlagMarksTest, DevicesShowTheirStatusAndTheDisabledFlag) {
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(devices);
  control("set 15 2005 probeEnabled=no");
  ASSERT_TRUE(pump([&] {
    Device* d = static_cast<Device*>(devices->find(2005));
    return d && !d->probeEnabled;
  }));
  DevicesPane* pane = open(new DevicesPane(session, top.get(), nullptr, false), devices);
  std::map<uint32_t, Ink> expected;
  for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) {
    uint32_t status = static_cast<Device*>(o)->status;
    expected[o->getId()] = status == 1 ? Ink::Green : status == 2 ? Ink::Amber : status == 3 ? Ink::Red : Ink::Blue;
  }
  ASSERT_EQ(expected.size(), 32u);
  // core-router and switch-floor5 look different at a glance: up and down.
  EXPECT_EQ(expected[2000], Ink::Green);
  EXPECT_EQ(expected[2007], Ink::Red);
  EXPECT_EQ(expected[2011], Ink::Amber);
  EXPECT_EQ(expected[2023], Ink::Blue);
  expectMarks(pane, expected);
  // The disabled device shows the 'X' after its icon: more dark ink than its neighbours.
  std::map<uint32_t, CellPixels> cells = flagCells(pane);
  EXPECT_GE(cells[2005].dark, cells[2004].dark + 6) << "no 'X' after the icon of the disabled device";
}

TEST_F(FlagMarksTest, BuiltInToolsAndFunctionsShowTheStar) {
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(tools);
  ToolsPane* toolsPane = open(new ToolsPane(session, top.get(), nullptr, false), tools);
  expectMarks(toolsPane, {{1900, Ink::Letter}, {1901, Ink::Letter}, {1902, Ink::Letter}, {1903, Ink::None}});
  closePanes();

  uint32_t builtin = std::stoul(control("add 57 name=abs builtin=yes code=\"abs(x)\""));
  AMirror* functions = session->mirrorOf<Function>();
  ASSERT_TRUE(functions);
  ASSERT_TRUE(pump([&] { return functions->find(builtin) != nullptr; }));
  FunctionsPane* functionsPane = open(new FunctionsPane(session, top.get(), nullptr), functions);
  expectMarks(functionsPane, {{builtin, Ink::Letter}, {1997, Ink::None}});
}

TEST_F(FlagMarksTest, DiscoveriesShowScanningAndSingleTime) {
  control("set 11 1980 0x106597=b:1");  // "singleTime"
  AMirror* discoveries = session->mirrorOf<DiscoverInfo>();
  ASSERT_TRUE(discoveries);
  ASSERT_TRUE(pump([&] {
    ClientDiscoverInfo* d = static_cast<ClientDiscoverInfo*>(discoveries->find(1980));
    return d && d->singleTime;
  }));
  DiscoverInfosPane* pane = open(new DiscoverInfosPane(session, top.get(), nullptr, 0xFFFFFFFFu), discoveries);
  std::map<uint32_t, CellPixels> cells = flagCells(pane);
  ASSERT_TRUE(cells.count(1980) && cells.count(1981) && cells.count(1982));
  EXPECT_EQ(inkName(cells[1980].ink()), std::string(inkName(Ink::Letter)));
  EXPECT_EQ(inkName(cells[1981].ink()), std::string(inkName(Ink::None)));
  // The scanning picture: a drawn icon, neither a letter nor nothing.
  EXPECT_GE(cells[1982].coloured + cells[1982].dark, 30) << "no scanning mark";
}

TEST_F(FlagMarksTest, HistoryShowsUndoableAndRedoable) {
  uint32_t undoable = std::stoul(control("add 2 name=\"1 object of type Device changed\" status=0"));
  uint32_t redoable = std::stoul(control("add 2 name=\"1 object of type Device added\" status=1"));
  uint32_t other = std::stoul(control("add 2 name=\"something else\" status=7"));
  AMirror* history = session->mirrorOf<HistoryAction>();
  ASSERT_TRUE(history);
  ASSERT_TRUE(pump([&] { return history->find(other) != nullptr; }));
  HistoryActionsPane* pane = open(new HistoryActionsPane(session, top.get(), nullptr), history);
  expectMarks(pane, {{undoable, Ink::Letter}, {redoable, Ink::Letter}, {other, Ink::None}});
}

}  // namespace

