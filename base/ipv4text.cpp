/*
 * Converts between IPv4 text and 32-bit addresses, and reads networks and ranges. Addresses are
 * kept in network byte order, so octets are copied bytewise, and toHost or toNet is used where
 * numeric order matters. parseAddressOrRange tries the slash form first, then a dash range or a
 * single address, and builds on the two smaller parsers. The parsers write their results only on
 * success.
 */
#include "base/ipv4text.h"
#include "base/parse.h"
#include <cstdio>
#include <cstring>

namespace {
// The value of c as a digit of the base (8, 10 or 16), or -1.
int digitIn(char c, uint32_t base) {
  int d = hexDigitValue(c);
  return d >= 0 && (uint32_t)d < base ? d : -1;
}
uint32_t toHost(uint32_t net) {
  uint8_t b[4];
  memcpy(b, &net, 4);
  return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}
uint32_t toNet(uint32_t host) {
  uint8_t b[4] = {(uint8_t)(host >> 24), (uint8_t)(host >> 16), (uint8_t)(host >> 8), (uint8_t)host};
  uint32_t v;
  memcpy(&v, b, 4);
  return v;
}
}  // namespace

bool parseIpv4(strview text, uint32_t& out) {
  uint32_t parts[4];
  int count = 0;
  uint32_t i = 0;
  for (;;) {
    if (count == 4) return false;
    uint32_t base = 10;
    // The hex prefix counts only with a hex digit behind it. Otherwise the leading 0 selects
    // octal: "010" is 8, while "08" stops at the 8 and is rejected.
    if (i + 1 < text.length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.length &&
        digitIn(text[i + 2], 16) >= 0) {
      base = 16;
      i += 2;
    } else if (i < text.length && text[i] == '0') {
      base = 8;
    }
    uint32_t value = 0, start = i;
    for (; i < text.length && digitIn(text[i], base) >= 0; ++i) {
      value = value * base + (uint32_t)digitIn(text[i], base);
      // Checking after each digit also keeps value from overflowing on long input.
      if (value > 255) return false;
    }
    if (i == start) return false;
    parts[count++] = value;
    if (i == text.length) break;
    if (text[i] != '.') return false;
    ++i;
  }
  uint8_t b[4] = {0, 0, 0, 0};
  for (int k = 0; k < count - 1; ++k) b[k] = (uint8_t)parts[k];
  b[3] = (uint8_t)parts[count - 1];
  memcpy(&out, b, 4);
  return true;
}

bool parseIpv4Mask(strview text, uint32_t& out) {
  uint32_t v = 0, i = 0;
  // The loop stops once v passes 32, so long digit strings cannot overflow it.
  for (; i < text.length && text[i] >= '0' && text[i] <= '9' && v <= 32; ++i) v = v * 10 + (uint32_t)(text[i] - '0');
  if (i > 0 && i == text.length && v <= 32) {
    // Zero is handled apart because shifting a 32-bit value by 32 is undefined. A length of 24
    // gives 0xFFFFFF00, that is 255.255.255.0.
    out = toNet(v == 0 ? 0 : 0xFFFFFFFFu << (32 - v));
    return true;
  }
  return parseIpv4(text, out);
}

string ipToText(uint32_t address) {
  uint8_t b[4];
  memcpy(b, &address, 4);
  char buf[16];
  int n = snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return string(buf, (uint32_t)n);
}

string& formatIpv4(uint32_t address, string& out) {
  out = ipToText(address);
  return out;
}

bool parseAddressOrRange(strview text, uint32_t& first, uint32_t& last, bool requireNetwork) {
  const char* slash = (const char*)memchr(text.data, '/', text.length);
  // A slash form that is incomplete or does not parse falls through and still ends in false, since
  // parseIpv4 accepts no slash.
  if (slash && slash + 1 != text.end()) {
    uint32_t address, mask;
    if (parseIpv4(strview(text.data, (uint32_t)(slash - text.data)), address) &&
        parseIpv4Mask(strview(slash + 1, (uint32_t)(text.end() - slash - 1)), mask)) {
      if (requireNetwork && (address & ~mask) != 0) return false;
      first = address & mask;
      last = address | ~mask;
      return true;
    }
  }
  const char* dash = (const char*)memchr(text.data, '-', text.length);
  if (!dash) {
    uint32_t a;
    if (!parseIpv4(text, a)) return false;
    first = last = a;
    return true;
  }
  if (dash + 1 == text.end()) return false;
  uint32_t a, b;
  if (!parseIpv4(strview(text.data, (uint32_t)(dash - text.data)), a) ||
      !parseIpv4(strview(dash + 1, (uint32_t)(text.end() - dash - 1)), b))
    return false;
  // A range that runs backwards would count about four billion addresses.
  if (toHost(a) > toHost(b)) return false;
  first = a;
  last = b;
  return true;
}
