// UTF-16 copies of UTF-8 text for system calls, and the conversions both ways.
#pragma once
#include "base/string.h"

// A 16-bit text unit: the system's WCHAR in the product (2-byte wchar_t under winelib),
// char16_t in native builds.
#ifdef ZELK_NATIVE
typedef char16_t wchar16;
#else
typedef wchar_t wchar16;
#endif
static_assert(sizeof(wchar16) == 2, "UTF-16 units are 2 bytes");

// A temporary UTF-16 copy of a string. Invalid UTF-8 gives an empty text and isValid()
// false, so a caller never hands a silently altered text to the system.
class WideString {
public:
  explicit WideString(strview text);
  WideString(const string& text) : WideString(strview(text)) {}
  WideString(const char* text) : WideString(strview(text)) {}
  ~WideString();
  WideString(const WideString&) = delete;
  WideString& operator=(const WideString&) = delete;

  const wchar16* c_str() const { return text; }
  operator const wchar16*() const { return text; }
  int length() const { return len; }
  bool isValid() const { return valid; }

private:
  wchar16* text;
  int len;
  bool valid;
};

// UTF-16 to UTF-8; length -1 means up to the terminator. A null or empty text, or one that
// cannot be converted (logged), gives the empty string.
string utf16ToUtf8(const wchar16* text, int length = -1);
// UTF-8 to UTF-16 into buffer (may be null to learn the size): the count of units with the
// terminator. An empty text gives 0xFFFFFFFF; a failed conversion is logged and gives
// 0xFFFFFFFF, so a caller never takes a half-converted buffer for success.
uint32_t utf8ToUtf16(const string& text, wchar16* buffer);

// Code pages of convertCodePage: the system's ANSI code page and UTF-8.
const uint32_t CODE_PAGE_ANSI = 0;
const uint32_t CODE_PAGE_UTF8 = 65001;
// Text from one code page to another through UTF-16 (the system's conversions, which
// replace undecodable input). Any failure or an empty text gives the empty string.
string convertCodePage(const string& text, uint32_t from, uint32_t to);
// The text re-encoded as UTF-8: invalid sequences become U+FFFD.
inline string normalizeUtf8(const string& text) { return convertCodePage(text, CODE_PAGE_UTF8, CODE_PAGE_UTF8); }
