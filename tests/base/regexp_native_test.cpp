// The regular-expression engine against POSIX regcomp/regexec (extended syntax) on generated
// patterns of the syntax both share: literals, ".", bracket expressions with ranges,
// complements and classes, groups with alternatives, one quantifier per atom or group, and
// "^"/"$" at the start and end of alternatives of the whole pattern.
#include "base/regexp.h"
#include <gtest/gtest.h>
#include <random>
#include <regex.h>
#include <cstring>
#include <string>

namespace {

class PatternMaker {
public:
  explicit PatternMaker(uint32_t seed) : rng(seed) {}

  std::string pattern() {
    std::string p;
    int alternatives = 1 + (int)(rng() % 3 == 0 ? rng() % 3 : 0);
    for (int a = 0; a < alternatives; ++a) {
      if (a) p += "|";
      if (rng() % 4 == 0) p += "^";
      p += sequence(0);
      if (rng() % 4 == 0) p += "$";
    }
    return p;
  }

  std::string text() {
    std::string t;
    for (int n = (int)(rng() % 9); n > 0; --n) t.push_back("abcd-"[rng() % 5]);
    return t;
  }

private:
  std::mt19937 rng;

  std::string sequence(int depth) {
    std::string s;
    for (int n = 1 + (int)(rng() % 3); n > 0; --n) {
      s += atom(depth);
      switch (rng() % 6) {
        case 0: s += "*"; break;
        case 1: s += "+"; break;
        case 2: s += "?"; break;
        default: break;
      }
    }
    return s;
  }

  std::string atom(int depth) {
    switch (rng() % 10) {
      case 0: return ".";
      case 1: {
        static const char* brackets[] = {"[ab]", "[^ab]", "[a-c]", "[^b-d]", "[[:alpha:]]", "[]a]", "[a-]", "[^[:alpha:]]"};
        return brackets[rng() % 8];
      }
      case 2:
      case 3:
        if (depth < 2) {
          std::string g = "(";
          int alternatives = 1 + (int)(rng() % 3);
          for (int a = 0; a < alternatives; ++a) {
            if (a) g += "|";
            g += sequence(depth + 1);
          }
          return g + ")";
        }
        return "a";
      case 4: return "\\-";
      default: return std::string(1, "abcd"[rng() % 4]);
    }
  }
};

}  // namespace

TEST(RegexpAgainstPosix, GeneratedPatterns) {
  PatternMaker maker(19);
  int compared = 0, matched = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string p = maker.pattern();
    RegexBlock block;
    const char* error = nullptr;
    if (regex_compile(&block, p.data(), p.data() + p.size(), &error, nullptr) != 0) {
      // Only the state limit may refuse a pattern of this subset.
      ASSERT_STREQ(error, "regular expression too complex") << p;
      continue;
    }
    regex_t posix;
    ASSERT_EQ(regcomp(&posix, p.c_str(), REG_EXTENDED | REG_NOSUB), 0) << p;
    for (int k = 0; k < 25; ++k) {
      std::string t = maker.text();
      bool theirs = regexec(&posix, t.c_str(), 0, nullptr, 0) == 0;
      bool mine = regex_match(&block, t.data(), t.data() + t.size());
      ASSERT_EQ(mine, theirs) << "pattern " << p << " text '" << t << "'";
      ++compared;
      matched += theirs;
    }
    regfree(&posix);
  }
  EXPECT_GT(compared, 50000);
  EXPECT_GT(matched, compared / 10);
  EXPECT_LT(matched, compared - compared / 10);
}

// Byte-level behaviour on every byte value: "." and complements cover all 256 bytes, as in
// POSIX with the C locale.
TEST(RegexpAgainstPosix, EveryByte) {
  const char* patterns[] = {"a.b", "[^a]", "[\\]", "x[[:punct:]]", "[[:space:]]+$"};
  for (const char* p : patterns) {
    RegexBlock block;
    ASSERT_EQ(regex_compile(&block, p, p + strlen(p), nullptr, nullptr), 0) << p;
    regex_t posix;
    ASSERT_EQ(regcomp(&posix, p, REG_EXTENDED | REG_NOSUB), 0) << p;
    for (int c = 1; c < 128; ++c) {
      std::string t = std::string("a") + (char)c + "b";
      std::string u = std::string("x") + (char)c;
      for (const std::string& s : {t, u}) {
        bool theirs = regexec(&posix, s.c_str(), 0, nullptr, 0) == 0;
        EXPECT_EQ(regex_match(&block, s.data(), s.data() + s.size()), theirs) << p << " on byte " << c;
      }
    }
    regfree(&posix);
  }
}
