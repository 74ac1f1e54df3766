// The regular-expression engine: the documented matches, the error table with positions,
// the state limit, groups with alternatives under quantifiers, and the step interface.
#include "base/regexp.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <random>
#include <string>

namespace {
// Compiles in the constructor and keeps the whole outcome, so one object serves the tests that
// match and those that check errors. match may also be called after a failed compile; the error
// table relies on that answering false.
struct Compiled {
  RegexBlock block;
  int result;
  const char* error = nullptr;
  // Byte offset into the pattern; stays -1 when the compiler sets no position.
  long position = -1;
  explicit Compiled(const std::string& pattern) {
    const char* pos = nullptr;
    result = regex_compile(&block, pattern.data(), pattern.data() + pattern.size(), &error, &pos);
    // Kept as an offset, not a pointer: a caller passing a const char* makes a temporary string
    // that is gone once the constructor returns.
    if (pos) position = pos - pattern.data();
  }
  bool match(const std::string& text) const { return regex_match(&block, text.data(), text.data() + text.size()); }
};
}  // namespace

TEST(Regexp, DocumentedMatches) {
  // The search is unanchored, so "abc" is found inside "xxabcyy" unless "^" or "$" ties it down.
  // An atom takes one quantifier: in "a**" the second star is a literal, so "a*" matches and "aa"
  // does not. A leading star and braces are literals as well.
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"", "", true},           {"", "anything", true},  {"abc", "xxabcyy", true}, {"abc", "ab", false},
      {"^abc", "abcd", true},   {"^abc", "xabc", false}, {"abc$", "xabc", true},   {"abc$", "abcx", false},
      {"^abc$", "abc", true},   {"^abc$", "abcc", false}, {"^abc$", "aabc", false},
      {"a*", "", true},         {"a*", "bbb", true},     {"a+", "baaa", true},     {"a+", "bbb", false},
      {"ab|cd", "xcd", true},   {"ab|cd", "xad", false}, {"x(ab|cd)y", "xcdy", true}, {"x(ab|cd)y", "xady", false},
      {"[]]", "]", true},       {"[]]", "a", false},     {"[^a-c]", "abc", false}, {"[^a-c]", "abcd", true},
      {"[[:digit:]]+", "a1", true}, {"[[:digit:]]+", "ab", false}, {"a.c", "abc", true}, {"a.c", "ac", false},
      {"a\\.c", "abc", false},  {"a\\.c", "a.c", true},  {"a{2}", "a{2}", true},   {"a{2}", "aa", false},
      {"colou?r", "color", true}, {"colou?r", "colour", true}, {"colou?r", "colouur", false},
      {"a**", "a*", true},      {"a**", "aa", false},    {"*a", "*a", true},       {"*a", "a", false},
      {"[\\]", "\\", true},     {"[a-]", "-", true},     {"[-a]", "-", true},      {"[^]a]", "]", false},
      {"[^]a]", "b", true},     {"[[x]", "[", true},     {"zelk.*\\.tmp", "zelk1f34.00a1b2c3.7.tmp", true},
      {"zelk.*\\.tmp", "my-zelk-notes.tmp.txt", true},  // any name with the word and a later ".tmp"
      {"zelk.*\\.tmp", "zelk.temp", false},
  };
  for (const Case& c : cases) {
    Compiled r(c.pattern);
    ASSERT_EQ(r.result, 0) << c.pattern << ": " << (r.error ? r.error : "");
    EXPECT_EQ(r.match(c.text), c.match) << c.pattern << " on " << c.text;
  }
}

TEST(Regexp, ErrorTable) {
  // Positions count bytes from the start of the pattern: in "[c-a]" the 2 is the "-", and for "(a"
  // the 2 is the end, where the ")" was still awaited.
  struct Case {
    std::string pattern;
    const char* error;
    long position;
  } cases[] = {
      {"[c-a]", "invalid range", 2},
      {"[[:digits:]]", "unknown character class name", 11},
      {"[[.a.]]", "collating elements are not supported", 1},
      {"[[=a=]]", "equivalence classes are not supported", 1},
      {"[[:alpha", "expected ':]'", 7},
      {"(a", "expected ')'", 2},
      {"a)", "expected end", 1},
      {"[abc", "expected ']'", 4},
      {"[]", "expected ']'", 2},
      {"ab\\", "expected '.', '[', '(' or a character", 2},
      {std::string(64, 'a'), "regular expression too complex", 64},
      {"((a)|b", "expected ')'", 6},
  };
  for (const Case& c : cases) {
    Compiled r(c.pattern);
    EXPECT_EQ(r.result, -1) << c.pattern;
    EXPECT_STREQ(r.error, c.error) << c.pattern;
    EXPECT_EQ(r.position, c.position) << c.pattern;
    // A failed pattern matches nothing, also the empty text.
    EXPECT_FALSE(r.match("")) << c.pattern;
    // Even a pattern of plain letters, such as the 64 times "a", must not match itself once it was
    // refused.
    EXPECT_FALSE(r.match(c.pattern)) << c.pattern;
  }
  // Errors without out-parameters still fail.
  RegexBlock b;
  const char* p = "(";
  EXPECT_EQ(regex_compile(&b, p, p + 1, nullptr, nullptr), -1);
}

