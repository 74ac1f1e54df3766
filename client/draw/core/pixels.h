// Pixel rows between gdk-pixbuf's byte order (R, G, B[, A], unpremultiplied) and cairo's
// 32-bit pixels (B, G, R, A in memory, alpha premultiplied), and the row scrolling of a
// pixel buffer. Pure code: the native tests run it under the sanitizers.
#pragma once
#include <cstddef>
#include <cstdint>

// c * a / 255 rounded half up, in integers: (t + t / 256) / 256 with t = c * a + 128,
// exact for every pair (with + 127 the 128 pairs whose quotient is k + 128/255, such as
// c = 1, a = 128, would come out one too low).
inline uint8_t premultiply(uint8_t c, uint8_t a) {
  uint32_t t = (uint32_t)c * a + 128;
  return (uint8_t)((t + t / 256) / 256);
}

// width pixels of 3 bytes (R, G, B) to cairo RGB24 (B, G, R, 0xFF).
void rgbToCairoRow(const uint8_t* source, uint8_t* target, uint32_t width);
// width pixels of 4 bytes (R, G, B, A) to cairo ARGB32 (B', G', R', A), premultiplied.
void rgbaToCairoRow(const uint8_t* source, uint8_t* target, uint32_t width);
// width cairo pixels (B, G, R, A) to 3 bytes (R, G, B); alpha is dropped as it is, without
// un-premultiplying (transparent pixels come out black).
void cairoToRgbRow(const uint8_t* source, uint8_t* target, uint32_t width);

// Moves the rows of a buffer of height rows of stride bytes by n: n > 0 moves rows
// n..height-1 to 0..height-1-n (the picture moves up), n < 0 moves rows 0..height-1+n down
// by -n. n = 0 or |n| >= height changes nothing. The rows left behind keep their contents.
void scrollRows(uint8_t* pixels, size_t stride, int32_t height, int32_t n);

// Whether every pixel of [left, right) x [top, bottom) in a buffer of cairo ARGB32 pixels
// (rows stride bytes apart) is opaque, alpha 255; an empty rectangle is. Composited over
// anything, such pixels are themselves, so a plain copy shows them as the blend would.
bool opaqueRect(const uint8_t* pixels, size_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom);
