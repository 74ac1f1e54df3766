/*
 * Turns texts into numbers, times and bytes, and splits a length-prefixed blob into strings.
 * Several integer readers copy the view into a string and run readUnsigned, which reports where it
 * stopped so that the caller can refuse trailing text; parseInterval and parseScaledInt walk the
 * view itself within its bounds. The date and tick readers let sscanf split the fields, then check
 * and combine them in 64 bits. Fixed two-digit hex goes through hexPairAt, and both unescapers
 * plug their own escape rules into the loop of unescapeWith.
 */
#include "base/parse.h"
#include "base/timeutil.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads an unsigned number as strtoul does (leading white space, an optional sign, digits
// of the base, "0x" for base 16 or 0, leading 0 for octal in base 0), but refuses a minus
// sign and values above limit instead of wrapping. pos is where the number ends, or the
// start when no digits were read (as strtoul's end pointer). False on "-" or overflow.
bool readUnsigned(const char* text, uint32_t base, uint64_t limit, uint64_t& value, const char*& pos) {
  const char* p = text;
  while (isSpace(*p)) ++p;
  if (*p == '-') return false;
  if (*p == '+') ++p;
  // Base 0 picks the base from the prefix. "0x" counts only with a hex digit after it, so "0xg" is
  // taken as octal, reads the 0 and stops at the x.
  if (base == 0) base = p[0] != '0' ? 10 : (p[1] == 'x' || p[1] == 'X') && hexDigitValue(p[2]) >= 0 ? 16 : 8;
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigitValue(p[2]) >= 0) p += 2;
  // An unusable base reads like a text without digits: success with 0 and pos at the start.
  // Callers that need a number must compare pos with the start.
  if (base < 2 || base > 36) {
    value = 0;
    pos = text;
    return true;
  }
  uint64_t v = 0;
  const char* digits = p;
  for (;; ++p) {
    char c = *p;
    // 99 is above the highest base, 36, so any other character, the terminating zero included,
    // ends the number.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (d >= (int)base) break;
    // Tested before multiplying, so v never passes limit or wraps. With limit 4294967295 and v =
    // 429496729 in base 10, a next digit 5 still fits (4294967290 / 10 = 429496729), but a 6 is
    // refused (4294967289 / 10 = 429496728).
    if (v > (limit - (uint64_t)d) / base) return false;
    v = v * base + (uint64_t)d;
  }
  if (p == digits) {
    value = 0;
    pos = text;
    return true;
  }
  value = v;
  pos = p;
  return true;
}

// Whole decimal digits [p, end), at least one, at most limit.
bool readDecimal(const char* p, const char* end, uint64_t limit, uint64_t& out) {
  if (p == end) return false;
  uint64_t v = 0;
  for (; p < end; ++p) {
    if (!isDigit(*p)) return false;
    v = v * 10 + (uint64_t)(*p - '0');
    // Checking after each digit keeps v small enough that the next multiplication by 10 cannot
    // wrap, given the 32-bit limits used here.
    if (v > limit) return false;
  }
  out = v;
  return true;
}

// The byte of the two hex digits at text[i] and text[i + 1]; false when they are not both
// there.
bool hexPairAt(strview text, uint32_t i, uint8_t& out) {
  if (i + 2 > text.length) return false;
  int h = hexDigitValue(text[i]), l = hexDigitValue(text[i + 1]);
  if (h < 0 || l < 0) return false;
  out = (uint8_t)(h << 4 | l);
  return true;
}

// The text with each backslash and what follows it replaced by what escape(text, i, r)
// appends to r (i is just after the backslash and moves past the escape); out is written
// only when every escape reads.
template <class Escape>
bool unescapeWith(strview text, string& out, Escape escape) {
  string r;
  // Enough for the whole result, since an escape takes at least two characters and gives one byte.
  r.reserve(text.length);
  for (uint32_t i = 0; i < text.length;) {
    char c = text[i++];
    if (c != '\\') {
      r.push_back(c);
      continue;
    }
    if (!escape(text, i, r)) return false;
  }
  out.swap(r);
  return true;
}

