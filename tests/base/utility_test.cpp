// Byte order, rounding, byte searches, the big-endian record search, u32 vectors and the
// dropped-files block.
#include "base/utility.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

TEST(Utility, ByteOrderAndRounding) {
  EXPECT_EQ(bswap32(0x11223344u), 0x44332211u);
  EXPECT_EQ(bswap64(0x1122334455667788ull), 0x8877665544332211ull);
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding halves to even would
  // give 2 and -2.
  EXPECT_EQ(roundToInt(2.5), 3);
  EXPECT_EQ(roundToInt(-2.5), -3);
  EXPECT_EQ(roundToInt(2.4999), 2);
  // Values outside the int range clamp to its ends and NaN becomes 0; a plain cast of these
  // doubles would be undefined behaviour.
  EXPECT_EQ(roundToInt(1e300), INT_MAX);
  EXPECT_EQ(roundToInt(-1e300), INT_MIN);
  EXPECT_EQ(roundToInt(NAN), 0);
}

TEST(Utility, FindBytes) {
  const char text[] = "abcabcd";
  const char* end = text + 7;
  EXPECT_EQ(findBytes(text, end, "cd"), text + 5);
  EXPECT_EQ(findBytes(text, end, "abc"), text);
  // A miss is reported as the end pointer, not null. In the empty range further down, end equals
  // text, so the same rule returns text.
  EXPECT_EQ(findBytes(text, end, "x"), end);
  EXPECT_EQ(findBytes(text, end, ""), text);
  EXPECT_EQ(findBytes(text, end, "abcabcde"), end);
  EXPECT_EQ(findBytes(text, text, "a"), text);
  std::mt19937 rng(13);
  for (int i = 0; i < 3000; ++i) {
    std::string hay, needle;
    // Just two letters and needles of at most three make partial and repeated matches frequent,
    // and both strings can come out empty.
    for (int n = rng() % 30; n > 0; --n) hay.push_back("ab"[rng() % 2]);
    for (int n = rng() % 4; n > 0; --n) needle.push_back("ab"[rng() % 2]);
    const char* got = findBytes(hay.data(), hay.data() + hay.size(), strview(needle.data(), (uint32_t)needle.size()));
    size_t want = hay.find(needle);
    EXPECT_EQ(got - hay.data(), (ptrdiff_t)(want == std::string::npos ? hay.size() : want));
  }
}

TEST(Utility, BackwardSearches) {
  const char t[] = "a \t";
  // The start index may lie past the text; the search then begins at the last byte. Mind the
  // argument order: findLastNotOf takes the start before the set's length, findLastOfBytes after
  // it.
  EXPECT_EQ(findLastNotOf(t, 3, " \t", 0xFFFFFFFFu, 2), 0);
  EXPECT_EQ(findLastNotOf(" \t ", 3, " \t", 0xFFFFFFFFu, 2), -1);
  EXPECT_EQ(findLastNotOf("", 0, " ", 0xFFFFFFFFu, 1), -1);
  EXPECT_EQ(findLastNotOf("abc  ", 5, " ", 3, 1), 2);
  // The search runs down from index 1, so the 'a' at index 2 isn't seen.
  EXPECT_EQ(findLastNotOf("xxa", 3, 'x', 1), -1);
  EXPECT_EQ(findLastNotOf("axx", 3, 'x', 9), 0);
  EXPECT_EQ(findLastOfBytes("a,b;c", 5, ",;", 2, 0xFFFFFFFFu), 3);
  EXPECT_EQ(findLastOfBytes("a,b;c", 5, ",;", 2, 2), 1);
  EXPECT_EQ(findLastOfBytes("a,b;c", 5, ",;", 2, 0), -1);
  EXPECT_EQ(findLastOfBytes("a,b;c", 5, "", 0, 4), -1);
}

TEST(Utility, BigEndianReads) {
  uint8_t b[] = {0x12, 0x34, 0x56, 0x78, 0x9a};
  // At most four bytes are read, so 0x9a is ignored. Shorter input isn't padded on the right: two
  // bytes give 0x1234, not 0x12340000.
  EXPECT_EQ(bytesToU32BE(b, 5), 0x12345678u);
  EXPECT_EQ(bytesToU32BE(b, 2), 0x1234u);
  EXPECT_EQ(bytesToU32BE(b, 0), 0u);
}

