// A white memory bitmap with a borrowed DC over it (the DC does not own the handles), for
// tests that draw and read the pixels back with GetPixel.
#pragma once
#include "gui/dc.h"
#include <windows.h>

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
