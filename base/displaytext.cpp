/*
 * Turns times, durations and ids into short display texts, offers a substring test and a preset
 * list, and converts text between UTF-8 and the ANSI code page. For a time label both the current
 * time and the labelled one come through the ServerClock as server-local values, and comparing
 * their calendar fields decides which date parts are left out. No state is kept between calls.
 */
#include "base/displaytext.h"
#include "base/format.h"
#include "base/log.h"
#include "base/timeutil.h"
#include "base/widestring.h"
#include <cinttypes>
#include <cstdio>

string formatTime(int64_t time, uint32_t resolution, const ServerClock& clock) {
  struct tm now, local;
  // The value is already shifted to local time, so a plain UTC breakdown yields the server's
  // calendar fields without this machine's time zone.
  if (!utcBreakdown(clock.serverLocalTime(), now)) return string();
  int64_t converted = clock.toServerLocal(time);
  if (!utcBreakdown(converted, local)) {
    logLine(formatString("formatTime: gmtime failed %" PRId64 "->%" PRId64, time, converted));
    return string();
  }
  bool sameYear = local.tm_year == now.tm_year;
  bool sameDay = sameYear && local.tm_mon == now.tm_mon && local.tm_mday == now.tm_mday;
  const char* format;
  // At resolution 60, yesterday's time in the same year gets "%b/%d %H:%M". From 86400 up sameDay
  // no longer matters, so today keeps its date.
  if (resolution < 60) format = sameDay ? "%H:%M:%S" : sameYear ? "%b/%d %H:%M:%S" : "%Y/%b/%d %H:%M:%S";
  else if (resolution < 86400) format = sameDay ? "%H:%M" : sameYear ? "%b/%d %H:%M" : "%Y/%b/%d %H:%M";
  else if (resolution < 2419200) format = sameYear ? "%b/%d" : "%Y/%b/%d";
  else if (resolution < 29030400) format = sameYear ? "%b" : "%Y/%b";
  else format = "%Y";
  char buf[50];
  size_t n = strftimeAnyYear(buf, sizeof buf, format, local);
  return string(buf, (uint32_t)n);
}

string formatMilliseconds(uint32_t ms) {
  if (ms == 0) return string("< 1ms");
  return formatBase(ms, 10) + " ms";
}

string formatObjectId(uint32_t id) {
  if (id == 0xFFFFFFFFu) return string("badid");
  return formatString("%u", id);
}

bool containsString(strview text, strview part) { return findBytes(text.data, text.length, part.data, 0, part.length) >= 0; }

vector<uint32_t> presetNumbers(const vector<uint32_t>& list) {
  if (!list.empty()) return list;
  static const uint32_t PRESETS[] = {0,   1,   2,   3,    4,    5,    6,    7,    8,    9,
                                     10,  12,  14,  16,   18,   20,   25,   50,   100,  250,
                                     500, 1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000};
  return vector<uint32_t>(PRESETS, PRESETS + sizeof PRESETS / sizeof PRESETS[0]);
}

string toAnsi(const string& text) { return convertCodePage(text, CODE_PAGE_UTF8, CODE_PAGE_ANSI); }
string fromAnsi(const string& text) { return convertCodePage(text, CODE_PAGE_ANSI, CODE_PAGE_UTF8); }
