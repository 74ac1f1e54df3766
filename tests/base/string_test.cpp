/*
 * Pins the behaviour of string and its free text functions in three ways. The block tests count
 * allocations, frees and moves through CountingHooks, which must be constructed after any setup
 * whose traffic should stay out of the log. The middle tests run small tables and single calls for
 * search, split, replace and clipping, mostly at the edges: empty text, empty pattern, positions
 * past the end, a source inside the string itself. The last test applies the same random
 * operations to a string and a std::string and compares both after each step.
 */
#include "base/string.h"
#include "memory_hooks.h"
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace string_test {

// Copies by length, not up to the first zero byte, so texts with embedded zeros compare in full.
static std::string S(const string& s) { return std::string(s.data(), s.length()); }
static std::string S(strview s) { return std::string(s.data, s.length); }

TEST(StringBlocks, EmptyStrings) {
  CountingHooks hooks;
  // A default string points at the shared empty block, so it costs no allocation and has capacity
  // 0, yet c_str() is still terminated. Building from "" takes the other path and gets a block of
  // its own. In these tests a block is 9 bytes larger than its capacity: 16 gives 7, 24 gives 15,
  // 32 gives 23.
  string a;
  EXPECT_TRUE(a.isSharedEmpty());
  EXPECT_EQ(a.length(), 0u);
  EXPECT_EQ(a.c_str()[0], 0);
  EXPECT_EQ(a.capacity(), 0u);
  EXPECT_TRUE(hooks.log().allocs.empty());
  string b("");
  EXPECT_FALSE(b.isSharedEmpty());
  EXPECT_EQ(hooks.log().allocs, (std::vector<uint64_t>{16}));
  EXPECT_EQ(b.capacity(), 7u);
  EXPECT_EQ(b.c_str()[0], 0);
  a.clear();  // writes nothing into the shared block
  EXPECT_TRUE(a.isSharedEmpty());
}

TEST(StringBlocks, ReserveZeroOnSharedBlockAllocates24) {
  CountingHooks hooks;
  string a;
  // Even a request for nothing moves the string off the shared block, and the new one is larger
  // than the 16 bytes that string("") gets.
  a.reserve(0);
  EXPECT_EQ(hooks.log().allocs, (std::vector<uint64_t>{24}));
  EXPECT_EQ(a.capacity(), 15u);
}

TEST(StringBlocks, AppendGrowsToWhatItNeeds) {
  string s("1234567");
  // Installed after s has its block, so the log starts with the growth. Seven characters fill
  // capacity 7; the eighth needs (8 + 16) & ~7 = 24 bytes, and the one free is the old block.
  CountingHooks hooks;
  s.push_back('8');
  EXPECT_EQ(hooks.log().allocs, (std::vector<uint64_t>{24}));
  EXPECT_EQ(hooks.log().frees, 1);
  EXPECT_EQ(s, "12345678");
  s.append("abcdefgh");  // 16 bytes: (16 + 16) & ~7 = 32
  EXPECT_EQ(hooks.log().allocs, (std::vector<uint64_t>{24, 32}));
  EXPECT_EQ(s.capacity(), 23u);
}

TEST(StringBlocks, ClearKeepsTheBlockAndMoveHandsItOver) {
  string s("some text");
  // The address is the evidence: if clear() released the block or went back to the shared one,
  // c_str() would change.
  const char* text = s.c_str();
  s.clear();
  EXPECT_EQ(s.c_str(), text);
  EXPECT_EQ(s.length(), 0u);
  s = "again";
  CountingHooks hooks;
  // The move takes over the block without allocating and leaves s on the shared empty block, so s
  // stays usable.
  string t(std::move(s));
  EXPECT_EQ(hooks.log().moves, 1);
  EXPECT_TRUE(hooks.log().allocs.empty());
  EXPECT_TRUE(s.isSharedEmpty());
  EXPECT_EQ(t, "again");
}

TEST(String, SelfAssignments) {
  string s("keep me");
  string& alias = s;
  s = alias;
  EXPECT_EQ(s, "keep me");
  // Unlike the self-copy above, a self-move ends with an empty string; callers can't count on the
  // text surviving.
  s = std::move(alias);
  EXPECT_EQ(s.length(), 0u);
}

TEST(String, CompareBytes) {
  EXPECT_EQ(string::compareBytes("ab", 2, "abc", 3), -1);
  EXPECT_EQ(string::compareBytes("abc", 3, "ab", 2), 1);
  // Bytes compare as unsigned: 0xE0 is 224 and sorts after 'z' (122). As signed chars it would be
  // negative and sort first.
  EXPECT_EQ(string::compareBytes("\xE0", 1, "z", 1), 1);
  EXPECT_EQ(string::compareBytes("abc", 3, "abc", 3), 0);
  EXPECT_TRUE(string("ab") < string("abc"));
  EXPECT_TRUE(string("z") < string("\xE0"));
  EXPECT_EQ(string("a\0b", 3), string("a\0b", 3));
  EXPECT_NE(string("a\0b", 3), string("a\0c", 3));
}

TEST(String, ReplaceAll) {
  // Matches are taken left to right without overlap, so "aaa" with "aa" to "b" replaces the first
  // two and keeps the last: "ba". Inserted text is not searched again, or the [Name] row would
  // never finish. An empty pattern changes nothing.
  struct Case { const char *text, *pattern, *replacement, *expected; } cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"aaa", "aa", "b", "ba"},
      {"hello world", "o", "0", "hell0 w0rld"},
      {"abc", "", "x", "abc"},
      {"abc", "abcd", "x", "abc"},
      {"xyx", "x", "", "y"},
      {"[Name] and [Name]", "[Name]", "[Name][Name]", "[Name][Name] and [Name][Name]"},
  };
  for (auto& c : cases) {
    string s(c.text);
    s.replaceAll(c.pattern, c.replacement);
    EXPECT_EQ(S(s), c.expected) << c.text << " / " << c.pattern;
  }
}

