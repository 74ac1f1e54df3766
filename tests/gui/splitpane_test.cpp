// The split pane on real windows: the geometry of both orientations, the divider dragged
// with the mouse through xdotool (clamped to 5 % and 95 %), a locked divider, and the
// ratio and the children's settings persisted with the window through the window manager.
#include "gui/persist_manager.h"
#include "gui/splitpane.h"
#include "gui/toplevel.h"
#include "layout_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>

namespace splitpane_test {

using namespace layouttest;

namespace {

const int32_t U = UNBOUNDED_SIZE;

// A block with a persisted value.
struct Kept : Block, IPersistent {
  // Stored under "kept"; loading settings without that key leaves the current value.
  int32_t value = 0;
  Ptr<PersistentDependence> registration;
  Kept() : Block(Size(20, 20), Size(U, U), RGB(30, 140, 200)) {}
  void load(const StringMap& s) override { value = s.getInt("kept", value); }
  void save(StringMap::Holder& s) override { StringMap::set(s, "kept", value); }
};

Kept* newKept(IBase* parent) {
  Kept* k = new Kept;
  k->window = createCanvasWindow(parent, k, WS_CHILD | WS_VISIBLE, 0, false, true);
  // The registration is what lets a split pane find this block's settings. Blocks from newBlock
  // have none, and nothing is saved for them.
  k->registration = new PersistentDependence(k, k);
  return k;
}

// A frame whose persisted state is its split pane's, under "content".
struct SplitFrame : TopWindow, IPersistent {
  Ptr<SplitPane> split;
  Ptr<Kept> first;
  Ptr<Block> second;
  Ptr<PersistentDependence> registration;
  SplitFrame() : TopWindow(0, 0, true, Size()) {}
  // The frame has no settings of its own: it passes both calls to the pane, whose map is nested
  // under "content".
  void load(const StringMap& s) override { loadNested(split, s, "content"); }
  void save(StringMap::Holder& s) override { saveNested(split, s, string("content")); }
};

SplitFrame* newSplitFrame(bool sideBySide) {
  SplitFrame* f = new SplitFrame;
  f->create(nullptr, string("split"), nullptr);
  f->split = newSplitPane(f);
  // 0.5 is only the starting ratio; opening the frame through the window manager replaces it when
  // settings are stored under the window's name.
  f->split->setOrientation(sideBySide, 0.5);
  f->setCenter(f->split);
  // The order of creation decides the places: the first child made goes left or on top and saves
  // as "child1-settings", the next takes the other side.
  f->first = newKept(f->split);
  f->second = newBlock(f->split, Size(20, 20), Size(U, U), RGB(200, 120, 30));
  f->registration = new PersistentDependence(f, f);
  return f;
}

// Tests either put a pane into the plain host frame or open frames through a window manager. Both
// are closed after each test, and the check that no windows are left catches a test that leaks
// one.
class SplitPaneTest : public Fixture {
protected:
  void TearDown() override {
    // The managed windows must be closed while the manager still exists.
    if (manager) manager->closeAll();
    manager = nullptr;
    // A test may already have destroyed the host's window, so both the frame and its window are
    // checked.
    if (host && host->getWindow()) host->getWindow()->destroy();
    host = nullptr;
    // Lets messages still queued from the closing arrive before the windows are counted.
    pumpMessages();
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // A split pane of the given client size in a shown frame at (100, 100).
  Ptr<SplitPane> paneInFrame(Size client) {
    host = newTopWindow(nullptr, string("host"), nullptr, 0, 0, true, nullptr);
    Ptr<SplitPane> split = newSplitPane(host);
    host->setCenter(split);
    // The tests give the client size because the divider positions follow from it; the frame's
    // borders and caption are added here.
    Size outer = host->getWindow()->getFrameSize(&client);
    Rect r(Point(100, 100), outer);
    host->getWindow()->setRect(nullptr, &r, 0);
    host->getWindow()->show(true);
    // The mouse tests send real input, so the frame should be in front of other windows.
    SetForegroundWindow(host->getWindow()->getHandle());
    pumpMessages(30);
    return split;
  }
  Point onScreen(SplitPane* split, Point client) { return split->getWindow()->clientToScreen(client); }
  Ptr<TopWindow> host;
  Ptr<WindowManager> manager;
};

}  // namespace

// Checks the rule behind the rectangles in this file: the ratio times the extent is rounded down
// to a position p, the first child ends at p - 2, the divider takes 3 pixels and the second child
// starts at p + 1. For 0.5 of 400, p is 200, which gives 198 and 201; for 0.333333 of 300, p is
// 99, which gives 97 and 100.
TEST_F(SplitPaneTest, GeometryOfBothOrientations) {
  Ptr<SplitPane> split = paneInFrame(Size(400, 300));
  EXPECT_EQ(split->getWindow()->getClientRect(), Rect(0, 0, 400, 300));
  Ptr<Block> a = newBlock(split, Size(10, 10), Size(U, U));
  EXPECT_EQ(rectOf(a).size(), Size()) << "with one child nothing is laid out";
  Ptr<Block> b = newBlock(split, Size(10, 10), Size(U, U));
  Ptr<Block> third = newBlock(split, Size(10, 10), Size(U, U));
  EXPECT_EQ(split->getChild(0), a->getWindow());
  EXPECT_EQ(split->getChild(1), b->getWindow());
  struct Case {
    bool sideBySide;
    double ratio;
    Rect first, second, divider;
  } cases[] = {
      {true, 0.5, {0, 0, 198, 300}, {201, 0, 400, 300}, {198, 0, 201, 300}},
      {true, 0.25, {0, 0, 98, 300}, {101, 0, 400, 300}, {98, 0, 101, 300}},
      {false, 0.5, {0, 0, 400, 148}, {0, 151, 400, 300}, {0, 148, 400, 151}},
      {false, 0.333333, {0, 0, 400, 97}, {0, 100, 400, 300}, {0, 97, 400, 100}},
  };
  for (const Case& c : cases) {
    split->setOrientation(c.sideBySide, c.ratio);
    // The layout is requested explicitly so that the new orientation and ratio are in place before
    // the rectangles are read.
    split->getWindow()->layout();
    pumpMessages();
    EXPECT_EQ(rectOf(a), c.first) << c.ratio << " " << text(rectOf(a));
    EXPECT_EQ(rectOf(b), c.second) << c.ratio << " " << text(rectOf(b));
    EXPECT_EQ(split->getDivider(), c.divider);
  }
  EXPECT_EQ(rectOf(third).size(), Size()) << "a third child is neither placed";
  // Along the split the pane asks for 50 + 3 + 50 = 103, two halves and the divider, and across it
  // for 50, although the blocks were made with a size of 10. Turning the orientation swaps the two
  // numbers.
  EXPECT_EQ(split->getPreferredSize(0, 0), Size(50, 103));
  split->setOrientation(true, 0.5);
  EXPECT_EQ(split->getPreferredSize(0, 0), Size(103, 50));
  // A larger proposal is kept (500), a smaller one is raised to the pane's own need (20 becomes
  // 50).
  EXPECT_EQ(split->getPreferredSize(500, 20), Size(500, 50));
  // The divider survives resizing as a ratio.
  Size bigger(600, 300);
  Size outer = host->getWindow()->getFrameSize(&bigger);
  Rect r(Point(100, 100), outer);
  host->getWindow()->setRect(nullptr, &r, 0);
  pumpMessages();
  // 0.5 of 600 is 300, less 2: the ratio stayed and the pixel position moved.
  EXPECT_EQ(rectOf(a), Rect(0, 0, 298, 300));
  // Destroying a child clears it.
  b->getWindow()->destroy();
  pumpMessages();
  // The place becomes empty; the third child does not move up into it.
  EXPECT_EQ(split->getChild(1), nullptr);
}

TEST_F(SplitPaneTest, DividerDraggedWithTheMouse) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Ptr<SplitPane> split = paneInFrame(Size(400, 300));
  split->setOrientation(true, 0.5);
  Ptr<Block> a = newBlock(split, Size(10, 10), Size(U, U), RGB(30, 140, 200));
  Ptr<Block> b = newBlock(split, Size(10, 10), Size(U, U), RGB(200, 120, 30));
  split->getWindow()->layout();
  pumpMessages(30);

