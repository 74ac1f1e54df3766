// The portable converter and the system's conversion agree on valid and invalid text.
#include "base/utf.h"
#include "base/widestring.h"
#include <windows.h>
#include <gtest/gtest.h>
#include <random>

// Feeds seeded random byte strings to both converters, requiring the same refusals and the same
// UTF-16 units, then hands a converted path to a Win32 call.
TEST(WideStringWin32, PortableConverterAgreesWithTheSystem) {
  std::mt19937 rng(11);
  // Bytes at the edges of UTF-8's ranges make near misses common: ED A0 80 encodes a surrogate, F4
  // 90 80 80 exceeds U+10FFFF.
  const unsigned char alphabet[] = {'a', 0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF,
                                    0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x90, 0x8F};
  int valid = 0;
  for (int i = 0; i < 200000; ++i) {
    char text[6];
    int n = 1 + rng() % 5;
    for (int k = 0; k < n; ++k) text[k] = (char)alphabet[rng() % sizeof alphabet];
    WCHAR sys[16];
    // With an explicit length, zero bytes convert as text; n is at least 1, so 0 means failure.
    int s = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, n, sys, 16);
    uint16_t own[16];
    uint32_t o = utf8ToUtf16Units(text, (uint32_t)n, own, 16);
    if (s <= 0) {
      ASSERT_EQ(o, 0xFFFFFFFFu) << "system refused what the portable code accepted";
    } else {
      ++valid;
      ASSERT_EQ(o, (uint32_t)s);
      for (int k = 0; k < s; ++k) ASSERT_EQ(own[k], sys[k]);
    }
  }
  EXPECT_GT(valid, 1000);
}

TEST(WideStringWin32, WideStringFeedsWin32Calls) {
  // Split literal: \x9F would otherwise take the e as another hex digit.
  WideString w("Z:\\tmp\\gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_TRUE(w.isValid());
  EXPECT_EQ(lstrlenW(w.c_str()), w.length());
}
