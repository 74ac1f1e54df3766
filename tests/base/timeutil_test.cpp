// The calendar of base/timeutil.h in every configuration (the Windows program's C runtime
// breaks down no time before 1970 or after 3000; the calendar here is the program's own).
// tests/base/text_native_test.cpp compares it, and the texts of its times, with glibc over a
// wide range.
#include "base/timeutil.h"
#include <gtest/gtest.h>
#include <string>

TEST(UtcBreakdown, KnownDates) {
  struct Row {
    int64_t t;
    int year, month, day, hour, minute, second, weekday, yearDay;
  } rows[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4, 0},
      {-1, 1969, 12, 31, 23, 59, 59, 3, 364},
      {951782400, 2000, 2, 29, 0, 0, 0, 2, 59},
      {4102444799, 2099, 12, 31, 23, 59, 59, 4, 364},
      {4294967295, 2106, 2, 7, 6, 28, 15, 0, 37},
      {32503680000, 3000, 1, 1, 0, 0, 0, 3, 0},
      {32535215999, 3000, 12, 31, 23, 59, 59, 3, 364},
      {-2208988800, 1900, 1, 1, 0, 0, 0, 1, 0},
      {-62135596800, 1, 1, 1, 0, 0, 0, 1, 0},
      {-62167219200, 0, 1, 1, 0, 0, 0, 6, 0},
      {253402300799, 9999, 12, 31, 23, 59, 59, 5, 364},
  };
  for (const Row& r : rows) {
    struct tm b;
    ASSERT_TRUE(utcBreakdown(r.t, b)) << r.t;
    EXPECT_EQ(b.tm_year + 1900, r.year) << r.t;
    EXPECT_EQ(b.tm_mon + 1, r.month) << r.t;
    EXPECT_EQ(b.tm_mday, r.day) << r.t;
    EXPECT_EQ(b.tm_hour, r.hour) << r.t;
    EXPECT_EQ(b.tm_min, r.minute) << r.t;
    EXPECT_EQ(b.tm_sec, r.second) << r.t;
    EXPECT_EQ(b.tm_wday, r.weekday) << r.t;
    EXPECT_EQ(b.tm_yday, r.yearDay) << r.t;
    EXPECT_EQ(b.tm_isdst, 0) << r.t;
    // Back to the same second where makeUtcTime's range holds it.
    if (r.t >= 0 && r.t <= 4294967295LL) {
      EXPECT_EQ(makeUtcTime(b), r.t);
    }
  }
}

TEST(UtcBreakdown, RefusesYearsBeyondTheFieldsRange) {
  struct tm b;
  EXPECT_FALSE(utcBreakdown(INT64_MAX, b));
  EXPECT_FALSE(utcBreakdown(INT64_MIN, b));
  // The last second whose year tm_year holds (year 2147485547).
  EXPECT_TRUE(utcBreakdown(67768036191676799LL, b));
  EXPECT_EQ(b.tm_year, INT32_MAX);
  EXPECT_FALSE(utcBreakdown(67768036191676800LL, b));
}

// The texts of times of any year, as glibc's strftime gives them (the Windows runtime's
// refuses years before 1900 and after 9999).
TEST(UtcText, AnyYear) {
  struct Row {
    int64_t t;
    const char* text;
  } rows[] = {
      {1709647629LL, "2024-03-05 14:07:09 Tue Mar 065 24 %Y"},
      {253402300800LL, "10000-01-01 00:00:00 Sat Jan 001 00 %Y"},
      {-2208988801LL, "1899-12-31 23:59:59 Sun Dec 365 99 %Y"},
      {-62135596801LL, "0-12-31 23:59:59 Sun Dec 366 00 %Y"},
      {-62167219201LL, "-1-12-31 23:59:59 Fri Dec 365 99 %Y"},
      {-377705116800LL, "-9999-01-01 00:00:00 Mon Jan 001 01 %Y"},
  };
  for (const Row& r : rows) {
    struct tm b;
    ASSERT_TRUE(utcBreakdown(r.t, b)) << r.t;
    char text[100];
    size_t n = strftimeAnyYear(text, sizeof text, "%Y-%m-%d %H:%M:%S %a %b %j %y %%Y", b);
    EXPECT_EQ(std::string(text, n), r.text) << r.t;
  }
}
