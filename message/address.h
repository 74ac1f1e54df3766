// Address values of the protocol: the 16-byte IPv6 address value (IPv4 held v4-mapped),
// IPv4 addresses as u32 values in network byte order, prefixes, ranges and MAC texts.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// Socket addresses in the Winsock layout (families 2 and 23, port in network byte order),
// so that the pure code fills them without the system headers.
struct SockAddrIn {
  uint16_t family;  // 2
  uint16_t port;    // network byte order
  uint32_t addr;    // network byte order
  uint8_t zero[8];
};
struct SockAddrIn6 {
  uint16_t family;  // 23
  uint16_t port;    // network byte order
  uint32_t flowInfo;
  uint8_t addr[16];
  uint32_t scopeId;
};
union SockAddr {
  uint16_t family;
  SockAddrIn in;
  SockAddrIn6 in6;
};
static_assert(sizeof(SockAddrIn) == 16, "sockaddr_in is 16 bytes");
static_assert(sizeof(SockAddrIn6) == 28, "sockaddr_in6 is 28 bytes");

const uint16_t SOCKADDR_FAMILY_INET = 2;
const uint16_t SOCKADDR_FAMILY_INET6 = 23;

// 16 bytes in network byte order, handled as four big-endian 32-bit words, word 0 first.
struct IPv6Address {
  uint8_t bytes[16];

  // The all-zero address.
  IPv6Address();
  explicit IPv6Address(const uint8_t* sixteen);

  // Reads the text form; with allowIpv4 a plain IPv4 text is taken first (stored
  // v4-mapped). The text ends at its length or at a NUL. The value changes only on success.
  bool parse(const char* text, uint32_t length, bool allowIpv4);
  static string toString(const IPv6Address& address, bool plainIpv4);
  string toString(bool plainIpv4 = false) const { return toString(*this, plainIpv4); }

  // ipv4 in network byte order.
  static IPv6Address fromIpv4(uint32_t ipv4);
  // AF_INET (stored v4-mapped) or AF_INET6; any other family leaves the value unchanged.
  void fromSockaddr(const SockAddr& address);
  // A v4-mapped value gives an AF_INET address, any other an AF_INET6 one. port in host order.
  void toSockaddr(uint16_t port, SockAddr& out) const;
  // The IPv4 word (network byte order) of a v4-mapped value.
  uint32_t ipv4() const;

  bool isV4Mapped() const;
  bool isAny() const;
  bool operator==(const IPv6Address& o) const;
  bool operator!=(const IPv6Address& o) const { return !(*this == o); }

  static IPv6Address maskFromPrefix(uint32_t length);
  void applyPrefix(uint32_t length);
  void increment();
  void decrement();
  IPv6Address plus(uint32_t n) const;
  IPv6Address minus(uint32_t n) const;
  static IPv6Address sum(const IPv6Address& a, const IPv6Address& b);
  static IPv6Address difference(const IPv6Address& a, const IPv6Address& b);

  uint32_t word(int i) const;
  void setWord(int i, uint32_t value);
};

// IPv4 pairs; every address and mask in network byte order.
struct Ipv4Prefix {
  uint32_t address;
  uint32_t netmask;
};
struct Ipv4Range {
  uint32_t first;
  uint32_t last;
};
struct Ipv4Port {
  uint32_t address;
  uint16_t port;  // host order
};

// The strict dotted form: one to four decimal parts without leading zeros, at most 255
// each (two parts a.b give a.0.0.b, three a.b.c give a.b.0.c). The text ends at its length
// or at a NUL. Result in network byte order; out is written only on success.
bool parseIpv4Parts(uint32_t& out, const char* text, uint32_t length);
string ipv4ToText(uint32_t address);
// Adds n to the address taken as a host-order number.
void ipv4Add(uint32_t& address, uint32_t n);
// Count of leading one bits of a contiguous netmask; "" when a one follows a zero.
string formatPrefixLength(uint32_t netmask);
string formatAddressPrefix(const Ipv4Prefix& prefix);
// "0".."32" as a prefix length, else a dotted mask.
bool parseNetmask(const char* text, uint32_t& out);
// "address/length" or "address/mask".
bool parseAddressPrefix(const char* text, Ipv4Prefix& out);
string formatAddressRange(const Ipv4Range& range);
string formatIpPort(const Ipv4Port& address);

class ostream;
ostream& operator<<(ostream& out, const IPv6Address& address);

// "%2.2X:..." of 6 bytes; any other length gives "XX:XX:XX:XX:XX:XX".
string formatMac(const vector<uint8_t>& bytes);
string bytesToHexColons(const vector<uint8_t>& bytes);