  // Press on the divider (x 198..200), drag to x = 300: the ratio follows the pointer.
  ASSERT_TRUE(xdoMove(onScreen(split, Point(199, 150))));
  // Without a condition this only pumps for the given time, here so that the pane sees the move
  // before the press.
  pumpPlain(nullptr, 50);
  ASSERT_TRUE(xdo("mousedown 1"));
  ASSERT_TRUE(pumpPlain([&] { return split->isDragging(); }, 1000)) << "the press on the divider starts a drag";
  EXPECT_TRUE(split->getWindow()->hasCapture());
  // LoadCursorW returns a shared handle for system cursors, so comparing handles is enough.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, (LPCWSTR)IDC_SIZEWE));
  ASSERT_TRUE(xdoMove(onScreen(split, Point(300, 150))));
  // 300 / 400 is exactly 0.75. The ratio is the pointer's position over the pane's width, without
  // an offset for where the divider was gripped.
  ASSERT_TRUE(pumpPlain([&] { return split->getRatio() == 0.75; }, 1000)) << split->getRatio();
  EXPECT_EQ(rectOf(a), Rect(0, 0, 298, 300));
  EXPECT_EQ(rectOf(b), Rect(301, 0, 400, 300));
  // Near the left edge: 5 / 400 = 0.0125 is kept at 0.05; past the right edge at 0.95.
  ASSERT_TRUE(xdoMove(onScreen(split, Point(5, 150))));
  EXPECT_TRUE(pumpPlain([&] { return split->getRatio() == 0.05; }, 1000)) << split->getRatio();
  // 0.05 of 400 is 20, less 2: the limit keeps a strip of the first child visible.
  EXPECT_EQ(rectOf(a), Rect(0, 0, 18, 300));
  ASSERT_TRUE(xdoMove(onScreen(split, Point(520, 150))));
  EXPECT_TRUE(pumpPlain([&] { return split->getRatio() == 0.95; }, 1000)) << split->getRatio();
  ASSERT_TRUE(xdoMove(onScreen(split, Point(100, 150))));
  EXPECT_TRUE(pumpPlain([&] { return split->getRatio() == 0.25; }, 1000)) << split->getRatio();
  ASSERT_TRUE(xdo("mouseup 1"));
  EXPECT_TRUE(pumpPlain([&] { return !split->isDragging(); }, 1000));
  EXPECT_FALSE(split->getWindow()->hasCapture());
  Screenshot shot;
  ASSERT_TRUE(screenshot("splitpane_dragged", shot));
  // At 0.25 the first child covers x 0 to 97 and the second starts at 101, so x 50 and x 250 fall
  // well inside one child each.
  Point left = onScreen(split, Point(50, 150)), right = onScreen(split, Point(250, 150));
  EXPECT_TRUE(closeColour(shot.at(left.x, left.y), a->colour));
  EXPECT_TRUE(closeColour(shot.at(right.x, right.y), b->colour));
  // Moving without the button changes nothing.
  ASSERT_TRUE(xdoMove(onScreen(split, Point(200, 150))));
  pumpPlain(nullptr, 100);
  EXPECT_EQ(split->getRatio(), 0.25);
  // A press outside the divider starts nothing.
  ASSERT_TRUE(xdo("mousedown 1"));
  pumpPlain(nullptr, 100);
  EXPECT_FALSE(split->isDragging());
  ASSERT_TRUE(xdo("mouseup 1"));
  pumpPlain(nullptr, 50);

