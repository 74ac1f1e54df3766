/*
 * Writes bytes as hex or quoted text and reads hex back. Both hex cases go through one writer that
 * differs only in its digit table, and the parser takes either case through hexDigit.
 */
#include "wire/bytes.h"

#include <cstdio>

namespace peer {

namespace {
std::string hexWith(const uint8_t* p, size_t n, const char* digits) {
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}
}  // namespace

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hex(const uint8_t* p, size_t n) { return hexWith(p, n, "0123456789abcdef"); }
std::string hexUpper(const uint8_t* p, size_t n) { return hexWith(p, n, "0123456789ABCDEF"); }

bool unhex(const std::string& text, Bytes& out) {
  out.clear();
  // hi holds the upper digit of a pair, or -1 between pairs, so a separator may even split a pair:
  // "a b" gives the single byte AB. On false, out still holds the bytes decoded so far.
  int hi = -1;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == ':') continue;
    int d = hexDigit(c);
    if (d < 0) return false;
    if (hi < 0) {
      hi = d;
    } else {
      out.push_back(static_cast<uint8_t>(hi << 4 | d));
      hi = -1;
    }
  }
  return hi < 0;
}

std::string hexShort(const uint8_t* p, size_t n, size_t limit) {
  if (n <= limit) return hex(p, n);
  return hex(p, limit) + "..(+" + std::to_string(n - limit) + ")";
}

std::string quoteText(const std::string& s) {
  std::string out = "\"";
  // Read as unsigned, bytes from 0x80 up compare as large values and get escaped.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

}  // namespace peer
