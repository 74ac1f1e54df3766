// Helpers of the drawing tests under wine: output files in the build folder (a Unix path
// for the outside tools, a Windows path for the program), outside tools run through the
// shell, pictures read back as RGB pixels (ImageMagick's convert), and a message pump that
// also serves the thread messages of worker threads.
#pragma once
#include "base/string.h"
#include "client/draw/image.h"
#include "gui/dc.h"
#include "gui/window.h"
#include "base/thread_messages.h"
#include "tests/host_tools.h"
#include <windows.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace drawtest {

// The folder of the test's files (made once).
inline std::string outDir() {
  static std::string dir;
  if (dir.empty()) {
    dir = std::string(ZELK_BINARY_DIR) + "/drawing_out";
    std::string cmd = "mkdir -p '" + dir + "'";
    if (system(cmd.c_str()) != 0) return dir;
  }
  return dir;
}
inline std::string unixPath(const std::string& name) { return outDir() + "/" + name; }
// The same file as the program names it: Z: and backslashes.
inline string winPath(const std::string& name) {
  std::string p = "Z:" + unixPath(name);
  for (char& c : p)
    if (c == '/') c = '\\';
  return string(p.c_str());
}
inline void removeFile(const std::string& name) { ::remove(unixPath(name).c_str()); }
inline bool exists(const std::string& name) {
  std::ifstream in(unixPath(name));
  return (bool)in;
}

// Runs a shell command; answers its standard output, the exit status in *status.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int s = pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// A shell command that gives the input focus to the shown top-level window of the title,
// then runs `then`. It waits up to 20 s for the window: a window is found by its name as
// soon as it is made, and refuses the focus until it is mapped (an X error that used to
// drop the keys meant for it). Nothing runs when the window never takes the focus.
inline std::string whenFocused(const std::string& title, const std::string& then) {
  return "( for i in $(seq 100); do xdotool search --onlyvisible --name '^" + title +
         "$' windowfocus --sync >/dev/null 2>&1 && { sleep 0.3; " + then + "; exit 0; }; sleep 0.2; done; exit 1 )";
}

// Answers the Save dialog of the title with the file (a Unix path, typed as the program
// names it: Z: and backslashes) and Return.
inline void answerSaveDialog(const std::string& title, const std::string& unixFile) {
  std::string typed = "Z:" + unixFile;
  for (char& c : typed)
    if (c == '/') c = '\\';
  run(whenFocused(title, "xdotool key ctrl+a BackSpace; xdotool type --delay 10 '" + typed + "'; xdotool key Return"));
}

// An RGB picture read from a P6 file.
struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool readPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The header's four words; lines starting with '#' are comments.
    std::string words[4];
    for (std::string& w : words) {
      in >> std::ws;
      while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
        in >> std::ws;
      }
      in >> w;
    }
    in.get();
    std::string magic = words[0];
    width = atoi(words[1].c_str());
    height = atoi(words[2].c_str());
    int maxval = atoi(words[3].c_str());
    if (magic != "P6" || maxval != 255) return false;
    rgb.resize((size_t)width * height * 3);
    in.read((char*)rgb.data(), rgb.size());
    return (bool)in;
  }
  // Any picture ImageMagick reads (first page or frame), flattened on black.
  bool read(const std::string& unixFile) {
    std::string ppm = unixFile + ".read.ppm";
    std::string cmd = "convert '" + unixFile + "[0]' -background black -flatten -depth 8 ppm:'" + ppm + "'";
    int status = 0;
    run(cmd, &status);
    return status == 0 && readPpm(ppm);
  }
  COLORREF at(int x, int y) const {
    const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
  // Within tolerance of a colour in every channel.
  bool matches(int x, int y, COLORREF c, int tolerance) const {
    COLORREF p = at(x, y);
    return abs((int)GetRValue(p) - (int)GetRValue(c)) <= tolerance &&
           abs((int)GetGValue(p) - (int)GetGValue(c)) <= tolerance &&
           abs((int)GetBValue(p) - (int)GetBValue(c)) <= tolerance;
  }
};