  // Stacked: the divider is horizontal and follows y.
  split->setOrientation(false, 0.5);
  split->getWindow()->layout();
  pumpPlain(nullptr, 30);
  // Stacked in 300 rows at 0.5 the divider takes y 148 to 150, and 149 is its middle.
  ASSERT_TRUE(xdoMove(onScreen(split, Point(200, 149))));
  ASSERT_TRUE(xdo("mousedown 1"));
  ASSERT_TRUE(pumpPlain([&] { return split->isDragging(); }, 1000));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, (LPCWSTR)IDC_SIZENS));
  ASSERT_TRUE(xdoMove(onScreen(split, Point(200, 60))));
  // 60 / 300 = 0.2, so the first child ends at 60 - 2 = 58.
  EXPECT_TRUE(pumpPlain([&] { return split->getRatio() == 0.2; }, 1000)) << split->getRatio();
  ASSERT_TRUE(xdo("mouseup 1"));
  pumpPlain([&] { return !split->isDragging(); }, 1000);
  EXPECT_EQ(rectOf(a), Rect(0, 0, 400, 58));
}

TEST_F(SplitPaneTest, LockedDividerSwallowsTheMouse) {
  Ptr<SplitPane> split = paneInFrame(Size(400, 300));
  split->setOrientation(true, 0.5);
  Ptr<Block> a = newBlock(split, Size(10, 10), Size(U, U));
  Ptr<Block> b = newBlock(split, Size(10, 10), Size(U, U));
  split->setLocked(true);
  IWindow* w = split->getWindow();
  // Starts from a known cursor, so that a sizing cursor set by the pane would show in the check
  // below.
  HCURSOR before = SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
  (void)before;
  LRESULT r = 0;
  // The handler is called directly because its result matters here: true means the message counts
  // as handled even though the pane does nothing with it.
  EXPECT_TRUE(split->onMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(199, 150), &r)) << "swallowed";
  EXPECT_FALSE(split->isDragging());
  EXPECT_FALSE(w->hasCapture());
  EXPECT_TRUE(split->onMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 150), &r));
  // A move over the divider without a button, which on an unlocked pane would show the sizing
  // cursor.
  EXPECT_TRUE(split->onMessage(WM_MOUSEMOVE, 0, MAKELPARAM(199, 150), &r));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW)) << "no sizing cursor";
  EXPECT_TRUE(split->onMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 150), &r));
  EXPECT_EQ(split->getRatio(), 0.5);
  // Unlocked, the same messages drag.
  split->setLocked(false);
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(199, 150));
  EXPECT_TRUE(split->isDragging());
  w->sendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 150));
  EXPECT_EQ(split->getRatio(), 0.75);
  // The capture taken away ends the drag.
  ReleaseCapture();
  // Windows tells the window that loses the capture at once, inside ReleaseCapture, so the drag
  // has ended without any pumping. Without this a later move would still pull the divider.
  EXPECT_FALSE(split->isDragging());
  w->sendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 150));
  EXPECT_EQ(split->getRatio(), 0.75);
}

