/*
 * Converts addresses between text, the 16-byte value and socket addresses, and does prefix, range
 * and counting arithmetic on them. An IPv4 address travels as a u32 whose memory bytes are in
 * network order, so it can be copied straight into the last four bytes of a v4-mapped value;
 * arithmetic on it goes through toHost and toNet. The IPv6 reader hands dotted text, whole or as a
 * tail, to parseIpv4Parts. IPv6 sums run over the four words from the last to the first, passing a
 * carry or borrow up.
 */
#include "message/address.h"
#include "base/ipv4text.h"
#include "base/parse.h"
#include "message/utils.h"
#include <cstdio>
#include <cstring>

namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
void putBe32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}
// Network-order u32 <-> host-order number.
uint32_t toHost(uint32_t net) {
  uint8_t b[4];
  memcpy(b, &net, 4);
  return be32(b);
}
uint32_t toNet(uint32_t host) {
  uint8_t b[4];
  putBe32(b, host);
  uint32_t v;
  memcpy(&v, b, 4);
  return v;
}
uint16_t toNet16(uint16_t host) {
  uint8_t b[2] = {(uint8_t)(host >> 8), (uint8_t)host};
  uint16_t v;
  memcpy(&v, b, 2);
  return v;
}
// The text's usable length: up to length bytes or the first NUL.
uint32_t textEnd(const char* text, uint32_t length) {
  uint32_t n = 0;
  while (n < length && text[n]) ++n;
  return n;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---- IPv6Address -----------------------------------------------------------------------------

IPv6Address::IPv6Address() { memset(bytes, 0, 16); }
IPv6Address::IPv6Address(const uint8_t* sixteen) { memcpy(bytes, sixteen, 16); }

uint32_t IPv6Address::word(int i) const { return be32(bytes + 4 * i); }
void IPv6Address::setWord(int i, uint32_t value) { putBe32(bytes + 4 * i, value); }

bool IPv6Address::parse(const char* text, uint32_t length, bool allowIpv4) {
  uint32_t end = textEnd(text, length);
  if (allowIpv4) {
    uint32_t v4;
    if (parseIpv4Parts(v4, text, end)) {
      *this = fromIpv4(v4);
      return true;
    }
  }
  uint8_t out[16];
  memset(out, 0, 16);
  uint32_t pos = 0, filled = 0;
  int gapAt = -1;
  if (end >= 2 && text[0] == ':' && text[1] == ':') {
    gapAt = 0;
    pos = 2;
  } else if (end >= 1 && text[0] == ':') {
    return false;
  }
  if (pos < end || gapAt < 0) {
    for (;;) {
      uint32_t start = pos, value = 0;
      while (pos < end && hexDigitValue(text[pos]) >= 0) {
        value = value * 16 + (uint32_t)hexDigitValue(text[pos++]);
        // The limit is on the value, not on the number of digits: "0000ab" passes. Testing after
        // each digit also keeps value from overflowing on a long text.
        if (value > 0xFFFF) return false;
      }
      if (pos == start) return false;  // empty group
      if (pos < end && text[pos] == '.') {
        uint32_t v4;
        if (filled > 12 || !parseIpv4Parts(v4, text + start, end - start)) return false;
        memcpy(out + filled, &v4, 4);
        filled += 4;
        pos = end;
        break;
      }
      if (filled + 2 > 16) return false;
      out[filled++] = (uint8_t)(value >> 8);
      out[filled++] = (uint8_t)value;
      if (pos == end) break;
      if (text[pos] != ':') return false;
      ++pos;
      if (pos < end && text[pos] == ':') {
        if (gapAt >= 0) return false;  // a second "::"
        gapAt = (int)filled;
        ++pos;
        if (pos == end) break;
      } else if (pos == end) {
        return false;  // a single ":" at the end
      }
    }
  }
  if (gapAt < 0) {
    if (filled != 16 || pos != end) return false;
  } else {
    // The "::" must stand for at least one group. The bytes after the gap move to the end and the
    // hole is zeroed: "1::2" has filled = 4 and gapAt = 2, so 2 bytes go to offset 14 and the 12
    // from offset 2 become zero.
    if (filled >= 16) return false;
    uint32_t tail = filled - (uint32_t)gapAt;
    memmove(out + 16 - tail, out + gapAt, tail);
    memset(out + gapAt, 0, 16 - tail - (uint32_t)gapAt);
  }
  memcpy(bytes, out, 16);
  return true;
}

string IPv6Address::toString(const IPv6Address& a, bool plainIpv4) {
  if (plainIpv4 && a.isV4Mapped()) return ipv4ToText(a.ipv4());
  uint32_t groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (uint32_t)a.bytes[2 * i] << 8 | a.bytes[2 * i + 1];
  // Finds the longest run of zero groups. A run of equal length does not replace an earlier one,
  // so 2001:db8:0:0:1:0:0:1 prints as 2001:db8::1:0:0:1.
  int bestStart = -1, bestLen = 0;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLen) {
      bestStart = i;
      bestLen = j - i;
    }
    i = j;
  }
  if (bestLen < 2) bestStart = -1;
  uint32_t v4;
  memcpy(&v4, a.bytes + 12, 4);
  if (bestStart == 0 && bestLen == 6) return "::" + ipv4ToText(v4);
  if (bestStart == 0 && bestLen == 5 && groups[5] == 0xFFFF) return "::ffff:" + ipv4ToText(v4);
  string out;
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      out += "::";
      i += bestLen - 1;
      continue;
    }
    if (!out.empty() && out.back() != ':') out += ":";
    char g[8];
    snprintf(g, sizeof g, "%x", groups[i]);
    out += g;
  }
  return out;
}

