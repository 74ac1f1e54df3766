// The map overview in a window: it loads the same map as the editor, fits it into its
// size, paints through its back buffer with the editor's frame, centres the editor on a
// pressed point and stops when its parent window is destroyed.
#include "client/map/map_overview.h"
#include "gui/core/interface_ids.h"
#include "tests/client/map/netmap_fixture.h"
#include <windows.h>

namespace {

class Top : public WidgetBase {
public:
  void setWindow(IWindow* w) { window = w; }
  bool isTopLevel() override { return true; }
};

class Overview : public MapDrawer {
public:
  Ptr<Top> top;
  Ptr<NetMapOverview> overview;
  std::vector<std::pair<int32_t, int32_t>> scrolls;

  void SetUp() override {
    MapDrawer::SetUp();
    ASSERT_TRUE(registerWindowClass("zelk_test_overview_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) ||
                GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    top = new Top;
    top->setWindow(createWindow(nullptr, top, "zelk_test_overview_top", string("overview"), WS_POPUP, 0));
    ASSERT_TRUE(top->getWindow());
    Rect frame(300, 200, 300 + 200, 200 + 200);
    top->getWindow()->setRect(nullptr, &frame, SWP_NOACTIVATE);
    top->getWindow()->show(true);
  }
  void TearDown() override {
    overview = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    drawtest::pumpUntil([] { return false; }, 50);
    MapDrawer::TearDown();
  }
  void makeOverview(Size size) {
    AMirror* maps = session->getTypeMirror(10);
    NetworkMap* map = static_cast<NetworkMap*>(maps->find(MAP));
    ASSERT_TRUE(map);
    overview = new NetMapOverview(session, top->getWindow(), map, drawer,
                                  [this](int32_t axis, int32_t delta) { scrolls.push_back({axis, delta}); });
    ASSERT_TRUE(overview->getWindow());
    // The host places the pane's container; the canvas fills it.
    IWindow* container = overview->getContainerWindow();
    ASSERT_TRUE(container);
    Rect r(0, 0, size.width, size.height);
    container->setRect(nullptr, &r, SWP_NOACTIVATE);
    overview->getWindow()->setRect(nullptr, &r, SWP_NOACTIVATE);
  }
};

}  // namespace

TEST_F(Overview, FitsTheMapAndPaintsThroughItsBuffer) {
  loadMap();
  makeOverview(Size(102, 102));
  EXPECT_FALSE(overview->loading);
  EXPECT_EQ(3u, overview->elements.size());
  // The map reaches to (300, 300) plus the items' half sizes: the fitted zoom shows it all.
  HWND hwnd = overview->getWindow()->getHandle();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(overview->isRenderNeeded());
  EXPECT_LT(overview->zoom, 100);
  EXPECT_GE(overview->zoom, 1);
  EXPECT_EQ(Point(), overview->scrollOrigin);
  Point farEnd = overview->toScreen(Point(300, 300));
  EXPECT_LE(farEnd.x, 100);
  EXPECT_LE(farEnd.y, 100);
  // A change of the map asks for one render after the delay, not at once.
  overview->invalidate(Rect());
  EXPECT_TRUE(overview->isRenderTimerArmed());
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(overview->isRenderNeeded());
  overview->onRenderTimer();
  EXPECT_FALSE(overview->isRenderTimerArmed());
  EXPECT_TRUE(overview->isRenderNeeded());
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(overview->isRenderNeeded());
  // The editor's visible part becomes the frame in the overview's pixels.
  overview->viewportRect[0] = Point(0, 0);
  overview->viewportRect[1] = Point(200, 100);
  overview->updateFrame();
  EXPECT_EQ(overview->toScreen(Point(200, 100)), overview->frame[1]);
}

TEST_F(Overview, PressCentresTheEditorOnThePoint) {
  loadMap();
  // The editor shows 200 x 100 pixels at zoom 100 from (0, 0).
  drawer->paintedSize = Size(200, 100);
  makeOverview(Size(102, 102));
  overview->onViewChanged(Size(100, 100), Size(400, 400));
  EXPECT_EQ(25, overview->zoom);
  HWND hwnd = overview->getWindow()->getHandle();
  // Pixel (50, 50) is map point (200, 200): the editor's origin goes to (100, 150).
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  ASSERT_EQ(2u, scrolls.size());
  EXPECT_EQ(std::make_pair(0, 100), scrolls[0]);
  EXPECT_EQ(std::make_pair(1, 150), scrolls[1]);
  // Moving without the button does nothing; with it, it follows.
  scrolls.clear();
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(scrolls.empty());
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 50));
  ASSERT_EQ(2u, scrolls.size());
  EXPECT_EQ(std::make_pair(0, 140), scrolls[0]);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(60, 50));
  // Without an editor nothing scrolls.
  scrolls.clear();
  overview->detachEditor();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  EXPECT_TRUE(scrolls.empty());
}

TEST_F(Overview, ParentDestroyedDropsTheMap) {
  loadMap();
  makeOverview(Size(102, 102));
  EXPECT_EQ(3u, overview->elements.size());
  top->getWindow()->destroy();
  EXPECT_TRUE(overview->elements.empty());
  EXPECT_EQ(nullptr, overview->getMap());
  EXPECT_FALSE(overview->isRenderTimerArmed());
  // Mirror events no longer reach it.
  connection->deliver(notification(elementMirror()->handlerId(), {recordOf(*element(150, 0, 0, 1, 20, 20))}));
  EXPECT_TRUE(overview->elements.empty());
  EXPECT_TRUE(drawer->findElementItem(150));
}

TEST_F(Overview, IsAPaneWhoseContainerHoldsTheCanvas) {
  loadMap();
  makeOverview(Size(102, 102));
  Ptr<IPane> pane(overview.get());
  // A host places the pane's container (interface 1), the canvas lives inside it.
  IWindow* container = static_cast<IWindow*>(pane->queryInterface(IID_WINDOW));
  ASSERT_TRUE(container);
  EXPECT_EQ(overview->getContainerWindow(), container);
  EXPECT_EQ(container->getHandle(), GetParent(overview->getWindow()->getHandle()));
  EXPECT_EQ(top->getWindow()->getHandle(), GetParent(container->getHandle()));
  EXPECT_EQ("(unknown)", std::string(pane->getTitle().c_str()));
  EXPECT_EQ(uint32_t(ViewPane::FORBIDDEN_SPLITS), pane->getForbiddenCellActions());
  EXPECT_EQ(nullptr, pane->getCompanionPane(top->getWindow()));
  // One count: held through the pane alone, the overview stays.
  uint32_t before = overview->refCount();
  {
    Ptr<IPane> second(pane);
    EXPECT_EQ(before + 1, overview->refCount());
  }
  EXPECT_EQ(before, overview->refCount());
  NetMapOverview* raw = overview.get();
  overview = nullptr;
  EXPECT_FALSE(raw->loading) << "alive while the pane is held";
  EXPECT_EQ(3u, raw->elements.size());
  pane = nullptr;
}
