// The flat "M2" form of a message: the magic 0x324D ("M" then "2") and records back to
// back, each a 4-byte little-endian key whose type bits and size flags S and L give the
// layout of what follows. Zero bytes are the empty message too.
#pragma once
#include "message/message.h"

class ostream;

namespace nv {

const uint16_t FLAT_MAGIC = 0x324D;

struct flat_message {
  // Walks the records without storing anything: true when every record fits and the bytes
  // end exactly after the last one (zero bytes, the empty message, are valid). Agrees with
  // message::parse on every input.
  static bool isValid(const void* data, uint32_t length);
  static bool isValid(const bytes& flat) { return isValid(flat.data(), flat.size()); }
  // Prints flat bytes record by record, nested messages one level deeper.
  static void dump(ostream& out, const char* prefix, const bytes& flat, uint32_t level);
};

// The dump's text, lines ended by "\n"; depth counts the nesting walked so far.
void flatDumpText(string& out, const char* prefix, const uint8_t* data, uint32_t length, uint32_t level,
                  uint32_t depth = 0);

}  // namespace nv
