// Helpers of the system room's tests over a live session: the session's window services
// with a real window manager (and nothing else), and real input on the test's display.
#pragma once
#include "client/session/session_ui.h"
#include "gui/persist_manager.h"
#include "gui/window.h"
#include <cstdlib>
#include <string>

namespace systemtest {

// What the product's installer gives a session, as far as these tests need it: the window
// manager ("update2", "popup").
class WindowsOnlyUi : public SessionUi {
public:
  ImageCache* imageCache() override { return nullptr; }
  FontManager* fontManager() override { return nullptr; }
  void setFontManager(FontManager*) override {}
  WindowManager* windowManager() override {
    if (!windows) windows = newWindowManager();
    return windows.get();
  }
  void disconnected() override {}
  Ptr<WindowManager> windows;
};

// A left click with xdotool at a client point of the window.
inline void click(IWindow* window, Point client) {
  Point p = window->clientToScreen(client);
  std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1").c_str());
}

}  // namespace systemtest
