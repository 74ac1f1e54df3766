// A white memory bitmap with a borrowed DC over it (the DC does not own the handles), for
// tests that draw and read the pixels back with GetPixel.
#pragma once
#include "client_pixels.h"
#include "gui/dc.h"
#include <windows.h>
#include <vector>

struct Canvas {
  static constexpr COLORREF white = RGB(255, 255, 255);
  HDC screen, mem;
  HBITMAP bmp;
  HGDIOBJ old;
  Ptr<DC> dc;
  int w, h;
  explicit Canvas(int w = 64, int h = 32) : w(w), h(h) {
    screen = GetDC(nullptr);
    mem = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(mem, bmp);
    RECT all = {0, 0, w, h};
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    dc = newBorrowedDC(nullptr, mem);
  }
  ~Canvas() {
    dc = nullptr;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  COLORREF at(int x, int y) { return GetPixel(mem, x, y); }
  // Pixels other than white inside [x0, x1) x [0, h).
  int inked(int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < h; ++y) n += GetPixel(mem, x, y) != white;
    return n;
  }
};

// A top-down 32-bit DIB section in a memory DC: pixels 0x00RRGGBB, row by row, readable
// without GetPixel (GdiFlush first).
struct DibCanvas {
  HDC mem;
  HBITMAP dib;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
  int w, h;
  DibCanvas(int w, int h) : w(w), h(h) {
    mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = topDownDibInfo(w, h);
    void* p = nullptr;
    dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = (uint32_t*)p;
    old = SelectObject(mem, dib);
  }
  ~DibCanvas() {
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;
  uint32_t at(int x, int y) const { return bits[(size_t)y * w + x]; }
  // Every pixel, 0x00RRGGBB, after what GDI still had to draw.
  std::vector<uint32_t> pixels() const {
    GdiFlush();
    std::vector<uint32_t> v(bits, bits + (size_t)w * h);
    for (uint32_t& x : v) x &= 0xFFFFFF;
    return v;
  }
};
