// Helpers of the pane, window, keyboard and persistence tests: coloured blocks with chosen
// sizes, a fixture with the base library's globals, message pumps with and without the
// keyboard and tooltip hooks, real input through xdotool and screenshots.
#pragma once
#include "base/globals.h"
#include "gui/dc.h"
#include "gui/keyboard.h"
#include "gui/layout.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace layouttest {

// A painted child of a chosen colour. Its size answer: the minimum for an offer of 0 (and
// for no offer, -1), the maximum for an unbounded offer, and a real bound kept between the
// two.
struct Block : WidgetBase {
  using WidgetBase::window;  // the helpers below create it
  Size least, most;
  COLORREF colour;
  std::string tip;
  int paints = 0;

  Block(Size least, Size most, COLORREF colour) : least(least), most(most), colour(colour) {}
  static int32_t answer(int32_t offer, int32_t lo, int32_t hi) {
    if (offer <= 0) return lo;
    if (offer >= UNBOUNDED_SIZE) return hi;
    return std::max(lo, std::min(offer, hi));
  }
  Size getPreferredSize(int32_t w, int32_t h) override {
    return Size(answer(w, least.width, most.width), answer(h, least.height, most.height));
  }
  IWindow* getToolTip(Point*) override { return tip.empty() ? nullptr : makeToolTip(string(tip.c_str())); }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) override {
    if (m != WM_PAINT) return false;
    ++paints;
    Ptr<DC> dc(newPaintDC(window));
    Ptr<Brush> b(createSolidBrush(colour));
    if (dc && b) dc->fillRect(window->getClientRect(), b);
    *r = 0;
    return true;
  }
};

// A block made inside the parent (which takes it as a child by creation).
inline Block* newBlock(IBase* parent, Size least, Size most, COLORREF colour = RGB(0x40, 0x80, 0xC0)) {
  Block* b = new Block(least, most, colour);
  b->window = createCanvasWindow(parent, b, WS_CHILD | WS_VISIBLE, 0, false, true);
  return b;
}
inline Block* fixedBlock(IBase* parent, Size s, COLORREF colour = RGB(0x40, 0x80, 0xC0)) {
  return newBlock(parent, s, s, colour);
}

// A wrapped system control (BUTTON, EDIT, LISTBOX ...) inside the parent.
struct Control : WidgetBase {
  using WidgetBase::window;
  Size size;
  explicit Control(Size s) : size(s) {}
  Size getPreferredSize(int32_t, int32_t) override { return size; }
};
inline Control* newControl(IBase* parent, const char* cls, const char* text, uint32_t style, Size s) {
  Control* c = new Control(s);
  c->window = createWindow(parent, c, cls, string(text), WS_CHILD | WS_VISIBLE | style, 0);
  if (c->window) c->window->setFont(getDefaultGuiFont());
  return c;
}

// The rectangle of a window in its parent's client pixels (screen pixels for top-level ones).
inline Rect rectOf(IBase* object) {
  IWindow* w = queryAs<IWindow>(object, IID_WINDOW);
  return w ? w->getRect() : Rect();
}

inline std::string text(const Rect& r) {
  char b[80];
  snprintf(b, sizeof b, "{%d, %d, %d, %d}", r.left, r.top, r.right, r.bottom);
  return b;
}

// One message through the two hooks, as the wait loop offers it; true when consumed.
inline bool throughHooks(MSG* msg) { return keyboardHook(msg) || translateHook(msg); }

// Pumps messages through the hooks (as the program's wait loop does) until the condition
// holds or ms pass; answers the condition. Each message is shown to the watcher, when there
// is one, before the hooks get it.
inline bool pumpHooked(const std::function<bool()>& done, int ms,
                       const std::function<void(const MSG&)>& watcher = nullptr) {
  DWORD end = GetTickCount() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (watcher) watcher(msg);
      if (!throughHooks(&msg)) DispatchMessageW(&msg);
    }
    if (done && done()) return true;
    if ((int)(end - GetTickCount()) <= 0) return done ? done() : true;
    Sleep(5);
  }
}
inline void pumpHookedFor(int ms) { pumpHooked(nullptr, ms); }

// Plain pumping (TranslateMessage and dispatch) until the condition holds or ms pass.
inline bool pumpPlain(const std::function<bool()>& done, int ms) {
  DWORD end = GetTickCount() + ms;
  for (;;) {
    pumpMessages();
    if (done && done()) return true;
    if ((int)(end - GetTickCount()) <= 0) return done ? done() : true;
    Sleep(5);
  }
}

// Runs a command of the host; answers its exit status.
inline int host(const std::string& command) { return std::system(command.c_str()); }
// xdotool with the arguments (on the test's display).
inline bool xdo(const std::string& args) { return host("xdotool " + args + " >/dev/null 2>&1") == 0; }
// Gives the X input focus to the X window of a top-level window, so that keys typed with
// xdotool reach it (the test display runs no window manager to do that on activation).
inline bool xdoFocus(IWindow* top) {
  uintptr_t xid = (uintptr_t)GetPropA(top->getHandle(), "__wine_x11_whole_window");
  return xid && xdo("windowfocus --sync " + std::to_string(xid));
}
inline bool xdoMove(Point screen) { return xdo("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y)); }

// A screenshot of the display, kept as build/.../tests/gui/<name>.png.
inline bool screenshot(const std::string& name, Screenshot& shot) {
  std::string base = std::string(ZELK_BINARY_DIR) + "/" + name;
  return shot.take(base + ".ppm", base + ".png");
}

inline bool closeColour(COLORREF a, COLORREF b, int tolerance = 8) {
  return std::abs((int)GetRValue(a) - (int)GetRValue(b)) <= tolerance &&
         std::abs((int)GetGValue(a) - (int)GetGValue(b)) <= tolerance &&
         std::abs((int)GetBValue(a) - (int)GetBValue(b)) <= tolerance;
}

// The base library's globals (timers), and a check that every window made by a test is
// gone when it ends.
class Fixture : public ::testing::Test {
protected:
  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    baseline = liveWindowCount();
  }
  void TearDown() override {
    closeToolTip();
    getToolTipState().delay = nullptr;
    getToolTipState().hovered = nullptr;
    pumpMessages();
    delete globals;
    globals = nullptr;
  }
  // Checks that the windows a test made are all released.
  void expectNoWindowsLeft() { EXPECT_EQ(liveWindowCount(), baseline) << "every Window is released"; }
  BaseGlobals* globals = nullptr;
  uint32_t baseline = 0;
};

}  // namespace layouttest
