// Byte fixtures of the message tests written as hex texts, and bytes shown as hex.
#pragma once
#include "base/vector.h"
#include <cstdint>
#include <string>

namespace msgtest {

// Hex text (blanks ignored) to bytes; a last digit without its partner is ignored.
inline vector<uint8_t> H(const std::string& hex) {
  vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back((uint8_t)std::stoul(digits.substr(i, 2), nullptr, 16));
  return out;
}
// Two lower-case hex digits a byte, nothing between them.
inline std::string hexOf(const vector<uint8_t>& b) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}
// The hex text of one or more bytes, n times.
inline std::string repeatHex(const char* byteHex, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += byteHex;
  return s;
}

}  // namespace msgtest
