/*
 * Turns numbers, times, bytes and text into strings for display, and keeps value ranges and
 * logarithmic positions. Most printf-style output runs through formatString into formatStringV,
 * whose fixed buffer cuts long results, while the decimalText overloads build their digits in
 * formatUnsigned. MISSING_VALUE marks an absent number: the real-number formatters give an empty
 * string for it, and a range leaves its bounds alone. The formatters share no changing state, so
 * they can be called in any order.
 */
#include "base/format.h"
#include "base/timeutil.h"
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
const char HEX_LOWER[] = "0123456789abcdef";
}  // namespace

// ---- numbers -----------------------------------------------------------------------------------

string formatInt(int32_t value) { return formatString("%d", value); }
string formatU64(uint64_t value) { return formatUnsigned(false, value); }
string formatDouble(double value) { return formatString("%.10g", value); }

string formatReal(double value) {
  // Tested before formatting, so that the marker never appears as a number. Other values get six
  // significant digits: 1234567 gives "1.23457E+06".
  if (value == MISSING_VALUE) return string();
  return formatString("%G", value);
}

string formatUnsigned(bool negative, uint64_t magnitude) {
  // Filled from the end backwards. The largest 64-bit value has 20 digits, so a sign still fits,
  // and no terminator is needed because the length is passed on.
  char buf[24];
  char* p = buf + sizeof buf;
  // The body runs at least once, so that zero gives "0" and not an empty string.
  do {
    *--p = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (negative) *--p = '-';
  return string(p, (uint32_t)(buf + sizeof buf - p));
}

// Negating in unsigned arithmetic gives the right magnitude even for INT32_MIN (2147483648), where
// -value would overflow.
string decimalText(int32_t value) { return formatUnsigned(value < 0, value < 0 ? 0u - (uint32_t)value : (uint32_t)value); }
string decimalText(uint32_t value) { return formatUnsigned(false, value); }
string decimalText(int64_t value) { return formatUnsigned(value < 0, value < 0 ? 0u - (uint64_t)value : (uint64_t)value); }
string decimalText(uint64_t value) { return formatUnsigned(false, value); }

string formatBase(uint32_t value, uint32_t base) {
  switch (base) {
    case 16: return formatString("%x", value);
    case 8: return formatString("%o", value);
    case 2: {
      // __builtin_clz is undefined for zero, so zero is answered before the loop.
      if (value == 0) return string("0");
      char buf[33];
      int n = 0;
      // Starts at the highest set bit, which leaves out leading zeros: 5 has 29 of them, so the
      // bits 2, 1 and 0 give "101".
      for (int bit = 31 - __builtin_clz(value); bit >= 0; --bit) buf[n++] = (char)('0' + ((value >> bit) & 1));
      return string(buf, (uint32_t)n);
    }
    default: return formatString("%u", value);
  }
}

string formatIdRange(uint32_t first, uint32_t last, uint32_t base) {
  // Equal ends shrink to one number. In base 16, 16 and 31 give "10-1f"; every other base is
  // written in decimal.
  if (base == 16) return first == last ? formatString("%x", first) : formatString("%x-%x", first, last);
  return first == last ? formatString("%u", first) : formatString("%u-%u", first, last);
}

string formatCount(uint32_t n) {
  // Shortens only when nothing is lost: 1500 stays "1500", 2000 becomes "2k", 1500000 "1500k" and
  // 3000000 "3M".
  if (n < 1000 || n % 1000 != 0) return formatString("%u", n);
  if (n % 1000000 == 0) return formatString("%uM", n / 1000000);
  return formatString("%uk", n / 1000);
}

string formatGrouped(uint32_t n) {
  if (n < 1000) return formatString("%u", n);
  // The lower groups are padded with zeros to three digits, so 1002 reads "1 002" and not "1 2".
  if (n < 1000000) return formatString("%u %3.3u", n / 1000, n % 1000);
  return formatString("%u %3.3u %3.3u", n / 1000000, n / 1000 % 1000, n % 1000);
}

string formatGrouped64(uint64_t n) {
  if (n < 1000) return formatString("%" PRIu64, n);
  if (n < 1000000) return formatString("%" PRIu64 " %3.3u", n / 1000, (unsigned)(n % 1000));
  // Only the last six digits are split off, so the first group can grow: 12345678901 gives "12345
  // 678 901".
  return formatString("%" PRIu64 " %3.3u %3.3u", n / 1000000, (unsigned)(n / 1000 % 1000), (unsigned)(n % 1000));
}

string formatScaled(double x, int digits) {
  if (x == MISSING_VALUE) return string();
  if (x == 0) return string("0");
  // The sign is taken off first, so the thresholds below need to deal with positive values only.
  if (x < 0) return string("-") + formatScaled(-x, digits);
  char suffix = 0;
  // "m" is the smallest unit, so smaller values are scaled just once: 0.00002 with 3 digits gives
  // "0.02 m".
  if (x < 1) {
    x *= 1000;
    suffix = 'm';
  } else if (x < 1000) {
  } else if (x < 1e6) {
    x /= 1000;
    suffix = 'K';
  } else if (x < 1e9) {
    x /= 1e6;
    suffix = 'M';
  } else if (x < 1e12) {
    x /= 1e9;
    suffix = 'G';
  } else {
    x /= 1e12;
    suffix = 'T';
  }
  // The digit count goes into the format as one character.
  if (digits < 0) digits = 0;
  // A digit above 9 would need two characters in the format. With G the count means significant
  // digits: 12345 with 3 digits is scaled to 12.345, the format becomes "%.3G K" and the result
  // "12.3 K".
  if (digits > 9) digits = 9;
  char format[8] = {'%', '.', (char)('0' + digits), 'G', 0, 0, 0, 0};
  if (suffix) {
    format[4] = ' ';
    format[5] = suffix;
  }
  char buf[80];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = snprintf(buf, sizeof buf, format, x);
#pragma GCC diagnostic pop
  return n < 0 ? string() : string(buf, n < (int)sizeof buf ? (uint32_t)n : (uint32_t)sizeof buf - 1);
}

string formatDecimals(uint32_t value, uint32_t divisor) {
  switch (divisor) {
    case 0: return string();
    case 10: return formatString(".%01u", value % 10);
    // The remainder is padded to the width of the divisor, or the places would shift: 1205 with
    // 100 gives ".05".
    case 100: return formatString(".%02u", value % 100);
    case 1000: return formatString(".%03u", value % 1000);
    default: return formatString(".%f", (double)(value % divisor) / divisor);
  }
}

string formatFraction(int32_t value, uint32_t divisor) {
  if (divisor == 0) return formatInt(value);
  // The unsigned negation covers INT32_MIN too. For -5 with divisor 10, the magnitude 5 gives
  // whole 0, written "-0", and then ".5": "-0.5".
  uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  uint32_t whole = magnitude / divisor;
  // The integer part truncates toward zero; a value between -1 and 0 keeps its sign.
  string s = formatUnsigned(value < 0, whole);
  s.append(formatDecimals(magnitude, divisor));
  return s;
}

string formatYesNo(bool value) { return string(value ? "yes" : "no"); }

string formatString(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  string s = formatStringV(format, ap);
  va_end(ap);
  return s;
}

string formatStringV(const char* format, va_list args) {
  char buf[1024];
  int n = vsnprintf(buf, sizeof buf, format, args);
  if (n < 0) return string();
  // vsnprintf returns the length the full text would have had. A result of 2000 bytes is therefore
  // cut to the 1023 that the buffer holds.
  return string(buf, n < (int)sizeof buf ? (uint32_t)n : (uint32_t)sizeof buf - 1);
}

// ---- clock times -------------------------------------------------------------------------------

string formatClock(int64_t t, int64_t reference) {
  struct tm when;
  if (!utcBreakdown(t, when)) return string();
  const char* format = "%b/%d/%Y %H:%M:%S";
  struct tm ref;
  // A reference of 0 means there is none, and the full date is written, as it is when the years
  // differ.
  if (reference != 0 && utcBreakdown(reference, ref) && ref.tm_year == when.tm_year) {
    // Parts shared with the reference are dropped: on the same day only the time remains, in the
    // same year month and day come before it, as in "Mar/04 10:00:00".
    format = ref.tm_mon == when.tm_mon && ref.tm_mday == when.tm_mday ? "%H:%M:%S" : "%b/%d %H:%M:%S";
  }
  char buf[128];
  size_t n = strftimeAnyYear(buf, sizeof buf, format, when);
  return string(buf, (uint32_t)n);
}

string formatDuration(uint32_t seconds) {
  string s;
  // The day part appears only from one full day on, and the hours then wrap at 24: 90061 gives "1d
  // 01:01:01".
  if (seconds >= 86400) s = formatString("%ud ", seconds / 86400);
  s.append(formatString("%02u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60));
  return s;
}

string formatTimeTicks(uint32_t hundredths) {
  string s;
  // 8640000 hundredths make one day: 8640150 gives "1d 00:00:01.50".
  if (hundredths >= 8640000) s = formatString("%ud ", hundredths / 8640000);
  uint32_t seconds = hundredths / 100;
  s.append(formatString("%02u:%02u:%02u.%02u", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, hundredths % 100));
  return s;
}

// ---- bytes and escapes -------------------------------------------------------------------------

string bytesToHex(const uint8_t* data, uint32_t length) {
  static const char HEX_UPPER[] = "0123456789ABCDEF";
  string s;
  // Sized once and then filled by index, two digits per byte: the bytes 0A FF give "0AFF". The
  // doubled length must fit in 32 bits.
  s.resize(length * 2);
  for (uint32_t i = 0; i < length; ++i) {
    s[2 * i] = HEX_UPPER[data[i] >> 4];
    s[2 * i + 1] = HEX_UPPER[data[i] & 15];
  }
  return s;
}

string escapeC(strview bytes) {
  string s;
  s.reserve(bytes.length);
  for (uint32_t i = 0; i < bytes.length; ++i) {
    // Where char is signed, a byte above 0x7F would be negative and c >> 4 would index outside
    // HEX_LOWER.
    unsigned char c = (unsigned char)bytes[i];
    const char* e = nullptr;
    switch (c) {
      case 0: e = "\\0"; break;
      case 7: e = "\\a"; break;
      case 8: e = "\\b"; break;
      case 9: e = "\\t"; break;
      case 10: e = "\\n"; break;
      case 11: e = "\\v"; break;
      case 12: e = "\\f"; break;
      case 13: e = "\\r"; break;
      case '\\': e = "\\\\"; break;
    }
    if (e) {
      s.append(e);
    } else if (c >= 0x20 && c <= 0x7E) {
      s.push_back((char)c);
    } else {
      // The array has no terminator, so its length is passed along. Multi-byte UTF-8 characters
      // are escaped byte by byte: C3 A9 gives "\xc3\xa9".
      char x[4] = {'\\', 'x', HEX_LOWER[c >> 4], HEX_LOWER[c & 15]};
      s.append(x, 4);
    }
  }
  return s;
}

string escapeXml(strview bytes) {
  string s;
  s.reserve(bytes.length);
  for (uint32_t i = 0; i < bytes.length; ++i) {
    unsigned char c = (unsigned char)bytes[i];
    switch (c) {
      case '<': s.append("&lt;"); break;
      case '>': s.append("&gt;"); break;
      case '&': s.append("&amp;"); break;
      // Doubled because a single backslash introduces the two hex digits of an escaped byte, such
      // as "\0a" for a line feed.
      case '\\': s.append("\\\\"); break;
      default:
        if (c < 0x20 || c > 0x7E) {
          char x[3] = {'\\', HEX_LOWER[c >> 4], HEX_LOWER[c & 15]};
          s.append(x, 3);
        } else {
          s.push_back((char)c);
        }
    }
  }
  return s;
}

string stripBlanks(strview text) {
  string s;
  s.reserve(text.length);
  // Drops spaces anywhere in the text, not just at its ends; tabs and line breaks stay.
  for (uint32_t i = 0; i < text.length; ++i)
    if (text[i] != ' ') s.push_back(text[i]);
  return s;
}

string maskSecrets(const string& text, const vector<string>& secrets) {
  vector<string> sorted;
  // Empty secrets are left out: one would match at every position without moving at forward, and
  // the loop below would never end.
  for (uint32_t i = 0; i < secrets.size(); ++i)
    if (secrets[i].size()) sorted.push_back(secrets[i]);
  // Longer secrets first, so that one that holds another is masked whole.
  for (uint32_t i = 1; i < sorted.size(); ++i)
    for (uint32_t j = i; j > 0 && sorted[j - 1].size() < sorted[j].size(); --j) {
      string t = sorted[j];
      sorted[j] = sorted[j - 1];
      sorted[j - 1] = t;
    }
  string out = text;
  for (uint32_t i = 0; i < sorted.size(); ++i) {
    string next;
    const string& secret = sorted[i];
    uint32_t at = 0;
    while (at < out.size()) {
      // The length is compared first so that memcmp cannot read past the end of the text.
      if (out.size() - at >= secret.size() && memcmp(out.c_str() + at, secret.c_str(), secret.size()) == 0) {
        // The mask has a fixed width, so it does not show how long the secret was. The search goes
        // on behind the match: "aaa" with the secret "aa" gives "******a".
        next += "******";
        at += secret.size();
      } else {
        next += out[at++];
      }
    }
    // The next, shorter secret is searched for in the text as already masked.
    out = next;
  }
  return out;
}

// ---- value ranges and scales -------------------------------------------------------------------

void ValueRange::add(double x) {
  // A missing value sets only the flag and leaves low and high as they were; the next real value
  // clears it.
  if (x == MISSING_VALUE) {
    lastMissing = true;
    return;
  }
  // Two separate tests rather than an else, so that a single value can move both bounds.
  if (x < low) low = x;
  if (x > high) high = x;
  lastMissing = false;
}

int32_t logScalePosition(double x) {
  // A thousand positions per factor of ten: 0.01 lands on 0 and 1 on 2000. For 0 the logarithm is
  // minus infinity and for negative input NaN; the negated comparison below catches both.
  double p = 1000 * std::log10(x * 1000) - 1000;
  // Out-of-range and undefined positions (x <= 0) are clamped rather than converted.
  if (!(p > -2147483648.0)) return INT32_MIN;
  // Converting a double outside the range of int32_t is undefined, so the limit is returned before
  // the cast, which drops the fraction.
  if (p >= 2147483647.0) return INT32_MAX;
  return (int32_t)p;
}

// The inverse of logScalePosition up to its rounding: 2000 gives 10 to the power 3, divided by
// 1000, which is 1. Adding 1000.0 as a double keeps positions near INT32_MAX from overflowing.
double logScaleValue(int32_t position) { return std::pow(10.0, (position + 1000.0) / 1000.0) / 1000; }
