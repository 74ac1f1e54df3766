// Calendar arithmetic of the client: seconds since 1970 in UTC, their broken-down form (the
// C runtime's struct tm) and back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

// Seconds since 1970 now.
int64_t currentTime();
// Now plus the local offset from UTC (2 * now - mktime(gmtime(now))); 0xFFFFFFFF when the
// breakdown fails.
int64_t currentLocalTime();
// The broken-down UTC time of t (every field, tm_wday and tm_yday too; tm_isdst 0); false
// when its year does not fit tm_year.
bool utcBreakdown(int64_t t, struct tm& out);
// strftime of a broken-down time (as utcBreakdown makes it) of any year: "%Y" is the year in
// decimal, every other conversion the C runtime's of the same day in the 400-year cycle that
// holds the years 2000 to 2399 (the Gregorian calendar repeats every 400 years: weekdays, leap
// days, "%y"). The Windows runtime's strftime refuses years before 1900 and after 9999, glibc's
// takes any; this gives glibc's text in every build.
size_t strftimeAnyYear(char* out, size_t size, const char* format, const struct tm& broken);
// Seconds since 1970 of a broken-down UTC time (tm_year, tm_mon, tm_mday, tm_hour, tm_min,
// tm_sec; tm_yday is computed). Computed modulo 2^32, so it is exact from 1970 up to
// 2106-02-07 06:28:15; the fields must lie in their ranges.
int64_t makeUtcTime(struct tm& broken);
// The day of the year 0-365 from tm_mon, tm_mday and tm_year; stored into tm_yday too.
int dayOfYear(struct tm& broken);
