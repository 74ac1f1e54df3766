// The stored placement of the main window.
#include "client/frame/core/window_placement.h"

namespace {

// Converts the window placement between its stored bytes and a record, and chooses the first
// placement. Values are put together byte by byte, so neither the host's byte order nor alignment
// matters. Reading and writing must keep the same field order.
uint32_t readLe(const string& b, uint32_t at) {
  const unsigned char* p = (const unsigned char*)b.c_str() + at;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void writeLe(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (char)(v >> (8 * i));
}

}  // namespace

bool PlacementRecord::fromBytes(const string& bytes) {
  // Must come before the reads, which check no bounds; the last one covers bytes 40 to 43.
  if (bytes.length() != SIZE) return false;
  length = readLe(bytes, 0);
  flags = readLe(bytes, 4);
  showCmd = readLe(bytes, 8);
  // The cast brings back negative coordinates: 0xFFFFFFFF becomes -1.
  minX = (int32_t)readLe(bytes, 12);
  minY = (int32_t)readLe(bytes, 16);
  maxX = (int32_t)readLe(bytes, 20);
  maxY = (int32_t)readLe(bytes, 24);
  normal = Rect((int32_t)readLe(bytes, 28), (int32_t)readLe(bytes, 32), (int32_t)readLe(bytes, 36),
                (int32_t)readLe(bytes, 40));
  return true;
}

string PlacementRecord::toBytes() const {
  char b[SIZE];
  uint32_t values[11] = {length,
                         flags,
                         showCmd,
                         (uint32_t)minX,
                         (uint32_t)minY,
                         (uint32_t)maxX,
                         (uint32_t)maxY,
                         (uint32_t)normal.left,
                         (uint32_t)normal.top,
                         (uint32_t)normal.right,
                         (uint32_t)normal.bottom};
  for (int i = 0; i < 11; ++i) writeLe(b + 4 * i, values[i]);
  return string(b, SIZE);
}

PlacementRecord initialPlacement(const StringMap& store, const Rect& desktop, Size preferred) {
  PlacementRecord r;
  // On a desktop from 0 to 1920, a width of 800 gives (1920 - 800) / 2 = 560.
  int32_t left = (desktop.right - (desktop.left + preferred.width)) / 2;
  int32_t top = (desktop.bottom - (desktop.top + preferred.height)) / 2;
  r.normal = Rect(Point(left, top), preferred);
  // The result can be ignored, since a value of the wrong length leaves the centred record
  // unchanged.
  if (const string* stored = store.find(WINDOW_PLACEMENT_KEY)) r.fromBytes(*stored);
  return r;
}
