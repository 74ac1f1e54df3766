// The IPv4 text parsers of the base library on any text: an accepted address prints to a
// dotted quad that reads back to it, and an accepted range never runs backwards.
#include "base/ipv4text.h"
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200) return 0;
  strview text((const char*)data, (uint32_t)size);
  uint32_t a;
  if (parseIpv4(text, a)) {
    uint32_t back;
    if (!parseIpv4(ipToText(a), back) || back != a) abort();
  }
  for (int network = 0; network < 2; ++network) {
    uint32_t first, last;
    if (parseAddressOrRange(text, first, last, network != 0)) {
      uint8_t f[4], l[4];
      memcpy(f, &first, 4);
      memcpy(l, &last, 4);
      if (memcmp(f, l, 4) > 0) abort();
    }
  }
  return 0;
}