// Serves window messages and the thread messages of workers (as the GUI thread's wait
// loop does) until done() or the time-out; answers done().
template <class Done>
bool pumpUntil(Done done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!msg.hwnd && msg.message >= ThreadMessageRegistry::FIRST && msg.message <= ThreadMessageRegistry::LAST) {
        getThreadMessageRegistry().dispatch(msg.message, (uint32_t)msg.wParam, (uint32_t)msg.lParam);
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// A window that paints a drawer through its back buffer over a white background.
struct DrawerCanvas : WidgetBase {
  Ptr<CairoDrawer> drawer;
  int paints = 0;
  void setWindow(IWindow* w) { window = w; }
  bool onMessage(uint32_t m, WPARAM, LPARAM, LRESULT* r) override {
    if (m == WM_ERASEBKGND) {
      *r = 1;
      return true;
    }
    if (m != WM_PAINT) return false;
    Ptr<DC> dc(newPaintDC(window));
    dc->fillRect(window->getClientRect(), createSolidBrush(RGB(255, 255, 255)));
    drawer->paintTo(dc, window->getClientRect().size());
    ++paints;
    *r = 0;
    return true;
  }
};

// A plain top-level widget whose window the test makes (openTopWindow).
struct TopWidget : WidgetBase {
  void setWindow(IWindow* w) { window = w; }
  bool isTopLevel() override { return true; }
};

// Makes a borderless WS_POPUP window of the window class (registered on first use) for the
// top widget and places it at frame with the setRect flags; not shown. False when the
// class or the window could not be made.
inline bool openTopWindow(TopWidget* top, const char* className, const char* title, const Rect& frame,
                          uint32_t exStyle, uint32_t setRectFlags) {
  if (!registerWindowClass(className, 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) &&
      GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return false;
  top->setWindow(createWindow(nullptr, top, className, string(title), WS_POPUP, exStyle));
  if (!top->getWindow()) return false;
  Rect f = frame;
  top->getWindow()->setRect(nullptr, &f, setRectFlags);
  return true;
}

// A borderless top-level window at a place of the screen holding a DrawerCanvas; shown and
// painted by open, destroyed with the holder.
struct DrawerWindow {
  using Top = TopWidget;
  Ptr<IBase> top, keepCanvas;
  DrawerCanvas* canvas = nullptr;
  bool open(CairoDrawer* drawer, const Rect& frame) {
    if (!registerWindowClass("zelk_test_drawer_top", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0) &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      return false;
    Top* t = new Top;
    top = t;
    // Topmost, so that windows of other tests on the display do not cover it.
    t->setWindow(createWindow(nullptr, t, "zelk_test_drawer_top", string("drawer"), WS_POPUP, WS_EX_TOPMOST));
    if (!t->getWindow()) return false;
    canvas = new DrawerCanvas;
    keepCanvas = canvas;
    canvas->drawer = drawer;
    canvas->setWindow(createCanvasWindow(t, canvas, WS_CHILD | WS_VISIBLE, 0, false, true));
    if (!canvas->getWindow()) return false;
    Rect f = frame;
    t->getWindow()->setRect(nullptr, &f, SWP_NOACTIVATE);
    Rect inner(0, 0, frame.width(), frame.height());
    canvas->getWindow()->setRect(nullptr, &inner, 0);
    t->getWindow()->show(true);
    t->getWindow()->update();
    pumpUntil([this] { return canvas->paints > 0; }, 5000);
    // Let the X server show it before a screenshot.
    pumpUntil([] { return false; }, 500);
    return canvas->paints > 0;
  }
  ~DrawerWindow() {
    if (top && static_cast<Top*>(top.get())->getWindow()) static_cast<Top*>(top.get())->getWindow()->destroy();
    pumpUntil([] { return false; }, 100);
  }
};

}  // namespace drawtest
