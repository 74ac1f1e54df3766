// Code-page conversions of the native build: UTF-8 (undecodable bytes become U+FFFD, as the
// system's conversion does) and Latin-1, which also stands for the ANSI code page here.
#include "base/widestring.h"

namespace {
const uint32_t LATIN1 = 28591;

// One code point from UTF-8 at p; invalid or truncated sequences consume one byte and
// give U+FFFD.
uint32_t decodeUtf8(const uint8_t*& p, const uint8_t* end) {
  uint32_t c = *p++;
  if (c < 0x80) return c;
  int n = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? (c <= 0xEF ? 2 : -1) : c >= 0xC2 ? 1 : -1;
  if (n < 0 || end - p < n) return 0xFFFD;
  uint32_t v = c & (0x3F >> n);
  for (int i = 0; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    v = v << 6 | (p[i] & 0x3F);
  }
  if ((n == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (n == 3 && (v < 0x10000 || v > 0x10FFFF))) return 0xFFFD;
  p += n;
  return v;
}

void encodeUtf8(uint32_t v, string& out) {
  if (v < 0x80) {
    out.push_back((char)v);
  } else if (v < 0x800) {
    out.push_back((char)(0xC0 | v >> 6));
    out.push_back((char)(0x80 | (v & 0x3F)));
  } else if (v < 0x10000) {
    out.push_back((char)(0xE0 | v >> 12));
    out.push_back((char)(0x80 | (v >> 6 & 0x3F)));
    out.push_back((char)(0x80 | (v & 0x3F)));
  } else {
    out.push_back((char)(0xF0 | v >> 18));
    out.push_back((char)(0x80 | (v >> 12 & 0x3F)));
    out.push_back((char)(0x80 | (v >> 6 & 0x3F)));
    out.push_back((char)(0x80 | (v & 0x3F)));
  }
}
}  // namespace

string convertCodePage(const string& text, uint32_t from, uint32_t to) {
  if (from == CODE_PAGE_ANSI) from = LATIN1;
  if (to == CODE_PAGE_ANSI) to = LATIN1;
  if (text.empty() || (from != CODE_PAGE_UTF8 && from != LATIN1) || (to != CODE_PAGE_UTF8 && to != LATIN1)) return string();
  string out;
  const uint8_t* p = (const uint8_t*)text.data();
  const uint8_t* end = p + text.length();
  while (p < end) {
    uint32_t v = from == LATIN1 ? *p++ : decodeUtf8(p, end);
    if (to == CODE_PAGE_UTF8) encodeUtf8(v, out);
    else out.push_back(v < 0x100 ? (char)v : '?');
  }
  return out;
}
