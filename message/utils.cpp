/*
 * Turns numbers, bytes, times and grids into text and takes text apart again, with a packet
 * checksum and a weekly time window in between. Only the window and the tokenizer hold state, each
 * in its own object. Larger functions build on smaller ones: format serves the number and dump
 * texts, formatSi scales for formatNumber, transportChecksum chains two runs of onesComplementSum,
 * and qrText draws through gridText. Texts and lists come back as new objects, whereas the
 * tokenizer hands out pointers into the caller's buffer.
 */
#include "message/utils.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/sys.h"
#include "base/timeutil.h"
#include "message/message.h"
#include <qrcodegen/qrcodegen.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace nv {

string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  string s = formatStringV(fmt, args);
  va_end(args);
  return s;
}

// digits may be zero or negative, as formatSi passes such values; then nothing is padded. The
// length is cast to a signed type so that these comparisons come out right.
string formatNumber(double value, int digits) {
  if (digits > 3) digits = 3;
  string s = format("%.3G", value);
  bool point = s.find('.') >= 0;
  if (!point && (int64_t)s.length() >= digits) return s;
  if (!point) s += ".";
  while ((int64_t)s.length() < digits + 1) s += "0";
  return s;
}

// digits counts from the unscaled unit, so each step up adds 3 and each step down takes 3 away.
// With digits 3, 1500 becomes 1.5 with digits 6 and gives "1.50K", while 0.0015 becomes 1.5 with
// digits 0 and gives "1.5m".
string formatSi(double value, int digits) {
  if (value == 0) return "0";
  double m = fabs(value);
  if (m < 0.001) return formatNumber(value * 1000000, digits - 6) + "u";
  if (m < 1) return formatNumber(value * 1000, digits - 3) + "m";
  if (m < 1000) return formatNumber(value, digits);
  if (m < 1000000) return formatNumber(value / 1000, digits + 3) + "K";
  if (m < 1e9) return formatNumber(value / 1000000, digits + 6) + "M";
  if (m < 1e12) return formatNumber(value / 1e9, digits + 9) + "G";
  return formatNumber(value / 1e12, digits + 12) + "T";
}

namespace {

string hexLine(const uint8_t* p, uint32_t offset, uint32_t n) {
  string s = format("%04x: ", offset);
  for (uint32_t j = 0; j < 16; ++j) {
    // Missing bytes of a short last line are filled with three blanks each, which keeps the
    // character column aligned.
    s += j < n ? format("%02x ", p[j]) : string("   ");
    if (j == 7) s += " ";
  }
  s += " ";
  for (uint32_t j = 0; j < n; ++j) {
    s += p[j] >= 32 && p[j] <= 126 ? (char)p[j] : '.';
    if (j == 7) s += " ";
  }
  return s;
}

}  // namespace

string hexDumpText(const void* data, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  string out;
  bool inRun = false;
  for (uint32_t off = 0; off < count; off += 16) {
    uint32_t n = count - off < 16 ? count - off : 16;
    // The comparison is with the 16 bytes just before, printed or not. 48 equal bytes thus give
    // the line for offset 0 and a single "*".
    if (off > 0 && memcmp(p + off, p + off - 16, n) == 0) {
      if (!inRun) out += "\n*";
      inRun = true;
      continue;
    }
    inRun = false;
    if (off > 0) out += "\n";
    out += hexLine(p + off, off, n);
  }
  return out;
}

void hexDumpStdout(const void* data, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  string out;
  for (uint32_t i = 0; i < count; ++i) {
    if (i % 16 == 0) {
      if (i) out += "\n";
      out += format("%04x: ", i);
    }
    out += format("%02x ", p[i]);
  }
  out += "\n";
  sysWriteStdout(out.data(), out.length());
}

// An odd last byte counts as the high half of a word whose low half is zero. When a sum is chained
// over several blocks, each block but the last must therefore have an even length. Subtracting
// 0xFFFF equals dropping the carry and adding 1: 0x10000 becomes 1.
uint32_t onesComplementSum(uint32_t sum, const void* data, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < count; i += 2) {
    uint32_t w = (uint32_t)p[i] << 8 | (i + 1 < count ? p[i + 1] : 0);
    sum += w;
    while (sum > 0xFFFF) sum -= 0xFFFF;
  }
  return sum;
}

