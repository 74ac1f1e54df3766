// Number, clock, byte and escape texts: the documented examples as tables, and the printf
// formats against the C library on generated values.
#include "base/format.h"
#include "base/timeutil.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstring>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <random>
#include <string>

namespace format_test {

namespace {
// Copies by length, so a zero byte inside the text survives into the comparison.
std::string S(const string& s) { return std::string(s.data(), s.length()); }
// The attribute makes the compiler check each argument against the format. It stands on a separate
// declaration because GCC does not take it after the declarator of a definition.
std::string printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printfText(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}
}  // namespace

TEST(NumberText, Basics) {
  EXPECT_EQ(S(formatInt(-42)), "-42");
  EXPECT_EQ(S(formatInt(INT32_MIN)), "-2147483648");
  EXPECT_EQ(S(formatU64(0)), "0");
  EXPECT_EQ(S(formatU64(UINT64_MAX)), "18446744073709551615");
  EXPECT_EQ(S(formatDouble(0.1)), "0.1");
  // Ten significant digits, which is also what the generated comparison with "%.10g" expects.
  EXPECT_EQ(S(formatDouble(1.0 / 3)), "0.3333333333");
  EXPECT_EQ(S(formatReal(1500000)), "1.5E+06");
  // DBL_MAX alone gives an empty text; its negative is formatted like other numbers.
  EXPECT_EQ(S(formatReal(DBL_MAX)), "");
  EXPECT_EQ(S(formatReal(-DBL_MAX)), "-1.79769E+308");
  EXPECT_EQ(S(formatYesNo(true)), "yes");
  EXPECT_EQ(S(formatYesNo(false)), "no");
}

TEST(NumberText, DecimalText) {
  EXPECT_EQ(S(formatUnsigned(false, 0)), "0");
  // Sign and magnitude are separate arguments, so a zero can carry a minus.
  EXPECT_EQ(S(formatUnsigned(true, 0)), "-0");
  EXPECT_EQ(S(formatUnsigned(true, 12)), "-12");
  EXPECT_EQ(S(decimalText(INT32_MIN)), "-2147483648");
  // The casts here and below choose the overload by width and signedness.
  EXPECT_EQ(S(decimalText((uint32_t)UINT32_MAX)), "4294967295");
  EXPECT_EQ(S(decimalText(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(S(decimalText((uint64_t)UINT64_MAX)), "18446744073709551615");
  EXPECT_EQ(S(decimalText((int32_t)0)), "0");
}

TEST(NumberText, Bases) {
  // Base 3 is not converted: 7 would be "21" there, but the decimal "7" is expected.
  struct Case {
    uint32_t value, base;
    const char* text;
  } cases[] = {
      {5, 2, "101"},   {0, 2, "0"},      {255, 16, "ff"}, {0xFFFFFFFF, 2, "11111111111111111111111111111111"},
      {8, 8, "10"},    {1, 2, "1"},      {255, 10, "255"}, {7, 3, "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatBase(c.value, c.base)), c.text) << c.value << " base " << c.base;
}

TEST(NumberText, IdRanges) {
  EXPECT_EQ(S(formatIdRange(10, 10, 16)), "a");
  EXPECT_EQ(S(formatIdRange(10, 255, 16)), "a-ff");
  EXPECT_EQ(S(formatIdRange(10, 10, 10)), "10");
  EXPECT_EQ(S(formatIdRange(1, 4094, 10)), "1-4094");
  // The overload taking a range must agree with the two-number form; base 0 gives decimal here.
  EXPECT_EQ(S(formatIdRange(U32Range{3, 5}, 0)), "3-5");
}

TEST(NumberText, Counts) {
  // A suffix appears only when nothing is lost. 2500000 is no whole number of millions but is 2500
  // thousands, hence "2500k"; 1500 stays as it is, and so does 0, although it divides evenly.
  struct Case {
    uint32_t n;
    const char* text;
  } cases[] = {{999, "999"},     {1000, "1k"},       {1500, "1500"}, {2000000, "2M"}, {2500000, "2500k"},
               {0, "0"},         {4294967295u, "4294967295"},        {4294000000u, "4294M"}, {1001000, "1001k"}};
  for (const Case& c : cases) EXPECT_EQ(S(formatCount(c.n)), c.text) << c.n;
}

TEST(NumberText, Grouped) {
  // At most two groups of three are split off the end. What remains in front stays together, so
  // 4294967295 begins with "4294" rather than "4 294".
  struct Case {
    uint32_t n;
    const char* text;
  } cases[] = {{999, "999"},       {1000, "1 000"},           {1234567, "1 234 567"},
               {12345678, "12 345 678"}, {4294967295u, "4294 967 295"}, {1000001, "1 000 001"}, {0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(S(formatGrouped(c.n)), c.text) << c.n;
  EXPECT_EQ(S(formatGrouped64(12345678901234ull)), "12345678 901 234");
  EXPECT_EQ(S(formatGrouped64(999)), "999");
  EXPECT_EQ(S(formatGrouped64(1000)), "1 000");
}

TEST(NumberText, Scaled) {
  // The prefix is chosen before rounding: 999.5 is below 1000 and gets no K, then three
  // significant digits turn it into "1E+03". Likewise 0.5 becomes 500 m, and 0 digits still print
  // one, giving "5E+02 m".
  struct Case {
    double x;
    int digits;
    const char* text;
  } cases[] = {
      {0.0015, 3, "1.5 m"}, {1500, 3, "1.5 K"},   {-2e9, 3, "-2 G"},      {12, 3, "12"},  {0, 3, "0"},
      {2.5e6, 6, "2.5 M"},  {7e12, 3, "7 T"},     {1234567, 6, "1.23457 M"}, {999.5, 3, "1E+03"},
      {DBL_MAX, 3, ""},     {0.5, 0, "5E+02 m"},  {1, 3, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatScaled(c.x, c.digits)), c.text) << c.x;
}

TEST(NumberText, Decimals) {
  EXPECT_EQ(S(formatDecimals(1234, 10)), ".4");
  EXPECT_EQ(S(formatDecimals(1234, 100)), ".34");
  // The remainder 5 is padded to the three digits of the divisor; without the zeros it would read
  // as .5.
  EXPECT_EQ(S(formatDecimals(1005, 1000)), ".005");
  EXPECT_EQ(S(formatDecimals(1, 4)), ".0.250000");  // a point, then "%f" of the quarter
  EXPECT_EQ(S(formatDecimals(7, 0)), "");
}

TEST(NumberText, Fractions) {
  // For -5 over 100 the whole part is 0 and has no sign, so the minus must come from the value
  // itself. The magnitude of INT32_MIN does not fit an int32_t. A zero divisor gives the plain
  // value.
  struct Case {
    int32_t value;
    uint32_t divisor;
    const char* text;
  } cases[] = {{1234, 100, "12.34"}, {-1234, 100, "-12.34"}, {5, 10, "0.5"},       {-5, 100, "-0.05"},
               {0, 1000, "0.000"},   {-1500, 1000, "-1.500"}, {INT32_MIN, 10, "-214748364.8"}, {7, 0, "7"}};
  for (const Case& c : cases) EXPECT_EQ(S(formatFraction(c.value, c.divisor)), c.text) << c.value;
}

TEST(NumberText, FormatString) {
  EXPECT_EQ(S(formatString("%s-%04d", "x", 7)), "x-0007");
  std::string longText(2000, 'a');
  // Longer results are cut at 1023 characters.
  EXPECT_EQ(formatString("%s", longText.c_str()).length(), 1023u);
}

// Against the C library's printf on generated values.
TEST(NumberText, AgainstPrintf) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    uint64_t r = rng();
    uint32_t u = (uint32_t)(r >> (rng() % 33));
    int32_t s = (int32_t)u;
    EXPECT_EQ(S(formatInt(s)), printfText("%d", s));
    EXPECT_EQ(S(decimalText(u)), printfText("%u", u));
    // Shifts of 0 to 63 give numbers of very different lengths; a shift by 64 would be undefined.
    uint64_t w = r >> (rng() % 64);
    EXPECT_EQ(S(formatU64(w)), printfText("%" PRIu64, w));
    EXPECT_EQ(S(decimalText((int64_t)r)), printfText("%" PRId64, (int64_t)r));
    EXPECT_EQ(S(formatBase(u, 16)), printfText("%x", u));
    EXPECT_EQ(S(formatBase(u, 8)), printfText("%o", u));
    std::string bin;
    // Builds the expected binary digits from the lowest bit up, inserting each in front: 5 gives
    // 1, 01, 101. Zero never enters the loop, hence the "0" for an empty text below.
    for (uint32_t v = u; v; v >>= 1) bin.insert(bin.begin(), (char)('0' + (v & 1)));
    EXPECT_EQ(S(formatBase(u, 2)), bin.empty() ? "0" : bin);
    // From a million on there are exactly three parts, so one format with zero-padded lower groups
    // describes them: 1234567 gives 1, 234 and 567.
    if (u >= 1000000) {
      EXPECT_EQ(S(formatGrouped(u)), printfText("%u %03u %03u", u / 1000000, u / 1000 % 1000, u % 1000));
    }
    double d;
    // Taking the random bits as a double covers the whole range of exponents. NaN is left out by d
    // == d, and DBL_MAX because formatReal gives no text for it.
    memcpy(&d, &r, 8);
    if (d == d && d != DBL_MAX) {
      EXPECT_EQ(S(formatDouble(d)), printfText("%.10g", d));
      EXPECT_EQ(S(formatReal(d)), printfText("%G", d));
    }
    // Grouping read back gives the number.
    std::string g = S(formatGrouped64(r));
    g.erase(std::remove(g.begin(), g.end(), ' '), g.end());
    EXPECT_EQ(g, printfText("%" PRIu64, r));
  }
}

TEST(ClockText, FormatClock) {
  // 2024-03-05 14:07:09 UTC
  int64_t t = 1709647629;
  // The second argument is the time to compare with, and parts of the date that agree are dropped:
  // an hour later shows the time only, a day later adds month and day. 366 days earlier is
  // Mar/05/2023, the same day of another year, so the year shows.
  EXPECT_EQ(S(formatClock(t, 0)), "Mar/05/2024 14:07:09");
  EXPECT_EQ(S(formatClock(t, t + 3600)), "14:07:09");
  EXPECT_EQ(S(formatClock(t, t + 86400)), "Mar/05 14:07:09");
  EXPECT_EQ(S(formatClock(t, t - 366 * 86400)), "Mar/05/2024 14:07:09");
  // A time after 2038 still shows, and so does one of any year.
  EXPECT_EQ(S(formatClock(4102444800ll, 0)), "Jan/01/2100 00:00:00");
  EXPECT_EQ(S(formatClock(253402300800ll, 0)), "Jan/01/10000 00:00:00");
  // One second before 1900. Negative times must round down to the day, or the clock would not read
  // 23:59:59.
  EXPECT_EQ(S(formatClock(-2208988801ll, -2208988802ll)), "23:59:59");
  EXPECT_EQ(S(formatClock(-2208988801ll, 0)), "Dec/31/1899 23:59:59");
}

TEST(ClockText, DurationsAndTicks) {
  EXPECT_EQ(S(formatDuration(59)), "00:00:59");
  EXPECT_EQ(S(formatDuration(86400)), "1d 00:00:00");
  EXPECT_EQ(S(formatDuration(90061)), "1d 01:01:01");
  EXPECT_EQ(S(formatDuration(4294967295u)), "49710d 06:28:15");
  // Ticks are hundredths of a second: 8640001 is one day of 8640000 and one tick.
  EXPECT_EQ(S(formatTimeTicks(8640001)), "1d 00:00:00.01");
  EXPECT_EQ(S(formatTimeTicks(0)), "00:00:00.00");
  EXPECT_EQ(S(formatTimeTicks(8639999)), "23:59:59.99");
  EXPECT_EQ(S(formatTimeTicks(4294967295u)), "497d 02:27:52.95");
}

TEST(ByteText, Hex) {
  uint8_t b[] = {0x00, 0x1b, 0xff, 0xa0};
  EXPECT_EQ(S(bytesToHex(b, 4)), "001BFFA0");
  EXPECT_EQ(S(bytesToHex(b, 0)), "");
  EXPECT_EQ(S(bytesToHex(vector<uint8_t>{0x12, 0x34, 0x56})), "123456");
}

TEST(ByteText, EscapeC) {
  // The bytes are std::string with explicit lengths where needed, so that a zero byte reaches
  // escapeC instead of ending the text.
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {std::string("\t\x01", 2), "\\t\\x01"},
      {std::string("\0\a\b\t\n\v\f\r\\", 9), "\\0\\a\\b\\t\\n\\v\\f\\r\\\\"},
      {"plain text ~!", "plain text ~!"},
      {"\x7f\x80\xff", "\\x7f\\x80\\xff"},
      {"\xc3\xa4", "\\xc3\\xa4"},  // each byte of a UTF-8 character
      {"\"'?", "\"'?"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(escapeC(strview(c.bytes.data(), (uint32_t)c.bytes.size()))), c.text);
}

TEST(ByteText, EscapeXml) {
  // The backslash is doubled because it also introduces the two-digit hex escapes expected below
  // for control and non-ASCII bytes.
  EXPECT_EQ(S(escapeXml("a<b>&c\\d")), "a&lt;b&gt;&amp;c\\\\d");
  EXPECT_EQ(S(escapeXml("q\"'")), "q\"'");
  EXPECT_EQ(S(escapeXml("\n\x7f\xc3\xa4")), "\\0a\\7f\\c3\\a4");
}

TEST(ByteText, StripBlanks) {
  EXPECT_EQ(S(stripBlanks(" Cisco Systems, Inc ")), "CiscoSystems,Inc");
  // Only the blank itself is removed; tabs and line ends stay.
  EXPECT_EQ(S(stripBlanks("a\tb\nc")), "a\tb\nc");
}

TEST(ValueRanges, Add) {
  ValueRange r;
  // An empty range is inverted, so the first value added replaces both ends without a special
  // case.
  EXPECT_EQ(r.low, DBL_MAX);
  EXPECT_EQ(r.high, -DBL_MAX);
  EXPECT_TRUE(r.lastMissing);
  r.add(5);
  r.add(-2);
  EXPECT_EQ(r.low, -2);
  EXPECT_EQ(r.high, 5);
  EXPECT_FALSE(r.lastMissing);
  // A missing value only sets the flag and leaves both ends alone; the next real value clears it.
  r.add(MISSING_VALUE);
  EXPECT_TRUE(r.lastMissing);
  EXPECT_EQ(r.high, 5);
  r.add(7);
  EXPECT_FALSE(r.lastMissing);
  EXPECT_EQ(r.high, 7);
}

TEST(ValueRanges, LogScale) {
  EXPECT_EQ(logScalePosition(0.01), 0);
  // Each factor of ten is 1000 positions, counted from 0.01: 1 lies two decades above it, at 2000.
  EXPECT_EQ(logScalePosition(1), 2000);
  EXPECT_EQ(logScalePosition(100), 4000);
  EXPECT_DOUBLE_EQ(logScaleValue(0), 0.01);
  EXPECT_DOUBLE_EQ(logScaleValue(2000), 1);
  EXPECT_DOUBLE_EQ(logScaleValue(4000), 100);
  // The small factor lifts the value just above the exact position, so rounding noise in the
  // logarithm matters less; one step of difference is still accepted.
  for (int p = -3000; p <= 9000; p += 7) EXPECT_NEAR(logScalePosition(logScaleValue(p) * 1.0000001), p, 1) << p;
  // Zero and negative values have no logarithm and give INT32_MIN.
  EXPECT_EQ(logScalePosition(0), INT32_MIN);
  EXPECT_EQ(logScalePosition(-1), INT32_MIN);
}

TEST(Geometry, RectFromPointsAndLength) {
  // The templates need only members of these names, so plain local types will do. The result type
  // must be spelled out in the call, as it cannot be deduced from the points.
  struct P {
    int32_t x, y;
  };
  struct R {
    int32_t left, top, right, bottom;
  };
  // Each axis is ordered by itself: here x has to be swapped while y is already in order.
  R r = rectFromPoints<R>(P{5, -3}, P{-2, 7});
  EXPECT_EQ(r.left, -2);
  EXPECT_EQ(r.top, -3);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 7);
  EXPECT_DOUBLE_EQ(vectorLength(P{3, -4}), 5.0);
  // The square of INT32_MIN overflows 32 bits, so the length has to be computed in a wider type.
  EXPECT_DOUBLE_EQ(vectorLength(P{INT32_MIN, 0}), 2147483648.0);
}

}  // namespace format_test
