// The panel windows ("Open Separately") as the program installs its panes, over the test
// server's demo seed on the test's display: every kind of pane (a chart, a map, a list, the
// devices with the routers' tables, a panel) opens in a window of its own at a usable size
// where no size was saved, and a saved size is taken as it stands; in the panel's own
// window the cell of the map offers the same actions as the cell of the device list; a map
// whose elements are mirrored opens holding the whole map, its pictures too, and a map larger
// than the screen's work area opens within it.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/charts/chart_frame.h"
#include "client/charts/chart_view.h"
#include "client/frame/list_families.h"
#include "client/panes/chart_pane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_cell.h"
#include "client/panes/panel_frame.h"
#include "client/panes/panel_view.h"
#include "client/session/file_operator.h"
#include "client/windows/maps/netmap_editor.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "common/mirror.h"
#include "gui/monitor.h"
#include "model/enum.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "tests/client/work_area_on_display.h"

using namespace panetest;

namespace {

const uint32_t DEVICE_LIST = 15, NOTIFICATION_LIST = 24;
const uint32_t HEADQUARTERS = 1500, BRANCH = 1501, WIRELESS_FLOOR = 1502, CORE_CHART = 5100, MAIN_PANEL = 500;
const uint32_t MAP_CELL = 502, DEVICE_CELL = 503;
// The demo's pictures: two 48 x 32 PNGs and a 40 x 30 SVG.
const uint32_t ROUTER_PICTURE = 8001, SWITCH_PICTURE = 8002, SMALL_PICTURE = 8004;

class PanelWindowsTest : public PanePeerTest {
protected:
  bool withFonts() override { return true; }
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The panes as the program registers them (the map's editor, the routers' tab).
    registerListFamilyWindows();
    registerListFamilyPanes(getPaneRegistry());
    // The program's session holds the panels, maps and charts from the login on.
    choices = panelContentChoices(session);
    ASSERT_TRUE(choices);
    ASSERT_TRUE(pump([&] { return choices->find(MAIN_PANEL) && choices->find(HEADQUARTERS) && choices->find(CORE_CHART); }));
  }
  void TearDown() override {
    if (session)
      if (WindowManager* m = session->windowManager()) m->closeAll();
    choices = nullptr;
    releaseListFamilyHooks();
    releasePaneRegistry();
    PanePeerTest::TearDown();
  }
  WindowManager* windows() { return session->windowManager(); }
  static IWindow* frameOf(IPane* pane) {
    IWindow* w = queryAs<IWindow>(pane, IID_WINDOW);
    while (w && w->getParent()) w = w->getParent();
    return w;
  }
  static std::string rectText(const Rect& r) {
    return std::to_string(r.left) + ", " + std::to_string(r.top) + " - " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom);
  }
  static Size clientSize(IWindow* frame) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(frame->getHandle(), &r);
    return Size(r.right - r.left, r.bottom - r.top);
  }

  Ptr<IEnum> choices;
};

// Where no size was saved, the window's client area is the pane's preferred size, and no
// smaller than the floor: a chart, whose view asks for no height of its own, opened as a
// strip of its toolbar. A saved size then wins, smaller than the floor as it is.
TEST_F(PanelWindowsTest, EveryKindOpensAtAUsableSizeUnlessASizeWasSaved) {
  struct Case {
    const char* what;
    uint32_t id;
    const char* title;
  } cases[] = {
      {"chart", CORE_CHART, "Core"},
      {"map", HEADQUARTERS, "Headquarters"},
      {"list", NOTIFICATION_LIST, "Notifications"},
      {"devices and the routers' tables", DEVICE_LIST, "Devices"},
      {"panel", MAIN_PANEL, "Main"},
  };
  ASSERT_EQ(windows()->getPlacements().entryCount(), 0u) << "a saved layout";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IPane* pane = openPanelWindow(session, top->getWindow(), c.id);
    ASSERT_TRUE(pane);
    EXPECT_EQ(text(pane->getTitle()), c.title);
    // What the pane asked for when its window was placed.
    Size preferred = queryAs<IWindow>(pane, IID_WINDOW)->getPreferredSize(-1, -1);
    IWindow* frame = frameOf(pane);
    ASSERT_TRUE(frame);
    settle(100);
    Size client = clientSize(frame);
    EXPECT_GE(client.width, PANEL_WINDOW_FLOOR.width) << client.width << " x " << client.height;
    EXPECT_GE(client.height, PANEL_WINDOW_FLOOR.height) << client.width << " x " << client.height;
    EXPECT_GE(client.width, preferred.width) << "preferred " << preferred.width << " x " << preferred.height;
    EXPECT_GE(client.height, preferred.height) << "preferred " << preferred.width << " x " << preferred.height;
    if (ChartPane* chart = dynamic_cast<ChartPane*>(pane)) {
      // The chart itself shows below the toolbar.
      Rect view = chart->getFrame()->getView()->getWindow()->getClientRect();
      EXPECT_GE(view.height(), PANEL_WINDOW_FLOOR.height / 2) << "the chart's view";
    }
  }
  // The windows stand side by side; closed, they leave their size.
  windows()->closeAll();
  ASSERT_TRUE(pump([&] { return windows()->size() == 0; }));

  // The operator's size, lower than the floor.
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof wp;
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = {60, 60, 60 + 560, 60 + 200};
  StringMap::Holder placements, store;
  StringMap::make(placements);
  StringMap::make(store);
  StringMap::set(placements, string(PANEL_WINDOW_KIND), &wp, WINDOW_PLACEMENT_SIZE);
  StringMap::setMap(store, "window-placement", *placements);
  windows()->load(*store);
  IPane* chart = openPanelWindow(session, top->getWindow(), CORE_CHART);
  ASSERT_TRUE(chart);
  IWindow* frame = frameOf(chart);
  ASSERT_TRUE(frame);
  Rect placed = frame->getRect();
  EXPECT_EQ(placed.width(), 560);
  EXPECT_EQ(placed.height(), 200);
}

