// The tray icon's texts: UTF-16 units cut to the system's field sizes at whole characters.
#include "client/system/tray_icon.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::u16string units(const std::string& text, uint32_t max) {
  std::u16string out(max + 1, u'\xffff');
  uint32_t n = trayTextUnits(strview(text.data(), (uint32_t)text.size()), reinterpret_cast<uint16_t*>(&out[0]), max);
  EXPECT_LE(n, max);
  EXPECT_EQ(out[n], 0) << "terminated";
  out.resize(n);
  return out;
}

TEST(TrayIconText, TooltipOfTwoHundredCharactersKeepsItsFirst127) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += (char)('a' + i % 26);
  std::u16string got = units(text, TRAY_TIP_MAX);
  ASSERT_EQ(got.size(), 127u);
  for (size_t i = 0; i < 127; ++i) EXPECT_EQ(got[i], (char16_t)('a' + i % 26));
}

TEST(TrayIconText, Cases) {
  struct Row {
    std::string text;
    uint32_t max;
    std::u16string expected;
  } rows[] = {
      {"", 127, u""},
      {"short", 127, u"short"},
      {"exactly", 7, u"exactly"},
      {"\xC3\xA9t\xC3\xA9", 63, u"\u00e9t\u00e9"},
      // A character outside the basic plane takes two units and is never split.
      {"ab\xF0\x9F\x98\x80", 3, u"ab"},
      {"ab\xF0\x9F\x98\x80", 4, u"ab\U0001F600"},
      {"a\xF0\x9F\x98\x80z", 2, u"a"},
      // Text that is not UTF-8 gives nothing rather than garbage.
      {"bad \xFF text", 127, u""},
      {"\xC3", 127, u""},
  };
  for (const Row& r : rows) EXPECT_EQ(units(r.text, r.max), r.expected) << r.text << " / " << r.max;
}

TEST(TrayIconText, LimitsOfTheFields) {
  EXPECT_EQ(TRAY_TIP_MAX, 127u);
  EXPECT_EQ(TRAY_INFO_MAX, 255u);
  EXPECT_EQ(TRAY_INFO_TITLE_MAX, 63u);
  std::string text(400, 'x');
  EXPECT_EQ(units(text, TRAY_INFO_MAX).size(), 255u);
  EXPECT_EQ(units(text, TRAY_INFO_TITLE_MAX).size(), 63u);
}

}  // namespace
