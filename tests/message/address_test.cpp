// Address values: the strict IPv4 and IPv6 parsers, the RFC 5952 text, prefixes, ranges
// and MAC texts.
#include "message/address.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Lays the four bytes out in memory in the order written, which is network order on any machine.
// On a little-endian one net(10, 0, 0, 1) is the number 0x0100000A.
uint32_t net(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint8_t x[4] = {a, b, c, d};
  uint32_t v;
  memcpy(&v, x, 4);
  return v;
}

// Takes at most eight groups and stores each with its high byte first, so 0xfe80 becomes the bytes
// FE 80.
IPv6Address groups(std::initializer_list<uint16_t> g) {
  IPv6Address a;
  int i = 0;
  for (uint16_t x : g) {
    a.bytes[2 * i] = (uint8_t)(x >> 8);
    a.bytes[2 * i + 1] = (uint8_t)x;
    ++i;
  }
  return a;
}

// The value is copied to out even when parsing fails, so look at it only after a true result. v4
// set to true also admits a plain IPv4 text.
bool parse6(const char* text, IPv6Address* out = nullptr, bool v4 = false) {
  IPv6Address a;
  bool ok = a.parse(text, (uint32_t)strlen(text), v4);
  if (out) *out = a;
  return ok;
}

TEST(Ipv4, StrictParts) {
  uint32_t v = 0;
  EXPECT_TRUE(parseIpv4Parts(v, "10.1", 4));
  EXPECT_EQ(v, net(10, 0, 0, 1));
  EXPECT_TRUE(parseIpv4Parts(v, "10.1.2", 6));
  EXPECT_EQ(v, net(10, 1, 0, 2));
  EXPECT_TRUE(parseIpv4Parts(v, "192.168.0.255", 13));
  EXPECT_EQ(v, net(192, 168, 0, 255));
  EXPECT_TRUE(parseIpv4Parts(v, "0.0.0.0", 7));
  EXPECT_TRUE(parseIpv4Parts(v, "1.2.3.4xyz", 7));  // the text ends at its length
  EXPECT_EQ(v, net(1, 2, 3, 4));
  // The length 10 takes in the NUL and the ".5" after it, so this passes only if parsing stops at
  // the NUL.
  EXPECT_TRUE(parseIpv4Parts(v, "1.2.3.4\0.5", 10));  // or at a NUL
  for (const char* bad : {"10", "010.1.1.1", "1.2.3.256", "1..2.3", "1.2.3.4.5", "1.2.3.4 ", "", ".1.2.3",
                          "1.2.3.", "1.2.3.0004", "1.2.3.-4", "a.b.c.d", "1.2.3.4/8"}) {
    // A refused text must leave the output as it was; 77 would show a partial write.
    uint32_t keep = 77;
    EXPECT_FALSE(parseIpv4Parts(keep, bad, (uint32_t)strlen(bad))) << bad;
    EXPECT_EQ(keep, 77u) << bad;
  }
}

