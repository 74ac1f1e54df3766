// Address texts against glibc: inet_ntop for the IPv6 text (RFC 5952), inet_pton and
// inet_aton for the parsers on the forms both accept.
#include "message/address.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>

namespace {

IPv6Address randomAddress(std::mt19937& rng) {
  IPv6Address a;
  // mostly zero groups, so that runs of every length and place occur
  for (int g = 0; g < 8; ++g) {
    uint32_t kind = rng() % 4;
    uint16_t v = kind < 2 ? 0 : kind == 2 ? (uint16_t)(rng() % 16) : (uint16_t)rng();
    a.bytes[2 * g] = (uint8_t)(v >> 8);
    a.bytes[2 * g + 1] = (uint8_t)v;
  }
  switch (rng() % 8) {
    case 0:  // v4-mapped
      memset(a.bytes, 0, 10);
      a.bytes[10] = a.bytes[11] = 0xFF;
      break;
    case 1:  // v4-compatible
      memset(a.bytes, 0, 12);
      break;
    default: break;
  }
  return a;
}

std::string ntop(const IPv6Address& a) {
  char buf[INET6_ADDRSTRLEN];
  return inet_ntop(AF_INET6, a.bytes, buf, sizeof buf);
}

TEST(AddressGlibc, ToStringMatchesInetNtop) {
  std::mt19937 rng(5952);
  for (int i = 0; i < 200000; ++i) {
    IPv6Address a = randomAddress(rng);
    std::string ours(a.toString().c_str());
    ASSERT_EQ(ours, ntop(a));
    // and the text reads back to the same value, both by us and by glibc
    IPv6Address back;
    ASSERT_TRUE(back.parse(ours.c_str(), (uint32_t)ours.size(), false)) << ours;
    ASSERT_EQ(back, a) << ours;
    uint8_t theirs[16];
    ASSERT_EQ(inet_pton(AF_INET6, ours.c_str(), theirs), 1);
    ASSERT_EQ(memcmp(theirs, a.bytes, 16), 0);
  }
}

// Random texts over the IPv6 alphabet: where glibc accepts, we accept the same value;
// where we accept a text of the forms glibc knows, glibc accepts it too.
TEST(AddressGlibc, Ipv6ParseAgreesWithInetPton) {
  std::mt19937 rng(4291);
  const char alphabet[] = "0123456789abcdefABCDEF:.:::";
  int accepted = 0;
  for (int i = 0; i < 400000; ++i) {
    std::string text;
    if (rng() % 2) {
      text = ntop(randomAddress(rng));  // a valid text, then maybe one change
      if (rng() % 2 && !text.empty()) text[rng() % text.size()] = alphabet[rng() % (sizeof alphabet - 1)];
    } else {
      for (int n = rng() % 24; n > 0; --n) text += alphabet[rng() % (sizeof alphabet - 1)];
    }
    uint8_t theirs[16];
    bool glibc = inet_pton(AF_INET6, text.c_str(), theirs) == 1;
    IPv6Address ours;
    bool mine = ours.parse(text.c_str(), (uint32_t)text.size(), false);
    if (glibc) {
      ASSERT_TRUE(mine) << text;
      ASSERT_EQ(memcmp(theirs, ours.bytes, 16), 0) << text;
      ++accepted;
    } else if (mine) {
      // our extras: groups of more than four digits with leading zeros, and IPv4 tails of
      // two or three parts; nothing else
      bool longGroup = false;
      size_t run = 0;
      for (char c : text) {
        run = (c == ':' || c == '.') ? 0 : run + 1;
        if (run > 4) longGroup = true;
      }
      size_t dots = std::count(text.begin(), text.end(), '.');
      ASSERT_TRUE(longGroup || (dots > 0 && dots < 3)) << text;
    }
  }
  EXPECT_GT(accepted, 100000);
}

TEST(AddressGlibc, Ipv4PartsAgreeWithInetPtonAndAton) {
  std::mt19937 rng(1918);
  const char alphabet[] = "0123456789..";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    if (rng() % 2) {
      int parts = 1 + rng() % 4;
      for (int p = 0; p < parts; ++p) {
        if (p) text += '.';
        text += std::to_string(rng() % 300);
      }
    } else {
      for (int n = rng() % 16; n > 0; --n) text += alphabet[rng() % (sizeof alphabet - 1)];
    }
    uint32_t ours = 0;
    bool mine = parseIpv4Parts(ours, text.c_str(), (uint32_t)text.size());
    size_t dots = std::count(text.begin(), text.end(), '.');
    bool leadingZero = false;
    for (size_t p = 0; p < text.size(); ++p)
      if (text[p] == '0' && (p == 0 || text[p - 1] == '.') && p + 1 < text.size() && text[p + 1] != '.')
        leadingZero = true;
    if (dots == 3) {
      // the dotted quad: glibc's inet_pton is as strict (decimal, no leading zeros)
      in_addr theirs;
      bool glibc = inet_pton(AF_INET, text.c_str(), &theirs) == 1;
      ASSERT_EQ(mine, glibc) << text;
      if (mine) ASSERT_EQ(ours, theirs.s_addr) << text;
    } else if (dots == 1 || dots == 2) {
      // the short forms: inet_aton reads them the same way (the last part filling the rest)
      // when every part is plain decimal of at most 255
      in_addr theirs;
      bool aton = inet_aton(text.c_str(), &theirs) != 0;
      if (mine) {
        ASSERT_TRUE(aton) << text;
        ASSERT_EQ(ours, theirs.s_addr) << text;
      } else if (aton && !leadingZero) {
        // refused only for a part above 255
        bool big = false;
        size_t start = 0;
        for (size_t p = 0; p <= text.size(); ++p)
          if (p == text.size() || text[p] == '.') {
            if (std::stoul(text.substr(start, p - start)) > 255) big = true;
            start = p + 1;
          }
        ASSERT_TRUE(big) << text;
      }
    } else {
      ASSERT_FALSE(mine) << text;
    }
  }
}

}  // namespace
