// The map editor's hover popup beside the program's other windows, with the real mouse
// (xdotool) on the test's display against the test server: "Ping" from an element's menu
// opens the tool window, which stands over the lower part of the map; the pointer rests on
// another element until its popup shows on top of the tool window, and the popup goes when
// the pointer moves on, also where the program gets no mouse move of its own: over the tool
// window's caption (which lies over the map) and off the program's windows onto the desktop.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "client/windows/maps/element_popup.h"
#include "gui/persist_manager.h"
#include "model/types/device.h"
#include "model/types/tool.h"

using namespace maptest;

namespace {

class MapHoverPopupTest : public MapEditorTest {
protected:
  void TearDown() override {
    run("xdotool mousemove 1279 1023");
    MapEditorTest::TearDown();
  }
  // The managed window whose title starts with the text, or null.
  IWindow* managedWindow(const std::string& title) {
    WindowManager* m = session->windowManager();
    for (uint32_t i = 0; m && i < m->size(); ++i)
      if (text(m->windowAt(i)->getText()).rfind(title, 0) == 0) return m->windowAt(i);
    return nullptr;
  }
  // Rests the pointer on the view point (a move just beside it first, so that the canvas
  // sees the pointer arrive) until a new popup of the element shows. The editor's frame is
  // not brought to the front: the tool window stays over it.
  ElementPopup* restOn(Point p) {
    IBase* before = editor->getLastPopup();
    run("xdotool mousemove " + screen(canvas(), p + Point(-3, 0)) + " sleep 0.2 mousemove " + screen(canvas(), p));
    ElementPopup* popup = nullptr;
    pump([&] {
      popup = static_cast<ElementPopup*>(editor->getLastPopup());
      return popup && popup != before && shown(popup);
    }, 10000);
    return popup;
  }
  static bool shown(ElementPopup* popup) { return popup->getWindow() && IsWindowVisible(popup->getWindow()->getHandle()); }
  // Whether the first window is above the second one.
  static bool above(HWND upper, HWND lower) {
    for (HWND h = GetWindow(upper, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
      if (h == lower) return true;
    return false;
  }
};

TEST_F(MapHoverPopupTest, GoesWhenThePointerMovesOnOverAnotherWindowOrTheDesktop) {
  Device* a = static_cast<Device*>(session->mirrorOf<Device>()->find(2100));
  ASSERT_TRUE(a && !a->addresses.empty());
  const int32_t address = (int32_t)a->addresses[0];
  // The demo's tool "Ping" (1900), which the element's "Tools" offers once the tools are known.
  AMirror* tools = session->mirrorOf<Tool>();
  ASSERT_TRUE(tools && pump([&] { return tools->find(1900) != nullptr; }));
  chooseAt(at(ED_A), {"Tools", "Ping"}, [&] { return session->windowManager()->activate("ping", address, false); });
  if (HasFatalFailure()) return;
  IWindow* tool = managedWindow("Ping");
  ASSERT_TRUE(tool) << "no ping window";
  // The tool window over the lower part of the map, below the row of elements.
  Point c = canvas()->clientToScreen(at(ED_C));
  Rect frame = top->getWindow()->getRect();
  Rect over(Point(frame.left + 10, c.y + 60), tool->getRect().size());
  tool->setRect(nullptr, &over, SWP_NOACTIVATE);
  settle(200);
  HWND toolHandle = tool->getHandle();
  RECT window;
  GetWindowRect(toolHandle, &window);
  POINT client = {0, 0};
  ClientToScreen(toolHandle, &client);
  const Point caption(window.left + 40, (window.top + client.y) / 2);
  ASSERT_EQ(HTCAPTION, (int)SendMessageW(toolHandle, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)))
      << "no caption at " << caption.x << ", " << caption.y;
  ASSERT_EQ(toolHandle, WindowFromPoint(POINT{caption.x, caption.y})) << "the tool window is below the map";
  ASSERT_TRUE(frame.contains(caption));

  struct Case {
    const char* where;
    Point to;
  } cases[] = {
      {"the tool window's caption", caption},
      {"the desktop, off the program's windows", Point(1270, 1010)},
  };
  int i = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    ElementPopup* popup = restOn(at(ED_C) + Point(2 * i++, 0));
    ASSERT_TRUE(popup && shown(popup)) << "no new popup over ed-c";
    HWND shownPopup = popup->getWindow()->getHandle();
    ASSERT_FALSE(intersect(popup->getWindow()->getRect(), tool->getRect()).isEmpty()) << "the popup is beside the tool window";
    ASSERT_TRUE(above(shownPopup, toolHandle)) << "the popup is below the tool window";
    POINT to = {k.to.x, k.to.y};
    HWND there = WindowFromPoint(to);
    ASSERT_TRUE(there != shownPopup && !IsChild(shownPopup, there)) << "the popup covers " << k.to.x << ", " << k.to.y;
    run("xdotool mousemove " + std::to_string(k.to.x) + " " + std::to_string(k.to.y));
    EXPECT_TRUE(pump([&] { return !shown(popup); }, 10000)) << "the popup stayed on top";
  }
}

}  // namespace
