// The code editor's texts, natively and under wine: variables and oid calls as a template
// writes them, and the replacement of a selection counted in UTF-16 units (lengths checked
// against glibc's iconv).
#include "client/widgets/core/code_text.h"
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>
#include <vector>

namespace {

std::string S(const string& s) { return std::string(s.c_str(), s.length()); }

// UTF-16 units of a UTF-8 text by glibc's converter.
uint32_t iconvUnits(const std::string& text) {
  iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
  EXPECT_NE(cd, (iconv_t)-1);
  std::vector<char> out(text.size() * 4 + 4);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  EXPECT_NE(r, (size_t)-1) << text;
  return (uint32_t)((out.size() - outLeft) / 2);
}

TEST(CodeText, VariablesAndOidCalls) {
  EXPECT_EQ(S(variableCode("Device.Name")), "[Device.Name]");
  EXPECT_EQ(S(variableCode("")), "[]");
  EXPECT_EQ(S(oidCallCode("iso.org.dod.0")), "[oid(\"iso.org.dod.0\")]");
  EXPECT_EQ(S(oidCallCode("1.3.6.1")), "[oid(\"1.3.6.1\")]");
}

TEST(CodeText, LengthsInUtf16UnitsAsIconvCounts) {
  const char* texts[] = {"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 up", ("a\xF0\x90\x8D\x88" "b\xC3\xA9\xE2\x82\xAC")};
  for (const char* t : texts) EXPECT_EQ(utf16Length(t), iconvUnits(t)) << t;
}

TEST(CodeText, OffsetsNeverSplitACharacter) {
  // "a" 1 unit, "é" 1 unit (2 bytes), the emoji 2 units (4 bytes), "b".
  std::string t = "a\xC3\xA9\xF0\x9F\x98\x80" "b";
  strview v(t.c_str());
  struct Case {
    int64_t units;
    uint32_t bytes;
  } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 3}, {3, 3} /* inside the pair */, {4, 7}, {5, 8}, {99, 8}};
  for (const Case& c : cases) EXPECT_EQ(byteOffsetOfUnits(v, c.units), c.bytes) << c.units;
  // A truncated sequence at the end counts byte by byte.
  std::string cut = "x\xE2\x82";
  EXPECT_EQ(utf16Length(strview(cut.c_str())), 3u);
  EXPECT_EQ(byteOffsetOfUnits(strview(cut.c_str()), 2), 2u);
}

TEST(CodeText, TheSelectionIsReplacedAndTheCaretFollows) {
  struct Case {
    const char* what;
    std::string text;
    int32_t start, end;
    std::string inserted;
    std::string result;
    int32_t caret;
  } cases[] = {
      {"at the caret", "Hello world", 6, 6, "[Device.Name] ", "Hello [Device.Name] world", 20},
      {"over a selection", "Hello world", 6, 11, "[X]", "Hello [X]", 9},
      {"a selection made backwards", "Hello world", 11, 6, "[X]", "Hello [X]", 9},
      {"at the start", "abc", 0, 0, "[v]", "[v]abc", 3},
      {"at the end", "abc", 3, 3, "[v]", "abc[v]", 6},
      {"everything selected", "abc", 0, 3, "[v]", "[v]", 3},
      {"an empty box", "", 0, 0, "[v]", "[v]", 3},
      {"past the end (the edit's -1)", "abc", 7, -1, "[v]", "[v]", 3},
      {"negative start", "abc", -4, 1, "[v]", "[v]bc", 3},
      {"after a two-byte character", "caf\xC3\xA9!", 4, 4, "[v]", "caf\xC3\xA9[v]!", 7},
      {"after a surrogate pair", "\xF0\x9F\x98\x80" "end", 2, 2, "[v]", "\xF0\x9F\x98\x80[v]end", 5},
      {"a non-ASCII insertion", "ab", 1, 1, "\xE2\x82\xAC", "a\xE2\x82\xAC" "b", 2},
      {"across lines", "one\r\ntwo", 3, 5, " ", "one two", 4},
  };
  for (const Case& c : cases) {
    string result("old");
    int32_t caret = -9;
    replaceSelection(string(c.text.c_str()), c.start, c.end, string(c.inserted.c_str()), result, caret);
    EXPECT_EQ(S(result), c.result) << c.what;
    EXPECT_EQ(caret, c.caret) << c.what;
    // The caret sits right after the inserted text, as iconv counts it.
    std::string before = c.result.substr(0, c.result.find(c.inserted) + c.inserted.size());
    EXPECT_EQ((uint32_t)caret, iconvUnits(before)) << c.what;
  }
}

}  // namespace
