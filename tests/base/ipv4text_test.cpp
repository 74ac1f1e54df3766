// IPv4 address texts: the lenient dotted parser, the dotted-quad printer and address ranges.
#include "base/ipv4text.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>

namespace ipv4text_test {

namespace {
std::string S(const string& s) { return std::string(s.data(), s.length()); }
// Copies the octets in memory order, so the value is in network byte order on every host. On a
// little-endian machine A(10, 0, 0, 1) is 0x0100000A as a number.
uint32_t A(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint8_t x[4] = {a, b, c, d};
  uint32_t v;
  memcpy(&v, x, 4);
  return v;
}
}  // namespace

// A leading 0x makes a part hexadecimal and a leading 0 makes it octal: 0250 is 2*64 + 5*8 = 168,
// while 08 fails because 8 is no octal digit. With fewer than four parts the last one fills the
// low bytes, so 10.1 becomes 10.0.0.1.
TEST(Ipv4Text, Parse) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t address;
  } cases[] = {
      {"192.168.1.1", true, A(192, 168, 1, 1)}, {"0xC0.0250.1.1", true, A(192, 168, 1, 1)},
      {"10.1", true, A(10, 0, 0, 1)},           {"10.1.2", true, A(10, 1, 0, 2)},
      {"7", true, A(0, 0, 0, 7)},               {"0", true, 0},
      {"0x0A.0", true, A(10, 0, 0, 0)},         {"00000001.1.1.1", true, A(1, 1, 1, 1)},
      {"256.1.1.1", false, 0},                  {"1.2.3.4.5", false, 0},
      {"1..2", false, 0},                       {"1.2.3.", false, 0},
      {"", false, 0},                           {".1", false, 0},
      {"08.1.1.1", false, 0},                   {"0x.1.1.1", false, 0},
      {"0x100.1.1.1", false, 0},                {"1.2.3.4 ", false, 0},
      {" 1.2.3.4", false, 0},                   {"+1.2.3.4", false, 0},
      {"1.2.3.4x", false, 0},                   {"1.2.3.0400", false, 0},
  };
  for (const Case& c : cases) {
    // The pattern shows whether a refused text leaves the output untouched.
    uint32_t v = 0x55555555;
    EXPECT_EQ(parseIpv4(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.address : 0x55555555u) << c.text;
  }
}

TEST(Ipv4Text, PrintAndReadBack) {
  EXPECT_EQ(S(ipToText(A(192, 168, 0, 255))), "192.168.0.255");
  string out;
  EXPECT_EQ(S(formatIpv4(A(10, 0, 0, 1), out)), "10.0.0.1");
  std::mt19937 rng(12);
  for (int i = 0; i < 5000; ++i) {
    uint32_t a = rng(), back = 0;
    ASSERT_TRUE(parseIpv4(ipToText(a), back));
    EXPECT_EQ(back, a);
  }
}

TEST(Ipv4Text, AddressOrRange) {
  struct Case {
    const char* text;
    bool network;
    bool ok;
    uint32_t first, last;
  } cases[] = {
      {"10.0.0.5/24", false, true, A(10, 0, 0, 0), A(10, 0, 0, 255)},
      {"10.0.0.5/24", true, false, 0, 0},
      {"10.0.0.0/24", true, true, A(10, 0, 0, 0), A(10, 0, 0, 255)},
      {"10.0.0.5/255.255.255.252", false, true, A(10, 0, 0, 4), A(10, 0, 0, 7)},
      {"10.0.0.5/32", true, true, A(10, 0, 0, 5), A(10, 0, 0, 5)},
      {"0.0.0.0/0", true, true, 0, 0xFFFFFFFF},
      {"10.0.0.5", false, true, A(10, 0, 0, 5), A(10, 0, 0, 5)},
      {"10.0.0.1-10.0.0.9", false, true, A(10, 0, 0, 1), A(10, 0, 0, 9)},
      {"10.0.0.9-10.0.0.1", false, false, 0, 0},  // reversed: refused
      {"10.0.0.1-", false, false, 0, 0},
      {"-10.0.0.1", false, false, 0, 0},
      {"10.0.0.5/", false, false, 0, 0},
      {"10.0.0.5/x", false, false, 0, 0},
      {"10.0.0.1-10.0.0.9-10.0.0.12", false, false, 0, 0},
      {"10.0.0.1-x", false, false, 0, 0},
      {"1.0.0.0-0.255.255.255", false, false, 0, 0},
      {"0.255.255.255-1.0.0.0", false, true, A(0, 255, 255, 255), A(1, 0, 0, 0)},
      {"", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Both outputs start at 1 so that a partial write by a refused text shows.
    uint32_t first = 1, last = 1;
    EXPECT_EQ(parseAddressOrRange(c.text, first, last, c.network), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    } else {
      EXPECT_EQ(first, 1u) << c.text;
      EXPECT_EQ(last, 1u) << c.text;
    }
  }
}

}  // namespace ipv4text_test