// The century rule matters to parseDateTime, whose range includes 2100: that year has no February
// 29, while 2000 has one.
bool leapYear(uint32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseU64(strview text, uint64_t& out) {
  // readUnsigned stops at a character, not at a length, so the view is copied to get a terminating
  // zero.
  string s(text);
  uint64_t v;
  const char* end;
  if (!readUnsigned(s.c_str(), 10, UINT64_MAX, v, end)) return false;
  // readUnsigned also answers 0 when it finds no digits, so a zero counts only if the text spells
  // it: "000" passes, while "", "abc" and "+0" fail.
  if (v == 0) {
    if (text.length == 0) return false;
    for (uint32_t i = 0; i < text.length; ++i)
      if (text[i] != '0') return false;
  }
  out = v;
  return true;
}

bool parseCountSuffix(strview text, uint32_t& out) {
  string s(text);
  uint64_t v;
  const char* p;
  if (!readUnsigned(s.c_str(), 10, UINT32_MAX, v, p)) return false;
  // Without digits p is still at the start of the text, which is why "K" alone gives 0 but " K"
  // fails on its blank. The product cannot wrap 64 bits, as v is at most 32 bits wide: "4294M"
  // fits, "4295M" is 4295000000 and fails below.
  if (*p == 'k' || *p == 'K') {
    v *= 1000;
    ++p;
  } else if (*p == 'm' || *p == 'M') {
    v *= 1000000;
    ++p;
  }
  if (p != s.end() || v > UINT32_MAX) return false;
  out = (uint32_t)v;
  return true;
}

uint32_t strtoul32(const char* text, char** end, int base) {
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would be
  // mistaken for one of this call.
  errno = 0;
  unsigned long long v = strtoull(text, end, base);
  bool overflow = errno == ERANGE;
  const char* p = text;
  while (isSpace(*p)) ++p;
  // strtoull returns a negative text already negated in 64 bits, so the sign is looked up again
  // and the negation undone to get the magnitude. "-5" has magnitude 5 and gives 4294967291;
  // "-4294967296" has a magnitude beyond 32 bits and gives 0xFFFFFFFF.
  bool negative = *p == '-';
  unsigned long long magnitude = negative ? 0ULL - v : v;
  if (overflow || magnitude > 0xFFFFFFFFULL) return 0xFFFFFFFFu;
  return negative ? 0u - (uint32_t)magnitude : (uint32_t)magnitude;
}

int32_t strtol32(const char* text, char** end, int base) {
  long long v = strtoll(text, end, base);
  // strtoll already stops at the 64-bit limits, so even longer numbers end up at the right 32-bit
  // limit here.
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
}

uint32_t parseUnsignedBase(strview text, uint32_t base) {
  string s(text);
  return strtoul32(s.c_str(), nullptr, (int)base);
}

bool parseRange(strview text, uint32_t base, U32Range& out) {
  string s(text);
  const char* begin = s.c_str();
  const char* dash = (const char*)memchr(begin, '-', s.length());
  uint64_t first, last;
  const char* p;
  if (!dash) {
    // An empty text has p at the start and at the end at once, so both comparisons are needed.
    if (!readUnsigned(begin, base, UINT32_MAX, first, p) || p == begin || p != s.end()) return false;
    out.first = out.last = (uint32_t)first;
    return true;
  }
  if (dash + 1 == s.end()) return false;
  // The first number must stop exactly at the first dash. A leading dash, or a second one right
  // after it, fails because readUnsigned refuses a minus sign.
  if (!readUnsigned(begin, base, UINT32_MAX, first, p) || p == begin || p != dash) return false;
  if (!readUnsigned(dash + 1, base, UINT32_MAX, last, p) || p == dash + 1 || p != s.end()) return false;
  out.first = (uint32_t)first;
  out.last = (uint32_t)last;
  return true;
}

bool parseObjectId(strview text, uint32_t& out) {
  if (text == strview("badid")) {
    out = 0xFFFFFFFF;
    return true;
  }
  string s(text);
  uint64_t v;
  const char* p;
  // The fallback equals the value of "badid", so only the return value tells a bad text from that
  // word.
  if (!readUnsigned(s.c_str(), 10, UINT32_MAX, v, p) || p == s.c_str()) {
    out = 0xFFFFFFFF;
    return false;
  }
  out = (uint32_t)v;
  return true;
}

bool parseDouble(strview text, double& out) {
  string s(text);
  double v;
  // Empty input makes sscanf return EOF, which is negative, so it fails here too and v is not used
  // unset.
  if (sscanf(s.c_str(), "%lG", &v) < 1) return false;
  out = v;
  return true;
}

bool parseDoubleLg(strview text, double& out) {
  string s(text);
  double v;
  if (sscanf(s.c_str(), "%lg", &v) != 1) return false;
  out = v;
  return true;
}

bool parseDateTime(strview text, int64_t& out) {
  static const uint8_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  string s(text);
  // Read 64 bits wide: a field beyond 32 bits then fails the range checks in every build (the
  // runtimes' "%u" differ there: glibc's wraps around, the Windows one's saturates).
  unsigned long long month, day, year, hour, minute, second;
  // All six fields must convert; text after the seconds is not looked at. A field such as "-1"
  // wraps to a huge value and fails the range checks.
  if (sscanf(s.c_str(), "%llu/%llu/%llu %llu:%llu:%llu", &month, &day, &year, &hour, &minute, &second) != 6)
    return false;
  if (month < 1 || month > 12 || year < 1970 || year > 2105 || hour > 23 || minute > 59 || second > 59) return false;
  // The month has to be checked before this, since it indexes the table. February gets 28 + 1 = 29
  // days in 2000 but 28 in 2100.
  unsigned days = DAYS[month - 1] + (month == 2 && leapYear((uint32_t)year) ? 1 : 0);
  if (day < 1 || day > days) return false;
  struct tm broken;
  memset(&broken, 0, sizeof broken);
  // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  broken.tm_year = (int)year - 1900;
  broken.tm_mon = (int)month - 1;
  broken.tm_mday = (int)day;
  broken.tm_hour = (int)hour;
  broken.tm_min = (int)minute;
  broken.tm_sec = (int)second;
  out = makeUtcTime(broken);
  return true;
}

bool parseTimeTicks(strview text, uint32_t& out) {
  string s(text);
  // The days are read 64 bits wide (as parseDateTime's fields); the other fields have two digits.
  unsigned long long days = 0;
  unsigned hours, minutes, seconds, hundredths;
  // The "d" after %llu is a literal letter. On "12:30:00.50" this first try stores 12 in days
  // before failing at the colon, hence the reset before the second format.
  if (sscanf(s.c_str(), "%llud %02u:%02u:%02u.%02u", &days, &hours, &minutes, &seconds, &hundredths) != 5) {
    days = 0;
    if (sscanf(s.c_str(), "%02u:%02u:%02u.%02u", &hours, &minutes, &seconds, &hundredths) != 4) return false;
  }
  // Bounds the days to 497, so that the product below cannot wrap. A day has 8640000 hundredths:
  // "1d 00:00:01.00" gives 8640100, and "497d 02:27:52.95" gives exactly 4294967295, the largest
  // result.
  if (days > UINT32_MAX / 8640000) return false;
  uint64_t v = days * 8640000 + (uint64_t)hours * 360000 + (uint64_t)minutes * 6000 + (uint64_t)seconds * 100 + hundredths;
  if (v > UINT32_MAX) return false;
  out = (uint32_t)v;
  return true;
}

bool parseInterval(strview text, uint32_t multiplier, uint32_t& out) {
  const char* p = text.begin();
  const char* end = text.end();
  uint64_t days = 0, hours = 0, minutes = 0, seconds = 0;
  // The first "d " ends the day count, and all before it must be digits. The rest is then read
  // from p as if it stood alone.
  for (const char* q = p; q + 1 < end; ++q) {
    if (q[0] == 'd' && q[1] == ' ') {
      if (!readDecimal(p, q, UINT32_MAX, days)) return false;
      p = q + 2;
      break;
    }
  }
  const char* c1 = (const char*)memchr(p, ':', (size_t)(end - p));
  if (!c1) {
    // No colon means plain seconds, and these may not be empty: "2d " fails, although "2d ::" is
    // two days.
    if (!readDecimal(p, end, UINT32_MAX, seconds)) return false;
  } else {
    const char* c2 = (const char*)memchr(c1 + 1, ':', (size_t)(end - c1 - 1));
    // Exactly two colons are accepted, so "5:30" is refused rather than guessed at.
    if (!c2 || memchr(c2 + 1, ':', (size_t)(end - c2 - 1))) return false;
    // An empty part reads as 0.
    if (p != c1 && !readDecimal(p, c1, UINT32_MAX, hours)) return false;
    if (c1 + 1 != c2 && !readDecimal(c1 + 1, c2, 59, minutes)) return false;
    if (c2 + 1 != end && !readDecimal(c2 + 1, end, 59, seconds)) return false;
  }
  // Each term stays below 2^50, so the sum cannot wrap before the final check.
  uint64_t total = days * 86400 + hours * 3600 + minutes * 60 + seconds;
  // Dividing the limit tests the product without computing it; a multiplier of 0 skips the
  // division and gives 0. "1d 2:03:04" totals 93784, which times 100 is 9378400.
  if (total > UINT32_MAX || (multiplier && total > UINT32_MAX / multiplier)) return false;
  out = (uint32_t)(total * multiplier);
  return true;
}

bool parseScaledInt(strview text, int32_t& out, uint32_t scale) {
  // The integer part as strtol reads it: white space, sign, digits; without digits nothing
  // is taken and the text must go on with the fraction.
  const char* p = text.begin();
  const char* end = text.end();
  const char* q = p;
  while (q < end && isSpace(*q)) ++q;
  bool negative = false;
  if (q < end && (*q == '-' || *q == '+')) negative = *q++ == '-';
  const char* digits = q;
  uint64_t whole = 0;
  while (q < end && isDigit(*q)) {
    whole = whole * 10 + (uint64_t)(*q++ - '0');
    // 2^31 is the magnitude of the lowest int32_t. Stopping above it also keeps a long run of
    // digits from wrapping.
    if (whole > 0x80000000ull) return false;
  }
  // Going back to the start means a sign without digits is not consumed: ".5" goes on at its
  // point, but "-.5" fails at the minus. An empty text passes and gives 0.
  if (q == digits) {
    q = p;
    negative = false;
  }
  const uint64_t LIMIT = negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t value = whole * scale;
  if (whole != 0 && value / whole != scale) return false;
  if (value > LIMIT) return false;
  if (q != end) {
    // With a scale of 0 or 1 even a bare point is refused; with 1000, "5." gives 5000.
    if (*q != '.' || scale <= 1) return false;
    ++q;
    uint64_t fraction = 0;
    // rest is the worth of the last digit read. For "1.25" with scale 1000 it falls to 100, then
    // 10, so 25 * 10 = 250 is added to 1000. In "1.2567" it reaches 1 after the 6, and the 7 is
    // merely checked.
    uint32_t rest = scale;
    for (; q < end && rest >= 2; ++q) {
      if (!isDigit(*q)) return false;
      fraction = fraction * 10 + (uint64_t)(*q - '0');
      rest /= 10;
    }
    // Digits beyond the scale's precision are ignored, but they must be digits.
    for (; q < end; ++q)
      if (!isDigit(*q)) return false;
    value += fraction * rest;
    if (value > LIMIT) return false;
  }
  // Negating as unsigned lets a magnitude of 2^31 become INT32_MIN, which has no positive int32_t
  // counterpart.
  out = negative ? (int32_t)(0u - (uint32_t)value) : (int32_t)value;
  return true;
}

bool hexToBytes(strview text, vector<uint8_t>& out) {
  out.clear();
  // An odd length would leave half a pair at the end. An empty text succeeds with no bytes.
  if (text.length % 2) return false;
  vector<uint8_t> r;
  r.reserve(text.length / 2);
  for (uint32_t i = 0; i < text.length; i += 2) {
    uint8_t b;
    if (!hexPairAt(text, i, b)) return false;
    r.push_back(b);
  }
  out.swap(r);
  return true;
}

bool hexColonsToBytes(strview text, vector<uint8_t>& out) {
  // n groups with colons between them take 3n - 1 characters, so "0a:1b:ff" has 8. This also rules
  // out a trailing colon.
  if (text.length == 0 || text.length % 3 != 2) return false;
  vector<uint8_t> r;
  for (uint32_t i = 0; i < text.length; i += 3) {
    uint8_t b;
    if (!hexPairAt(text, i, b)) return false;
    if (i + 2 < text.length && text[i + 2] != ':') return false;
    r.push_back(b);
  }
  out.swap(r);
  return true;
}

bool parseMac(strview text, vector<uint8_t>& out) {
  uint8_t bytes[6];
  int count = 0;
  bool afterColon = false, any = false;  // the last token was ":"; a token was seen
  for (uint32_t i = 0; i < text.length;) {
    char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == ':') {
      // Blanks leave afterColon as it is, so "aa: :bb" still counts as two colons in a row.
      if (!any || afterColon) return false;
      afterColon = true;
      ++i;
    } else {
      int h = hexDigitValue(c);
      // The count is tested before the store, which keeps a seventh group from running past the
      // array.
      if (h < 0 || count == 6) return false;
      int l = i + 1 < text.length ? hexDigitValue(text[i + 1]) : -1;
      // A second hex digit is taken whenever it follows directly: "abc" reads as 0xAB and 0x0C,
      // and "a:" as 0x0A.
      bytes[count++] = (uint8_t)(l < 0 ? h : h << 4 | l);
      i += l < 0 ? 1 : 2;
      any = true;
      afterColon = false;
    }
  }
  // A colon needs a group before it, so no groups here means the text was empty or blank.
  if (count == 0) memset(bytes, 0, 6);
  else if (count != 6) return false;
  out.assign(bytes, bytes + 6);
  return true;
}