// A map opened where its elements are mirrored already (for a link's window, another
// view...) while its editor still waits for the other lists it draws from (the probes, the
// discoveries...): the window's first size holds the whole map at its zoom below the
// toolbar, the pictures of its elements with it where the session has them at hand (the
// devices and their types mirrored, the files read before), and a map larger than the
// screen's work area fills the work area, which here is smaller than the screen.
TEST_F(PanelWindowsTest, AMapOpensAtTheSizeOfItsMirroredElements) {
  ZELK_REQUIRE_TOOLS("xprop");
  // The Branch draws its networks in a shape of its own (an oval around the wide one, taller
  // than the configuration's cloud); the Wireless floor is shown at 400 %, larger than the
  // screen. Printers show a PNG five times its size (the Branch's two at its bottom edge,
  // below its oval network), servers the SVG, the Headquarters' submap of the Branch (at its
  // bottom edge) the PNG of its own twice its size, and access points the other PNG, which no
  // view has read yet.
  control("set 10 1501 0x1061C9=b:yes 0x1061E8=u:2");
  control("set 10 1502 defaultZoom=400");
  control("set 14 1203 imageID=" + std::to_string(ROUTER_PICTURE) + " imageScale=500");
  control("set 14 1202 imageID=" + std::to_string(SWITCH_PICTURE));
  control("set 14 1204 imageID=" + std::to_string(SMALL_PICTURE));
  control("set 74 4034 0x105DD0=b:yes itemImage=" + std::to_string(ROUTER_PICTURE) + " 0x105DD1=b:yes itemImageScale=200");
  AMirror* maps = session->mirrorOf<NetworkMap>();
  ASSERT_TRUE(maps);
  ASSERT_TRUE(pump([&] {
    NetworkMap* branch = static_cast<NetworkMap*>(maps->find(BRANCH));
    NetworkMap* wireless = static_cast<NetworkMap*>(maps->find(WIRELESS_FLOOR));
    return branch && branch->useNetworkShape && branch->networkShape == 2 && wireless && wireless->defaultZoom == 400;
  }));
  AMirror* elements = session->mirrorOf<NetworkMapElement>();
  AMirror* devices = session->mirrorOf<Device>();
  AMirror* types = session->mirrorOf<DeviceType>();
  ASSERT_TRUE(elements && devices && types);
  ASSERT_TRUE(pump([&] {
    BaseObject* submap = elements->find(4034);
    BaseObject* accessPoints = types->find(1204);
    return elements->isSynced() && devices->isSynced() && types->isSynced() && submap &&
           static_cast<NetworkMapElement*>(submap)->itemUseImage && accessPoints &&
           static_cast<DeviceType*>(accessPoints)->imageID == SMALL_PICTURE;
  }));
  // Two of the pictures at hand in the session's file cache.
  FileOperator* files = session->fileOperator();
  ASSERT_TRUE(files->getFiles());
  ASSERT_TRUE(pump([&] { return files->getFiles()->isSynced(); }));
  std::string routerPath, switchPath;
  Ptr<IBase> routerRead(files->read(ROUTER_PICTURE, [&](string p) { routerPath = text(p); }));
  Ptr<IBase> switchRead(files->read(SWITCH_PICTURE, [&](string p) { switchPath = text(p); }));
  ASSERT_TRUE(pump([&] { return !routerPath.empty() && !switchPath.empty(); }));
  ASSERT_EQ(windows()->getPlacements().entryCount(), 0u) << "a saved layout";

  // A desktop with panels of equal height at its top and bottom (a window is placed in the
  // middle of the screen, and the map editor's toolbar takes a window nearly as wide as the
  // screen).
  const Rect workArea(0, 64, 1280, 960);
  WorkAreaOnDisplay desktop(workArea);
  ASSERT_EQ(rectText(monitorWorkArea(Rect(0, 0, 1, 1))), rectText(workArea)) << "Wine took the display's work area";

  struct Case {
    const char* what;
    uint32_t id;
    bool largerThanTheWorkArea;
    std::vector<uint32_t> pictures;  // elements that show a picture
    NetMapEditor* editor;
    IWindow* frame;
    Size client;
    Rect placed;
  } cases[] = {
      {"Branch, its networks ovals, its printers pictures", BRANCH, false, {4020, 4021}, nullptr, nullptr, Size(), Rect()},
      {"Headquarters, its servers and a submap pictures", HEADQUARTERS, false, {4016, 4034}, nullptr, nullptr, Size(), Rect()},
      {"Wireless floor at 400 %, its access points a picture not at hand", WIRELESS_FLOOR, true, {4022, 4027}, nullptr,
       nullptr, Size(), Rect()},
  };
  // Opened one after the other while the loop stands: each window is sized before its
  // editor has loaded.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetMapEditorPane* pane = dynamic_cast<NetMapEditorPane*>(openPanelWindow(session, top->getWindow(), c.id));
    ASSERT_TRUE(pane && pane->getEditor());
    c.editor = pane->getEditor();
    ASSERT_TRUE(c.editor->loading) << "the editor waits for its lists";
    c.frame = frameOf(pane);
    ASSERT_TRUE(c.frame);
    c.client = clientSize(c.frame);
    c.placed = c.frame->getRect();
  }
  // Sizing the windows read nothing: the picture that is not at hand is not being fetched.
  EXPECT_FALSE(files->isDownloading(SMALL_PICTURE));
  EXPECT_EQ(files->entryCount(), 2u);
  // Loaded, every picture is shown (the access points' once it has come).
  ASSERT_TRUE(pump([&] {
    for (const Case& c : cases) {
      if (c.editor->loading) return false;
      for (uint32_t id : c.pictures) {
        MapElementItem* item = c.editor->findElementItem(id);
        if (!item || item->getPictureSize() == Size()) return false;
      }
    }
    return true;
  }));
  settle(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Size extent;
    Point mapExtent;
    c.editor->computeExtent(extent, mapExtent);
    std::string sizes = "window " + std::to_string(c.client.width) + " x " + std::to_string(c.client.height) + ", map " +
                        std::to_string(extent.width) + " x " + std::to_string(extent.height);
    EXPECT_EQ(clientSize(c.frame), c.client) << "the window keeps its first size; " << sizes;
    if (c.largerThanTheWorkArea) {
      ASSERT_TRUE(extent.width > workArea.width() && extent.height > workArea.height()) << sizes;
      // The window fills the work area.
      EXPECT_EQ(rectText(c.placed), rectText(workArea)) << sizes;
    } else {
      ASSERT_GT(extent.height, PANEL_WINDOW_FLOOR.height) << sizes;
      // The canvas below the toolbar shows the whole map, without scroll bars.
      Rect canvas = c.editor->getCanvas()->getClientRect();
      EXPECT_GE(canvas.width(), extent.width) << sizes;
      EXPECT_GE(canvas.height(), extent.height) << sizes;
    }
  }
}

