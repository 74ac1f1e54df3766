// Pixel row conversions and scrolling.
#include "client/draw/core/pixels.h"
#include <cstring>

void rgbToCairoRow(const uint8_t* s, uint8_t* t, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, s += 3, t += 4) {
    t[0] = s[2];
    t[1] = s[1];
    t[2] = s[0];
    t[3] = 0xFF;
  }
}

void rgbaToCairoRow(const uint8_t* s, uint8_t* t, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, s += 4, t += 4) {
    uint8_t a = s[3];
    // The channels swap ends as they are scaled: a red of 200 at alpha 128 gives t = 25728 and is
    // stored as 100.
    t[0] = premultiply(s[2], a);
    t[1] = premultiply(s[1], a);
    t[2] = premultiply(s[0], a);
    t[3] = a;
  }
}

void cairoToRgbRow(const uint8_t* s, uint8_t* t, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, s += 4, t += 3) {
    t[0] = s[2];
    t[1] = s[1];
    t[2] = s[0];
  }
}

void scrollRows(uint8_t* pixels, size_t stride, int32_t height, int32_t n) {
  // Also keeps the row count below positive, since a shift by the whole height leaves no row to
  // move.
  if (n == 0 || height <= 0 || n >= height || n <= -height) return;
  // With height 10 and n = 3, seven rows move: 3..9 to 0..6. Source and target may overlap, hence
  // memmove.
  size_t moved = (size_t)(height - (n > 0 ? n : -n)) * stride;
  if (n > 0)
    memmove(pixels, pixels + (size_t)n * stride, moved);
  else
    memmove(pixels + (size_t)(-n) * stride, pixels, moved);
}

bool opaqueRect(const uint8_t* pixels, size_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y) {
    // The stride counts bytes, but left and right index whole pixels, whose alpha is the word's
    // top byte.
    const uint32_t* row = (const uint32_t*)(pixels + (size_t)y * stride);
    // The row's alphas together: an AND over whole words, which the compiler widens.
    uint32_t all = 0xFF000000u;
    for (int32_t x = left; x < right; ++x) all &= row[x];
    if ((all & 0xFF000000u) != 0xFF000000u) return false;
  }
  return true;
}
