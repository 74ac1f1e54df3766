/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, keeping no state between calls.
 * Each function checks a code point before writing it whole or, when out is null, only counting
 * it, so a caller can measure first and convert second. A failure midway leaves the output already
 * written in place.
 */
#include "base/utf.h"

static const uint32_t BAD = 0xFFFFFFFFu;

uint32_t utf8ToUtf16Units(const char* text, uint32_t length, uint16_t* out, uint32_t capacity) {
  const unsigned char* s = (const unsigned char*)text;
  uint32_t i = 0, n = 0;
  while (i < length) {
    uint32_t c = s[i], need, cp, min;
    if (c < 0x80) { need = 0; cp = c; min = 0; }
    else if ((c & 0xE0) == 0xC0) { need = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; min = 0x10000; }
    else return BAD;
    // The subtraction cannot wrap because i < length. A text ending in E2 82 has 1 byte left where
    // 2 are needed, and fails before s[i + k] reads past the end.
    if (length - i - 1 < need) return BAD;
    for (uint32_t k = 1; k <= need; ++k) {
      uint32_t t = s[i + k];
      if ((t & 0xC0) != 0x80) return BAD;
      cp = (cp << 6) | (t & 0x3F);
    }
    // min catches overlong forms: C0 80 passes the bit masks but decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return BAD;
    i += need + 1;
    uint32_t units = cp >= 0x10000 ? 2 : 1;
    if (out) {
      if (n > capacity || capacity - n < units) return BAD;
      if (units == 2) {
        // U+1F600 leaves 0xF600, whose upper bits give D83D and low ten bits DE00.
        cp -= 0x10000;
        out[n] = (uint16_t)(0xD800 | (cp >> 10));
        out[n + 1] = (uint16_t)(0xDC00 | (cp & 0x3FF));
      } else {
        out[n] = (uint16_t)cp;
      }
    }
    n += units;
  }
  return n;
}

uint32_t utf16ToUtf8Bytes(const uint16_t* text, uint32_t length, char* out, uint32_t capacity) {
  uint32_t i = 0, n = 0;
  while (i < length) {
    uint32_t cp = text[i++];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // i already points past the high unit, so its bound is tested before the low unit is read.
      if (i >= length || text[i] < 0xDC00 || text[i] > 0xDFFF) return BAD;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return BAD;
    }
    unsigned char b[4];
    uint32_t k;
    if (cp < 0x80) { b[0] = (unsigned char)cp; k = 1; }
    else if (cp < 0x800) { b[0] = (unsigned char)(0xC0 | (cp >> 6)); b[1] = (unsigned char)(0x80 | (cp & 0x3F)); k = 2; }
    else if (cp < 0x10000) {
      b[0] = (unsigned char)(0xE0 | (cp >> 12)); b[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
      b[2] = (unsigned char)(0x80 | (cp & 0x3F)); k = 3;
    } else {
      b[0] = (unsigned char)(0xF0 | (cp >> 18)); b[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
      b[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F)); b[3] = (unsigned char)(0x80 | (cp & 0x3F)); k = 4;
    }
    if (out) {
      if (n > capacity || capacity - n < k) return BAD;
      for (uint32_t j = 0; j < k; ++j) out[n + j] = (char)b[j];
    }
    n += k;
  }
  return n;
}
