#include "client/widgets/core/code_text.h"

string variableCode(const string& name) {
  string out("[");
  out += name;
  out += "]";
  return out;
}

string oidCallCode(const string& identifier) {
  string out("[oid(\"");
  out += identifier;
  out += "\")]";
  return out;
}

namespace {

// The bytes and UTF-16 units of the character that starts at the byte; a malformed or
// truncated sequence is one byte and one unit.
void characterAt(strview text, uint32_t at, uint32_t& bytes, uint32_t& units) {
  uint8_t lead = (uint8_t)text[at];
  uint32_t need = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  if (need > 1) {
    if (at + need > text.length) need = 1;
    for (uint32_t i = 1; i < need; ++i)
      if (((uint8_t)text[at + i] & 0xC0) != 0x80) {
        need = 1;
        break;
      }
  }
  bytes = need;
  units = need == 4 ? 2 : 1;
}

}  // namespace

uint32_t utf16Length(strview text) {
  uint32_t units = 0;
  for (uint32_t at = 0; at < text.length;) {
    uint32_t b, u;
    characterAt(text, at, b, u);
    at += b;
    units += u;
  }
  return units;
}

uint32_t byteOffsetOfUnits(strview text, int64_t units) {
  if (units <= 0) return 0;
  uint32_t at = 0;
  int64_t passed = 0;
  while (at < text.length) {
    uint32_t b, u;
    characterAt(text, at, b, u);
    if (passed + u > units) break;
    at += b;
    passed += u;
  }
  return at;
}

void replaceSelection(const string& text, int32_t start, int32_t end, const string& inserted, string& result,
                      int32_t& caret) {
  if (start > end) {
    int32_t t = start;
    start = end;
    end = t;
  }
  strview all(text);
  uint32_t from = byteOffsetOfUnits(all, start), to = byteOffsetOfUnits(all, end);
  string out(text.c_str(), from);
  out += inserted;
  out.append(text.c_str() + to, text.c_str() + text.length());
  caret = (int32_t)(utf16Length(strview(text.c_str(), from)) + utf16Length(inserted));
  result.swap(out);
}