// The checksum field inside the segment is summed as it stands: clear it first to compute a new
// checksum. With a correct one in place the words add up to 0xFFFF and the result is 0.
uint16_t transportChecksum(const void* packet, uint32_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(packet);
  if (length < 20) return 0;
  // The low four bits of the first byte give the header length in 32-bit words: 0x45 means 20
  // bytes.
  uint32_t header = (p[0] & 0x0F) * 4u;
  if (length < header) return 0;
  uint32_t payload = length - header;
  uint8_t pseudo[12];
  // Pseudo-header: both addresses (bytes 12 to 19), a zero, the protocol, and the segment length
  // without the IP header.
  memcpy(pseudo, p + 12, 8);
  pseudo[8] = 0;
  pseudo[9] = p[9];
  pseudo[10] = (uint8_t)(payload >> 8);
  pseudo[11] = (uint8_t)payload;
  uint32_t sum = onesComplementSum(0, pseudo, 12);
  sum = onesComplementSum(sum, p + header, payload);
  uint16_t c = (uint16_t)~sum;
  // Copying the bytes high half first gives network order in memory whatever the host's byte
  // order.
  uint8_t be[2] = {(uint8_t)(c >> 8), (uint8_t)c};
  uint16_t out;
  memcpy(&out, be, 2);
  return out;
}

// ---- time windows ----------------------------------------------------------------------------

int64_t TimeWindow::dayStart(int64_t t) {
  // % rounds toward zero, so times before 1970 need the correction: -1 leaves -1, turned into
  // 86399, and the day starts at -86400.
  int64_t r = t % 86400;
  if (r < 0) r += 86400;
  return t - r;
}

namespace {
// 1970-01-01 was a Thursday (weekday 4).
uint32_t weekdayOf(int64_t dayStartTime) {
  int64_t days = dayStartTime / 86400;
  int64_t w = (days + 4) % 7;
  return (uint32_t)(w < 0 ? w + 7 : w);
}
}  // namespace

// A disabled window counts as active at any time, even when inverted.
bool TimeWindow::isActive(int64_t t) const {
  if (!enabled) return true;
  int64_t ds = dayStart(t);
  if (!(weekdays & (1u << weekdayOf(ds)))) return inverted;
  // The end second itself is outside. A start later than the end selects both ends of the same
  // day: 79200 to 21600 covers 00:00 to 06:00 and 22:00 to 24:00, each judged by the weekday it
  // falls on. Equal values select nothing.
  bool inside = start <= end ? (t >= ds + start && t < ds + end) : (t < ds + end || t >= ds + start);
  return inverted != inside;
}

int64_t TimeWindow::nextChange(int64_t t) const {
  if (!enabled) return -1;
  int64_t lo = start < end ? start : end, hi = start < end ? end : start;
  int64_t ds = dayStart(t);
  // Eight days, not seven: if today is the only weekday in the mask and both edges have passed,
  // the next edge lies on the same weekday a week later.
  for (int day = 0; day < 8; ++day, ds += 86400) {
    if (!(weekdays & (1u << weekdayOf(ds)))) continue;
    if (ds + lo > t) return ds + lo + 1;
    if (ds + hi > t) return ds + hi + 1;
  }
  return -1;
}

// After a negative mode, a reader must take an absent field as false or zero.
void TimeWindow::toMessage(message& m, int mode, uint32_t enabledKey, uint32_t invertedKey, uint32_t maskKey,
                           uint32_t startKey, uint32_t endKey) const {
  bool all = mode >= 0;
  if (all || enabled) m.setBool(enabledKey, enabled);
  if (all || inverted) m.setBool(invertedKey, inverted);
  if (all || weekdays) m.setU32(maskKey, weekdays);
  if (all || start) m.setU32(startKey, start);
  if (all || end) m.setU32(endKey, end);
}

void TimeWindow::fromMessage(const message& m, uint32_t enabledKey, uint32_t invertedKey, uint32_t maskKey,
                             uint32_t startKey, uint32_t endKey) {
  m.findBool(enabledKey, enabled);
  m.findBool(invertedKey, inverted);
  m.findU32(maskKey, weekdays);
  m.findU32(startKey, start);
  m.findU32(endKey, end);
}

// ---- texts -----------------------------------------------------------------------------------

