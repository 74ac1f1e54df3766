// The fixture of the toolkit tests on real windows: the base library's globals (timers and
// the shared message window), OLE, a visible top-level window to put widgets in, message
// pumping until a condition holds, and the X tools (xdotool, xclip) run from the test (a test
// that needs one says so with ZELK_REQUIRE_TOOLS, tests/host_tools.h).
#pragma once
#include "base/event_records.h"
#include "base/globals.h"
#include "gui/clipboard.h"
#include "gui/mainwindow.h"
#include "gui/window.h"
#include "gui_test_util.h"
#include "menu_keys.h"
#include "tests/base/test_files.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <functional>
#include <string>

namespace toolkit {

// Counts the object events it hears and keeps the last one's source.
struct Clicks : EventListener {
  void onEvent(IEvent* e) override {
    ++count;
    source = static_cast<ObjectEvent<IBase>*>(e)->object.get();
  }
  int count = 0;
  IBase* source = nullptr;
};

// A plain top-level window of a test class that widgets are put in.
struct Top : WidgetBase {
  bool isTopLevel() override { return true; }
  void onWindowDestroyed() override { window = nullptr; }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) override {
    if (m == WM_CLOSE) {
      window->destroy();
      *r = 0;
      return true;
    }
    return false;
  }
  static Top* open(const char* title, Rect frame) {
    if (!registerWindowClass("zelk_test_toolkit_top", CS_DBLCLKS, true, COLOR_BTNFACE + 1, nullptr, 0, 0) &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return nullptr;
    Top* top = new Top;
    top->window = createWindow(nullptr, top, "zelk_test_toolkit_top", string(title),
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0);
    if (!top->window) {
      delete top;
      return nullptr;
    }
    top->window->setRect(nullptr, &frame, 0);
    top->window->show(true);
    SetForegroundWindow(top->window->getHandle());
    top->window->update();
    return top;
  }
};

// Pumps messages until the condition holds or ms pass; answers the condition.
inline bool pumpUntil(const std::function<bool()>& done, int ms) {
  DWORD end = GetTickCount() + ms;
  while (!done()) {
    if ((int)(end - GetTickCount()) <= 0) return done();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
  return true;
}

// Runs a shell command of the host and answers its standard output.
inline std::string shell(const std::string& command) { return testfiles::capture(command); }

// Runs a shell command of the host in the background (real input while a modal loop of
// the system runs in the test's thread).
inline void later(const std::string& command) { std::system(("( " + command + " ) >/dev/null 2>&1 &").c_str()); }

class Fixture : public ::testing::Test {
protected:
  void SetUp() override {
    if (!base) globals = new BaseGlobals;
    OleInitialize(nullptr);
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    setMainWindow(nullptr);
    pumpMessages();
    releaseClipboard();
    OleUninitialize();
    delete globals;
    globals = nullptr;
  }
  // A visible top-level window at the rectangle, made the main window.
  IWindow* openTop(const char* title, Rect frame) {
    top = Top::open(title, frame);
    if (!top) return nullptr;
    setMainWindow(top->getWindow());
    pumpMessages(50);
    return top->getWindow();
  }
  BaseGlobals* globals = nullptr;
  Ptr<Top> top;
};

}  // namespace toolkit