TEST(Utility, FindNotAfterBE64) {
  // Builds a 16-byte record: the key with its high byte first, then eight filler bytes that must
  // not affect the search.
  auto record = [](uint64_t key, std::vector<uint8_t>& out) {
    for (int i = 7; i >= 0; --i) out.push_back((uint8_t)(key >> (8 * i)));
    for (int i = 0; i < 8; ++i) out.push_back(0xEE);
  };
  std::vector<uint8_t> recs, probe;
  record(25, probe);
  const uint8_t none[1] = {0};
  EXPECT_EQ(findNotAfterBE64(none, none, probe.data()), none);
  // Records are in descending key order, and the search returns the first whose key is not above
  // the probe: 25 skips 30 and stops at 20, index 1.
  for (uint64_t k : {30, 20, 10}) record(k, recs);
  const uint8_t* b = recs.data();
  const uint8_t* e = b + recs.size();
  // Captures b and e by reference, so the same lambda serves the second record set once they are
  // reassigned. Dividing by 16 turns the byte offset into a record index.
  auto at = [&](uint64_t key) {
    probe.clear();
    record(key, probe);
    return (findNotAfterBE64(b, e, probe.data()) - b) / 16;
  };
  EXPECT_EQ(at(25), 1);
  EXPECT_EQ(at(30), 0);
  EXPECT_EQ(at(99), 0);
  EXPECT_EQ(at(10), 2);
  EXPECT_EQ(at(5), 3);  // every key is greater: end
  // Keys compare unsigned.
  recs.clear();
  for (uint64_t k : {0xFFFFFFFFFFFFFFF0ull, 0x8000000000000000ull, 1ull}) record(k, recs);
  b = recs.data();
  e = b + recs.size();
  EXPECT_EQ(at(0x9000000000000000ull), 1);
}

TEST(Utility, U32Vectors) {
  vector<uint32_t> v{5, 0xFFFFFFFFu};
  EXPECT_EQ(elementOrDefault(v, 0, 1), 5u);
  // A stored 0xFFFFFFFF counts as no value and yields the default, just like an index past the
  // end; a stored 0 is a real value.
  EXPECT_EQ(elementOrDefault(v, 1, 1), 1u);
  EXPECT_EQ(elementOrDefault(v, 2, 1), 1u);
  EXPECT_EQ(elementOrDefault(vector<uint32_t>{0}, 0, 1), 0u);
  EXPECT_TRUE(isPrefixOf(vector<uint32_t>{1, 3, 6}, vector<uint32_t>{1, 3, 6, 1}));
  EXPECT_FALSE(isPrefixOf(vector<uint32_t>{1, 3, 6, 1}, vector<uint32_t>{1, 3, 6}));
  EXPECT_FALSE(isPrefixOf(vector<uint32_t>{1, 3, 7}, vector<uint32_t>{1, 3, 6, 1}));
  EXPECT_TRUE(isPrefixOf(vector<uint32_t>(), vector<uint32_t>{4}));
  EXPECT_TRUE(isPrefixOf(vector<uint32_t>{4}, vector<uint32_t>{4}));
}

TEST(Utility, DropFiles) {
  vector<uint8_t> none = makeDropFiles(vector<string>());
  // Even without paths there is the 20-byte header, whose first word is the offset of the list,
  // plus one UTF-16 zero that ends the list.
  ASSERT_EQ(none.size(), 22u);
  uint32_t header[5];
  memcpy(header, none.data(), 20);
  EXPECT_EQ(header[0], 20u);
  EXPECT_EQ(header[1], 0u);
  EXPECT_EQ(header[4], 1u);
  EXPECT_EQ(none[20], 0);
  EXPECT_EQ(none[21], 0);

  vector<string> paths;
  paths.push_back(string("C:\\a.txt"));
  paths.push_back(string("Z:\\\xc3\xa4\xf0\x9f\x98\x80"));  // a, umlaut, an emoji (surrogate pair)
  vector<uint8_t> block = makeDropFiles(paths);
  // Units per path, terminator included: 8 + 1 for the first; 3 + 1 + 2 + 1 for the second, as the
  // emoji takes two. That makes 20 + 32 + 2 = 54 bytes.
  ASSERT_EQ(block.size(), 20u + 2 * (9 + 7) + 2);
  const uint8_t* p = block.data() + 20;
  const char16_t want[] = u"C:\\a.txt\0Z:\\\u00e4\U0001F600\0";
  EXPECT_EQ(memcmp(p, want, 2 * 16), 0);
  EXPECT_EQ(block[block.size() - 1], 0);
  EXPECT_EQ(block[block.size() - 2], 0);

  // One path that isn't valid UTF-8 empties the whole result, even though the other two could be
  // converted.
  paths.push_back(string("bad\xff"));
  EXPECT_TRUE(makeDropFiles(paths).empty());
}
