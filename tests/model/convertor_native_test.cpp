// Convertors against references nobody here wrote: glibc's printf, strtoul and inet_*,
// timegm and date(1), and Python's ipaddress module.
#include "base/format.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/time_convertors.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Copies by length rather than up to the first NUL, so a text with a zero byte inside is compared
// whole.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }
template <class V>
std::string show(IConvertor* c, const V& v) {
  // The convertor gets the value's bare address, so nothing checks V. It must have the width and
  // layout that the convertor reads, such as uint32_t for a 32-bit number.
  string out;
  c->toString(out, &v);
  return s(out);
}

// Runs a program with the input on stdin and returns its stdout.
std::string run(const std::string& command, const std::string& input) {
  // mkstemp writes the chosen name over the X's, so the path has to be a writable array.
  char path[] = "/tmp/zelk-model-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, input.data(), input.size()), (ssize_t)input.size());
  close(fd);
  // popen opens one direction, here the program's output. The input therefore comes from the
  // temporary file by a shell redirection.
  std::string full = command + " < " + path;
  FILE* p = popen(full.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose waits for the program and gives its exit status. A failure is recorded but does not
  // stop the test, so callers compare the number of lines before they index into the result.
  if (p) EXPECT_EQ(pclose(p), 0) << command;
  unlink(path);
  return out;
}

// getline drops the newline and gives no empty element after the last one, so n printed lines make
// n elements. The size checks of the callers rely on that.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string randomText(std::mt19937& rng, const char* alphabet, size_t maxLength) {
  std::string t;
  // The length runs from 0 to maxLength inclusive, so empty texts are drawn too.
  size_t n = rng() % (maxLength + 1);
  size_t a = strlen(alphabet);
  for (size_t i = 0; i < n; ++i) t += alphabet[rng() % a];
  return t;
}

}  // namespace

TEST(ConvertorsAgainstGlibc, IntegerTextsAreTheirPrintfForms) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing value comes
  // back on the next run.
  std::mt19937 rng(1);
  struct Base {
    uint32_t base;
    const char* format;
  } bases[] = {{10, "%u"}, {16, "%x"}, {8, "%o"}};
  for (const Base& b : bases) {
    Ptr<IConvertor> c(newIntegerConvertor(b.base, 0, 0xFFFFFFFF, 0));
    for (int i = 0; i < 2000; ++i) {
      // The first ten values are 0 to 9. Later ones are shifted right by 0 to 31 bits, so that
      // short numbers are drawn as well as ten-digit ones.
      uint32_t v = i < 10 ? (uint32_t)i : (uint32_t)rng() >> (rng() % 32);
      char expected[40];
      snprintf(expected, sizeof expected, b.format, v);
      ASSERT_EQ(show(c.get(), v), expected);
    }
  }
}

TEST(ConvertorsAgainstGlibc, IntegerValidityIsStrtoulOverTheWholeText) {
  std::mt19937 rng(2);
  for (uint32_t base : {10u, 16u, 8u, 2u}) {
    // Both limits lie inside the 32-bit range, so random texts fall below, within and above them.
    Ptr<IConvertor> c(newIntegerConvertor(base, 3, 4000000000u, 3));
    for (int i = 0; i < 20000; ++i) {
      std::string t = randomText(rng, "0123456789abcdefxX+- \t", 12);
      char* end;
      errno = 0;
      unsigned long v = strtoul(t.c_str(), &end, (int)base);
      // Where unsigned long has 64 bits, "-5" comes back as 2^64 - 5 and fails the upper limit. An
      // empty text stops at its end with the value 0, so it is the lower limit 3 that refuses it.
      bool expected = errno == 0 && *end == 0 && v >= 3 && v <= 4000000000u;
      ASSERT_EQ(c->isValidString(string(t.c_str())), expected) << base << " '" << t << "'";
      if (expected) {
        uint32_t r = 0;
        c->fromString(&r, string(t.c_str()));
        ASSERT_EQ(r, (uint32_t)v);
      }
    }
  }
}

TEST(ConvertorsAgainstGlibc, SignedValidityIsStrtol) {
  std::mt19937 rng(3);
  Ptr<IConvertor> c(newIntegerInRangeConvertor(-2000000000, 2000000000, 0));
  for (int i = 0; i < 20000; ++i) {
    std::string t = randomText(rng, "0123456789+- ", 12);
    char* end;
    errno = 0;
    long v = strtol(t.c_str(), &end, 10);
    // The empty text gives 0 with nothing left over, and 0 is in range here, so it counts as
    // valid. A lone "+" does not: strtol converts nothing and leaves end at the sign.
    bool expected = errno == 0 && *end == 0 && v >= -2000000000 && v <= 2000000000;
    ASSERT_EQ(c->isValidString(string(t.c_str())), expected) << "'" << t << "'";
    char shown[16];
    snprintf(shown, sizeof shown, "%d", (int32_t)v);
    if (expected) {
      int32_t r = 0;
      c->fromString(&r, string(t.c_str()));
      ASSERT_EQ(r, (int32_t)v);
      // Showing gives the plain form whatever was typed: "+007" reads as 7 and shows as "7".
      ASSERT_EQ(show(c.get(), r), shown);
    }
  }
}

