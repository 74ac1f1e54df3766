// The arithmetic of a vertical strip of equal-height segments (the segment bar): which
// segment lies under a point and which band of the strip is framed for a segment. Header
// only, so that the bar's window (gui/) and native tests share it without Win32.
#pragma once
#include <cstdint>

// The segment under (x, y) of a strip width x height cut into count segments of height
// height / count each, top to bottom: -1 outside the strip or when no segment holds the
// point (the rows below the last whole segment).
inline int32_t segmentAtPoint(int32_t x, int32_t y, int32_t width, int32_t height, int32_t count) {
  if (count <= 0 || x < 0 || y < 0 || x >= width || y >= height) return -1;
  int32_t s = height / count;
  for (int32_t i = 0; i < count; ++i)
    if (y < (i + 1) * s) return i;
  return -1;
}

// The band framed for segment index: with one segment the whole strip, else from
// max(index x s - 1, 0) with a height of s + 1 (the frames of neighbours share a line).
inline void segmentFrameBand(int32_t index, int32_t height, int32_t count, int32_t* top, int32_t* bottom) {
  if (count <= 1) {
    *top = 0;
    *bottom = height;
    return;
  }
  int32_t s = height / count;
  *top = index * s - 1 < 0 ? 0 : index * s - 1;
  *bottom = *top + s + 1;
}
