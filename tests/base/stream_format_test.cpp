// Insertion formats of ostream: flags, width for one insertion, prefixes, bool alpha and
// doubles, checked against glibc's printf where the format is a printf one.
#include "base/ostream.h"
#include "base/stringstream.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cinttypes>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace stream_format_test {

// Checks what insertions into an ostream write and how they change its state. Each render call
// uses a new string stream, so flags, width and precision set by one case cannot reach the next;
// printfText builds the text to compare with through the C library. LimitedBuf takes the string
// buffer's place where a write or flush has to fail, to show that a bad stream drops output until
// it is cleared. The last tests copy from another stream's buffer and seek on a string buffer.
static std::string S(const string& s) { return std::string(s.data(), s.length()); }

// The attribute lets the compiler check the arguments against the format; GCC accepts it on a
// declaration but not on a definition.
static std::string printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));
static std::string printfText(const char* format, ...) {
  va_list a, b;
  va_start(a, format);
  // The measuring call uses up the first list, so the second call needs a copy made before it.
  va_copy(b, a);
  // A null buffer of size 0 writes nothing and returns the length the text needs.
  int n = vsnprintf(nullptr, 0, format, a);
  va_end(a);
  std::string out((size_t)n, '\0');
  // The extra byte is the terminating null, which lands on the one std::string already keeps after
  // its n characters.
  vsnprintf(&out[0], (size_t)n + 1, format, b);
  va_end(b);
  return out;
}

static std::string render(const std::function<void(ostream&)>& write) {
  ostringstream os;
  write(os);
  // A case that leaves the stream failed is reported even if its text is right.
  EXPECT_TRUE(os.good());
  return S(os.str());
}

// The expected text is a std::string so that a row can build it, as the long fill does with 199
// spaces.
struct FormatCase {
  const char* name;
  std::function<void(ostream&)> write;
  std::string expected;
};

