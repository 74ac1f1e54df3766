/*
 * Turns counts, rates and intervals into short display texts. The size functions pick a unit by
 * fixed thresholds and cut the tenth off without rounding, while formatBitRate rounds first and
 * then picks the unit.
 */
#include "base/sizetext.h"
#include "base/format.h"
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

// "%<whole>.%1u <unit>" of count in units of 2^shift, the tenth truncated.
string binaryUnits(uint64_t count, unsigned shift, const char* unit) {
  // 5000 with shift 10 leaves 904 beside the whole 4, and 9040 >> 10 is 8, so "4.8". With shifts
  // up to 30 the product by 10 stays far inside 64 bits.
  uint64_t rest = count & ((1ull << shift) - 1);
  unsigned tenth = (unsigned)((rest * 10) >> shift);
  return formatString("%" PRIu64 ".%1u %s", count >> shift, tenth, unit);
}
}  // namespace

string formatBytes(uint32_t bytes) { return formatBytes64(bytes); }

string formatBytes64(uint64_t bytes) {
  if (bytes <= 4999) return formatString("%u B", (unsigned)bytes);
  if (bytes <= 4999999) return binaryUnits(bytes, 10, "kB");
  if (bytes <= 4999999999ull) return binaryUnits(bytes, 20, "MB");
  return binaryUnits(bytes, 30, "GB");
}

string formatKilobytes(uint32_t n) {
  if (n <= 4999) return formatString("%u kB", n);
  // Decimal steps: 5250 gives 5 and 52 % 10 = 2, so "5.2 MB".
  if (n <= 4999999) return formatString("%u.%1u MB", n / 1000, n / 100 % 10);
  return formatString("%u.%1u GB", n / 1000000, n / 100000 % 10);
}

string formatBitRate(double bps) {
  static const char* const UNITS[] = {"bps", "kbps", "Mbps", "Gbps"};
  double scale = 1;
  for (int u = 0;; ++u, scale *= 1000) {
    char buf[80];
    // 999999 prints as "1E+06", then as "1E+03" in kbps, both read back as 1000 or more, and ends
    // as "1 Mbps". The negated comparison also stops the loop at once for a NaN.
    snprintf(buf, sizeof buf, "%.3G", bps / scale);
    // The unit that keeps the rounded number below 1000 (the largest unit takes the rest).
    if (u == 3 || !(strtod(buf, nullptr) >= 1000)) return formatString("%s %s", buf, UNITS[u]);
  }
}

string formatInterval(uint32_t value, uint32_t units) {
  uint32_t fraction = 0, seconds = value;
  // Units of 0 or 1 mean whole seconds, so there is no division by zero.
  if (units >= 2) {
    fraction = value % units;
    seconds = value / units;
  }
  // 90061 seconds split into 1 day and 01:01:01.
  uint32_t days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60, secs = seconds % 60;
  if (days == 1 && hours == 0 && minutes == 0 && secs == 0) {
    days = 0;
    hours = 24;
  }
  string s;
  if (days) s = formatString("%ud ", days);
  s.append(formatString("%2.2d:%2.2d:%2.2d", (int)hours, (int)minutes, (int)secs));
  if (fraction) {
    switch (units) {
      case 10: s.append(formatString(".%1.1d", (int)fraction)); break;
      case 100: s.append(formatString(".%2.2d", (int)fraction)); break;
      // The zero padding keeps the decimal place: 1005 at 1000 units has fraction 5, shown as
      // ".005".
      case 1000: s.append(formatString(".%3.3d", (int)fraction)); break;
      default: s.append(formatString(".%f", (double)fraction / units)); break;
    }
  }
  return s;
}

string formatSignedInterval(int32_t value, uint32_t units) {
  if (value >= 0) return formatInterval((uint32_t)value, units);
  // Negated as unsigned, so the lowest int32_t gives 2147483648 without signed overflow.
  return string("-") + formatInterval(0u - (uint32_t)value, units);
}
