/*
 * Checks conversion between UTF-8 and UTF-16, through WideString, through the free functions and
 * through the unit-level converters that take explicit buffer sizes. Valid text must survive the
 * trip there and back. Malformed input must be refused as a whole, with an error value or an empty
 * result instead of a partial conversion.
 */
#include "base/widestring.h"
#include "base/utf.h"
#include <gtest/gtest.h>
#include <string>

// Copies length() units instead of stopping at the terminator, so a wrong length shows up as a
// mismatch.
static std::u16string U(const WideString& w) {
  return std::u16string((const char16_t*)w.c_str(), (size_t)w.length());
}

TEST(WideString, ConvertsUtf8) {
  // The cases cover UTF-8 sequences of one to four bytes. U+FFFF is the last code point that fits
  // one UTF-16 unit.
  struct Case { const char* utf8; std::u16string utf16; } cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00fc\u00dfe"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"\xEF\xBF\xBF", u"\uffff"},
  };
  for (auto& c : cases) {
    WideString w(c.utf8);
    // Empty input is valid, so isValid() is what tells it from a failed conversion, which also has
    // length 0.
    EXPECT_TRUE(w.isValid()) << c.utf8;
    EXPECT_EQ(U(w), c.utf16) << c.utf8;
    EXPECT_EQ(w.c_str()[w.length()], 0);
    EXPECT_EQ(utf16ToUtf8(w.c_str()), c.utf8);
    EXPECT_EQ(utf16ToUtf8(w.c_str(), w.length()), c.utf8);
  }
}

// Invalid UTF-8 is reported: an empty, flagged text and 0xFFFFFFFF from utf8ToUtf16.
TEST(WideString, RefusesInvalidUtf8) {
  const char* bad[] = {
      "\x80",              // lone continuation byte
      "abc\xC3",           // truncated sequence
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong three-byte form
      "\xED\xA0\x80",      // a surrogate encoded in UTF-8
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xFF",
      "ok\xE2\x82",        // cut in the middle of a character
  };
  for (const char* b : bad) {
    WideString w(b);
    EXPECT_FALSE(w.isValid()) << b;
    // Nothing is kept of the good characters before the bad byte, yet c_str() still points to a
    // terminated text.
    EXPECT_EQ(w.length(), 0) << b;
    EXPECT_EQ(w.c_str()[0], 0);
    wchar16 buf[32];
    EXPECT_EQ(utf8ToUtf16(string(b), buf), 0xFFFFFFFFu) << b;
    EXPECT_EQ(utf8ToUtf16(string(b), nullptr), 0xFFFFFFFFu) << b;
  }
}

TEST(WideString, Utf8ToUtf16Counts) {
  wchar16 buf[8];
  // A null buffer asks for the count alone, so callers can size the buffer first.
  EXPECT_EQ(utf8ToUtf16(string("ab"), nullptr), 3u);  // with the terminator
  EXPECT_EQ(utf8ToUtf16(string("ab"), buf), 3u);
  EXPECT_EQ(buf[0], 'a');
  EXPECT_EQ(buf[2], 0);
  // Empty input gives the error value here, although WideString accepts it as valid.
  EXPECT_EQ(utf8ToUtf16(string(), buf), 0xFFFFFFFFu);
  EXPECT_EQ(utf8ToUtf16(string("\xF0\x9F\x98\x80"), nullptr), 3u);
}

TEST(WideString, Utf16ToUtf8RefusesUnpairedSurrogates) {
  // The high surrogate is followed by 'b', not by a low one, and the whole text is dropped,
  // including the valid 'a'.
  const wchar16 lone[] = {'a', 0xD800, 'b', 0};
  EXPECT_EQ(utf16ToUtf8(lone), "");
  const wchar16 low[] = {0xDC00, 0};
  EXPECT_EQ(utf16ToUtf8(low), "");
  EXPECT_EQ(utf16ToUtf8(nullptr), "");
}

#ifdef ZELK_NATIVE
TEST(WideString, FailuresAreLogged) {
  // The log lines go to stdout, so the capture has to start before the first failing call.
  testing::internal::CaptureStdout();
  utf8ToUtf16(string("\xFF"), nullptr);
  const wchar16 lone[] = {0xD800, 0};
  utf16ToUtf8(lone);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("MultiByteToWideChar1: 1113:"), std::string::npos) << out;
  EXPECT_NE(out.find("WideCharToMultiByte1: 1113:"), std::string::npos) << out;
}
#endif

// Every code point round-trips through the portable converter.
TEST(Utf, AllCodePointsRoundTrip) {
  // Goes one by one below 0x11000 and then in steps of 97, which samples the higher planes and
  // keeps the loop short.
  for (uint32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x11000 ? 1 : 97)) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    uint16_t units[2];
    uint32_t n = cp >= 0x10000 ? 2 : 1;
    if (n == 2) {
      // For 0x1F600, the remainder 0xF600 splits into 0x3D and 0x200, giving 0xD83D and 0xDE00.
      units[0] = (uint16_t)(0xD800 | ((cp - 0x10000) >> 10));
      units[1] = (uint16_t)(0xDC00 | ((cp - 0x10000) & 0x3FF));
    } else {
      units[0] = (uint16_t)cp;
    }
    char bytes[4];
    uint32_t b = utf16ToUtf8Bytes(units, n, bytes, 4);
    ASSERT_NE(b, 0xFFFFFFFFu) << cp;
    uint16_t back[2];
    ASSERT_EQ(utf8ToUtf16Units(bytes, b, back, 2), n) << cp;
    ASSERT_EQ(back[0], units[0]);
  }
}
