// The text readers: the documented examples as tables, the refusals (overflow, negative
// values, impossible dates, malformed escapes) and round trips through the printers.
#include "base/format.h"
#include "base/parse.h"
#include "base/sizetext.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <random>
#include <string>
#include <vector>

namespace parse_test {

namespace {
std::string S(const string& s) { return std::string(s.data(), s.length()); }
// The length is passed explicitly, so texts with embedded zero bytes arrive whole; a plain C
// string would end at the first one.
strview V(const std::string& s) { return strview(s.data(), (uint32_t)s.size()); }
std::vector<uint8_t> B(const vector<uint8_t>& v) { return std::vector<uint8_t>(v.begin(), v.end()); }
}  // namespace

TEST(ParseNumbers, U64) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t value;
  } cases[] = {
      {"00", true, 0},   {"0", true, 0},    {"", false, 0},    {"x", false, 0},    {"12abc", true, 12},
      {" 7", true, 7},   {"+7", true, 7},   {"-5", false, 0},  {"0abc", false, 0}, {" 0", false, 0},
      {"18446744073709551615", true, UINT64_MAX}, {"18446744073709551616", false, 0},
  };
  for (const Case& c : cases) {
    // 99 is a marker that no row expects as a value: still finding it after a refusal shows that
    // the reader left its output alone. The tables below use it the same way.
    uint64_t v = 99;
    // Trailing text is tolerated after a nonzero number, as in "12abc", but a zero is accepted
    // from "0" and "00" and refused from "0abc" and " 0".
    EXPECT_EQ(parseU64(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
  }
}

TEST(ParseNumbers, CountSuffix) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"5", true, 5},         {"5k", true, 5000},     {"5K", true, 5000},  {"2m", true, 2000000}, {"2M", true, 2000000},
      {"5KB", false, 0},      {"5 K", false, 0},      {"x", false, 0},     {"4294967295", true, 4294967295u},
      {"4294968k", false, 0}, {"5000M", false, 0},    {"4294967296", false, 0}, {"-1", false, 0},
      {"", true, 0},          {"K", true, 0},         {"4294967k", true, 4294967000u},
  };
  for (const Case& c : cases) {
    uint32_t v = 99;
    // The limit applies after scaling: "4294967k" gives 4294967000 and fits, while "4294968k"
    // would give 4294968000, above 4294967295. A missing number counts as zero, so both "" and "K"
    // succeed, but nothing may follow the suffix.
    EXPECT_EQ(parseCountSuffix(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
  }
  // Every count text reads back.
  std::mt19937 rng(1);
  for (int i = 0; i < 5000; ++i) {
    // Evenly drawn numbers would seldom be multiples of 1000, so a quarter of the draws are built
    // from millions and half of the rest from thousands. Products beyond 32 bits are cut, for
    // example 4999 million to 704032704, which is still a valid count to print and read back.
    uint32_t n = rng() % 4 == 0 ? (rng() % 5000) * 1000000 : rng() % 2 ? (rng() % 100000) * 1000 : rng();
    uint32_t back = 0;
    EXPECT_TRUE(parseCountSuffix(formatCount(n), back));
    EXPECT_EQ(back, n);
  }
}

TEST(ParseNumbers, UnsignedBase) {
  EXPECT_EQ(parseUnsignedBase("ff", 16), 255u);
  // Base 0 takes the base from the prefix, here 0x for 16.
  EXPECT_EQ(parseUnsignedBase("0x10", 0), 16u);
  EXPECT_EQ(parseUnsignedBase("12z", 10), 12u);
  // No digits give 0, which the result alone can't tell from a real "0".
  EXPECT_EQ(parseUnsignedBase("z", 10), 0u);
  // Beyond 32 bits the limit, in every build (a 64-bit strtoul cut to 32 bits wraps around).
  struct Case {
    const char* text;
    uint32_t base, value;
  } cases[] = {{"4294967295", 10, 0xFFFFFFFF}, {"4294967296", 10, 0xFFFFFFFF}, {"4294967297", 10, 0xFFFFFFFF},
               {"99999999999999999999", 10, 0xFFFFFFFF}, {"1ffffffff", 16, 0xFFFFFFFF}, {"-1", 10, 0xFFFFFFFF},
               {"-4294967295", 10, 1}, {"-4294967296", 10, 0xFFFFFFFF}, {"-99999999999", 10, 0xFFFFFFFF}};
  // A minus sign negates modulo 2^32 if the digits themselves fit: "-4294967295" becomes 2^32 -
  // 4294967295 = 1. With "-4294967296" the digits are already too large, so the limit is returned
  // without negation.
  for (const Case& c : cases) EXPECT_EQ(parseUnsignedBase(c.text, c.base), c.value) << c.text;
}

// strtol and strtoul as the program's runtime has them (a 32-bit long), alike in every build.
TEST(ParseNumbers, Conversions32Bits) {
  struct Case {
    const char* text;
    int32_t signedValue;
    uint32_t unsignedValue;
    // Characters consumed, counting blanks and sign: 4 for " +12x". Digits past the limit are
    // consumed as well, and without any number the end pointer goes back to the start of the text.
    size_t used;
  } cases[] = {
      {"2147483647", INT32_MAX, 2147483647u, 10},   {"2147483648", INT32_MAX, 2147483648u, 10},
      {"-2147483648", INT32_MIN, 2147483648u, 11},  {"-2147483649", INT32_MIN, 2147483647u, 11},
      {"3000000000", INT32_MAX, 3000000000u, 10},   {"4294967296", INT32_MAX, 0xFFFFFFFFu, 10},
      {"-4294967297", INT32_MIN, 0xFFFFFFFFu, 11},  {" +12x", 12, 12u, 4},
      {"x", 0, 0u, 0},                              {"99999999999999999999", INT32_MAX, 0xFFFFFFFFu, 20},
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(strtol32(c.text, &end, 10), c.signedValue) << c.text;
    EXPECT_EQ((size_t)(end - c.text), c.used) << c.text;
    // The same text may be out of range for one function and fit the other: "3000000000" stops at
    // INT32_MAX when signed but is exact when unsigned. "-2147483649" gives INT32_MIN and 2^32 -
    // 2147483649 = 2147483647.
    EXPECT_EQ(strtoul32(c.text, &end, 10), c.unsignedValue) << c.text;
    EXPECT_EQ((size_t)(end - c.text), c.used) << c.text;
  }
}

TEST(ParseNumbers, Ranges) {
  struct Case {
    const char* text;
    uint32_t base;
    bool ok;
    uint32_t first, last;
  } cases[] = {
      {"5", 10, true, 5, 5},          {"5-9", 10, true, 5, 9},    {"a-ff", 16, true, 10, 255}, {"9-5", 10, true, 9, 5},
      {"5-", 10, false, 0, 0},        {"-5", 10, false, 0, 0},    {"5x-9", 10, false, 0, 0},   {"5-9x", 10, false, 0, 0},
      {"", 10, false, 0, 0},          {"5--9", 10, false, 0, 0},  {"4294967296", 10, false, 0, 0},
      {"0-4294967295", 10, true, 0, 4294967295u},
  };
  for (const Case& c : cases) {
    U32Range r = {77, 77};
    // The bounds are not put in order: "9-5" succeeds with first 9 and last 5, so a caller that
    // needs an ascending range must check for itself. A single number sets both bounds.
    EXPECT_EQ(parseRange(c.text, c.base, r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r.first, c.first) << c.text;
      EXPECT_EQ(r.last, c.last) << c.text;
    } else {
      EXPECT_EQ(r.first, 77u) << c.text;
    }
  }
  std::mt19937 rng(2);
  for (int i = 0; i < 2000; ++i) {
    U32Range r = {(uint32_t)rng(), rng() % 3 ? (uint32_t)rng() : 0u}, back = {0, 0};
    // Two independent draws would hardly ever be equal, so single-number ranges are made on
    // purpose.
    if (rng() % 2) r.last = r.first;
    uint32_t base = rng() % 2 ? 16 : 10;
    ASSERT_TRUE(parseRange(formatIdRange(r, base), base, back));
    EXPECT_EQ(back.first, r.first);
    EXPECT_EQ(back.last, r.last);
  }
}

TEST(ParseNumbers, ObjectIds) {
  uint32_t v = 5;
  // The word "badid" is a successful parse of 0xFFFFFFFF, the same value that a failure stores.
  // The return value is what separates the two.
  EXPECT_TRUE(parseObjectId("badid", v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_TRUE(parseObjectId("17", v));
  EXPECT_EQ(v, 17u);
  EXPECT_TRUE(parseObjectId("17 (x)", v));
  EXPECT_EQ(v, 17u);
  EXPECT_FALSE(parseObjectId("x", v));
  EXPECT_EQ(v, 0xFFFFFFFFu);  // a failure leaves "no object"
  // Reset so that the check below sees a value written by this call and not the one left by the
  // previous failure.
  v = 5;
  EXPECT_FALSE(parseObjectId("4294967296", v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  v = 5;
  EXPECT_FALSE(parseObjectId("-1", v));
  EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST(ParseNumbers, Doubles) {
  double d = 0;
  EXPECT_TRUE(parseDouble("1.5E+06", d));
  EXPECT_EQ(d, 1.5e6);
  EXPECT_TRUE(parseDouble("2.5 x", d));
  EXPECT_EQ(d, 2.5);
  EXPECT_FALSE(parseDouble("x", d));
  EXPECT_FALSE(parseDouble("", d));
  EXPECT_TRUE(parseDoubleLg("-3e-2", d));
  EXPECT_EQ(d, -0.03);
  EXPECT_FALSE(parseDoubleLg("", d));
  std::mt19937_64 rng(4);
  for (int i = 0; i < 5000; ++i) {
    // Random bit patterns reach very large and very small exponents, which evenly drawn values
    // would miss.
    uint64_t bits = rng();
    double x;
    memcpy(&x, &bits, 8);
    // NaN differs from itself, so the final comparison could not hold for it.
    if (x != x || x == DBL_MAX) continue;
    double back;
    ASSERT_TRUE(parseDoubleLg(formatDouble(x), back));
    // The expected value comes from the printed text and not from x, so digits dropped in printing
    // do not count as a reading error.
    EXPECT_EQ(back, strtod(formatDouble(x).c_str(), nullptr));
  }
}

TEST(ParseNumbers, ScaledInt) {
  struct Case {
    const char* text;
    uint32_t scale;
    bool ok;
    int32_t value;
  } cases[] = {
      {"1.2345", 1000, true, 1234}, {"1.", 1000, true, 1000},     {"-1.5", 1000, true, -1500},  {"1,5", 1000, false, 0},
      {"2.5", 1, false, 0},         {"-0.5", 1000, true, -500},   {"0.5", 1000, true, 500},     {"12", 100, true, 1200},
      {".5", 1000, true, 500},      {"-.5", 1000, false, 0},      {"1.2x", 1000, false, 0},     {"1.2345x", 1000, false, 0},
      {"2147483", 1000, true, 2147483000}, {"2147484", 1000, false, 0}, {"-2147483.648", 1000, true, INT32_MIN},
      {"2147483.648", 1000, false, 0},     {"99999999999", 1, false, 0}, {"", 1000, true, 0}, {"7", 1, true, 7},
  };
  for (const Case& c : cases) {
    int32_t v = 99;
    // Surplus fraction digits are cut off, not rounded: at scale 1000 "1.2345" gives 1 * 1000 +
    // 234 = 1234. They must still be digits, so "1.2345x" fails. Scale 1 leaves no room for a
    // fraction and "2.5" is refused.
    EXPECT_EQ(parseScaledInt(c.text, v, c.scale), c.ok) << c.text;
    // The range is that of the scaled result and is not symmetric: "-2147483.648" gives exactly
    // INT32_MIN, while the same text without the sign is one above INT32_MAX.
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
  }
  // formatFraction's texts read back, the sign included.
  std::mt19937 rng(6);
  const uint32_t divisors[] = {10, 100, 1000};
  for (int i = 0; i < 5000; ++i) {
    // The random shift spreads the values over all magnitudes; without it nearly all would have
    // nine or ten digits.
    int32_t v = (int32_t)(rng() >> (rng() % 32));
    // Negated as unsigned because negating INT32_MIN as a signed number overflows.
    if (rng() % 2) v = (int32_t)(0u - (uint32_t)v);
    uint32_t d = divisors[rng() % 3];
    int32_t back = 0;
    ASSERT_TRUE(parseScaledInt(formatFraction(v, d), back, d)) << S(formatFraction(v, d));
    EXPECT_EQ(back, v) << S(formatFraction(v, d));
  }
}

TEST(ParseTimes, DateTime) {
  int64_t t = 0;
  // The month comes first and the time is taken as UTC: March 5 starts at 1709596800, and 14:07:09
  // adds 50829 seconds.
  EXPECT_TRUE(parseDateTime("3/5/2024 14:07:09", t));
  EXPECT_EQ(t, 1709647629);
  EXPECT_TRUE(parseDateTime("1/1/1970 0:0:0", t));
  EXPECT_EQ(t, 0);
  // The last accepted second; 2105 is the last year that fits whole into an unsigned 32-bit count
  // of seconds.
  EXPECT_TRUE(parseDateTime("12/31/2105 23:59:59", t));
  EXPECT_EQ(t, 4291747199ll);
  // 2000 is a leap year because 400 divides it, whereas 2100 in the list below is not.
  EXPECT_TRUE(parseDateTime("2/29/2000 12:00:00", t));
  EXPECT_EQ(t, 951825600);
  const char* bad[] = {"0/5/2024 1:2:3",  "13/5/2024 1:2:3", "2/30/2024 1:2:3", "2/29/2023 1:2:3", "2/29/2100 0:0:0",
                      "3/0/2024 1:2:3",  "3/5/1969 1:2:3",  "3/5/2106 1:2:3",  "3/5/24 1:2:3",    "3/5/2024 24:0:0",
                      "3/5/2024 1:60:0", "3/5/2024 1:2:60", "3/5/2024 1:2",    "",                "-1/5/2024 1:2:3",
                      // fields beyond 32 bits (2^32 + 1, + 5, + 2024) are out of range, not wrapped around
                      "4294967297/5/2024 1:2:3", "3/4294967301/2024 1:2:3", "3/5/4294969320 1:2:3",
                      "3/5/2024 4294967297:2:3"};
  for (const char* b : bad) {
    int64_t v = 77;
    EXPECT_FALSE(parseDateTime(b, v)) << b;
    EXPECT_EQ(v, 77) << b;
  }
}

TEST(ParseTimes, TimeTicks) {
  uint32_t v = 0;
  EXPECT_TRUE(parseTimeTicks("1d 00:00:00.01", v));
  // The unit is a hundredth of a second, so a day is 8640000 ticks.
  EXPECT_EQ(v, 8640001u);
  EXPECT_TRUE(parseTimeTicks("00:00:59.00", v));
  EXPECT_EQ(v, 5900u);
  EXPECT_TRUE(parseTimeTicks("25:61:61.99", v));  // fields are not range-checked
  EXPECT_EQ(v, 25u * 360000 + 61 * 6000 + 61 * 100 + 99);
  EXPECT_FALSE(parseTimeTicks("00:00:59", v));
  // 497 days are 4294080000 ticks and the time of day adds 887296, which makes exactly 2^32.
  EXPECT_FALSE(parseTimeTicks("497d 02:27:52.96", v));  // one past the largest u32
  EXPECT_FALSE(parseTimeTicks("4294967297d 00:00:00.00", v));  // 2^32 + 1 days, not one
  // This is 2^64 + 1 days, which would wrap to one day even in 64-bit arithmetic.
  EXPECT_FALSE(parseTimeTicks("18446744073709551617d 00:00:00.00", v));
  EXPECT_TRUE(parseTimeTicks("497d 02:27:52.95", v));
  EXPECT_EQ(v, 4294967295u);
  std::mt19937 rng(8);
  for (int i = 0; i < 5000; ++i) {
    // The shift by 0 to 31 bits yields short times without a day part as well as long ones.
    uint32_t n = rng() >> (rng() % 32), back = 0;
    ASSERT_TRUE(parseTimeTicks(formatTimeTicks(n), back)) << S(formatTimeTicks(n));
    EXPECT_EQ(back, n);
  }
}

TEST(ParseTimes, Intervals) {
  struct Case {
    const char* text;
    uint32_t multiplier;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"1d 01:00:00", 1, true, 90000}, {"90", 1, true, 90},        {"2d 1", 1, true, 172801}, {"1:60:00", 1, false, 0},
      {"1:2", 1, false, 0},            {"1:2:3:4", 1, false, 0},   {"::", 1, true, 0},        {"100:59:59", 1, true, 363599},
      {"1:2:3", 1000, true, 3723000},  {"x", 1, false, 0},         {"", 1, false, 0},         {"1d", 1, false, 0},
      {"xd 5", 1, false, 0},           {"1d 1d 5", 1, false, 0},   {"1.5", 1, false, 0},      {"4294967295", 1, true, 4294967295u},
      {"4294967296", 1, false, 0},     {"49711d 0", 1, false, 0},  {"4294968", 1000, false, 0}, {"1: 2:3", 1, false, 0},
      {"24:00:00", 1, true, 86400},    {"0:0:59", 10, true, 590},
  };
  for (const Case& c : cases) {
    uint32_t v = 99;
    // A time is either a bare count of seconds or all three fields, optionally after a day count:
    // "2d 1" is 172801 and "1:2" is refused. Minutes stop at 59 but hours may exceed 23, so
    // "100:59:59" gives 363599. Empty fields count as zero, as in "::".
    EXPECT_EQ(parseInterval(c.text, c.multiplier, v), c.ok) << c.text;
    // The multiplier is part of the range check: 4294968 seconds fit by themselves but not times
    // 1000. Days are checked too, since 49711 * 86400 = 4295030400 is above the limit.
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
  }
  std::mt19937 rng(9);
  for (int i = 0; i < 5000; ++i) {
    uint32_t n = rng() >> (rng() % 32), back = 0;
    ASSERT_TRUE(parseInterval(formatInterval(n, 1), 1, back)) << S(formatInterval(n, 1));
    EXPECT_EQ(back, n);
  }
}

TEST(ParseBytes, Hex) {
  vector<uint8_t> out;
  EXPECT_TRUE(hexToBytes("a1B2", out));
  EXPECT_EQ(B(out), (std::vector<uint8_t>{0xA1, 0xB2}));
  EXPECT_EQ(S(bytesToHex(out)), "A1B2");
  EXPECT_FALSE(hexToBytes("a1B", out));
  // A refusal empties the output, so the two bytes from the earlier success are gone. The colon
  // form below leaves its output as it was.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(hexToBytes("a1g2", out));
  EXPECT_TRUE(out.empty());
  // Empty text is a success with no bytes here, but a refusal in the colon form.
  EXPECT_TRUE(hexToBytes("", out));
  EXPECT_TRUE(out.empty());

  EXPECT_TRUE(hexColonsToBytes("0a:1B:ff", out));
  EXPECT_EQ(B(out), (std::vector<uint8_t>{0x0A, 0x1B, 0xFF}));
  // Each group needs exactly two digits, with one colon between groups and none at either end.
  const char* bad[] = {"", "0a:", "0a::1b", "a:1b", "0a1b", "0a:1g", ":0a", "0a:1b:"};
  for (const char* b : bad) {
    vector<uint8_t> keep{1};
    EXPECT_FALSE(hexColonsToBytes(b, keep)) << b;
    EXPECT_EQ(keep.size(), 1u) << b;
  }
}

TEST(ParseBytes, Mac) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"", true, {0, 0, 0, 0, 0, 0}},
      {"aabbccddeeff", true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {"a:b:c:d:e:f", true, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF}},
      {"00:11:22:33:44:55:", true, {0, 0x11, 0x22, 0x33, 0x44, 0x55}},
      {"00 11 22 33 44 55", true, {0, 0x11, 0x22, 0x33, 0x44, 0x55}},
      {"  ", true, {0, 0, 0, 0, 0, 0}},
      {"00:11:22:33:44", false, {}},
      {"00::11:22:33:44:55", false, {}},
      {":00:11:22:33:44:55", false, {}},
      {"00:11:22:33:44:55:66", false, {}},
      {"00-11-22-33-44-55", false, {}},
      {"0g:11:22:33:44:55", false, {}},
  };
  for (const Case& c : cases) {
    // The single byte is a marker: a refusal must leave it, and a success must replace it instead
    // of appending six more.
    vector<uint8_t> out{9};
    // Empty or blank text stands for six zero bytes. Groups may have one digit, and one separator
    // may trail, but a leading or doubled separator, a dash, or a count of groups other than six
    // is refused.
    EXPECT_EQ(parseMac(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(B(out), c.bytes) << c.text;
    } else {
      EXPECT_EQ(out.size(), 1u) << c.text;
    }
  }
}

TEST(ParseBytes, UnescapeC) {
  struct Case {
    std::string text;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"\\x41\\n", true, "A\n"},
      {"\\x4", false, ""},
      {"\\012", true, std::string("\0" "12", 3)},
      {"\\101", true, "A"},
      {"\\277", true, "\xbf"},
      {"\\377", false, ""},
      {"\\18", false, ""},
      {"\\1", false, ""},
      {"\\q", false, ""},
      {"abc\\", false, ""},
      {"\\a\\b\\f\\n\\r\\t\\v\\\\", true, "\a\b\f\n\r\t\v\\"},
      {"plain", true, "plain"},
      {"\\t\\x01", true, "\t\x01"},
  };
  for (const Case& c : cases) {
    string out("keep");
    // A backslash with 0 is a complete escape, so "\012" yields a zero byte followed by the
    // characters 1 and 2. Other octal escapes need three digits: "\101" is 64 + 1 = 65, the letter
    // A, and "\277" is 191, while "\377" is refused.
    EXPECT_EQ(unescapeC(V(c.text), out), c.ok) << c.text;
    EXPECT_EQ(S(out), c.ok ? c.bytes : "keep") << c.text;
  }
  // Every byte string reads back from its escaped text.
  std::mt19937 rng(10);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    // A third of the characters come from 0, backslash, 1, 2 and x. Right after an escaped byte
    // these could be misread as a continuation of its escape.
    for (int n = rng() % 20; n > 0; --n) bytes.push_back((char)(rng() % 3 ? rng() % 256 : "0\\12x"[rng() % 5]));
    string out;
    ASSERT_TRUE(unescapeC(escapeC(V(bytes)), out));
    EXPECT_EQ(S(out), bytes);
  }
}

TEST(ParseBytes, UnescapeText) {
  string out;
  // Here a backslash is followed by two hex digits or by another backslash: \0a is a newline and
  // \7F is byte 127. This differs from unescapeC, where \0 is complete by itself.
  EXPECT_TRUE(unescapeText("a\\\\b\\0a\\7F", out));
  EXPECT_EQ(S(out), "a\\b\n\x7f");
  EXPECT_FALSE(unescapeText("\\q1", out));
  EXPECT_FALSE(unescapeText("\\4", out));
  EXPECT_FALSE(unescapeText("\\", out));
  EXPECT_FALSE(unescapeText("\\ 4", out));
  EXPECT_TRUE(unescapeText("&lt;", out));
  EXPECT_EQ(S(out), "&lt;");
  // escapeXml's backslash forms read back (entities are the XML layer's).
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    for (int n = rng() % 20; n > 0; --n) {
      char c = (char)(rng() % 256);
      // Left out because escapeXml writes these three as entities, which unescapeText passes
      // through unchanged.
      if (c != '<' && c != '>' && c != '&') bytes.push_back(c);
    }
    ASSERT_TRUE(unescapeText(escapeXml(V(bytes)), out));
    EXPECT_EQ(S(out), bytes);
  }
}