TEST(String, Split) {
  // A max of 0 means no limit; otherwise the last part keeps the rest unsplit, as "b,c" with max
  // 2. A separator at the end adds no empty part, while one at the start or a doubled one does.
  // Empty text still gives one empty part, and an empty separator gives the whole text.
  struct Case { const char* text; const char* sep; uint32_t max; std::vector<std::string> parts; } cases[] = {
      {"a,b,", ",", 0, {"a", "b"}},
      {",a", ",", 0, {"", "a"}},
      {"a,b,c", ",", 2, {"a", "b,c"}},
      {"a,,b", ",", 0, {"a", "", "b"}},
      {"", ",", 0, {""}},
      {"abc", "", 0, {"abc"}},
      {"a::b::c", "::", 0, {"a", "b", "c"}},
      {"a,b,c", ",", 1, {"a,b,c"}},
      {"abc", ",", 0, {"abc"}},
  };
  for (auto& c : cases) {
    vector<strview> parts = string::split(c.text, c.sep, c.max);
    std::vector<std::string> got;
    for (auto& p : parts) got.push_back(S(p));
    EXPECT_EQ(got, c.parts) << "'" << c.text << "' at '" << c.sep << "'";
  }
}

TEST(String, ContainsTextFindsAnywhere) {
  struct Case { const char *pattern, *text; bool cs, found; } cases[] = {
      {"ADMIN", "Sysadmin", false, true},
      {"ADMIN", "Sysadmin", true, false},
      {"adm", "Sysadmin rights", false, true},  // in the middle, not only as a suffix
      {"SYS", "sysadmin", false, true},
      {"admins", "Sysadmin", false, false},
      {"", "x", false, true},
      {"x", "", false, false},
  };
  for (auto& c : cases) EXPECT_EQ(containsText(c.pattern, c.cs)(c.text), c.found) << c.pattern << " in " << c.text;
}

TEST(String, SearchFunctions) {
  const char* t = "abcabc";
  EXPECT_EQ(findBytes(t, 6, "bc", 0, 2), 1);
  EXPECT_EQ(findBytes(t, 6, "bc", 2, 2), 4);
  // An empty pattern is found at the start position, even when that is the end of the text. A
  // start past the end, as in the next check, gives -1.
  EXPECT_EQ(findBytes(t, 6, "", 6, 0), 6);
  EXPECT_EQ(findBytes(t, 6, "x", 7, 1), -1);
  EXPECT_EQ(findChar(t, 6, 'c', 6), -1);
  EXPECT_EQ(findChar(nullptr, 0, 'c', 0), -1);
  // The position is the last allowed start of a match, clipped to where the pattern still fits:
  // 100 becomes 6 - 3 = 3. With 2 the match at 3 is out of reach, leaving 0.
  EXPECT_EQ(rfindBytes(t, 6, "abc", 100, 3), 3);
  EXPECT_EQ(rfindBytes(t, 6, "abc", 2, 3), 0);
  EXPECT_EQ(rfindBytes(t, 2, "abc", 2, 3), -1);
  EXPECT_EQ(rfindChar(t, 6, 'a', 100), 3);
  EXPECT_EQ(rfindChar(t, 0, 'a', 100), -1);
  EXPECT_EQ(findFirstOf(t, 6, "cx", 0, 2), 2);
  EXPECT_EQ(findFirstOf(t, 6, "", 0, 0), -1);
  EXPECT_EQ(findFirstNotOf(t, 6, "ab", 0, 2), 2);
  EXPECT_EQ(findFirstNotOf(t, 6, "abc", 0, 3), -1);
  EXPECT_EQ(findFirstNotOf("aab", 3, 'a', 0), 2);
}

