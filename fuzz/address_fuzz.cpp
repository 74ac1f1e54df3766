// Address parsers on any text: an accepted IPv6 text prints (RFC 5952) to a text that reads
// back to the same value; the IPv4 parsers never read past the text.
#include "message/address.h"
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  uint32_t n = (uint32_t)size;
  for (int v4 = 0; v4 < 2; ++v4) {
    IPv6Address a;
    if (a.parse(text, n, v4 != 0)) {
      string s = a.toString();
      IPv6Address b;
      if (!b.parse(s.c_str(), s.length(), false) || !(b == a)) abort();
    }
  }
  uint32_t out;
  parseIpv4Parts(out, text, n);
  // the C-text parsers get a terminated copy
  char copy[257];
  memcpy(copy, data, size);
  copy[size] = 0;
  Ipv4Prefix p;
  parseAddressPrefix(copy, p);
  parseNetmask(copy, out);
  return 0;
}
