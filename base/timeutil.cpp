#include "base/timeutil.h"
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

int64_t currentTime() { return (int64_t)time(nullptr); }

int64_t currentLocalTime() {
  time_t now = time(nullptr);
  struct tm broken;
  if (!utcBreakdown((int64_t)now, broken)) return 0xFFFFFFFF;
  broken.tm_isdst = 0;
  time_t asLocal = mktime(&broken);
  if (asLocal == (time_t)-1) return 0xFFFFFFFF;
  return 2 * (int64_t)now - (int64_t)asLocal;
}

namespace {
// Floor division and its remainder (C++ rounds toward zero).
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }
}  // namespace

// The proleptic Gregorian calendar computed here, not by the C runtime: the Windows runtime's
// gmtime knows no time before 1970 nor after 3000, glibc's every year an int holds.
bool utcBreakdown(int64_t t, struct tm& out) {
  int64_t secs = t % 86400;
  int64_t days = t / 86400 - (secs < 0 ? 1 : 0);
  if (secs < 0) secs += 86400;
  // Days since 0000-03-01, in eras of 400 years (146097 days); March first, so that the leap
  // day ends a year.
  int64_t z = days + 719468;
  int64_t era = floorDiv(z, 146097);
  int64_t dayOfEra = z - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthFromMarch = (5 * dayOfMarchYear + 2) / 153;
  int64_t year = yearOfEra + era * 400 + (monthFromMarch >= 10 ? 1 : 0);
  if (year - 1900 > INT32_MAX || year - 1900 < INT32_MIN) return false;  // as gmtime refuses it
  out = tm();
  out.tm_year = (int)(year - 1900);
  out.tm_mon = (int)(monthFromMarch < 10 ? monthFromMarch + 2 : monthFromMarch - 10);
  out.tm_mday = (int)(dayOfMarchYear - (153 * monthFromMarch + 2) / 5 + 1);
  out.tm_hour = (int)(secs / 3600);
  out.tm_min = (int)(secs / 60 % 60);
  out.tm_sec = (int)(secs % 60);
  out.tm_wday = (int)(days - floorDiv(days + 4, 7) * 7 + 4);  // 1970-01-01 was a Thursday
  out.tm_isdst = 0;
  dayOfYear(out);
  return true;
}

int dayOfYear(struct tm& broken) {
  static const int MONTH_START[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int month = broken.tm_mon;
  if (month < 0 || month > 11) month = month < 0 ? 0 : 11;  // callers validate; never index outside
  int64_t year = (int64_t)broken.tm_year + 1900;
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  int day = MONTH_START[month] + (leap && month >= 2 ? 1 : 0) + broken.tm_mday - 1;
  broken.tm_yday = day;
  return day;
}

int64_t makeUtcTime(struct tm& broken) {
  // The leap-day terms count the leap years since 1970 (years since 1900 below 2106); the
  // products wrap modulo 2^32 exactly like the 32-bit form, so the result reads as unsigned.
  int64_t y = broken.tm_year;
  uint32_t days = (uint32_t)dayOfYear(broken) + (uint32_t)((y + 299) / 400) - (uint32_t)((y - 1) / 100) + (uint32_t)((y - 69) / 4);
  uint32_t t = days * 86400u + (uint32_t)broken.tm_hour * 3600u + (uint32_t)broken.tm_min * 60u + (uint32_t)broken.tm_sec +
               (uint32_t)y * 31536000u - 2207520000u;
  return (int64_t)t;
}

size_t strftimeAnyYear(char* out, size_t size, const char* format, const struct tm& broken) {
  int64_t year = (int64_t)broken.tm_year + 1900;
  struct tm shifted = broken;
  shifted.tm_year = (int)(year - floorDiv(year - 2000, 400) * 400 - 1900);
  char yearText[24];
  int yearLength = snprintf(yearText, sizeof yearText, "%" PRId64, year);
  // The format with the year written in (a conversion, "%%" too, stays for strftime).
  char f[256];
  size_t n = 0;
  for (const char* p = format; *p;) {
    bool isYear = p[0] == '%' && p[1] == 'Y';
    size_t consumed = p[0] == '%' && p[1] ? 2 : 1;
    const char* piece = isYear ? yearText : p;
    size_t length = isYear ? (size_t)yearLength : consumed;
    if (n + length >= sizeof f) return 0;
    memcpy(f + n, piece, length);
    n += length;
    p += consumed;
  }
  f[n] = 0;
  return strftime(out, size, f, &shifted);
}
