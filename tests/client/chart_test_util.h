// Helpers of the chart drawing tests under wine: a font manager over DejaVu Sans, and a
// cairo image surface whose pixels are read back as COLORREF.
#pragma once
#include "client/draw/font_manager.h"
#include "client/draw/image.h"
#include <cairo.h>
#include <windows.h>
#include <cstdlib>

namespace charttest {

inline FontManager* newDejaVuFonts() {
  return new FontManager(vector<string>{string("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf")});
}

// An opaque RGB24 surface with its context.
struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  int width, height;
  Canvas(int w, int h) : width(w), height(h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cr = createCairoContext(surface);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // The pixel as 0x00BBGGRR (black outside the surface).
  COLORREF at(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t p = ((const uint32_t*)row)[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Pixels of exactly the colour within (left, top, right, bottom).
  int count(COLORREF c, int left = 0, int top = 0, int right = -1, int bottom = -1) {
    if (right < 0) right = width;
    if (bottom < 0) bottom = height;
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (at(x, y) == c) ++n;
    return n;
  }
  // Pixels within tolerance of the colour in every channel.
  int countNear(COLORREF c, int tolerance) {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        COLORREF p = at(x, y);
        if (abs((int)GetRValue(p) - (int)GetRValue(c)) <= tolerance &&
            abs((int)GetGValue(p) - (int)GetGValue(c)) <= tolerance &&
            abs((int)GetBValue(p) - (int)GetBValue(c)) <= tolerance)
          ++n;
      }
    return n;
  }
  // Pixels darker than 96 in every channel (antialiased text).
  int countDark(int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        COLORREF p = at(x, y);
        if (GetRValue(p) < 96 && GetGValue(p) < 96 && GetBValue(p) < 96) ++n;
      }
    return n;
  }
  void fill(COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_paint(cr);
  }
};

}  // namespace charttest
