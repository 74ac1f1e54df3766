// The default font records.
#include "model/types/fonts.h"
#include <cstddef>
#include <cstring>

// Builds font values as byte strings by writing into a zeroed buffer at the offsets of
// FontRecord's members. The assertion stops the build if those offsets move away from the LOGFONTA
// layout.
static_assert(offsetof(FontRecord, weight) == 16 && offsetof(FontRecord, charSet) == 23 &&
                  offsetof(FontRecord, faceName) == 28,
              "LOGFONTA layout");

namespace {
void putI32(uint8_t* at, int32_t value) {
  // Shifting an unsigned copy gives the same bytes on any host and handles negative heights: 400
  // (0x190) becomes 90 01 00 00, and -11 becomes F5 FF FF FF.
  uint32_t v = (uint32_t)value;
  for (int b = 0; b < 4; ++b) at[b] = (uint8_t)(v >> (8 * b));
}
}  // namespace

vector<uint8_t> makeFontRecord(int32_t height, int32_t weight, uint8_t charSet, const char* faceName) {
  // Integers little-endian, as the server and the Win32 structure keep them.
  uint8_t bytes[sizeof(FontRecord)] = {0};
  putI32(bytes + offsetof(FontRecord, height), height);
  putI32(bytes + offsetof(FontRecord, weight), weight);
  bytes[offsetof(FontRecord, charSet)] = charSet;
  size_t n = faceName ? strlen(faceName) : 0;
  // At most 31 characters are copied, so the last byte of the zeroed name stays as its NUL. A null
  // name counts as empty.
  if (n > sizeof(FontRecord::faceName) - 1) n = sizeof(FontRecord::faceName) - 1;
  if (n) memcpy(bytes + offsetof(FontRecord, faceName), faceName, n);
  return vector<uint8_t>(bytes, bytes + sizeof bytes);
}

vector<uint8_t> fontRecordA() { return makeFontRecord(11, 400, 1, "Bitstream Vera Sans"); }
vector<uint8_t> fontRecordB() { return makeFontRecord(9, 400, 1, "Bitstream Vera Sans"); }
vector<uint8_t> fontRecordM() { return makeFontRecord(9, 400, 1, "Bitstream Vera Sans Mono"); }