TEST_F(SplitPaneTest, RatioAndChildrenPersisted) {
  Ptr<SplitPane> split = paneInFrame(Size(400, 300));
  Ptr<Kept> first = newKept(split);
  Ptr<Block> second = newBlock(split, Size(10, 10), Size(U, U));
  EXPECT_EQ(getPersistent(split), static_cast<IPersistent*>(split.get())) << "registered for its window";
  split->setOrientation(true, 0.333333);
  first->value = 17;
  StringMap::Holder s;
  StringMap::make(s);
  // The ratio is stored as a whole number of 1/100000 and rounded down: 0.333333 becomes 33333, so
  // loading gives 0.33333 and not the original value.
  split->save(s);
  EXPECT_EQ(s->getInt("split", -1), 33333);
  StringMap::Holder empty;
  StringMap::make(empty);
  // The second argument is what getMap returns when the key is absent, so the checks below fail
  // with -1 and do not run into a missing map.
  StringMap::Holder child1 = s->getMap("child1-settings", empty);
  EXPECT_EQ(child1->getInt("kept", -1), 17);
  EXPECT_FALSE(s->find("child2-settings")) << "a child without a persistent saves nothing";

  // Both values are changed after saving, so the checks after the load can only pass if load
  // restored them.
  first->value = 0;
  split->setOrientation(true, 0.9);
  split->load(*s);
  EXPECT_DOUBLE_EQ(split->getRatio(), 0.33333);
  EXPECT_EQ(first->value, 17);
  pumpMessages();
  // 0.33333 of 400 is 133.3, rounded down to 133, less 2 gives 131.
  EXPECT_EQ(rectOf(first), Rect(0, 0, 131, 300)) << "laid out at the loaded ratio";
  // Absent keys keep the current ratio.
  split->load(*empty);
  EXPECT_DOUBLE_EQ(split->getRatio(), 0.33333);
  // A stored value is used unchanged, even outside 5..95 %.
  StringMap::Holder odd;
  StringMap::make(odd);
  StringMap::set(odd, "split", (int32_t)1000);
  split->load(*odd);
  // 1000 / 100000 = 0.01. The limits of 0.05 and 0.95 apply to dragging, not to loading.
  EXPECT_DOUBLE_EQ(split->getRatio(), 0.01);
}