IPv6Address IPv6Address::fromIpv4(uint32_t ipv4) {
  IPv6Address a;
  a.bytes[10] = 0xFF;
  a.bytes[11] = 0xFF;
  memcpy(a.bytes + 12, &ipv4, 4);
  return a;
}

uint32_t IPv6Address::ipv4() const {
  uint32_t v;
  memcpy(&v, bytes + 12, 4);
  return v;
}

void IPv6Address::fromSockaddr(const SockAddr& address) {
  if (address.family == SOCKADDR_FAMILY_INET)
    *this = fromIpv4(address.in.addr);
  else if (address.family == SOCKADDR_FAMILY_INET6)
    memcpy(bytes, address.in6.addr, 16);
}

void IPv6Address::toSockaddr(uint16_t port, SockAddr& out) const {
  // Clearing the whole union first leaves the padding, flow info and scope id zero. The all-zero
  // address is not v4-mapped and comes out as AF_INET6.
  memset(&out, 0, sizeof out);
  if (isV4Mapped()) {
    out.in.family = SOCKADDR_FAMILY_INET;
    out.in.port = toNet16(port);
    out.in.addr = ipv4();
  } else {
    out.in6.family = SOCKADDR_FAMILY_INET6;
    out.in6.port = toNet16(port);
    memcpy(out.in6.addr, bytes, 16);
  }
}

bool IPv6Address::isV4Mapped() const {
  static const uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return memcmp(bytes, prefix, 12) == 0;
}

bool IPv6Address::isAny() const {
  static const uint8_t zero[16] = {0};
  return memcmp(bytes, zero, 16) == 0 || (isV4Mapped() && ipv4() == 0);
}

bool IPv6Address::operator==(const IPv6Address& o) const { return memcmp(bytes, o.bytes, 16) == 0; }

// The length counts over all 128 bits, so an IPv4 /24 is 96 + 24 = 120 here. For 20, bytes 0 and 1
// become FF, byte 2 becomes F0 and the rest stay zero; 128 or more gives all ones.
IPv6Address IPv6Address::maskFromPrefix(uint32_t length) {
  IPv6Address m;
  for (uint32_t i = 0; i < 16; ++i) {
    if (length >= 8 * (i + 1))
      m.bytes[i] = 0xFF;
    else if (length > 8 * i)
      m.bytes[i] = (uint8_t)(0xFF << (8 - (length - 8 * i)));
  }
  return m;
}

void IPv6Address::applyPrefix(uint32_t length) {
  if (length >= 128) return;
  IPv6Address m = maskFromPrefix(length);
  for (int i = 0; i < 16; ++i) bytes[i] &= m.bytes[i];
}

void IPv6Address::increment() { *this = plus(1); }
void IPv6Address::decrement() { *this = minus(1); }

IPv6Address IPv6Address::plus(uint32_t n) const {
  IPv6Address b;
  b.setWord(3, n);
  return sum(*this, b);
}

IPv6Address IPv6Address::minus(uint32_t n) const {
  IPv6Address b;
  b.setWord(3, n);
  return difference(*this, b);
}

IPv6Address IPv6Address::sum(const IPv6Address& a, const IPv6Address& b) {
  IPv6Address r;
  uint64_t carry = 0;
  for (int i = 3; i >= 0; --i) {
    uint64_t s = (uint64_t)a.word(i) + b.word(i) + carry;
    r.setWord(i, (uint32_t)s);
    carry = s >> 32;
  }
  return r;
}