TEST(ConvertorsAgainstGlibc, RealNumbersArePrintfG) {
  std::mt19937_64 rng(4);
  Ptr<IConvertor> real(newRealNumberConvertor()), dbl(newDoubleNumberConvertor());
  for (int i = 0; i < 5000; ++i) {
    // Random bits reach every exponent, and so very small, very large and negative numbers that a
    // uniform draw would hardly give.
    uint64_t bits = rng();
    double d;
    memcpy(&d, &bits, sizeof d);
    // NaN is left out, and so is MISSING_VALUE, which the real number convertor shows as an empty
    // text where printf would print a number.
    if (std::isnan(d) || d == MISSING_VALUE) continue;
    char g[64], g10[64];
    snprintf(g, sizeof g, "%G", d);
    snprintf(g10, sizeof g10, "%.10g", d);
    ASSERT_EQ(show(real.get(), d), g);
    ASSERT_EQ(show(dbl.get(), d), g10);
    // What %.10g shows reads back to the same %.10g text.
    double back = 0;
    // Ten digits are fewer than the 17 a double can need, so back may differ from d. That is why
    // the texts are compared and not the numbers.
    dbl->fromString(&back, string(g10));
    char again[64];
    snprintf(again, sizeof again, "%.10g", back);
    ASSERT_STREQ(again, g10);
  }
}

TEST(ConvertorsAgainstGlibc, Ipv4TextsAgreeWithInet) {
  std::mt19937 rng(5);
  Ptr<IConvertor> c(newIpAddressConvertor(true));
  for (int i = 0; i < 20000; ++i) {
    uint32_t a = rng();
    in_addr in;
    // The convertor's number has the byte layout of s_addr, first part of the address at the
    // lowest memory address, so it passes over without htonl.
    in.s_addr = a;
    ASSERT_EQ(show(c.get(), a), inet_ntoa(in));
  }
  // Where every part is at most 255, the lenient reading is inet_aton's.
  for (int i = 0; i < 20000; ++i) {
    std::string t = randomText(rng, "0123456789.x", 16);
    in_addr in;
    bool glibc = inet_aton(t.c_str(), &in) != 0;
    // inet_aton lets the last part fill all the bytes that remain, so "10.256" is 10.0.1.0. Texts
    // with a part above 255 are kept out of the check that we accept what it accepts.
    bool partsSmall = true;
    {
      std::string part;
      std::istringstream parts(t);
      while (std::getline(parts, part, '.')) {
        errno = 0;
        char* end;
        // Base 0 takes 0x as hexadecimal and a leading 0 as octal, the way inet_aton reads its
        // parts.
        unsigned long v = strtoul(part.c_str(), &end, 0);
        if (v > 255) partsSmall = false;
      }
    }
    bool ours = c->isValidString(string(t.c_str()));
    // This direction has no exceptions: what the convertor accepts, inet_aton must accept and read
    // as the same address.
    if (ours) {
      ASSERT_TRUE(glibc) << t;
      uint32_t r = 0;
      c->fromString(&r, string(t.c_str()));
      ASSERT_EQ(r, in.s_addr) << t;
    } else if (glibc && partsSmall && t.find(' ') == std::string::npos && t.back() != '.') {
      ADD_FAILURE() << "inet_aton accepts '" << t << "'";
    }
  }
}