TEST(Regexp, StateLimit) {
  // 63 literals are the most that fit; the error table has the 64th refused at offset 64.
  std::string p63(63, 'a');
  Compiled r63(p63);
  EXPECT_EQ(r63.result, 0);
  EXPECT_TRUE(r63.match("x" + p63));
  EXPECT_FALSE(r63.match(std::string(62, 'a')));
  // Each open group costs one state while it is open.
  Compiled nested("(" + std::string(62, 'a') + ")");
  EXPECT_EQ(nested.result, 0);
  Compiled over("(" + std::string(63, 'a') + ")");
  // The open group leaves room for 62 literals, not 63. With "(" at offset 0 and the letters at 1
  // to 63, the refusal is reported at 64, the ")".
  EXPECT_STREQ(over.error, "regular expression too complex");
  EXPECT_EQ(over.position, 64);
  Compiled after("(" + std::string(62, 'a') + ")b");
  // Closing the group gives its state back, so 62 letters and the "b" fit as 63 would without a
  // group.
  EXPECT_EQ(after.result, 0);
  // "(" itself is refused when its join state would collide with the states made so far.
  Compiled open(std::string(63, 'a') + "(b)");
  EXPECT_STREQ(open.error, "regular expression too complex");
  // The letters fill offsets 0 to 62, so 63 is the "(" itself, not something inside the group.
  EXPECT_EQ(open.position, 63);
  // Deep nesting of empty groups.
  std::string deep = std::string(63, '(') + std::string(63, ')');
  EXPECT_EQ(Compiled(deep).result, 0);
  std::string deeper = std::string(64, '(') + std::string(64, ')');
  EXPECT_STREQ(Compiled(deeper).error, "regular expression too complex");
}

// Alternatives inside repeated or optional groups: every alternative is entered again, and
// a loop inside an optional group never skips its rest.
TEST(Regexp, GroupsUnderQuantifiers) {
  // Both anchors force the whole text through the group. Without them "(ab|cd)*" would accept
  // "abc" by repeating zero times, and a wrong path would go unnoticed. The empty alternative is
  // tried first and last, as its place must not change the result.
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"^(ab|cd)*$", "abcd", true},  {"^(ab|cd)*$", "cdab", true}, {"^(ab|cd)*$", "abc", false},
      {"^(ab|cd)+$", "cdcdab", true}, {"^(a|b|c)+$", "cba", true},  {"^(a|b|c)+$", "cbad", false},
      {"^(a*b)?$", "a", false},      {"^(a*b)?$", "aab", true},    {"^(a*b)?$", "", true},
      {"^x(|a)y$", "xay", true},     {"^x(|a)y$", "xy", true},     {"^x(a|)y$", "xay", true},
      {"^x(a|)y$", "xy", true},      {"^(a|)*$", "aaa", true},      {"^((ab)+|c)*$", "ababcab", true},
      {"^((ab)+|c)*$", "abac", false},
  };
  for (const Case& c : cases) {
    Compiled r(c.pattern);
    ASSERT_EQ(r.result, 0) << c.pattern;
    EXPECT_EQ(r.match(c.text), c.match) << c.pattern << " on " << c.text;
  }
}

TEST(Regexp, NullBlockAndClass) {
  const char a[] = "a";
  // A null block stands for no restriction and matches, unlike a block whose compile failed, which
  // matches nothing.
  EXPECT_TRUE(regex_match(nullptr, a, a + 1));
  Ptr<Regexp> r = createRegexp(string("^[[:xdigit:]]+$"));
  EXPECT_EQ(r->refCount(), 1u);
  EXPECT_TRUE(r->isValid());
  EXPECT_TRUE(r->matches(string("09afAF")));
  EXPECT_FALSE(r->matches(string("09afAFg")));
  Ptr<Regexp> bad = createRegexp(string("[z-a]"));
  // A bad pattern still yields an object, so callers must ask isValid; matches alone cannot tell a
  // bad pattern from a text that doesn't fit.
  EXPECT_FALSE(bad->isValid());
  EXPECT_FALSE(bad->matches(string("anything")));
  // Every class against the C library's classification.
  const char* names[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower", "print", "punct", "space", "upper", "xdigit"};
  // Runs parallel to names: entry k of both must be the same class, and the loop bound of 12 must
  // follow when one is added.
  int (*tests[])(int) = {isalnum, isalpha, isblank, iscntrl, isdigit, isgraph, islower, isprint, ispunct, isspace, isupper, isxdigit};
  for (int k = 0; k < 12; ++k) {
    Compiled c(std::string("[[:") + names[k] + ":]]");
    ASSERT_EQ(c.result, 0);
    for (int v = 0; v < 256; ++v) {
      std::string one(1, (char)v);
      // Bytes from 128 up belong to no class, whatever the C library would say of them.
      bool want = v < 128 && tests[k](v) != 0;
      EXPECT_EQ(c.match(one), want) << names[k] << " " << v;
    }
  }
}

TEST(Regexp, StepInterfaceAgreesWithMatch) {
  std::mt19937 rng(14);
  const char* patterns[] = {"^ab", "ab$", "a(b|c)*d", "^$", "x+y?z", "[^ab]c", "", "(ab|cd)+$", "^a|b$"};
  for (const char* pattern : patterns) {
    Compiled r(pattern);
    ASSERT_EQ(r.result, 0);
    for (int i = 0; i < 500; ++i) {
      std::string text;
      for (int n = rng() % 8; n > 0; --n) text.push_back("abcdxyz"[rng() % 7]);
      // The set is all that carries over between the steps, so a text can be fed in pieces.
      uint64_t set = regex_initial(&r.block);
      // Ranges from 0 to the full length, so either piece may be empty; a text of 4 letters is cut
      // at 0 to 4.
      size_t cut = text.empty() ? 0 : rng() % (text.size() + 1);
      regex_step(&r.block, set, text.data(), text.data() + cut);
      // This overload takes no end and reads up to the terminating NUL, hence c_str; the generated
      // letters contain none.
      regex_step(&r.block, set, text.c_str() + cut);
      // Asked only after the last piece, since a pattern with "$" depends on where the text ends.
      EXPECT_EQ(regex_accepts(&r.block, set), r.match(text)) << pattern << " on " << text;
    }
  }
}
