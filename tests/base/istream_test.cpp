// The input stream: unformatted reads and extraction.
#include "base/stringstream.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace istream_test {

static std::string S(const string& s) { return std::string(s.data(), s.length()); }

// Input that ends before a newline still delivers its characters but sets eof and fail together,
// so a caller that checks fail() before using the line would lose an unterminated last line.
TEST(InputStream, GetlineAtEndDeliversAndFails) {
  istringstream is(string("ab"));
  string line;
  getline(is, line);
  EXPECT_EQ(S(line), "ab");
  EXPECT_TRUE(is.eof());
  EXPECT_TRUE(is.fail());
  istringstream two(string("one\r\ntwo\n\nlast"));
  getline(two, line);
  // Only '\n' ends a line, so the '\r' stays in the text.
  EXPECT_EQ(S(line), "one\r");
  getline(two, line);
  EXPECT_EQ(S(line), "two");
  // The newline is counted although it is not stored: "two\n" is 4.
  EXPECT_EQ(two.gcount(), 4u);
  getline(two, line);
  EXPECT_EQ(S(line), "");
  EXPECT_TRUE(two.good());
  getline(two, line);
  EXPECT_EQ(S(line), "last");
  EXPECT_TRUE(two.fail());
  // On a stream that has already failed, the string is emptied instead of keeping "last".
  getline(two, line);
  EXPECT_TRUE(line.empty());
}

// A size of 4 leaves room for three characters and the terminator. The delimiter stays in the
// stream, so a caller must take it with get() before reading the next piece.
TEST(InputStream, GetStopsBeforeTheDelimiter) {
  istringstream is(string("abcdef"));
  char buf[8];
  is.get(buf, 4, '\n');
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(is.gcount(), 3u);
  EXPECT_EQ(is.peek(), 'd');
  istringstream d(string("ab\ncd"));
  d.get(buf, 8, '\n');
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(d.get(), '\n');
  d.get(buf, 8, '\n');
  EXPECT_STREQ(buf, "cd");
  EXPECT_TRUE(d.eof() && d.fail()) << "end of input sets eof and fail even after bytes";
  istringstream z(string("x"));
  // A size of 0 has no room even for the terminator, so the call fails.
  z.get(buf, 0, '\n');
  EXPECT_TRUE(z.fail());
}

TEST(InputStream, GetlineIntoBuffer) {
  istringstream is(string("abc\ndefgh\nij"));
  char buf[4];
  // "abc" and its terminator just fill the buffer. The newline is still consumed and counted,
  // which makes gcount 4 and leaves the stream good.
  is.getline(buf, 4);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(is.gcount(), 4u);
  EXPECT_TRUE(is.good());
  // "defgh" does not fit: three characters are stored and fail is set, but the rest of the line
  // stays readable after clear().
  is.getline(buf, 4);
  EXPECT_STREQ(buf, "def");
  EXPECT_TRUE(is.fail());
  is.clear();
  EXPECT_EQ(is.get(), 'g');
}

TEST(InputStream, IgnoreThroughDelimiter) {
  istringstream is(string("a;b"));
  is.ignore(10, ';');
  EXPECT_EQ(is.gcount(), 2u);
  EXPECT_EQ(is.get(), 'b');
  // Running out of input while ignoring sets eof alone, unlike getline and get.
  is.ignore(5);
  EXPECT_TRUE(is.eof());
  EXPECT_FALSE(is.fail());
}

