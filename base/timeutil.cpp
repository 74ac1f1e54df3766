#include "base/timeutil.h"

int64_t currentTime() { return (int64_t)time(nullptr); }

int64_t currentLocalTime() {
  time_t now = time(nullptr);
  struct tm broken;
  if (!gmtime_r(&now, &broken)) return 0xFFFFFFFF;
  broken.tm_isdst = 0;
  time_t asLocal = mktime(&broken);
  if (asLocal == (time_t)-1) return 0xFFFFFFFF;
  return 2 * (int64_t)now - (int64_t)asLocal;
}

bool utcBreakdown(int64_t t, struct tm& out) {
  time_t v = (time_t)t;
  if ((int64_t)v != t) return false;
  return gmtime_r(&v, &out) != nullptr;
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
