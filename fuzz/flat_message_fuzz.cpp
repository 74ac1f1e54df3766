// Flat messages: parse and isValid agree on every input; a parsed message flattens to
// bytes that parse back to an equal message; the dumps never fail on any input.
#include "message/flat_message.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x20000) return 0;
  uint32_t n = (uint32_t)size;
  nv::message m;
  bool parsed = m.parse(data, n);
  if (parsed != nv::flat_message::isValid(data, n)) abort();
  if (parsed) {
    nv::bytes flat = m.flat();
    if (flat.size() > m.flatSize()) abort();
    nv::message back;
    if (!back.parse(flat)) abort();
    if (!(back == m)) abort();
  }
  string text;
  nv::flatDumpText(text, "", data, n, 0);
  m.dumpText();
  return 0;
}