TEST(InputStream, ReadAndReadsome) {
  istringstream is(string("0123456789"));
  char buf[16];
  is.read(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(is.readsome(buf, 100), 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(is.readsome(buf, 100), 0u);
  is.read(buf, 1);
  EXPECT_EQ(is.gcount(), 0u);
  EXPECT_TRUE(is.eof() && is.fail());
  EXPECT_EQ(is.peek(), -1);
  is.putback('9');
  EXPECT_TRUE(is.fail()) << "a failed guard sets fail";
}

// A number is taken as a word and then converted. Characters left over in the word set fail, but
// the converted part is still stored: "12x" gives 12. An empty word stores 0.
TEST(InputStream, Numbers) {
  istringstream a(string("12x"));
  int n = -1;
  a >> n;
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(a.fail());
  istringstream empty(string(""));
  n = -1;
  empty >> n;
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(empty.eof() && empty.fail());
  istringstream h(string("ff"));
  h >> hex >> n;
  EXPECT_EQ(n, 255);
  EXPECT_FALSE(h.fail());
  istringstream many(string("  -7 4294967295 -1 3.25 1e3 -9223372036854775808 18446744073709551615 65537 "));
  int i;
  unsigned u, u2;
  double d, e;
  many >> i >> u >> u2 >> d >> e;
  EXPECT_EQ(i, -7);
  EXPECT_EQ(u, 4294967295u);
  EXPECT_EQ(u2, 4294967295u) << "-1 negates in 32 bits";
  EXPECT_EQ(d, 3.25);
  EXPECT_EQ(e, 1000.0);
  EXPECT_TRUE(many.good());
  long long ll;
  many >> ll;  // a number word holds at most 15 bytes
  // The minus sign and 14 digits make up the 15 bytes, so 75808 stays in the stream for the next
  // extraction and nothing fails.
  EXPECT_EQ(ll, -92233720368547LL);
  EXPECT_FALSE(many.fail());
  string rest;
  many >> rest;
  EXPECT_EQ(S(rest), "75808");
  unsigned long long ull;
  // For a number the width is the full count of characters, with none kept back for a terminator
  // as in the array case.
  many.width(5);
  many >> ull;
  EXPECT_EQ(ull, 18446ULL);
  EXPECT_EQ(many.width(), 5) << "the width is restored";
  many.width(0);
  // The string takes 744073709551615, the digits that the width left behind, so that n reads
  // 65537.
  many >> rest >> n;
  short s;
  istringstream sh(string("65537 4294967296"));
  sh >> s >> n;
  EXPECT_EQ(s, 1) << "short reads as int and is truncated";
  EXPECT_EQ(n, 2147483647) << "int clamps like a 32-bit strtol";
  float f;
  long double ld;
  istringstream fl(string("0.5 2.5e-3"));
  fl >> f >> ld;
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(ld, strtold("2.5e-3", nullptr));
}

// The base is fixed at 10: "0x1f" stops at the x with 0 and fails, while "017" is 17. A lone "-"
// converts nothing, so the end pointer stays on it and fail is expected.
TEST(InputStream, NumbersAgreeWithStrtol) {
  const char* words[] = {"0", "42", "-42", "+5", "0x1f", "017", "2147483647", "-2147483648", "99999999999", "abc", "12abc", "-"};
  for (const char* w : words) {
    istringstream is{string(w)};
    long long v = 0;
    is >> v;
    char* end;
    long long ref = strtoll(w, &end, 10);
    EXPECT_EQ(v, ref) << w;
    EXPECT_EQ(is.fail(), *end != 0) << w;
  }
}

// The limit includes the terminator: width 4 stores three characters. With width 0 the array size
// takes over, so char[3] receives "gh" and the "i" waits for the next read.
TEST(InputStream, WordIntoArrayRespectsWidthAndSize) {
  istringstream is(string("  abcdef ghi"));
  char buf[16];
  is.width(4);
  is >> buf;
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(is.width(), 4) << "the width stays";
  is.width(0);
  is >> buf;
  EXPECT_STREQ(buf, "def");
  char small[3];
  is >> small;
  EXPECT_STREQ(small, "gh") << "never more than the array holds";
  is >> small;
  EXPECT_STREQ(small, "i");
  is >> small;
  EXPECT_TRUE(is.fail());
  EXPECT_STREQ(small, "");
}

TEST(InputStream, StringWordWithWidthAndChar) {
  istringstream is(string(" \t\nhello\nx"));
  string w;
  // A string needs no terminator in the count, so width 3 delivers three characters, where an
  // array would get two.
  is.width(3);
  is >> w;
  EXPECT_EQ(S(w), "hel");
  is.width(0);
  is >> w;
  EXPECT_EQ(S(w), "lo");
  char c = 0;
  is >> c;
  EXPECT_EQ(c, 'x');
  is >> c;
  EXPECT_TRUE(is.eof() && is.fail());
}

TEST(InputStream, SyncAndSeek) {
  istringstream is(string("abc"));
  EXPECT_EQ(is.sync(), 0);
  is.seekg(1);
  EXPECT_TRUE(is.fail()) << "the string buffer cannot seek";
  EXPECT_EQ(is.tellg(), -1);
}

}  // namespace istream_test
