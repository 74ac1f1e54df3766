// Code-page conversions through the system.
#include "base/widestring.h"
#include <windows.h>

// Converts by way of UTF-16, asking the system for the size before each of the two conversions.
// Lengths are passed explicitly, so no terminator is counted. A failed call gives an empty string,
// the same result as empty input.
string convertCodePage(const string& text, uint32_t from, uint32_t to) {
  if (text.empty()) return string();
  int units = MultiByteToWideChar(from, 0, text.c_str(), (int)text.length(), nullptr, 0);
  if (units <= 0) return string();
  vector<wchar16> wide((uint32_t)units);
  if (MultiByteToWideChar(from, 0, text.c_str(), (int)text.length(), (WCHAR*)wide.data(), units) != units) return string();
  int bytes = WideCharToMultiByte(to, 0, (const WCHAR*)wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return string();
  string out;
  out.resize((uint32_t)bytes);
  if (WideCharToMultiByte(to, 0, (const WCHAR*)wide.data(), units, out.data(), bytes, nullptr, nullptr) != bytes) return string();
  return out;
}
