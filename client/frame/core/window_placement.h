// The main window's placement as the layout store keeps it under "window-placement": the
// 44 bytes of a WINDOWPLACEMENT, eleven little-endian 32-bit values (length, flags, show
// command, minimised x and y, maximised x and y, normal rectangle left, top, right,
// bottom). A value of any other length is ignored and the window is centred.
#pragma once
#include "base/geometry.h"
#include "message/string_map.h"
#include <cstdint>

constexpr const char* WINDOW_PLACEMENT_KEY = "window-placement";

struct PlacementRecord {
  static const uint32_t SIZE = 44;
  uint32_t length = SIZE;
  uint32_t flags = 0;
  uint32_t showCmd = 1;  // SW_SHOWNORMAL
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  Rect normal;

  // From the 44 bytes; false (the record unchanged) for any other length.
  bool fromBytes(const string& bytes);
  string toBytes() const;
};

// The first placement of the main window: the stored one when the store holds exactly 44
// bytes under "window-placement", else shown normally at the preferred size, centred on
// the desktop (integer halves of what is left on each axis).
PlacementRecord initialPlacement(const StringMap& store, const Rect& desktop, Size preferred);
