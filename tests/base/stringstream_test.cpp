// The string buffer and the string streams.
#include "base/stringstream.h"
#include <gtest/gtest.h>
#include <string>

namespace stringstream_test {

static std::string S(const string& s) { return std::string(s.data(), s.length()); }

TEST(StringStream, GrowsByTwentyThenDoubles) {
  ostringstream os;
  stringbuf* b = os.rdbuf();
  // epptr() - pbase() is the room for writing, not the text length. It starts at 0, becomes 20 on
  // the first write, and 40 once 25 characters no longer fit.
  EXPECT_EQ(b->epptr() - b->pbase(), 0);
  os.write("0123456789", 10);
  EXPECT_EQ(b->epptr() - b->pbase(), 20);
  os.write("0123456789012345", 15);
  EXPECT_EQ(b->epptr() - b->pbase(), 40);
  EXPECT_EQ(S(os.str()), "0123456789012345678901234");
  EXPECT_EQ(os.str().length(), 25u);
}

TEST(StringStream, OverwritesFromTheStartUnlessAppending) {
  ostringstream over(string("abcdef"));
  over << "XY";
  // str() ends at the write position, so the old "cdef" is gone; std::ostringstream would give
  // "XYcdef". With ios::app writing starts behind the initial text instead.
  EXPECT_EQ(S(over.str()), "XY");
  ostringstream app(string("abc"), ios::app);
  app << "de";
  EXPECT_EQ(S(app.str()), "abcde");
  ostringstream grow(string("abc"));
  grow << "0123456789";
  EXPECT_EQ(S(grow.str()), "0123456789");
}

TEST(StringStream, ReadsWhatWasWritten) {
  istringstream io(string(""), ios::in | ios::out);
  ostream out(io.rdbuf());
  out << "12 34";
  int a = 0, b = 0;
  io >> a >> b;
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  // Reading 34 runs into the end of the text while looking for another digit, which sets eof
  // without failing the read.
  EXPECT_TRUE(io.eof());
}

TEST(StringStream, WordsOfAnInputStringStream) {
  istringstream is(string("a b"), 24);
  string w;
  is >> w;
  EXPECT_EQ(S(w), "a");
  // The space stopped the first word before the end. The second word is ended by the end itself,
  // giving eof but not fail; only a third read, with nothing left, fails and empties w.
  EXPECT_TRUE(is.good());
  is >> w;
  EXPECT_EQ(S(w), "b");
  EXPECT_TRUE(is.eof());
  EXPECT_FALSE(is.fail());
  is >> w;
  EXPECT_TRUE(is.fail());
  EXPECT_TRUE(w.empty());
}

TEST(StringStream, StrOfInputOnlyBufferIsTheText) {
  stringbuf b(string("text"), ios::in);
  EXPECT_EQ(S(b.str()), "text");
  EXPECT_EQ(b.sgetc(), 't');
  EXPECT_EQ(b.sputc('x'), 'x');  // grows like any string buffer
  b.str(string("new"));
  EXPECT_EQ(S(b.str()), "new");
  EXPECT_EQ(b.sbumpc(), 'n');
}

TEST(StringStream, TakeMovesTheTextOut) {
  ostringstream os;
  os << "abc";
  // Taking the text leaves the buffer empty but usable: the next write starts a new text rather
  // than following "abc".
  string t = os.rdbuf()->takeStr();
  EXPECT_EQ(S(t), "abc");
  EXPECT_EQ(t.length(), 3u);
  EXPECT_TRUE(os.str().empty());
  os << "de";
  EXPECT_EQ(S(os.str()), "de");
}

TEST(StringStream, PutBackAndUnget) {
  istringstream is(string("xyz"));
  EXPECT_EQ(is.get(), 'x');
  is.unget();
  EXPECT_EQ(is.get(), 'x');
  is.putback('x');
  EXPECT_TRUE(is.good());
  is.putback('q');  // not the byte before: the buffer refuses
  EXPECT_TRUE(is.bad());
  // The refused putback leaves the stream bad, and reading needs clear() first. The position
  // hasn't moved, so 'x' comes again.
  is.clear();
  EXPECT_EQ(is.get(), 'x');
  EXPECT_EQ(is.tellg(), 1);
}

TEST(StringStream, LongTextRoundTrip) {
  std::string model;
  ostringstream os;
  for (int i = 0; i < 20000; ++i) {
    os << i << ',';
    model += std::to_string(i) + ",";
  }
  EXPECT_EQ(S(os.str()), model);
  istringstream is(os.str());
  string piece;
  int n = 0;
  // The text ends with a comma, so after 19999 nothing is left and getline fails without
  // delivering an extra empty piece; hence n stops at exactly 20000.
  while (!getline(is, piece, ',').fail()) {
    ASSERT_EQ(S(piece), std::to_string(n));
    ++n;
  }
  EXPECT_EQ(n, 20000);
}

TEST(StringStream, BufferPrimitives) {
  stringbuf b(string("abc"), ios::in);
  EXPECT_EQ(b.in_avail(), 3);
  // snextc() steps first and then looks, so it skips 'a'; sbumpc() returns the current byte and
  // then steps.
  EXPECT_EQ(b.snextc(), 'b');
  EXPECT_EQ(b.sbumpc(), 'b');
  EXPECT_EQ(b.sputbackc('b'), 'b');
  EXPECT_EQ(b.sputbackc('x'), -1) << "only the byte before may go back";
  EXPECT_EQ(b.sungetc(), 'a');
  EXPECT_EQ(b.sungetc(), -1);
  EXPECT_EQ(b.setbuf(nullptr, 0), &b);
  // Seeking by 0 from the current place only reports the position. Real moves are refused with -1,
  // even seekpos(0) when already at 0.
  EXPECT_EQ(b.seekoff(0, ios::cur, ios::in), 0);
  EXPECT_EQ(b.seekoff(1, ios::cur, ios::in), -1);
  EXPECT_EQ(b.seekpos(0, ios::in), -1);
  char buf[8];
  EXPECT_EQ(b.sgetn(buf, 8), 3u);
  EXPECT_EQ(b.sgetc(), -1);
  EXPECT_EQ(b.snextc(), -1);
}

TEST(StringStream, IoStreamSharesOneBuffer) {
  stringbuf b(string(), ios::in | ios::out);
  {
    iostream io(&b);
    io << "7 words";
    int n = 0;
    string w;
    io >> n >> w;
    EXPECT_EQ(n, 7);
    EXPECT_EQ(S(w), "words");
  }
  // Reading moves only the read position, so the words consumed above are still part of str().
  EXPECT_EQ(S(b.str()), "7 words") << "the buffer outlives the stream";
}

}  // namespace stringstream_test
