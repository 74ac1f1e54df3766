// Short texts of sizes, rates and intervals: "4.8 kB", "1.5 kbps", "1d 01:01:01".
#pragma once
#include "base/string.h"
#include <cstdint>

// Bytes: up to 4999 "%u B"; up to 4,999,999 kB; above MB (formatBytes) or, from
// 5,000,000,000, GB (formatBytes64). The digit after the point is the exact tenth of the
// binary unit, truncated: 5000 B -> "4.8 kB", 1048576 B -> "1024.0 kB".
string formatBytes(uint32_t bytes);
string formatBytes64(uint64_t bytes);
// Kilobytes (decimal units): "%u kB" up to 4999, then "%u.%1u MB", above 4,999,999 GB.
string formatKilobytes(uint32_t kilobytes);
// Bits per second with three significant digits in bps, kbps, Mbps or Gbps; the unit is
// chosen after rounding, so 999,999 shows "1 Mbps".
string formatBitRate(double bitsPerSecond);
inline string formatBitRate(uint32_t bitsPerSecond) { return formatBitRate((double)bitsPerSecond); }
inline string formatBitRate(uint64_t bitsPerSecond) { return formatBitRate((double)bitsPerSecond); }

// An interval of value / unitsPerSecond seconds: "[%ud ]HH:MM:SS" and, when the value has a
// fraction of a second, ".d", ".dd" or ".ddd" for 10, 100 or 1000 units per second.
// Exactly one day shows as "24:00:00".
string formatInterval(uint32_t value, uint32_t unitsPerSecond);
// The same of the magnitude, with "-" in front of negative values.
string formatSignedInterval(int32_t value, uint32_t unitsPerSecond);