// A width serves one insertion: 5 with 42 twice gives three spaces and 4242. The prefix comes on
// top of it: 0xff at width 6 is expected as four spaces and 0xff, eight characters. At precision 0
// a tie goes to the even digit, so 2.5 gives 2 and 3.5 gives 4.
TEST(StreamFormat, TableOfCases) {
  const FormatCase cases[] = {
      {"null text", [](ostream& s) { s << (const char*)nullptr; }, "(null)"},
      {"text", [](ostream& s) { s << "abc"; }, "abc"},
      {"string and view", [](ostream& s) { s << string("ab") << strview("cd", 1); }, "abc"},
      {"char", [](ostream& s) { s << 'x'; }, "x"},
      {"bool digits", [](ostream& s) { s << true << false; }, "10"},
      {"bool alpha", [](ostream& s) { s.setf(ios::boolalpha); s << true << ' ' << false; }, "true false"},
      {"int", [](ostream& s) { s << -42 << ' ' << INT_MIN; }, "-42 -2147483648"},
      {"negative int in hex is unsigned", [](ostream& s) { s << hex << -1; }, "ffffffff"},
      {"negative int in oct", [](ostream& s) { s.setf(ios::oct, ios::basefield); s << -1; }, "37777777777"},
      {"unsigned", [](ostream& s) { s << 4294967295u; }, "4294967295"},
      {"hex 255 with showbase", [](ostream& s) { s.setf(ios::showbase); s << hex << 255u; }, "0xff"},
      {"oct with showbase", [](ostream& s) { s.setf(ios::showbase | ios::oct, ios::showbase | ios::basefield); s << 8u; }, "010"},
      {"oct zero with showbase is two zeros", [](ostream& s) { s.setf(ios::showbase | ios::oct, ios::showbase | ios::basefield); s << 0u; }, "00"},
      {"oct wins over hex", [](ostream& s) { s.setf(ios::hex | ios::oct); s << 8u; }, "10"},
      {"dec bit not needed", [](ostream& s) { s.flags(0); s << 17; }, "17"},
      {"dec after hex", [](ostream& s) { s << hex << 255 << dec << ' ' << 255; }, "ff 255"},
      {"long long", [](ostream& s) { s << (long long)INT64_MIN; }, "-9223372036854775808"},
      {"unsigned long long hex", [](ostream& s) { s << hex << 0xFEDCBA9876543210ULL; }, "fedcba9876543210"},
      {"negative long long in hex", [](ostream& s) { s << hex << -1LL; }, "ffffffffffffffff"},
      {"long and size_t", [](ostream& s) { s << (long)-5 << ' ' << (size_t)7; }, "-5 7"},
      {"width pads once", [](ostream& s) { s.width(5); s << 42 << 42; }, "   4242"},
      {"width 8 fill 0 hex 31", [](ostream& s) { s.width(8); s.fill('0'); s << hex << 31u << 31u; }, "0000001f1f"},
      {"left adjustment holds for one insertion", [](ostream& s) { s.setf(ios::left, ios::adjustfield); s.width(4); s << "a" << "|"; s.width(4); s << "b"; }, "a   |   b"},
      {"text at least as long as width", [](ostream& s) { s.width(3); s << "abcd"; }, "abcd"},
      {"width used up by the prefix", [](ostream& s) { s.setf(ios::showbase); s.width(6); s << hex << 255u; }, "    0xff"},
      {"width on bool", [](ostream& s) { s.width(3); s << true; }, "  1"},
      {"width on char", [](ostream& s) { s.width(3); s.fill('*'); s << 'c'; }, "**c"},
      {"negative width", [](ostream& s) { s.width(-3); s << 'c'; }, "c"},
      {"long fill", [](ostream& s) { s.width(200); s << 'c'; }, std::string(199, ' ') + "c"},
      {"double default precision", [](ostream& s) { s << 1.5; }, "1.500000"},
      {"double precision 2", [](ostream& s) { s.precision(2); s << 1.5; }, "1.50"},
      {"double precision 0", [](ostream& s) { s.precision(0); s << 2.5 << ' ' << 3.5; }, "2 4"},
      {"double scientific", [](ostream& s) { s.setf(ios::scientific); s.precision(3); s << 12345.678; }, "1.235e+04"},
      {"double negative zero", [](ostream& s) { s << -0.0; }, "-0.000000"},
      {"double width", [](ostream& s) { s.width(10); s.precision(1); s << 3.14159; }, "       3.1"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(render(c.write), c.expected) << c.name;
}

// The number formats are printf's; compare with glibc over a table of values.
TEST(StreamFormat, NumbersAgreeWithPrintf) {
  const int ints[] = {0, 1, -1, 7, 10, 255, 4096, INT_MAX, INT_MIN, -123456};
  for (int v : ints) {
    EXPECT_EQ(render([&](ostream& s) { s << v; }), printfText("%d", v));
    // In hex and octal a negative int shows its unsigned bits, so the printf side casts; -1 is
    // ffffffff.
    EXPECT_EQ(render([&](ostream& s) { s << hex << v; }), printfText("%x", (unsigned)v));
    EXPECT_EQ(render([&](ostream& s) { s.setf(ios::oct, ios::basefield); s << v; }), printfText("%o", (unsigned)v));
    EXPECT_EQ(render([&](ostream& s) { s << (unsigned)v; }), printfText("%u", (unsigned)v));
  }
  const long long wides[] = {0, 1, -1, INT64_MAX, INT64_MIN, 1LL << 40, -(1LL << 33) + 5};
  for (long long v : wides) {
    // The PRI macros are made for the fixed-width types, which may be long and not long long,
    // hence the casts.
    EXPECT_EQ(render([&](ostream& s) { s << v; }), printfText("%" PRId64, (int64_t)v));
    EXPECT_EQ(render([&](ostream& s) { s << (unsigned long long)v; }), printfText("%" PRIu64, (uint64_t)v));
    EXPECT_EQ(render([&](ostream& s) { s << hex << v; }), printfText("%" PRIx64, (uint64_t)v));
    EXPECT_EQ(render([&](ostream& s) { s.setf(ios::oct, ios::basefield); s << v; }), printfText("%" PRIo64, (uint64_t)v));
  }
  // The table includes both zeros, the smallest subnormal, infinities and NaN, where a formatter
  // of its own would most easily differ from printf.
  const double doubles[] = {0.0,     -0.0,    1.0,         0.1,     -2.5,     1e-7,        123456789.125, 1e300,
                            DBL_MAX, -DBL_MAX, DBL_MIN,    5e-324,  1e22,     0.5,         2.5,           HUGE_VAL,
                            -HUGE_VAL, NAN,    1.0 / 3.0,  1e15 + 0.3};
  // The large precisions test long output: DBL_MAX at 400 has 309 digits, a point and 400
  // decimals, 710 characters.
  const uint32_t precisions[] = {0, 1, 2, 6, 17, 40, 400};
  for (double d : doubles) {
    for (uint32_t p : precisions) {
      EXPECT_EQ(render([&](ostream& s) { s.precision(p); s << d; }), printfText("%.*f", (int)p, d)) << d << " p" << p;
      EXPECT_EQ(render([&](ostream& s) { s.precision(p); s.setf(ios::scientific); s << d; }), printfText("%.*e", (int)p, d))
          << d << " p" << p;
    }
  }
}

// The largest double, the missing-value mark of chart data, prints in full.
TEST(StreamFormat, LargestDoublePrintsWhole) {
  std::string text = render([](ostream& s) { s << DBL_MAX; });
  // 309 digits, the point and 6 decimals.
  EXPECT_EQ(text.size(), 316u);
  EXPECT_EQ(text, printfText("%f", DBL_MAX));
  EXPECT_EQ(render([](ostream& s) { s << -DBL_MAX; }), printfText("%f", -DBL_MAX));
  // A width of 320 leaves 4 spaces before the 316 characters.
  std::string padded = render([](ostream& s) { s.width(320); s << DBL_MAX; });
  EXPECT_EQ(padded, std::string(4, ' ') + text);
}

TEST(StreamFormat, PointerWritesHexAndKeepsFlags) {
  int x = 0;
  std::string text = render([&](ostream& s) {
    // Octal and left adjustment are the opposite of what a pointer needs, so the insertion has to
    // override them and then put them back.
    s.setf(ios::oct | ios::left, ios::basefield | ios::adjustfield);
    unsigned int before = s.flags();
    s << (const void*)&x;
    EXPECT_EQ(s.flags(), before);
  });
  EXPECT_EQ(text, printfText("%#" PRIxPTR, (uintptr_t)&x));
  // Compared with a literal because printf's # flag adds no prefix to zero and would give just 0.
  EXPECT_EQ(render([](ostream& s) { s << (const void*)nullptr; }), "0x0");
}

TEST(StreamFormat, SetfAndState) {
  ostringstream os;
  EXPECT_EQ(os.flags(), (unsigned)ios::dec);
  EXPECT_EQ(os.precision(), 6u);
  EXPECT_EQ(os.width(), 0);
  EXPECT_EQ(os.fill(), ' ');
  // With a mask, setf replaces only the bits in the mask and returns the flags as they were; the
  // form without a mask, used below, only adds bits.
  EXPECT_EQ(os.setf(ios::hex, ios::basefield), (unsigned)ios::dec);
  EXPECT_EQ(os.flags(), (unsigned)ios::hex);
  EXPECT_EQ(os.setf(ios::showbase), (unsigned)ios::hex);
  EXPECT_EQ(os.flags(), (unsigned)(ios::hex | ios::showbase));
  os << 1;  // the padded write sets right adjustment
  EXPECT_EQ(os.flags() & ios::adjustfield, (unsigned)ios::right);
  os.setstate(ios::failbit);
  EXPECT_TRUE(os.fail());
  EXPECT_FALSE(os.bad());
  os.clear();
  EXPECT_TRUE(os.good());
  ostream unbuffered(nullptr);
  EXPECT_TRUE(unbuffered.bad());
  unbuffered.clear();
  EXPECT_TRUE(unbuffered.bad()) << "no buffer keeps bad";
  unbuffered << "x" << endl;  // nothing to write to, nothing happens
  // Each xalloc call hands out the next index. Only the second slot is written, and the first must
  // still read 0.
  int i = ios::xalloc(), j = ios::xalloc();
  EXPECT_EQ(j, i + 1);
  os.iword(j) = 7;
  EXPECT_EQ(os.iword(j), 7u);
  EXPECT_EQ(os.iword(i), 0u);
}

// A buffer that accepts a limited number of bytes and counts syncs.
class LimitedBuf : public streambuf {
public:
  explicit LimitedBuf(size_t limit) : limit(limit) {}
  int overflow(int c) override {
    // -1 is the end-of-file value, not a character, so nothing is stored and 0 reports success;
    // returning -1 would mean failure.
    if (c == -1) return 0;
    if (out.size() >= limit) return -1;
    out.push_back((char)c);
    return c;
  }
  int sync() override {
    ++syncs;
    return failSync ? -1 : 0;
  }
  std::string out;
  // Compared at each character, so a test can raise it while the stream is in use.
  size_t limit;
  int syncs = 0;
  bool failSync = false;
};

// The fourth character is refused, which sets bad and leaves "abc" in the buffer.
TEST(StreamFormat, FailedWriteDropsLaterOutput) {
  LimitedBuf b(3);
  ostream os(&b);
  os << "abcdef";
  EXPECT_TRUE(os.bad());
  EXPECT_EQ(b.out, "abc");
  os << endl << 42 << "more";
  EXPECT_EQ(b.out, "abc");
  EXPECT_EQ(b.syncs, 0) << "endl after a failed write flushes nothing";
  // A raised limit alone would not help: the bad state blocks output until it is cleared. Text
  // dropped meanwhile is not written later, so only "g" and the newline follow.
  os.clear();
  b.limit = 100;
  os << "g" << endl;
  EXPECT_EQ(b.out, "abcg\n");
  EXPECT_EQ(b.syncs, 1);
  b.failSync = true;
  os.flush();
  EXPECT_TRUE(os.bad());
  os.clear();
  // A put does not sync, so it succeeds although failSync is still set.
  os.put('x');
  EXPECT_EQ(b.out, "abcg\nx");
}

TEST(StreamFormat, StreambufInsertionCopiesTheRest) {
  istringstream in(string("hello world"));
  char first[6];
  // These six bytes, "hello " with its space, are taken from the buffer, so the insertion starts
  // at "world".
  in.read(first, 6);
  ostringstream os;
  os << in.rdbuf();
  EXPECT_EQ(S(os.str()), "world");
  ostringstream bad;
  bad.setstate(ios::failbit);
  istringstream in2(string("abc"));
  bad << in2.rdbuf();
  EXPECT_EQ(in2.peek(), 'a') << "nothing read when the stream is not good";
  // Room for two characters: the copy stops at the third, keeps "ab" and marks the stream bad.
  LimitedBuf small(2);
  ostream limited(&small);
  istringstream in3(string("abcdef"));
  limited << in3.rdbuf();
  EXPECT_TRUE(limited.bad());
  EXPECT_EQ(small.out, "ab");
  ostringstream os2;
  os2 << (streambuf*)nullptr;
  EXPECT_TRUE(os2.fail());
}

TEST(StreamFormat, SeekAndTellOnStringStream) {
  ostringstream os;
  os << "abcdef";
  EXPECT_EQ(os.tellp(), 6);
  os.seekp(2);
  EXPECT_TRUE(os.fail()) << "the string buffer has no seek";
  // While the stream is failed, tellp answers -1 instead of a position.
  EXPECT_EQ(os.tellp(), -1);
  os.clear();
  // A move by 0 from the current position changes nothing and succeeds, unlike the seek to
  // position 2; the clear before it removes the failure that seek left.
  os.seekp(0, ios::cur);
  EXPECT_TRUE(os.good());
}

}  // namespace stream_format_test
