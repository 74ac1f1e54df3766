// Small text, number, byte and time functions of the message library: SI number texts, hex
// dumps, the Internet checksum, weekly time windows kept in message fields, a tokenizer,
// hex-text parsing, formatted strings and text rendering of pictures (QR codes).
#pragma once
#include "base/function.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

namespace nv {

class message;

// printf-style formatting into at most 1024 characters.
string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%.3G", then padded with "." and zeros to digits + 1 characters (digits above 3 count as
// 3): 5 gives "5.00", 1.5 "1.50", 123 stays "123".
string formatNumber(double value, int digits);
// The value scaled to u, m, (none), K, M, G or T with formatNumber: 1500 gives "1.50K".
string formatSi(double value, int digits);

// Lines of 16 bytes: offset, hex bytes, characters; a line equal to the one before is left
// out, the first of such a run shown as "*".
string hexDumpText(const void* data, uint32_t count);
// Offsets and hex bytes to the standard output, flushed.
void hexDumpStdout(const void* data, uint32_t count);

// Adds the bytes as big-endian 16-bit words to start, folding carries back in.
uint32_t onesComplementSum(uint32_t start, const void* data, uint32_t count);
// The TCP/UDP checksum of an IPv4 packet (pseudo-header included), in network byte order;
// 0 for a packet shorter than 20 bytes or than its header.
uint16_t transportChecksum(const void* packet, uint32_t length);

// A weekly time window: on the weekdays of the mask (bit n: weekday n, 0 Sunday), active
// from start to end seconds after the start of the (UTC) day; inverted turns it round.
struct TimeWindow {
  bool enabled;
  bool inverted;
  uint32_t weekdays;
  uint32_t start;
  uint32_t end;

  TimeWindow() : enabled(false), inverted(false), weekdays(0), start(0), end(0) {}
  bool isActive(int64_t t) const;
  // One second after the next start or end of the window later than t; -1 when disabled
  // or when nothing changes within 8 days.
  int64_t nextChange(int64_t t) const;
  // With a negative mode only the fields that are true or not zero are written.
  void toMessage(message& m, int mode, uint32_t enabledKey, uint32_t invertedKey, uint32_t maskKey,
                 uint32_t startKey, uint32_t endKey) const;
  void fromMessage(const message& m, uint32_t enabledKey, uint32_t invertedKey, uint32_t maskKey,
                   uint32_t startKey, uint32_t endKey);
  // The start of t's day in UTC.
  static int64_t dayStart(int64_t t);
};

// strftime of the UTC time into at most 80 characters; null: "%Y.%m.%d-%H:%M:%S".
string formatTime(uint32_t time, const char* format = nullptr);
// One string per C text up to a null.
vector<string> stringList(const char* first, ...);

// Splits a writable text in place: next() returns the text up to the first delimiter and
// puts a NUL there; the rest of the text last, then null. Consecutive delimiters give
// empty tokens.
class tokenizer {
public:
  explicit tokenizer(char* text) : p(text) {}
  char* next(const char* delimiters);

private:
  char* p;
};

// The non-empty words between blanks and tabs.
vector<string> splitWords(const char* text);
// Pairs of hex digits to bytes, other characters skipped; a digit without its partner
// makes the whole result empty.
vector<uint8_t> parseHex(const char* text);

typedef function<bool(uint32_t, uint32_t)> CellFunction;
// rows lines of columns characters: "#" where the cell function is false, " " where true.
string gridText(uint32_t rows, uint32_t columns, const CellFunction& cell);
// Calls back with the line count, the longest line and a cell function that is true where
// (line, column) holds a character other than a blank.
void textGrid(const string& text, const function<void(uint32_t, uint32_t, const CellFunction&)>& callback);
// The text as a QR code (low error correction, boosted) with a border of 2 modules: dark
// modules " ", light modules and the border "#"; "" when it cannot be encoded.
string qrText(const string& text);
// No decompressor is built in: says so on the standard output and gives "".
string decompressXz(const string& text);

}  // namespace nv