TEST(ParseBytes, SplitRecords) {
  // Each record is a four-byte length, lowest byte first, followed by that many bytes: 6 + 4 + 7 =
  // 17 in total, the middle record being empty.
  std::string blob("\x02\x00\x00\x00hi\x00\x00\x00\x00\x03\x00\x00\x00xyz", 17);
  vector<string> out;
  // An old element shows that the split replaces the contents of the vector and does not append to
  // it.
  out.push_back(string("old"));
  splitRecords(V(blob), out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(S(out[0]), "hi");
  EXPECT_EQ(S(out[1]), "");
  EXPECT_EQ(S(out[2]), "xyz");
  // A record running past the end stops the split silently.
  std::string cut = blob.substr(0, 16);
  // The third record announces three bytes and two are left, so it is dropped whole; the two
  // complete ones before it stay.
  splitRecords(V(cut), out);
  EXPECT_EQ(out.size(), 2u);
  // The second length is 2^32 - 1. Added to the offset 9 in 32 bits it would wrap to 8 and look as
  // if it were inside the text, so the length must be compared with the bytes that remain.
  std::string huge("\x01\x00\x00\x00" "a" "\xff\xff\xff\xff" "b", 10);
  splitRecords(V(huge), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(S(out[0]), "a");
  splitRecords(strview(), out);
  EXPECT_TRUE(out.empty());
}

}  // namespace parse_test
