// What a window has drawn, read back through its DC: rows of 0x00RRGGBB, top down. Empty when
// the window cannot be read.
#pragma once
#include "gui/dib_section.h"
#include <windows.h>
#include <cstdint>
#include <vector>

// Through the window's DC (client area) or its window DC (the whole window, non-client area
// included), from (left, top) in that DC's coordinates.
inline std::vector<uint32_t> dcPixels(HWND window, bool wholeWindow, int left, int top, int width, int height) {
  std::vector<uint32_t> px;
  if (width <= 0 || height <= 0) return px;
  HDC source = wholeWindow ? GetWindowDC(window) : GetDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = topDownDibInfo(width, height);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    if (BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY)) {
      GdiFlush();
      const uint32_t* p = static_cast<const uint32_t*>(bits);
      px.assign(p, p + (size_t)width * height);
      for (uint32_t& v : px) v &= 0xFFFFFF;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
  }
  DeleteDC(memory);
  ReleaseDC(window, source);
  return px;
}

inline std::vector<uint32_t> clientPixels(HWND window, int width, int height) {
  return dcPixels(window, false, 0, 0, width, height);
}

// The window's pixels in a rectangle of window coordinates (non-client area included).
inline std::vector<uint32_t> windowPixels(HWND window, const RECT& r) {
  return dcPixels(window, true, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The whole client area.
inline std::vector<uint32_t> clientPixels(HWND window) {
  RECT r = {};
  GetClientRect(window, &r);
  return clientPixels(window, r.right, r.bottom);
}
