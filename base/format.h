// The texts of numbers, counts, clock times and bytes that the client shows, and the
// printf-style helper behind them. Every function returns a UTF-8 `string`.
//
//   formatGrouped(1234567)      -> "1 234 567"
//   formatScaled(0.0015, 3)     -> "1.5 m"
//   escapeC(string("\t\x01"))   -> "\\t\\x01"
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cmath>
#include <cstdarg>
#include <cstdint>

// The largest finite double marks a missing value (chart data); it shows as empty text.
const double MISSING_VALUE = 1.7976931348623157e308;

// ---- numbers -----------------------------------------------------------------------------------

string formatInt(int32_t value);          // "%d"
string formatU64(uint64_t value);         // decimal
string formatDouble(double value);       // "%.10g"
string formatReal(double value);         // "%G"; empty for MISSING_VALUE
// Decimal digits of magnitude with "-" in front when negative; "0" for zero.
string formatUnsigned(bool negative, uint64_t magnitude);
string decimalText(int32_t value);
string decimalText(uint32_t value);
string decimalText(int64_t value);
string decimalText(uint64_t value);
// Base 16 "%x", 8 "%o", 2 the binary digits ("0" for zero), any other base "%u".
string formatBase(uint32_t value, uint32_t base);

// A pair of u32 values: an id range, or a parsed "first-last" text.
struct U32Range {
  uint32_t first;
  uint32_t last;
};
// Base 16 "%x" or "%x-%x", any other base "%u" or "%u-%u"; one number when first == last.
string formatIdRange(uint32_t first, uint32_t last, uint32_t base);
inline string formatIdRange(const U32Range& range, uint32_t base) { return formatIdRange(range.first, range.last, base); }

// "%u"; "%uM" for whole millions; "%uk" for whole thousands (2500000 -> "2500k").
string formatCount(uint32_t n);
// Groups of three digits separated by blanks; the first group keeps every leading digit.
string formatGrouped(uint32_t n);
string formatGrouped64(uint64_t n);
// x scaled by powers of 1000 with the suffix m, K, M, G or T, printed with `digits`
// significant digits ("%.<digits>G"): 1500 -> "1.5 K", 12 -> "12", 0 -> "0".
string formatScaled(double x, int digits);
// The fraction part of value / divisor: ".%01u", ".%02u", ".%03u" for 10, 100, 1000; any
// other divisor "." and "%f" of the remainder / divisor. Divisor 0 gives the empty text.
string formatDecimals(uint32_t value, uint32_t divisor);
// value / divisor as a decimal with the divisor's fraction digits: (1234, 100) -> "12.34".
// The sign is kept also when the integer part is 0: (-5, 100) -> "-0.05".
string formatFraction(int32_t value, uint32_t divisor);
string formatYesNo(bool value);  // "yes" or "no"

// printf into at most 1023 bytes (longer results are cut); the empty text when the format
// fails.
string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments as a va_list, for printf-style functions of other modules.
string formatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// ---- clock times -------------------------------------------------------------------------------

// t in UTC against a reference (0: none): "%H:%M:%S" on the reference's day, "%b/%d %H:%M:%S"
// in its year, else "%b/%d/%Y %H:%M:%S". Empty when t cannot be broken down.
string formatClock(int64_t t, int64_t reference);
// "[%ud ]%02u:%02u:%02u" of seconds.
string formatDuration(uint32_t seconds);
// "[%ud ]%02u:%02u:%02u.%02u" of hundredths of a second.
string formatTimeTicks(uint32_t hundredths);

// ---- bytes and escapes -------------------------------------------------------------------------

// "%02X" per byte, no separators.
string bytesToHex(const uint8_t* data, uint32_t length);
inline string bytesToHex(const vector<uint8_t>& bytes) { return bytesToHex(bytes.data(), bytes.size()); }
// C escapes: \0 \a \b \t \n \v \f \r \\, printable ASCII as is, every other byte \xNN.
string escapeC(strview bytes);
// < &lt;  > &gt;  & &amp;  \ \\ ; bytes outside 0x20-0x7E as \NN (two lower-case hex digits).
string escapeXml(strview bytes);
// The text without its ' ' characters.
string stripBlanks(strview text);
// What a log line or a message may show of a text that holds secrets (passwords filled
// into a command): every non-empty secret, longest first, written as "******".
string maskSecrets(const string& text, const vector<string>& secrets);

// ---- value ranges and scales -------------------------------------------------------------------

// The running bounds of a series of chart values; MISSING_VALUE only sets lastMissing.
struct ValueRange {
  double low;
  double high;
  bool lastMissing;
  ValueRange() : low(MISSING_VALUE), high(-MISSING_VALUE), lastMissing(true) {}
  void add(double x);
};

// 1000 * log10(x * 1000) - 1000, truncated; logScaleValue is its inverse (0 <-> 0.01,
// 2000 <-> 1, 4000 <-> 100).
int32_t logScalePosition(double x);
double logScaleValue(int32_t position);

// The bounding rectangle of two points, for any point type {x, y} and rectangle type
// {left, top, right, bottom}: rectFromPoints<Rect>(a, b).
template <class R, class P>
R rectFromPoints(const P& a, const P& b) {
  R r;
  r.left = a.x < b.x ? a.x : b.x;
  r.top = a.y < b.y ? a.y : b.y;
  r.right = a.x < b.x ? b.x : a.x;
  r.bottom = a.y < b.y ? b.y : a.y;
  return r;
}
// The Euclidean length of a point {x, y} seen as a vector, in doubles.
template <class P>
double vectorLength(const P& p) {
  double x = p.x, y = p.y;
  return std::sqrt(x * x + y * y);
}
