// Helpers of the GUI tests: capturing the log lines, pumping messages, screenshots of the
// X display, and reading the resource table.
#pragma once
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "client_pixels.h"
#if __has_include("base/consolebuf.h")
#include "base/consolebuf.h"
#include "base/ostream.h"
#define GUI_TEST_CONSOLEBUF 1
#endif

// Collects what the program writes to standard output while it lives (one at a time).
class LogCapture {
public:
  LogCapture() {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    CreatePipe(&readEnd, &writeEnd, &sa, 1 << 20);
    saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
#ifdef GUI_TEST_CONSOLEBUF
    cout.flush();
    current = this;
    savedWriter = coutBuffer()->setWriter(&LogCapture::write);
#endif
  }
  ~LogCapture() {
    stop();
    CloseHandle(readEnd);
  }
  // Stops capturing and answers everything written.
  std::string stop() {
    if (writeEnd) {
#ifdef GUI_TEST_CONSOLEBUF
      cout.flush();
      coutBuffer()->setWriter(savedWriter);
      current = nullptr;
#endif
      SetStdHandle(STD_OUTPUT_HANDLE, saved);
      CloseHandle(writeEnd);
      writeEnd = nullptr;
      char buffer[4096];
      DWORD n;
      while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n) text.append(buffer, n);
      text += direct;
    }
    return text;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream in(stop());
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

private:
#ifdef GUI_TEST_CONSOLEBUF
  static inline LogCapture* current = nullptr;
  consolebuf::Writer savedWriter = nullptr;
  static int64_t write(SysHandle, const void* data, uint32_t n) {
    if (current) current->direct.append((const char*)data, n);
    return n;
  }
#endif
  HANDLE readEnd = nullptr, writeEnd = nullptr, saved = nullptr;
  std::string text, direct;
};

inline void pumpMessages(int ms = 0) {
  DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ms) Sleep(10);
  } while ((int)(end - GetTickCount()) > 0);
}

// A screenshot of the whole X display, taken by ImageMagick's import.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool take(const std::string& ppmPath, const std::string& pngPath) {
    std::string cmd = "import -window root -depth 8 ppm:" + ppmPath + " && /usr/bin/convert ppm:" + ppmPath + " " + pngPath;
    if (system(cmd.c_str()) != 0) return false;
    std::ifstream in(ppmPath, std::ios::binary);
    std::string magic;
    int maxval;
    in >> magic >> width >> height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255) return false;
    rgb.resize((size_t)width * height * 3);
    in.read((char*)rgb.data(), rgb.size());
    return (bool)in;
  }
  // The pixel as COLORREF (0x00BBGGRR).
  COLORREF at(int x, int y) const {
    const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
  // Pixels of [x0, x1) x [y0, y1) that differ from the background: the ink of whatever was
  // drawn there, however its edges are anti-aliased.
  int inkPixels(int x0, int y0, int x1, int y1, COLORREF background) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (at(x, y) != background) ++n;
    return n;
  }
  // Pixels of [x0, x1) x [y0, y1) whose red, green and blue average below the level.
  int darkPixels(int x0, int y0, int x1, int y1, int level) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        COLORREF c = at(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * level) ++n;
      }
    return n;
  }
};

