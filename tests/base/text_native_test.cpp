// Time and address texts against glibc: makeUtcTime and parseDateTime against timegm for
// every day from 1970 to 2105, utcBreakdown against gmtime over the range of a 64-bit time,
// formatClock against strftime of gmtime, and parseIpv4
// against inet_aton on the texts both are meant to read alike.
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/parse.h"
#include "base/timeutil.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

TEST(TimeAgainstGlibc, MakeUtcTimeEveryDay1970To2105) {
  std::mt19937 rng(16);
  struct tm day;
  memset(&day, 0, sizeof day);
  day.tm_year = 70;
  day.tm_mon = 0;
  day.tm_mday = 1;
  int checked = 0;
  for (;;) {
    struct tm t = day;
    t.tm_hour = (int)(rng() % 24);
    t.tm_min = (int)(rng() % 60);
    t.tm_sec = (int)(rng() % 60);
    struct tm copy = t;
    int64_t want = (int64_t)timegm(&copy);
    ASSERT_EQ(makeUtcTime(t), want) << t.tm_year + 1900 << "-" << t.tm_mon + 1 << "-" << t.tm_mday;
    EXPECT_EQ(t.tm_yday, copy.tm_yday);
    // The date text reads back to the same time.
    char text[64];
    snprintf(text, sizeof text, "%d/%d/%d %d:%d:%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    int64_t parsed = -1;
    ASSERT_TRUE(parseDateTime(text, parsed)) << text;
    EXPECT_EQ(parsed, want) << text;
    // And the broken-down form agrees with gmtime.
    struct tm back;
    ASSERT_TRUE(utcBreakdown(want, back));
    EXPECT_EQ(back.tm_mday, t.tm_mday);
    ++checked;
    // Next day.
    day.tm_mday += 1;
    time_t next = timegm(&day);
    gmtime_r(&next, &day);
    if (day.tm_year > 205) break;
  }
  EXPECT_EQ(checked, 49673);  // days from 1970-01-01 to 2105-12-31
}

TEST(TimeAgainstGlibc, UtcBreakdownAgainstGmtime) {
  std::mt19937_64 rng(15);
  for (int i = 0; i < 200000; ++i) {
    // Near 1970, within ten thousand years, and anywhere in the range of a 64-bit time.
    int64_t t = i % 3 == 0 ? (int64_t)(rng() % 20000000000ull) - 10000000000LL
              : i % 3 == 1 ? (int64_t)(rng() % 631139040000ull) - 315569520000LL
                           : (int64_t)(rng() >> (rng() % 8 + 1)) * (rng() % 2 ? 1 : -1);
    time_t tt = (time_t)t;
    struct tm want, got;
    memset(&want, 0, sizeof want);
    bool ok = gmtime_r(&tt, &want) != nullptr;
    ASSERT_EQ(utcBreakdown(t, got), ok) << t;
    if (!ok) continue;
    ASSERT_EQ(got.tm_year, want.tm_year) << t;
    ASSERT_EQ(got.tm_mon, want.tm_mon) << t;
    ASSERT_EQ(got.tm_mday, want.tm_mday) << t;
    ASSERT_EQ(got.tm_hour, want.tm_hour) << t;
    ASSERT_EQ(got.tm_min, want.tm_min) << t;
    ASSERT_EQ(got.tm_sec, want.tm_sec) << t;
    ASSERT_EQ(got.tm_wday, want.tm_wday) << t;
    ASSERT_EQ(got.tm_yday, want.tm_yday) << t;
  }
}

TEST(TimeAgainstGlibc, FormatClockAgainstStrftime) {
  std::mt19937_64 rng(17);
  for (int i = 0; i < 30000; ++i) {
    // From 1970 to 2223, and (a third) within twenty thousand years of 1970.
    int64_t t = i % 3 == 2 ? (int64_t)(rng() % 1262278080000ull) - 631139040000LL : (int64_t)(rng() % 8000000000ull);
    int64_t ref = rng() % 4 == 0 ? 0 : rng() % 2 ? t + (int64_t)(rng() % 200000) - 100000 : (int64_t)(rng() % 8000000000ull);
    time_t tt = (time_t)t, rr = (time_t)ref;
    struct tm a, b;
    gmtime_r(&tt, &a);
    gmtime_r(&rr, &b);
    const char* format = "%b/%d/%Y %H:%M:%S";
    if (ref && a.tm_year == b.tm_year) format = a.tm_yday == b.tm_yday ? "%H:%M:%S" : "%b/%d %H:%M:%S";
    char want[128];
    strftime(want, sizeof want, format, &a);
    string got = formatClock(t, ref);
    ASSERT_EQ(std::string(got.c_str()), want) << t << " " << ref;
  }
}

namespace {
// The parts of a dotted text as inet_aton reads them, or false when any is not a number.
bool partsWithin255(const std::string& text) {
  size_t pos = 0;
  for (;;) {
    size_t dot = text.find('.', pos);
    std::string part = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    char* end = nullptr;
    unsigned long v = strtoul(part.c_str(), &end, 0);
    if (part.empty() || *end || v > 255) return false;
    if (dot == std::string::npos) return true;
    pos = dot + 1;
  }
}
}  // namespace

// Both read one to four parts in decimal, octal or hex; they differ by design only where
// inet_aton lets the last of fewer than four parts fill several bytes (parseIpv4 keeps every
// part to one byte) and where inet_aton stops at white space.
TEST(AddressAgainstGlibc, ParseIpv4AgainstInetAton) {
  std::mt19937 rng(18);
  const char* pieces[] = {"0", "1", "7", "8", "9", "10", "25", "255", "256", "0x", "0X", "ff", "a", "00", "077", "0377", "0400", "."};
  int agreed = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = 1 + rng() % 8; n > 0; --n) text += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    uint32_t mine = 0;
    bool ok = parseIpv4(strview(text.c_str()), mine);
    struct in_addr theirs;
    bool glibc = inet_aton(text.c_str(), &theirs) != 0;
    if (ok) {
      ASSERT_TRUE(glibc) << text;
      ASSERT_EQ(mine, theirs.s_addr) << text;
      ++agreed;
    } else if (glibc) {
      // inet_aton took it: only because a part needs more than one byte.
      EXPECT_FALSE(partsWithin255(text)) << text;
    }
  }
  EXPECT_GT(agreed, 1000);
  // Every dotted quad reads alike.
  for (int i = 0; i < 20000; ++i) {
    uint32_t a = rng();
    string text = ipToText(a);
    struct in_addr theirs;
    ASSERT_TRUE(inet_aton(text.c_str(), &theirs));
    EXPECT_EQ(theirs.s_addr, a);
    EXPECT_EQ(std::string(text.c_str()), inet_ntoa(theirs));
  }
}
