// The window of a cairo drawer on the test's display: its preferred size, the mouse moves
// that reach a drawer that follows the pointer (real pointer moves through xdotool), and
// the clicks, wheel turns and keys that it takes without doing anything, so that they
// neither move the focus nor reach the parent window.
#include "client/charts/drawer_window.h"
#include "client/charts/graph_drawer.h"
#include "tests/gui/toolkit_fixture.h"
#include <cairo.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using toolkit::pumpUntil;

// A graph that paints white and keeps the pointer as every graph does.
class WhiteGraph : public GraphDrawer {
public:
  WhiteGraph() : GraphDrawer(nullptr) {}
  void draw(cairo_t* cr, const Size&) override {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
};

// A drawer that does not follow the pointer.
class WhiteDrawer : public CairoDrawer {
public:
  void draw(cairo_t* cr, const Size&) override {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
};

// The top-level parent: counts the context-menu requests and wheel turns that reach it.
struct Parent : WidgetBase {
  std::vector<uint32_t> seen;
  void setWindow(IWindow* w) { window = w; }
  bool isTopLevel() override { return true; }
  void onWindowDestroyed() override { window = nullptr; }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT*) override {
    if (m == WM_CONTEXTMENU || m == WM_MOUSEWHEEL) seen.push_back(m);
    return false;
  }
};

class DrawerWindowTest : public toolkit::Fixture {
protected:
  Ptr<Parent> parent;
  Ptr<WhiteGraph> graph{new WhiteGraph};
  Ptr<DrawerWindow> view;

  void SetUp() override {
    toolkit::Fixture::SetUp();
    ASSERT_TRUE(registerWindowClass("zelk_test_drawer_parent", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) ||
                GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    parent = new Parent;
    parent->setWindow(createWindow(nullptr, parent, "zelk_test_drawer_parent", string("drawer"), WS_POPUP, 0));
    ASSERT_TRUE(parent->getWindow());
    Rect frame(40, 40, 400, 300);
    parent->getWindow()->setRect(nullptr, &frame, 0);
    view = new DrawerWindow(parent.get(), graph.get());
    ASSERT_TRUE(view->getWindow());
    Rect inner(20, 20, 320, 220);
    view->getWindow()->setRect(nullptr, &inner, 0);
    parent->getWindow()->show(true);
    SetForegroundWindow(parent->getWindow()->getHandle());
    parent->getWindow()->update();
    pumpUntil([] { return false; }, 50);
  }
  void TearDown() override {
    if (parent && parent->getWindow()) parent->getWindow()->destroy();
    pumpUntil([] { return false; }, 20);
    view = nullptr;
    parent = nullptr;
    toolkit::Fixture::TearDown();
  }
  Point screenOf(int32_t x, int32_t y) { return view->getWindow()->clientToScreen(Point(x, y)); }
  static void xdo(const std::string& args) { toolkit::shell("xdotool " + args + " 2>&1"); }
};

TEST_F(DrawerWindowTest, APreferredSizeOfAtLeastAHundredByAHundred) {
  struct Case {
    int32_t w, h;
    Size expected;
  };
  const Case cases[] = {
      {50, 300, Size(100, 300)}, {0, 0, Size(100, 100)}, {400, 20, Size(400, 100)}, {0x4000, 0x4000, Size(0x4000, 0x4000)}};
  for (const Case& c : cases) EXPECT_EQ(view->getPreferredSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

// The messages the view answers itself, and those it leaves to the default processing.
TEST_F(DrawerWindowTest, TakesTheClicksTheWheelAndTheKeysAndGivesTheDrawerThePointer) {
  struct Case {
    uint32_t message;
    bool handled;
  };
  const Case cases[] = {{WM_LBUTTONDOWN, true},  {WM_LBUTTONUP, true},    {WM_LBUTTONDBLCLK, true},
                        {WM_RBUTTONUP, true},    {WM_MOUSEWHEEL, true},   {WM_KEYDOWN, true},
                        {WM_RBUTTONDOWN, false}, {WM_MBUTTONDOWN, false}, {WM_MBUTTONUP, false},
                        {WM_KEYUP, false},       {WM_CHAR, false}};
  // Where the real pointer last moved over the window, if it did (the messages below are
  // handed to the view directly, none is pumped).
  const Point before = graph->getPointer();
  for (const Case& c : cases) {
    LRESULT result = 77;
    EXPECT_EQ(view->onMessage(c.message, 0, MAKELPARAM(5, 6), &result), c.handled) << std::hex << c.message;
    if (c.handled) {
      EXPECT_EQ(result, 0) << std::hex << c.message;
    }
  }
  EXPECT_EQ(graph->getPointer(), before) << "only mouse moves reach the drawer";
  // A move passes the client position, left and above the window too.
  LRESULT result = 77;
  EXPECT_TRUE(view->onMessage(WM_MOUSEMOVE, 0, MAKELPARAM(7, 9), &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(graph->getPointer(), Point(7, 9));
  EXPECT_TRUE(view->onMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-3, -4), &result));
  EXPECT_EQ(graph->getPointer(), Point(-3, -4));
  // A drawer that does not follow the pointer: the move is taken all the same.
  Ptr<DrawerWindow> plain(new DrawerWindow(parent.get(), new WhiteDrawer));
  EXPECT_TRUE(plain->onMessage(WM_MOUSEMOVE, 0, MAKELPARAM(7, 9), &result));
}

TEST_F(DrawerWindowTest, RealPointerMovesReachTheDrawerAndClicksDoNothing) {
  // The pointer over the view: the drawer gets the client position.
  Point at = screenOf(25, 31);
  xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
  EXPECT_TRUE(pumpUntil([&] { return graph->getPointer() == Point(25, 31); }, 3000))
      << graph->getPointer().x << ", " << graph->getPointer().y;
  at = screenOf(140, 90);
  xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
  EXPECT_TRUE(pumpUntil([&] { return graph->getPointer() == Point(140, 90); }, 3000));
  // A left click leaves the focus where it was; a right click asks no parent for a menu.
  parent->getWindow()->setFocus();
  pumpUntil([] { return false; }, 50);
  HWND focused = GetFocus();
  ASSERT_NE(focused, view->getWindow()->getHandle());
  xdo("click 1");
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(GetFocus(), focused);
  xdo("click 3");
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(parent->seen, std::vector<uint32_t>());
  // A wheel turn sent to the view stays there.
  SendMessageW(view->getWindow()->getHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(parent->seen, std::vector<uint32_t>());
}

}  // namespace