TEST(ConvertorsAgainstPython, AddressesAgreeWithIpaddress) {
  std::mt19937 rng(6);
  Ptr<IConvertor> v6(newIpv6AddressConvertor()), net(newNetworkAddressConvertor(true, true)),
      mask(newNetmaskConvertor(true));
  std::string input;
  std::vector<IPv6Address> addresses;
  for (int i = 0; i < 2000; ++i) {
    IPv6Address a;
    for (int j = 0; j < 16; ++j) a.bytes[j] = (uint8_t)rng();
    // Runs of zero words, where the compressed form has choices to make.
    for (int j = 0; j < 8; ++j)
      if (rng() % 3 == 0) a.bytes[2 * j] = a.bytes[2 * j + 1] = 0;
    if (i % 50 == 0) memset(a.bytes, 0, 10), a.bytes[10] = a.bytes[11] = 0xFF;  // v4-mapped
    addresses.push_back(a);
    char hex[40];
    // Two digits and a NUL are written at a time, and the next pair overwrites that NUL. The last
    // one ends the 32 digits.
    for (int j = 0; j < 16; ++j) snprintf(hex + 2 * j, 3, "%02x", a.bytes[j]);
    input += std::string(hex) + "\n";
  }
  std::string out = run(
      "python3 -c 'import sys, ipaddress\n"
      "for l in sys.stdin:\n"
      "  print(ipaddress.IPv6Address(bytes.fromhex(l.strip())).compressed)'",
      input);
  std::vector<std::string> expected = lines(out);
  // Results are matched to addresses by position, so a missing line has to stop the test here.
  ASSERT_EQ(expected.size(), addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::string ours = show(v6.get(), addresses[i]);
    std::string theirs = expected[i];
    // Python writes a v4-mapped address in hex words; compare such values by reading both.
    if (ours.find('.') != std::string::npos) {
      IPv6Address back;
      ASSERT_TRUE(back.parse(theirs.c_str(), (uint32_t)theirs.size(), false)) << theirs;
      EXPECT_EQ(back, addresses[i]) << ours << " " << theirs;
      continue;
    }
    EXPECT_EQ(ours, theirs);
    IPv6Address back;
    v6->fromString(&back, string(theirs.c_str()));
    EXPECT_EQ(back, addresses[i]) << theirs;
  }

  // Networks: "a.b.c.d/len" with the address inside the mask is what ipaddress calls a
  // network (strict); the prefix length of a mask is its netmask's.
  std::string nets;
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    uint32_t len = rng() % 33;
    uint32_t a = rng();
    // Half of the addresses lose their host bits and become proper networks. Length 0 is handled
    // apart, because shifting a 32-bit number by 32 is undefined; 24 gives 0xFFFFFF00, turned into
    // network order.
    if (rng() % 2) a &= len ? htonl(0xFFFFFFFFu << (32 - len)) : 0;
    in_addr in;
    in.s_addr = a;
    std::string t = std::string(inet_ntoa(in)) + "/" + std::to_string(len);
    texts.push_back(t);
    nets += t + "\n";
  }
  out = run(
      "python3 -c 'import sys, ipaddress\n"
      "for l in sys.stdin:\n"
      "  try:\n"
      "    n = ipaddress.IPv4Network(l.strip()); print(\"ok\", n.netmask, n.prefixlen)\n"
      "  except ValueError: print(\"no\")'",
      nets);
  expected = lines(out);
  ASSERT_EQ(expected.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    // IPv4Network raises ValueError when host bits are set, and the script prints "no" for it.
    bool ok = expected[i].rfind("ok", 0) == 0;
    ASSERT_EQ(net->isValidString(string(texts[i].c_str())), ok) << texts[i];
    if (!ok) continue;
    // Two adjacent 32-bit words, address first, are what the network convertor fills in.
    struct {
      uint32_t address, mask;
    } value;
    net->fromString(&value, string(texts[i].c_str()));
    EXPECT_EQ(show(net.get(), value), texts[i]);
    std::istringstream fields(expected[i]);
    std::string word, netmask, length;
    fields >> word >> netmask >> length;
    EXPECT_EQ(show(mask.get(), value.mask), length);
    uint32_t m = 0;
    mask->fromString(&m, string(netmask.c_str()));
    EXPECT_EQ(m, value.mask) << netmask;
  }
}

TEST(ConvertorsAgainstGlibc, DatesAgreeWithTimegmAndDate) {
  std::mt19937 rng(7);
  Ptr<IConvertor> c(newUtcDateConvertor());
  for (int i = 0; i < 20000; ++i) {
    struct tm t = {};
    t.tm_year = 70 + (int)(rng() % 136);
    t.tm_mon = (int)(rng() % 12);
    // Days stop at 28, so every month and year drawn makes a real date.
    t.tm_mday = 1 + (int)(rng() % 28);
    t.tm_hour = (int)(rng() % 24);
    t.tm_min = (int)(rng() % 60);
    t.tm_sec = (int)(rng() % 60);
    time_t expected = timegm(&t);
    if (expected > 0xFFFFFFFFll) continue;
    char text[64];
    // The fields have no leading zeros, so the reader is tried with texts such as "1/5/1970
    // 3:4:5".
    snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min,
             t.tm_sec);
    ASSERT_TRUE(c->isValidString(string(text))) << text;
    uint32_t v = 0;
    c->fromString(&v, string(text));
    ASSERT_EQ(v, (uint32_t)expected) << text;
    char shown[64];
    strftime(shown, sizeof shown, "%b/%d/%Y %H:%M:%S", &t);
    ASSERT_EQ(show(c.get(), v), shown);
  }
  // And the shown form against date(1) for a few values.
  std::string input;
  // Among these are Feb 29 of 2000, both sides of the signed 32-bit limit, the first second of
  // 2100 and the largest 32-bit value.
  std::vector<uint32_t> values = {0, 1, 951782400, 1608892200, 2147483647, 2147483648u, 4102444800u, 4294967295u};
  for (int i = 0; i < 24; ++i) values.push_back(rng());
  std::string script;
  // The commands end up inside the double quotes of sh -c, so the format is put in single quotes.
  // LC_ALL=C keeps the month names English.
  for (uint32_t v : values) script += "LC_ALL=C date -u -d @" + std::to_string(v) + " '+%b/%d/%Y %H:%M:%S'; ";
  std::vector<std::string> expected = lines(run("sh -c \"" + script + "\"", ""));
  ASSERT_EQ(expected.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(show(c.get(), values[i]), expected[i]);
    uint32_t back = 0;
    c->fromString(&back, string(expected[i].c_str()));
    if (values[i] < 4291747200u) EXPECT_EQ(back, values[i]) << expected[i];  // 2106 is past the reader's years
  }
}