IPv6Address IPv6Address::difference(const IPv6Address& a, const IPv6Address& b) {
  IPv6Address r;
  uint64_t borrow = 0;
  for (int i = 3; i >= 0; --i) {
    // y needs 64 bits because a word of FFFFFFFF plus a borrow is 2^32. For 0 - 1 the borrow
    // passes through all four words and gives all ones.
    uint64_t x = a.word(i), y = (uint64_t)b.word(i) + borrow;
    r.setWord(i, (uint32_t)(x - y));
    borrow = x < y ? 1 : 0;
  }
  return r;
}

// ---- IPv4 ------------------------------------------------------------------------------------

bool parseIpv4Parts(uint32_t& out, const char* text, uint32_t length) {
  uint32_t end = textEnd(text, length);
  uint32_t parts[4];
  int count = 0;
  uint32_t pos = 0;
  for (;;) {
    if (count == 4) return false;  // a fifth part
    uint32_t start = pos, value = 0;
    while (pos < end && isDigit(text[pos])) {
      // Stopping at a fourth digit keeps value at 999 or less, so it cannot overflow before the
      // test against 255.
      if (pos - start == 3) return false;  // more than three digits
      value = value * 10 + (uint32_t)(text[pos++] - '0');
    }
    uint32_t digits = pos - start;
    if (digits == 0) return false;
    if (digits > 1 && text[start] == '0') return false;
    if (value > 255) return false;
    parts[count++] = value;
    if (pos == end) break;
    if (text[pos] != '.') return false;
    ++pos;
  }
  uint32_t host;
  // The last part fills just the last byte, unlike inet_aton, where it spreads over the bytes
  // left: "10.1.2" is 10.1.0.2.
  switch (count) {
    case 2: host = parts[0] << 24 | parts[1]; break;
    case 3: host = parts[0] << 24 | parts[1] << 16 | parts[2]; break;
    case 4: host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]; break;
    default: return false;  // a single part
  }
  out = toNet(host);
  return true;
}

string ipv4ToText(uint32_t address) { return ipToText(address); }

void ipv4Add(uint32_t& address, uint32_t n) { address = toNet(toHost(address) + n); }

string formatPrefixLength(uint32_t netmask) {
  uint32_t m = toHost(netmask);
  int ones = 0;
  while (ones < 32 && (m & (0x80000000u >> ones))) ++ones;
  uint32_t rest = ones == 32 ? 0 : m << ones;
  if (rest != 0) return string();
  return nv::format("%d", ones);
}

string formatAddressPrefix(const Ipv4Prefix& prefix) {
  return ipv4ToText(prefix.address) + "/" + formatPrefixLength(prefix.netmask);
}

bool parseNetmask(const char* text, uint32_t& out) { return parseIpv4Mask(text, out); }

bool parseAddressPrefix(const char* text, Ipv4Prefix& out) {
  const char* slash = strchr(text, '/');
  if (!slash || slash[1] == 0) return false;
  Ipv4Prefix r;
  if (!parseIpv4(strview(text, (uint32_t)(slash - text)), r.address) || !parseNetmask(slash + 1, r.netmask)) return false;
  out = r;
  return true;
}

string formatAddressRange(const Ipv4Range& range) {
  if (range.first == range.last) return ipv4ToText(range.first);
  uint32_t f = toHost(range.first), l = toHost(range.last);
  uint32_t varying = f ^ l;
  if ((varying & (varying + 1)) == 0 && (f & varying) == 0) {
    Ipv4Prefix p = {range.first, toNet(~varying)};
    return formatAddressPrefix(p);
  }
  return ipv4ToText(range.first) + "-" + ipv4ToText(range.last);
}

string formatIpPort(const Ipv4Port& address) {
  string s = ipv4ToText(address.address);
  if (address.port != 0) s += nv::format(":%u", (unsigned)address.port);
  return s;
}

// ---- MAC -------------------------------------------------------------------------------------

string formatMac(const vector<uint8_t>& b) {
  if (b.size() != 6) return "XX:XX:XX:XX:XX:XX";
  return nv::format("%2.2X:%2.2X:%2.2X:%2.2X:%2.2X:%2.2X", b[0], b[1], b[2], b[3], b[4], b[5]);
}

string bytesToHexColons(const vector<uint8_t>& bytes) {
  string s;
  for (uint32_t i = 0; i < bytes.size(); ++i) {
    if (i) s += ":";
    char h[4];
    snprintf(h, sizeof h, "%02X", bytes[i]);
    s += h;
  }
  return s;
}
