// Helpers of the GUI tests: capturing the log lines, pumping messages, screenshots of the
// X display, and reading the resource table.
#pragma once
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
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