// The panel's cells over the real panes: the map's cell offers what the list's does
// (actions 0-3, the gap and "Close"), not the two splits.
TEST_F(PanelWindowsTest, TheMapsCellOffersTheActionsOfTheListsCell) {
  PanelView* view = dynamic_cast<PanelView*>(openPanelWindow(session, top->getWindow(), MAIN_PANEL));
  ASSERT_TRUE(view);
  ASSERT_TRUE(pump([&] { return !view->isLoading() && view->rootNode(); }));
  PanelCell* map = dynamic_cast<PanelCell*>(view->rootNode()->findById(MAP_CELL));
  PanelCell* devices = dynamic_cast<PanelCell*>(view->rootNode()->findById(DEVICE_CELL));
  ASSERT_TRUE(map && devices);
  ASSERT_TRUE(dynamic_cast<NetMapEditorPane*>(map->getContent())) << "the map's own editor";
  ASSERT_TRUE(devices->getContent());
  view->getCanvas()->update();
  ASSERT_TRUE(pump([&] { return map->getButtonMask() != 0 && devices->getButtonMask() != 0; }));
  EXPECT_EQ(map->getButtonMask(), devices->getButtonMask());
  EXPECT_EQ(map->getButtonMask(), 0xCFu);
  Rect r = view->rectOf(map);
  EXPECT_TRUE(map->buttonRect(r, 4).isEmpty()) << "Split Horizontaly";
  EXPECT_TRUE(map->buttonRect(r, 5).isEmpty()) << "Split Vertically";
}

}  // namespace
