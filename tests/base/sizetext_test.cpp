// Size, rate and interval texts: the documented examples, the exact tenths of the binary
// units and the unit chosen after rounding.
#include "base/sizetext.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace sizetext_test {

namespace {
// Checks the texts of sizes, rates and intervals against fixed tables, and those of 64-bit sizes
// and rates also against random values. S copies each result by its length into a std::string,
// which GoogleTest can compare and print. Sizes cut off their tenth while rates round to three
// digits, so the random size test rebuilds the exact text and the random rate test reads the
// number back with a tolerance.
std::string S(const string& s) { return std::string(s.data(), s.length()); }
}  // namespace

// The unit changes at 5000 and 5000000, but the division is by powers of 1024: 4999999 / 1024
// gives 4882.8 kB, and one byte more gives 5000000 / 1048576 = 4.76, cut to 4.7 MB.
TEST(SizeText, Bytes) {
  struct Case {
    uint32_t n;
    const char* text;
  } cases[] = {
      {0, "0 B"},           {4999, "4999 B"},       {5000, "4.8 kB"},  // 4.88: the tenth is truncated
      {5119, "4.9 kB"},     {5120, "5.0 kB"},       {1048576, "1024.0 kB"}, {4999999, "4882.8 kB"},
      {5000000, "4.7 MB"},  {4294967295u, "4095.9 MB"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatBytes(c.n)), c.text) << c.n;
}

TEST(SizeText, Bytes64) {
  struct Case {
    uint64_t n;
    const char* text;
  } cases[] = {
      {4999, "4999 B"},           {5000, "4.8 kB"},          {1048576, "1024.0 kB"},
      {5000000, "4.7 MB"},        {4999999999ull, "4768.3 MB"}, {5000000000ull, "4.6 GB"},
      {1073741824ull * 1536, "1536.0 GB"}, {UINT64_MAX, "17179869183.9 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatBytes64(c.n)), c.text) << c.n;
}

// The digit after the point is floor(10 * fraction) of the unit, for every size.
TEST(SizeText, TenthIsExact) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // The random shift of 0 to 63 bits spreads the sizes over all magnitudes; unshifted draws
    // would nearly all be in GB.
    uint64_t n = rng() >> (rng() % 64);
    std::string t = S(formatBytes64(n));
    if (n <= 4999) continue;
    unsigned shift = n <= 4999999 ? 10 : n <= 4999999999ull ? 20 : 30;
    // Dividing by a power of two changes only the exponent, so the quotient is exact where long
    // double has a 64-bit significand. For 5000 it is 4.88..., giving whole 4 and tenth 8.
    long double exact = (long double)n / (long double)(1ull << shift);
    unsigned long long whole = (unsigned long long)exact;
    unsigned tenth = (unsigned)((exact - whole) * 10);
    char want[64];
    snprintf(want, sizeof want, "%llu.%u %s", whole, tenth, shift == 10 ? "kB" : shift == 20 ? "MB" : "GB");
    ASSERT_EQ(t, want) << n;
  }
}

// Kilobytes go up by 1000, not 1024: 7340032 kB is 7.34 GB, cut to 7.3.
TEST(SizeText, Kilobytes) {
  EXPECT_EQ(S(formatKilobytes(4999)), "4999 kB");
  EXPECT_EQ(S(formatKilobytes(5000)), "5.0 MB");
  EXPECT_EQ(S(formatKilobytes(4999999)), "4999.9 MB");
  EXPECT_EQ(S(formatKilobytes(7340032)), "7.3 GB");
  EXPECT_EQ(S(formatKilobytes(4294967295u)), "4294.9 GB");
}

// Rounding comes before the choice of unit: 999.5 rounds to 1000 and so becomes 1 kbps, while
// 999499 stays at 999 kbps. Gbps is the last unit, so 5e12 shows as 5E+03.
TEST(SizeText, BitRate) {
  struct Case {
    double bps;
    const char* text;
  } cases[] = {
      {1500, "1.5 kbps"},     {999, "999 bps"},       {0, "0 bps"},          {999999, "1 Mbps"},
      {999.5, "1 kbps"},      {999499, "999 kbps"},   {1e6, "1 Mbps"},       {2.5e9, "2.5 Gbps"},
      {999999999, "1 Gbps"},  {123456789, "123 Mbps"}, {5e12, "5E+03 Gbps"}, {12.26, "12.3 bps"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatBitRate(c.bps)), c.text) << c.bps;
  EXPECT_EQ(S(formatBitRate((uint32_t)1500)), "1.5 kbps");
  EXPECT_EQ(S(formatBitRate((uint64_t)10000000000ull)), "10 Gbps");
}

// No rate shows a number of 1000 or more in a unit that has a larger one.
TEST(SizeText, BitRateNeverShowsThousandOfAUnit) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    // 53 random bits fit a double exactly; the scaling by up to 2^-59 brings in rates below 1 as
    // well.
    double x = std::ldexp((double)(rng() >> 11), -(int)(rng() % 60));
    if (x >= 1e12) continue;
    std::string t = S(formatBitRate(x));
    double shown = strtod(t.c_str(), nullptr);
    EXPECT_LT(shown, 1000) << x << " -> " << t;
    // The shown value is x rounded to three digits in its unit.
    double scale = t.find("Gbps") != std::string::npos ? 1e9 : t.find("Mbps") != std::string::npos ? 1e6 : t.find("kbps") != std::string::npos ? 1e3 : 1;
    // Three digits are off by at most half a percent, as when 1.005 shows as 1 or 1.01; the
    // constant covers rates near zero.
    EXPECT_NEAR(shown * scale, x, x * 0.0051 + 1e-9) << x << " -> " << t;
  }
}

// The second number is ticks per second: 1234 at 100 is 12.34 seconds. Zero counts as whole
// seconds, and days appear only past 24:00:00.
TEST(IntervalText, Format) {
  struct Case {
    uint32_t value, units;
    const char* text;
  } cases[] = {
      {86400, 1, "24:00:00"},     {86401, 1, "1d 00:00:01"},  {90061, 1, "1d 01:01:01"}, {0, 1, "00:00:00"},
      {1234, 100, "00:00:12.34"}, {1230, 10, "00:02:03"},     {1234, 10, "00:02:03.4"},  {1005, 1000, "00:00:01.005"},
      {172800, 1, "2d 00:00:00"}, {8640000, 100, "24:00:00"},  {5, 4, "00:00:01.0.250000"}, {7, 0, "00:00:07"},
      {4294967295u, 1, "49710d 06:28:15"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(formatInterval(c.value, c.units)), c.text) << c.value << "/" << c.units;
}

TEST(IntervalText, Signed) {
  EXPECT_EQ(S(formatSignedInterval(-90, 1)), "-00:01:30");
  EXPECT_EQ(S(formatSignedInterval(90, 1)), "00:01:30");
  // The magnitude, 2147483648, does not fit an int32_t, so a plain signed negation would overflow.
  EXPECT_EQ(S(formatSignedInterval(INT32_MIN, 1)), "-24855d 03:14:08");
  EXPECT_EQ(S(formatSignedInterval(-150, 100)), "-00:00:01.50");
}

}  // namespace sizetext_test