bool unescapeC(strview text, string& out) {
  return unescapeWith(text, out, [](strview t, uint32_t& i, string& r) {
    if (i == t.length) return false;
    char e = t[i++];
    switch (e) {
      // \0 takes no further digits: "\012" gives a zero byte followed by the characters "12".
      case '0': r.push_back(0); return true;
      case 'a': r.push_back(7); return true;
      case 'b': r.push_back(8); return true;
      case 'f': r.push_back(12); return true;
      case 'n': r.push_back(10); return true;
      case 'r': r.push_back(13); return true;
      case 't': r.push_back(9); return true;
      case 'v': r.push_back(11); return true;
      case '\\': r.push_back('\\'); return true;
      case '1':
      case '2': {
        if (i + 2 > t.length) return false;
        char d1 = t[i], d2 = t[i + 1];
        if (d1 < '0' || d1 > '7' || d2 < '0' || d2 > '7') return false;
        // "\101" gives 64 + 0 + 1 = 65. The highest value here is "\277", 191; greater bytes need
        // \x.
        r.push_back((char)((e - '0') * 64 + (d1 - '0') * 8 + (d2 - '0')));
        i += 2;
        return true;
      }
      // Takes exactly two digits, unlike a C literal, so "\x41B" is the byte 0x41 and then a B.
      case 'x': {
        uint8_t b;
        if (!hexPairAt(t, i, b)) return false;
        r.push_back((char)b);
        i += 2;
        return true;
      }
      default: return false;
    }
  });
}

bool unescapeText(strview text, string& out) {
  return unescapeWith(text, out, [](strview t, uint32_t& i, string& r) {
    // The doubled backslash is tested first, because a backslash is no hex digit and would fail
    // below.
    if (i < t.length && t[i] == '\\') {
      r.push_back('\\');
      ++i;
      return true;
    }
    uint8_t b;
    if (!hexPairAt(t, i, b)) return false;
    r.push_back((char)b);
    i += 2;
    return true;
  });
}

void splitRecords(strview blob, vector<string>& out) {
  out.clear();
  uint32_t pos = 0;
  // pos never passes the length, so this unsigned difference cannot wrap.
  while (blob.length - pos >= 4) {
    const uint8_t* p = (const uint8_t*)blob.data + pos;
    // Built byte by byte, so neither the host's byte order nor the alignment of the blob matters.
    uint32_t n = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    pos += 4;
    // Compared with what remains, since pos + n could wrap for a huge n. A length of 0 fits and
    // adds an empty string.
    if (n > blob.length - pos) break;
    out.push_back(string(blob.data + pos, n));
    pos += n;
  }
}
