// Wrapping paragraphs to a width with a fixed-width measure (6 pixels a character, counting
// UTF-8 characters, not bytes).
#include "client/draw/core/text_wrap.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

double charWidth(strview s) {
  double n = 0;
  for (uint32_t i = 0; i < s.length; ++i)
    if (((uint8_t)s.data[i] & 0xC0) != 0x80) n += 6;
  return n;
}

struct Wrapped {
  bool all;
  std::vector<std::string> lines;
};

Wrapped wrap(const char* text, int32_t width, size_t maxLines = 1000) {
  Wrapped w;
  TextWidth widthOf(&charWidth);
  w.all = wrapParagraph(strview(text), width, widthOf, LineSink([&](strview line) {
                          if (w.lines.size() >= maxLines) return false;
                          w.lines.push_back(std::string(line.data, line.length));
                          return true;
                        }));
  return w;
}

std::vector<std::string> split(const char* text) {
  std::vector<std::string> out;
  for (strview s : splitLines(strview(text))) out.push_back(std::string(s.data, s.length));
  return out;
}

}  // namespace

TEST(TextWrap, SplitLinesAtCrLf) {
  EXPECT_EQ(split(""), std::vector<std::string>{""});
  EXPECT_EQ(split("one"), std::vector<std::string>{"one"});
  EXPECT_EQ(split("one\r\ntwo"), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(split("one\r\n"), (std::vector<std::string>{"one", ""}));
  EXPECT_EQ(split("\r\n\r\n"), (std::vector<std::string>{"", "", ""}));
  // A lone line feed or carriage return is no separator.
  EXPECT_EQ(split("a\nb\rc"), std::vector<std::string>{"a\nb\rc"});
}

TEST(TextWrap, FitPrefixCountsWholeCharacters) {
  TextWidth widthOf(&charWidth);
  EXPECT_EQ(fitPrefix(strview("abcdefghij"), 30, widthOf), 5u);
  EXPECT_EQ(fitPrefix(strview("abcdefghij"), 35, widthOf), 5u);
  EXPECT_EQ(fitPrefix(strview("abcdefghij"), 5, widthOf), 0u);
  // "é" is two bytes: three of them fit 18 pixels and take six bytes.
  EXPECT_EQ(fitPrefix(strview("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), 18, widthOf), 6u);
}

TEST(TextWrap, Paragraphs) {
  struct Case {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      // No limit: one line, however long.
      {"one two three four", -1, {"one two three four"}},
      // Fits as it is.
      {"abcd efg", 48, {"abcd efg"}},
      // The first two words with their blank are 48 wide: the third goes to the next line.
      {"abcd efg hij", 50, {"abcd efg", "hij"}},
      // A word wider than the width is cut at the longest fitting prefix.
      {"abcdefghijkl", 30, {"abcde", "fghij", "kl"}},
      {"ab abcdefghijkl", 30, {"ab", "abcde", "fghij", "kl"}},
      // The breaking blank is dropped, others stay.
      {"aa bb cc dd", 30, {"aa bb", "cc dd"}},
      // Not even one character fits: one character per line, never an endless loop.
      {"abc", 3, {"a", "b", "c"}},
      // UTF-8 characters are never split.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 12, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) {
    Wrapped w = wrap(c.text, c.width);
    EXPECT_TRUE(w.all) << c.text;
    EXPECT_EQ(w.lines, c.lines) << c.text << " at " << c.width;
  }
}

TEST(TextWrap, RefusedLineStopsTheParagraph) {
  Wrapped w = wrap("aa bb cc dd ee ff", 30, 2);
  EXPECT_FALSE(w.all);
  EXPECT_EQ(w.lines, (std::vector<std::string>{"aa bb", "cc dd"}));
}