// The divider dragged in a managed window, the window closed and opened again: the ratio
// and the children's settings come back.
TEST_F(SplitPaneTest, DraggedDividerSurvivesReopening) {
  ZELK_REQUIRE_TOOLS("xdotool");
  manager = newWindowManager();
  Ptr<SplitFrame> f = newSplitFrame(true);
  manager->open(f, string("spectral"), 0, nullptr);
  Rect r(120, 120, 620, 470);
  f->getWindow()->setRect(nullptr, &r, 0);
  pumpPlain(nullptr, 50);
  Rect divider = f->split->getDivider();
  // The divider is 3 pixels wide, so left + 1 is its middle.
  Point grab = f->split->getWindow()->clientToScreen(Point(divider.left + 1, 100));
  ASSERT_TRUE(xdoMove(grab));
  pumpPlain(nullptr, 50);
  ASSERT_TRUE(xdo("mousedown 1"));
  ASSERT_TRUE(pumpPlain([&] { return f->split->isDragging(); }, 1000));
  // The rectangle set above includes the frame, so the target at 30 % is worked out from the
  // pane's real client width.
  int32_t width = f->split->getWindow()->getClientRect().width();
  ASSERT_TRUE(xdoMove(f->split->getWindow()->clientToScreen(Point(width * 3 / 10, 100))));
  ASSERT_TRUE(pumpPlain([&] { return f->split->getRatio() < 0.35; }, 1000));
  ASSERT_TRUE(xdo("mouseup 1"));
  pumpPlain([&] { return !f->split->isDragging(); }, 1000);
  double dragged = f->split->getRatio();
  EXPECT_NEAR(dragged, 0.3, 0.01);
  // Set before the window closes, since the settings are taken from the frame when it is
  // destroyed.
  f->first->value = 99;
  // Must be read now; after destroy there is no window left to measure.
  Rect firstRect = rectOf(f->first);
  f->getWindow()->destroy();
  pumpMessages();

  const string* stored = manager->getSettings().find("spectral");
  ASSERT_TRUE(stored);
  StringMap::Holder empty;
  StringMap::make(empty);
  // The maps are nested as the objects are: the window's name, then "content" for the pane, then
  // "child1-settings" for its first child.
  StringMap::Holder settings = manager->getSettings().getMap("spectral", empty);
  StringMap::Holder content = settings->getMap("content", empty);
  EXPECT_EQ((uint32_t)content->getInt("split", -1), splitRatioToStored(dragged));
  EXPECT_EQ(content->getMap("child1-settings", empty)->getInt("kept", -1), 99);

  // The new frame starts with ratio 0.5 and value 0, so the dragged ratio and the 99 can only come
  // from the manager.
  Ptr<SplitFrame> again = newSplitFrame(true);
  manager->open(again, string("spectral"), 0, nullptr);
  pumpMessages(30);
  EXPECT_EQ(again->getWindow()->getRect(), r) << "where it was";
  // Compared with the ratio after a round trip through the stored number, because the dragged one
  // may have lost digits.
  EXPECT_DOUBLE_EQ(again->split->getRatio(), splitRatioFromStored(splitRatioToStored(dragged)));
  EXPECT_EQ(again->first->value, 99);
  // The stored ratio is truncated to 1/100000, so the divider may come back one pixel to the
  // left of where it was dropped; it is where the stored ratio puts it.
  Rect expected = splitGeometry(true, splitRatioFromStored(splitRatioToStored(dragged)),
                                again->split->getWindow()->getClientRect().size())
                      .first;
  EXPECT_EQ(rectOf(again->first), expected) << "the divider where it was left";
  // Rounding down twice can cost a pixel: a drop at 100 of 300 is stored as 33333, and 0.33333 of
  // 300 is 99.999, which becomes 99.
  EXPECT_LE(std::abs(rectOf(again->first).right - firstRect.right), 1);
}

}  // namespace splitpane_test