TEST(String, SmallTextFunctions) {
  EXPECT_EQ(S(toBackslashPath("a/b/c")), "a\\b\\c");
  string s("line\r\n\n");
  trimLineEnd(s);
  EXPECT_EQ(S(s), "line");
  // A line feed that already follows a carriage return is left alone, so converting twice adds
  // nothing.
  EXPECT_EQ(S(toCrLf("a\nb\r\nc\n")), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(S(labelValue("Name", "router")), "Name: router");
}

TEST(String, ClippedPositions) {
  string s("hello");
  EXPECT_EQ(S(s.substr(3, 100)), "lo");
  EXPECT_EQ(S(s.substr(9)), "");
  char buf[8];
  // Arguments are count, then position. Ten bytes are asked for, but only "llo" remains from 2, so
  // the 8-byte buffer suffices.
  EXPECT_EQ(s.copy(buf, 10, 2), 3u);
  EXPECT_EQ(s.copy(buf, 10, 9), 0u);
  s.erase(3, 100);
  EXPECT_EQ(S(s), "hel");
  s.replace(1, 100, "ELP");
  EXPECT_EQ(S(s), "hELP");
}

TEST(String, OwnTextAsSource) {
  string s("0123456789");
  s.append(s);
  EXPECT_EQ(S(s), "01234567890123456789");
  // The source "0123" spans the insertion point at 2, so shifting the tail first and then reading
  // the source in place would pick up moved bytes.
  s.insert(2, s.c_str(), 4);
  EXPECT_EQ(S(s), "010123234567890123456789");
  s.assign(s.c_str() + 20, 4);
  EXPECT_EQ(S(s), "6789");
  s.replace(0, 1, s);
  EXPECT_EQ(S(s), "6789789");
}

#ifdef ZELK_NATIVE  // death tests fork, which a wine process cannot
TEST(StringDeath, LengthsBeyondFourGiBAbortAsOutOfMemory) {
  // 0xFFFFFFF5 + 16 is 5 past 4 GiB; in 32-bit arithmetic it would wrap to 5 and yield a far too
  // small block.
  EXPECT_DEATH(
      {
        string s("x");
        s.reserve(0xFFFFFFF5u);
      },
      "string::reserve out of memory");
  // Here the new length itself overflows: 3 + 0xFFFFFFFE wraps to 1 in 32 bits, which would seem
  // to fit the present block.
  EXPECT_DEATH(
      {
        string s("abc");
        s.append(0xFFFFFFFEu, 'x');
      },
      "string::reserve out of memory");
}
#endif

// Random operations against std::string.
TEST(StringModel, RandomOperations) {
  // The fixed seed makes a failing step repeat on the next run.
  std::mt19937 rng(7);
  string s;
  std::string m;
  auto randomText = [&]() {
    std::string t;
    int n = rng() % 12;
    // The zero byte in the alphabet checks that operations go by length, which is why the calls
    // below pass t.size().
    for (int i = 0; i < n; ++i) t.push_back("ab\0c,"[rng() % 5]);
    return t;
  };
  for (int step = 0; step < 20000; ++step) {
    uint32_t n = (uint32_t)m.size();
    // Runs from 0 to n inclusive: the end is a valid position, and anything beyond would make
    // std::string throw.
    uint32_t pos = rng() % (n + 1);
    std::string t = randomText();
    switch (rng() % 12) {
      case 0: s.append(t.data(), (uint32_t)t.size()); m.append(t); break;
      case 1: s.push_back(t.empty() ? 'q' : t[0]); m.push_back(t.empty() ? 'q' : t[0]); break;
      case 2: s.insert(pos, t.data(), (uint32_t)t.size()); m.insert(pos, t); break;
      case 3: { uint32_t k = rng() % 6; s.erase(pos, k); m.erase(pos, k); break; }
      case 4: { uint32_t k = rng() % 6; s.replace(pos, k, t.data(), (uint32_t)t.size()); m.replace(pos, std::min<size_t>(k, n - pos), t); break; }
      case 5: { uint32_t k = rng() % 30; s.resize(k, 'z'); m.resize(k, 'z'); break; }
      case 6: { string c(s); s = c; break; }
      case 7: if (rng() % 30 == 0) { s.clear(); m.clear(); } break;
      case 8: { uint32_t k = rng() % 4; s.insert(pos, k, 'r'); m.insert(pos, k, 'r'); break; }
      case 9: if (n) { s.pop_back(); m.pop_back(); } break;
      case 10: {
        int64_t a = s.find(strview(t.data(), (uint32_t)t.size()), pos);
        size_t b = m.find(t, pos);
        ASSERT_EQ(a, b == std::string::npos ? -1 : (int64_t)b);
        break;
      }
      case 11: {
        std::string u = randomText();
        string other(u.data(), (uint32_t)u.size());
        int c = s.compare(other);
        int mc = m.compare(u);
        // std::string promises only the sign of compare, so it is reduced to the exact -1, 0 or 1
        // that string returns.
        ASSERT_EQ(c, mc < 0 ? -1 : mc > 0 ? 1 : 0);
        break;
      }
    }
    ASSERT_EQ(S(s), m) << "step " << step;
    // The comparison by length can't see the terminator, so it is checked separately after each
    // operation.
    ASSERT_EQ(s.c_str()[s.length()], 0);
  }
}

}  // namespace string_test