TEST(Ipv6, ParseAccepts) {
  IPv6Address a;
  EXPECT_TRUE(parse6("::", &a));
  EXPECT_EQ(a, IPv6Address());
  EXPECT_TRUE(parse6("::1", &a));
  EXPECT_EQ(a, groups({0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(parse6("1::", &a));
  EXPECT_EQ(a, groups({1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(parse6("fe80::1:2", &a));
  EXPECT_EQ(a, groups({0xfe80, 0, 0, 0, 0, 0, 1, 2}));
  EXPECT_TRUE(parse6("::ffff:1.2.3.4", &a));
  EXPECT_TRUE(a.isV4Mapped());
  EXPECT_EQ(a.ipv4(), net(1, 2, 3, 4));
  EXPECT_TRUE(parse6("1:2:3:4:5:6:7:8", &a));
  EXPECT_EQ(a, groups({1, 2, 3, 4, 5, 6, 7, 8}));
  // The dotted tail takes the place of two groups, so six groups stand before it. word(3) is the
  // last 32 bits read as a number with the high byte first.
  EXPECT_TRUE(parse6("1:2:3:4:5:6:1.2.3.4", &a));
  EXPECT_EQ(a.word(3), 0x01020304u);
  EXPECT_TRUE(parse6("ABCD:ef01::", &a));
  EXPECT_EQ(a, groups({0xabcd, 0xef01, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(parse6("00001::", &a));  // leading zeros beyond four digits
  EXPECT_EQ(a, groups({1, 0, 0, 0, 0, 0, 0, 0}));
  // Here "::" stands for one single zero group, which the parser accepts although toString()
  // doesn't write it that way.
  EXPECT_TRUE(parse6("1:2:3:4:5:6:7::", &a));
  EXPECT_EQ(a, groups({1, 2, 3, 4, 5, 6, 7, 0}));
  // The plain IPv4 text is accepted only with the flag and becomes the v4-mapped address;
  // ParseRejects refuses the same form without it.
  EXPECT_TRUE(parse6("10.0.0.1", &a, true));
  EXPECT_EQ(a, IPv6Address::fromIpv4(net(10, 0, 0, 1)));
}

TEST(Ipv6, ParseRejects) {
  for (const char* bad : {"1:2:3", ":1::2", "1::2::3", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7::8",
                          "1:2:3:4::5:6:1.2.3.4", "12345::", "", ":", ":::", "1:", ":1", "1:::2", "::1:",
                          "1.2.3.4", "::1.2.3.4.5", "1:2:3:4:5:6:7:1.2.3.4", "g::", "1::2 ", "::ffff:01.2.3.4"}) {
    // The start value isn't zero, so a parser that clears or half fills the address before
    // refusing the text is caught.
    IPv6Address keep = IPv6Address::fromIpv4(net(9, 9, 9, 9));
    EXPECT_FALSE(keep.parse(bad, (uint32_t)strlen(bad), false)) << bad;
    EXPECT_EQ(keep, IPv6Address::fromIpv4(net(9, 9, 9, 9))) << bad;
  }
}

TEST(Ipv6, ToString) {
  EXPECT_EQ(IPv6Address().toString(), "::");
  EXPECT_EQ(groups({0, 0, 0, 0, 0, 0, 0, 1}).toString(), "::1");
  EXPECT_EQ(groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}).toString(), "fe80::1");
  // Only the longest run of zero groups is shortened: the four in the middle become "::" and the
  // single one stays 0.
  EXPECT_EQ(groups({1, 0, 2, 0, 0, 0, 0, 3}).toString(), "1:0:2::3");
  EXPECT_EQ(groups({1, 0, 2, 3, 4, 5, 6, 7}).toString(), "1:0:2:3:4:5:6:7");
  EXPECT_EQ(groups({1, 0, 0, 2, 0, 0, 3, 4}).toString(), "1::2:0:0:3:4");  // the first of equal runs
  // A lone zero group is written out, while two in a row, as on the next line, become "::".
  EXPECT_EQ(groups({1, 2, 3, 4, 5, 6, 7, 0}).toString(), "1:2:3:4:5:6:7:0");
  EXPECT_EQ(groups({1, 2, 3, 4, 5, 6, 0, 0}).toString(), "1:2:3:4:5:6::");
  IPv6Address mapped = IPv6Address::fromIpv4(net(10, 0, 0, 1));
  // The argument decides whether a v4-mapped address loses its "::ffff:" prefix. On an address
  // that isn't mapped, as in the last check, it has no such effect.
  EXPECT_EQ(mapped.toString(false), "::ffff:10.0.0.1");
  EXPECT_EQ(mapped.toString(true), "10.0.0.1");
  // With six leading zero groups the last 32 bits are written as a dotted quad, yet "::1" above
  // keeps its IPv6 form.
  EXPECT_EQ(groups({0, 0, 0, 0, 0, 0, 0x0102, 0x0304}).toString(), "::1.2.3.4");
  EXPECT_EQ(groups({1, 0, 0, 0, 0, 0, 0, 1}).toString(true), "1::1");
}

TEST(Ipv6, Arithmetic) {
  EXPECT_EQ(IPv6Address::maskFromPrefix(0), IPv6Address());
  EXPECT_EQ(IPv6Address::maskFromPrefix(1).bytes[0], 0x80);
  EXPECT_EQ(IPv6Address::maskFromPrefix(1).bytes[1], 0);
  IPv6Address ones;
  memset(ones.bytes, 0xFF, 16);
  EXPECT_EQ(IPv6Address::maskFromPrefix(128), ones);
  // A length above 128 acts like 128.
  EXPECT_EQ(IPv6Address::maskFromPrefix(200), ones);
  // 13 bits are one full byte FF and five bits of the next, F8, which makes the group fff8.
  EXPECT_EQ(IPv6Address::maskFromPrefix(13), groups({0xfff8, 0, 0, 0, 0, 0, 0, 0}));
  IPv6Address a = ones;
  a.applyPrefix(64);
  EXPECT_EQ(a, groups({0xffff, 0xffff, 0xffff, 0xffff, 0, 0, 0, 0}));
  a = ones;
  a.applyPrefix(128);
  EXPECT_EQ(a, ones);
  // The last two groups are full, so the carry has to pass through both and turn the 1 into 2.
  IPv6Address c = groups({0, 0, 0, 0, 0, 1, 0xffff, 0xffff});
  c.increment();
  EXPECT_EQ(c, groups({0, 0, 0, 0, 0, 2, 0, 0}));
  // z starts as zero: one step down wraps to all ones and one step up returns to zero, so the
  // arithmetic is modulo 2^128.
  IPv6Address z;
  z.decrement();
  EXPECT_EQ(z, ones);
  z.increment();
  EXPECT_EQ(z, IPv6Address());
  // The low 32 bits are 0xfffffffe; adding 3 gives 0x100000001, so one is carried into the third
  // group from the end. minus(3) must borrow back over the same border.
  EXPECT_EQ(groups({0, 0, 0, 0, 0, 0, 0xffff, 0xfffe}).plus(3), groups({0, 0, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(groups({0, 0, 0, 0, 0, 1, 0, 1}).minus(3), groups({0, 0, 0, 0, 0, 0, 0xffff, 0xfffe}));
  EXPECT_EQ(groups({0, 0, 0, 0, 0, 1, 0, 1}).plus(0), groups({0, 0, 0, 0, 0, 1, 0, 1}));
  // All ones is -1 modulo 2^128, so adding 2 leaves 1.
  EXPECT_EQ(IPv6Address::sum(ones, groups({0, 0, 0, 0, 0, 0, 0, 2})), groups({0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(IPv6Address::difference(IPv6Address(), groups({0, 0, 0, 0, 0, 0, 0, 1})), ones);
}

TEST(Ipv6, PredicatesAndSockaddr) {
  EXPECT_TRUE(IPv6Address().isAny());
  EXPECT_TRUE(IPv6Address::fromIpv4(0).isAny());
  EXPECT_FALSE(groups({0, 0, 0, 0, 0, 0, 0, 1}).isAny());
  EXPECT_FALSE(IPv6Address().isV4Mapped());
  SockAddr sa;
  IPv6Address::fromIpv4(net(127, 0, 0, 1)).toSockaddr(8291, sa);
  // A v4-mapped address is stored as a plain IPv4 socket address (family 2, AF_INET), and
  // fromSockaddr turns it back into the mapped form.
  EXPECT_EQ(sa.family, 2);
  EXPECT_EQ(sa.in.port, (uint16_t)(0x63 << 8 | 0x20));  // 8291 = 0x2063, network order
  EXPECT_EQ(sa.in.addr, net(127, 0, 0, 1));
  IPv6Address back;
  back.fromSockaddr(sa);
  EXPECT_EQ(back, IPv6Address::fromIpv4(net(127, 0, 0, 1)));
  groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}).toSockaddr(1, sa);
  // 23 is the Windows value of AF_INET6; Linux uses 10, so the constant of the system headers
  // wouldn't do here.
  EXPECT_EQ(sa.family, 23);
  EXPECT_EQ(sa.in6.flowInfo, 0u);
  EXPECT_EQ(sa.in6.scopeId, 0u);
  back.fromSockaddr(sa);
  EXPECT_EQ(back, groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}));
  sa.family = 1;  // another family leaves the value unchanged
  back.fromSockaddr(sa);
  EXPECT_EQ(back, groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(Ipv4, Texts) {
  EXPECT_EQ(ipv4ToText(net(192, 168, 1, 254)), "192.168.1.254");
  uint32_t a = net(10, 0, 0, 255);
  // The sum has to carry from the last octet into the third, although on a little-endian machine
  // the last octet is the highest byte of the stored number.
  ipv4Add(a, 1);
  EXPECT_EQ(a, net(10, 0, 1, 0));
  EXPECT_EQ(formatPrefixLength(net(255, 255, 255, 0)), "24");
  EXPECT_EQ(formatPrefixLength(net(0, 0, 0, 0)), "0");
  EXPECT_EQ(formatPrefixLength(net(255, 255, 255, 255)), "32");
  // A mask whose one bits aren't in one unbroken run from the top has no prefix length and gives
  // an empty text.
  EXPECT_EQ(formatPrefixLength(net(255, 0, 255, 0)), "");
  EXPECT_EQ(formatAddressPrefix({net(10, 1, 0, 0), net(255, 255, 0, 0)}), "10.1.0.0/16");
  EXPECT_EQ(formatAddressRange({net(10, 0, 0, 0), net(10, 0, 0, 255)}), "10.0.0.0/24");
  EXPECT_EQ(formatAddressRange({net(10, 0, 0, 1), net(10, 0, 0, 5)}), "10.0.0.1-10.0.0.5");
  EXPECT_EQ(formatAddressRange({net(10, 0, 0, 7), net(10, 0, 0, 7)}), "10.0.0.7");
  // The whole address space holds 2^32 addresses, a count that doesn't fit in 32 bits, and must
  // still come out as /0.
  EXPECT_EQ(formatAddressRange({net(0, 0, 0, 0), net(255, 255, 255, 255)}), "0.0.0.0/0");
  // A range becomes a prefix only if its size is a power of two and its start is a multiple of
  // that size. 2 to 3 fits /31; 1 to 2 has the same size but starts at an odd address, so it stays
  // a range.
  EXPECT_EQ(formatAddressRange({net(10, 0, 0, 2), net(10, 0, 0, 3)}), "10.0.0.2/31");
  EXPECT_EQ(formatAddressRange({net(10, 0, 0, 1), net(10, 0, 0, 2)}), "10.0.0.1-10.0.0.2");
  EXPECT_EQ(formatIpPort({net(1, 2, 3, 4), 8291}), "1.2.3.4:8291");
  // Port 0 is left out together with the colon.
  EXPECT_EQ(formatIpPort({net(1, 2, 3, 4), 0}), "1.2.3.4");
}

TEST(Ipv4, PrefixAndMaskParsing) {
  uint32_t m = 0;
  EXPECT_TRUE(parseNetmask("24", m));
  EXPECT_EQ(m, net(255, 255, 255, 0));
  EXPECT_TRUE(parseNetmask("0", m));
  EXPECT_EQ(m, 0u);
  EXPECT_TRUE(parseNetmask("32", m));
  EXPECT_EQ(m, net(255, 255, 255, 255));
  EXPECT_TRUE(parseNetmask("255.255.0.0", m));
  EXPECT_EQ(m, net(255, 255, 0, 0));
  EXPECT_TRUE(parseNetmask("0xff.0xff.0.0", m));  // the dotted mask reads like the text parsers
  EXPECT_EQ(m, net(255, 255, 0, 0));
  EXPECT_FALSE(parseNetmask("", m));
  EXPECT_FALSE(parseNetmask("x", m));
  EXPECT_FALSE(parseNetmask("999", m));
  Ipv4Prefix p;
  EXPECT_TRUE(parseAddressPrefix("10.0.0.5/24", p));
  EXPECT_EQ(p.address, net(10, 0, 0, 5));
  EXPECT_EQ(p.netmask, net(255, 255, 255, 0));
  EXPECT_TRUE(parseAddressPrefix("10.0.0.5/255.255.255.252", p));
  EXPECT_EQ(p.netmask, net(255, 255, 255, 252));
  // Both the address and the mask are required; a bare address isn't taken as /32.
  EXPECT_FALSE(parseAddressPrefix("10.0.0.5", p));
  EXPECT_FALSE(parseAddressPrefix("10.0.0.5/", p));
  EXPECT_FALSE(parseAddressPrefix("/24", p));
  EXPECT_FALSE(parseAddressPrefix("10.0.0.256/24", p));
}

TEST(Mac, Texts) {
  EXPECT_EQ(formatMac(vector<uint8_t>{0x00, 0x0c, 0x42, 0xab, 0xcd, 0xef}), "00:0C:42:AB:CD:EF");
  // A MAC has exactly six bytes; another length gives this fixed text, whereas bytesToHexColons
  // takes any number of bytes shown here, including none.
  EXPECT_EQ(formatMac(vector<uint8_t>{1, 2, 3, 4, 5}), "XX:XX:XX:XX:XX:XX");
  EXPECT_EQ(bytesToHexColons(vector<uint8_t>{0x0a, 0xff, 0x00}), "0A:FF:00");
  EXPECT_EQ(bytesToHexColons(vector<uint8_t>()), "");
}

}  // namespace