string formatTime(uint32_t time, const char* fmt) {
  struct tm tm;
  if (!utcBreakdown(time, tm)) return string();
  char buffer[81];
  size_t n = strftimeAnyYear(buffer, sizeof buffer - 1, fmt ? fmt : "%Y.%m.%d-%H:%M:%S", tm);
  return string(buffer, (uint32_t)n);
}

// The list must end with a null pointer; a plain 0 is passed as an int and does not serve.
vector<string> stringList(const char* first, ...) {
  vector<string> out;
  if (!first) return out;
  out.push_back(first);
  va_list args;
  va_start(args, first);
  for (const char* s = va_arg(args, const char*); s; s = va_arg(args, const char*)) out.push_back(s);
  va_end(args);
  return out;
}

// "a,,b" split at "," gives "a", "", "b", then null; an empty text gives one empty token first.
// The delimiters may change from call to call, and the buffer must outlive the tokens.
char* tokenizer::next(const char* delimiters) {
  if (!p) return nullptr;
  char* token = p;
  size_t n = strcspn(p, delimiters);
  if (p[n] == 0) {
    p = nullptr;
  } else {
    p[n] = 0;
    p += n + 1;
  }
  return token;
}

vector<string> splitWords(const char* text) {
  vector<string> out;
  const char* p = text;
  while (*p) {
    size_t n = strcspn(p, " \t");
    if (n) out.push_back(string(p, (uint32_t)n));
    p += n;
    if (*p) ++p;
  }
  return out;
}

vector<uint8_t> parseHex(const char* text) {
  vector<uint8_t> out;
  for (const char* p = text; *p; ++p) {
    int hi = hexDigitValue(*p);
    if (hi < 0) continue;
    // The partner must follow directly: "0a:1B" gives two bytes, but "0x12" gives none, since "x"
    // follows the first digit.
    int lo = hexDigitValue(p[1]);
    if (lo < 0) return vector<uint8_t>();
    out.push_back((uint8_t)(hi << 4 | lo));
    ++p;
  }
  return out;
}

string gridText(uint32_t rows, uint32_t columns, const CellFunction& cell) {
  string out;
  out.reserve(rows * (columns + 1));
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) out += cell(r, c) ? ' ' : '#';
    out += '\n';
  }
  return out;
}

void textGrid(const string& text, const function<void(uint32_t, uint32_t, const CellFunction&)>& callback) {
  vector<strview> lines;
  uint32_t start = 0, longest = 0;
  // Runs one step past the end to close a last line without a newline. "ab\n\nc" has three lines,
  // "ab\n" only one.
  for (uint32_t i = 0; i <= text.length(); ++i) {
    if (i == text.length() || text[i] == '\n') {
      if (i < text.length() || i > start) {
        lines.push_back(strview(text.data() + start, i - start));
        if (i - start > longest) longest = i - start;
      }
      start = i + 1;
    }
  }
  // The cell function refers to the local line list and the text, so the callback must not keep it
  // for later use.
  CellFunction cell([&lines](uint32_t row, uint32_t col) {
    return row < lines.size() && col < lines[row].length && lines[row][col] != ' ';
  });
  callback(lines.size(), longest, cell);
}

string qrText(const string& text) {
  static const int BORDER = 2;
  vector<uint8_t> temp(qrcodegen_BUFFER_LEN_MAX), qr(qrcodegen_BUFFER_LEN_MAX);
  if (!qrcodegen_encodeText(text.c_str(), temp.data(), qr.data(), qrcodegen_Ecc_LOW, qrcodegen_VERSION_MIN,
                            qrcodegen_VERSION_MAX, qrcodegen_Mask_AUTO, true))
    return string();
  int size = qrcodegen_getSize(qr.data());
  const uint8_t* code = qr.data();
  uint32_t side = (uint32_t)(size + 2 * BORDER);
  // The library takes x before y, hence the column first. The smallest symbol, 21 modules wide,
  // gives 25 lines of 25 characters.
  return gridText(side, side, CellFunction([code](uint32_t row, uint32_t col) {
                    // getModule answers false (light) outside the symbol: the border
                    return qrcodegen_getModule(code, (int)col - BORDER, (int)row - BORDER);
                  }));
}

string decompressXz(const string& text) {
  static const char note[] = "xz decompressor not enabled\n";
  sysWriteStdout(note, sizeof note - 1);
  return string();
}

}  // namespace nv
