/*
 * Turns version texts into packed numbers and back. parseVersion moves one position through the
 * text, over major, minor, an optional patch and a stage word, and gives 0 as soon as something
 * does not fit or text is left over. The stage letters rise from alpha to final, so packed numbers
 * compare in release order.
 */
#include "model/version.h"
#include "base/format.h"

namespace {
// Reads decimal digits at pos into out (at least one, at most 255); false otherwise.
bool readPart(strview t, uint32_t& pos, uint32_t& out) {
  uint32_t start = pos;
  uint64_t v = 0;
  while (pos < t.length && t[pos] >= '0' && t[pos] <= '9') {
    v = v * 10 + (uint32_t)(t[pos] - '0');
    // Checked per digit, so a long run of digits cannot overflow.
    if (v > 255) return false;
    ++pos;
  }
  out = (uint32_t)v;
  return pos > start;
}
bool startsWithAt(strview t, uint32_t pos, const char* word, uint32_t n) {
  return t.length - pos >= n && memcmp(t.data + pos, word, n) == 0;
}
}  // namespace

uint32_t parseVersion(strview t) {
  uint32_t pos = 0, major, minor, patch = 0;
  if (!readPart(t, pos, major)) return 0;
  if (pos >= t.length || t[pos] != '.') return 0;
  ++pos;
  if (!readPart(t, pos, minor)) return 0;
  bool hasPatch = false;
  if (pos < t.length && t[pos] == '.') {
    ++pos;
    if (!readPart(t, pos, patch)) return 0;
    hasPatch = true;
  }
  // Without a stage word the version is final, so "6.48" and "6.48final" give the same number.
  uint32_t stage = 'f';
  if (pos < t.length) {
    if (startsWithAt(t, pos, "_ab", 3)) {
      stage = 0;
      pos += 3;
    } else if (startsWithAt(t, pos, "alpha", 5)) {
      stage = 'a';
      pos += 5;
    } else if (startsWithAt(t, pos, "beta", 4)) {
      stage = 'b';
      pos += 4;
    } else if (startsWithAt(t, pos, "rc", 2)) {
      stage = 'c';
      pos += 2;
    } else if (startsWithAt(t, pos, "final", 5)) {
      stage = 'f';
      pos += 5;
    } else if (startsWithAt(t, pos, "test", 4)) {
      pos += 4;
      if (pos != t.length) return 0;
      // Marks a test build in the top bit of the low byte: patch 2 becomes 0x82.
      patch |= 0x80;
      hasPatch = true;
    } else {
      return 0;
    }
  }
  uint32_t low = 0;
  // Patch and build number share the low byte, so a patch other than 0 allows nothing after the
  // stage word: "6.48.2rc1" gives 0, while "6.48.0rc1" reads as "6.48rc1".
  if (hasPatch && patch != 0) {
    if (pos != t.length) return 0;
    low = patch;
  } else if (pos < t.length) {
    if (!readPart(t, pos, low) || pos != t.length) return 0;
  }
  // "7.1beta3" becomes 0x07016203, with 0x62 for 'b'.
  return major << 24 | minor << 16 | stage << 8 | low;
}

string formatVersion(uint32_t v) {
  uint32_t major = v >> 24, minor = (v >> 16) & 0xFF, stage = (v >> 8) & 0xFF, n = v & 0xFF;
  const char* word = stage == 'a' ? "alpha" : stage == 'b' ? "beta" : stage == 'c' ? "rc" : nullptr;
  if (word) return n ? formatString("%u.%u%s%u", major, minor, word, n) : formatString("%u.%u%s", major, minor, word);
  if (stage == 'f') return n ? formatString("%u.%u.%u", major, minor, n) : formatString("%u.%u", major, minor);
  if (stage == 0 && n) return formatString("%u.%u%s%u", major, minor, "_ab", n);
  return formatString("%u.%u", major, minor);
}