// What a top-level window has drawn: its frame, client area and child windows as Wine keeps
// them in the window's surface, read back through the window's DC (top-down RGB, the window's
// screen rectangle). The program's own drawing, to compare a screenshot with.
struct WindowDrawing {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<unsigned char> rgb;
  bool capture(HWND window) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    left = r.left;
    top = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    std::vector<uint32_t> px = dcPixels(window, true, 0, 0, width, height);
    if (px.empty()) return false;
    rgb.resize((size_t)width * height * 3);
    for (size_t i = 0; i < px.size(); ++i) {
      rgb[i * 3] = (unsigned char)(px[i] >> 16);
      rgb[i * 3 + 1] = (unsigned char)(px[i] >> 8);
      rgb[i * 3 + 2] = (unsigned char)px[i];
    }
    return true;
  }
  // The pixel at window coordinates, as COLORREF.
  COLORREF at(int x, int y) const {
    const unsigned char* p = &rgb[((size_t)y * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// The share (0 to 1) of the window's drawn pixels that the screenshot shows at the window's
// place, each channel within the tolerance (0 when the window lies outside the shot).
inline double shownShare(const Screenshot& shot, const WindowDrawing& drawn, int tolerance = 8) {
  if (drawn.width <= 0 || drawn.height <= 0 || drawn.left < 0 || drawn.top < 0 ||
      drawn.left + drawn.width > shot.width || drawn.top + drawn.height > shot.height)
    return 0;
  size_t same = 0;
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x) {
      COLORREF a = drawn.at(x, y), b = shot.at(drawn.left + x, drawn.top + y);
      if (std::abs((int)GetRValue(a) - (int)GetRValue(b)) <= tolerance &&
          std::abs((int)GetGValue(a) - (int)GetGValue(b)) <= tolerance &&
          std::abs((int)GetBValue(a) - (int)GetBValue(b)) <= tolerance)
        ++same;
    }
  return (double)same / ((double)drawn.width * drawn.height);
}

// Takes screenshots of the display (kept as BASE.ppm and BASE.png) until it shows what the
// top-level window has drawn (at least `wanted` of its pixels), serving messages with `pump`
// between tries, up to ms; answers the share of the last try, whose shot and drawing stay
// for the test's own checks of known colours at known places. A drawing is taken once it has
// settled: what waits to be painted is painted first, and the drawing must be the one of the
// round before (a layout still on its way, a message or a child's paint that the last pump
// did not reach on a busy machine, is not taken), or be the fourth one drawn (a window that
// never settles, a blinking caret, is taken all the same).
template <class Pump>
double awaitOnScreen(HWND window, const std::string& base, Screenshot& shot, WindowDrawing& drawn, Pump pump,
                     int ms = 10000, double wanted = 0.995) {
  DWORD end = GetTickCount() + ms;
  double share = 0;
  WindowDrawing before;
  for (int round = 1;; ++round) {
    pump();
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (drawn.capture(window)) {
      bool settled = round >= 4 || (before.width == drawn.width && before.height == drawn.height && before.rgb == drawn.rgb);
      before = drawn;
      if (settled && shot.take(base + ".ppm", base + ".png")) share = shownShare(shot, drawn);
    }
    if (share >= wanted || (int)(end - GetTickCount()) <= 0) return share;
  }
}

// Pixels of the drawing's [x0, x1) x [y0, y1) (window coordinates) within the tolerance of
// the colour.
inline int pixelsOf(const WindowDrawing& d, int x0, int y0, int x1, int y1, COLORREF colour, int tolerance = 8) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(d.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(d.width, x1); ++x) {
      COLORREF c = d.at(x, y);
      if (std::abs((int)GetRValue(c) - (int)GetRValue(colour)) <= tolerance &&
          std::abs((int)GetGValue(c) - (int)GetGValue(colour)) <= tolerance &&
          std::abs((int)GetBValue(c) - (int)GetBValue(colour)) <= tolerance)
        ++n;
    }
  return n;
}
// Pixels of the drawing's [x0, x1) x [y0, y1) whose red, green and blue average below the
// level: the ink of dark text, however it is anti-aliased.
inline int darkPixelsOf(const WindowDrawing& d, int x0, int y0, int x1, int y1, int level = 96) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(d.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(d.width, x1); ++x) {
      COLORREF c = d.at(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * level) ++n;
    }
  return n;
}

// The rows of res/resources.tsv: {id, kind, size}.
struct ResourceRow {
  unsigned id;
  std::string kind, size, meaning;
};
inline std::vector<ResourceRow> readResourceTable() {
  std::vector<ResourceRow> rows;
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/res/resources.tsv");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    ResourceRow r;
    std::string id;
    std::getline(f, id, '\t');
    std::getline(f, r.kind, '\t');
    std::getline(f, r.size, '\t');
    std::getline(f, r.meaning, '\t');
    r.id = (unsigned)atoi(id.c_str());
    rows.push_back(r);
  }
  return rows;
}
