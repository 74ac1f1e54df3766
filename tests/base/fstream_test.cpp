// File streams over the file seam: binary and text mode, truncate and append, large and
// small writes, reading back, seeking and failures.
#include "base/fstream.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <string>

namespace fstream_test {

using testfiles::hostPath;
using testfiles::readAll;
using testfiles::TempDir;

// Copies by length rather than up to a terminator, so a '\0' or a stray '\r' in the line still
// counts in the comparison.
static std::string S(const string& s) { return std::string(s.data(), s.length()); }

TEST(FileStream, WriteAndReadBackBinary) {
  TempDir dir;
  std::string path = dir.path("a.bin");
  std::string data = testfiles::sampleBytes(100000, 1);
  {
    ofstream f(hostPath(path).c_str(), ios::binary);
    ASSERT_TRUE(f.good());
    ASSERT_TRUE(f.is_open());
    // Small pieces through the put area, large ones straight to the file.
    size_t pos = 0, step = 1;
    while (pos < data.size()) {
      size_t n = std::min(step, data.size() - pos);
      f.write(data.data() + pos, (unsigned)n);
      pos += n;
      // The sizes run 1, 4, 13, 40, 121, 364, 96, 289 and so on. The + 1 keeps step between 1 and
      // 997, so it cannot become 0 and stall the loop.
      step = step * 3 % 997 + 1;
    }
    f.close();
    EXPECT_TRUE(f.good());
    EXPECT_FALSE(f.is_open());
  }
  EXPECT_EQ(readAll(path), data);
  ifstream in(hostPath(path).c_str(), ios::binary);
  ASSERT_TRUE(in.good());
  std::string back;
  char buf[1000];
  size_t step = 1;
  while (true) {
    // step reaches at most 1999, so n stays at or below 999 and fits buf.
    unsigned n = (unsigned)(step % 1000);
    in.read(buf, n);
    // Append before testing fail(): the last read comes up short and sets fail, yet gcount() bytes
    // of it are valid data.
    back.append(buf, in.gcount());
    if (in.fail()) break;
    step = step * 7 % 1999 + 1;
  }
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.bad());
  EXPECT_EQ(back, data);
}

TEST(FileStream, TruncateAndAppend) {
  TempDir dir;
  std::string path = dir.path("t.txt");
  testfiles::writeAll(path, "old contents");
  {
    // Mode 0 has neither app nor binary, so the old contents are replaced. There is no close()
    // here; the check after the block relies on the destructor to write out the buffered text.
    ofstream f(hostPath(path).c_str(), 0);
    f << "new";
  }
  EXPECT_EQ(readAll(path), "new");
  {
    ofstream f(hostPath(path).c_str(), ios::app | ios::binary);
    f << "+more";
    f.close();
  }
  EXPECT_EQ(readAll(path), "new+more");
  {
    ofstream f;
    // A stream without a file starts out bad. The open below has to clear that state, otherwise
    // the "!" would be dropped.
    EXPECT_TRUE(f.bad());
    EXPECT_FALSE(f.is_open());
    f.open(string(hostPath(path).c_str()), ios::app | ios::binary);
    EXPECT_TRUE(f.good());
    f << "!";
    f.seekp(0);  // appending still writes at the end
    f << "?";
  }
  EXPECT_EQ(readAll(path), "new+more!?");
}

TEST(FileStream, TextModeTranslatesNewlines) {
  TempDir dir;
  std::string path = dir.path("text.txt");
  {
    ofstream f(hostPath(path).c_str());
    // Each '\n' gains a '\r' without a look at the byte before it, so the explicit "\r\n" ends up
    // as "\r\r\n" in the file.
    f << "line one" << endl << "two\nthree\r\n";
    std::string big(300, 'x');
    big[100] = '\n';
    big[299] = '\n';
    f.write(big.data(), 300);
  }
  std::string big(300, 'x');
  // Replace the later newline first: each replacement adds a byte, so starting at 100 would shift
  // the one at 299 to 300.
  big.replace(299, 1, "\r\n");
  big.replace(100, 1, "\r\n");
  EXPECT_EQ(readAll(path), "line one\r\ntwo\r\nthree\r\r\n" + big);
  ifstream in(hostPath(path).c_str());
  string line;
  getline(in, line);
  EXPECT_EQ(S(line), "line one");
  getline(in, line);
  EXPECT_EQ(S(line), "two");
  getline(in, line);
  // Reading removes just the '\r' directly before the '\n', so "three\r\r\n" comes back as it was
  // written.
  EXPECT_EQ(S(line), "three\r");
  getline(in, line);
  EXPECT_EQ(line.length(), 100u);
  getline(in, line);
  // The second part spans offsets 101 to 298 of big, which is 198 characters; its newline at 299
  // is not counted.
  EXPECT_EQ(line.length(), 198u);
  // The last line ended at its newline, so the end of the file has not been met yet; the next
  // getline runs into it.
  EXPECT_TRUE(in.good());
  getline(in, line);
  EXPECT_TRUE(in.eof());
  // The same file read untranslated keeps every byte.
  ifstream raw(hostPath(path).c_str(), ios::binary);
  getline(raw, line);
  EXPECT_EQ(S(line), "line one\r");
}

TEST(FileStream, TextModeReadEdges) {
  TempDir dir;
  std::string path = dir.path("edges.txt");
  // A "\r\n" split across the 240-byte reads, a lone '\r', and Ctrl-Z ending the input.
  std::string content(239, 'a');
  // The 239 letters put '\r' at offset 239, the last byte of the first block, and '\n' at 240 in
  // the next. The literal is split after \x1A because the 'a' and 'f' of "after" would otherwise
  // be read as more hex digits.
  content += "\r\nb\rc\r\r\nd\x1A" "after";
  testfiles::writeAll(path, content);
  ifstream in(hostPath(path).c_str());
  std::string got;
  for (int c = in.get(); c != -1; c = in.get()) got.push_back((char)c);
  EXPECT_EQ(got, std::string(239, 'a') + "\nb\rc\r\nd");
  ifstream big(hostPath(path).c_str());
  char buf[400];
  // One large read must translate and stop at Ctrl-Z just as the single gets do: 239 + 7 = 246
  // characters, although 400 were asked for.
  big.read(buf, 400);
  EXPECT_EQ(std::string(buf, big.gcount()), std::string(239, 'a') + "\nb\rc\r\nd");
}

TEST(FileStream, MissingFileIsBadWithoutBuffer) {
  TempDir dir;
  ifstream in(hostPath(dir.path("missing")).c_str());
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(in.rdbuf(), nullptr);
  EXPECT_FALSE(in.is_open());
  char c = 'q';
  in.get(c);
  // A failed get leaves the caller's variable untouched.
  EXPECT_EQ(c, 'q');
  string line;
  getline(in, line);
  EXPECT_TRUE(line.empty());
  ofstream out(hostPath(dir.path("no/such/dir/file")).c_str());
  EXPECT_TRUE(out.bad());
  // With no buffer behind the stream, output and close must simply do nothing.
  out << "x" << endl;
  out.close();
}

TEST(FileStream, SeekTellAndPutBack) {
  TempDir dir;
  std::string path = dir.path("seek.bin");
  {
    ofstream f(hostPath(path).c_str(), ios::binary);
    f << "0123456789";
    // tellp counts bytes still waiting in the buffer. The seek that follows must not lose them or
    // let them land at the new position.
    EXPECT_EQ(f.tellp(), 10);
    f.seekp(2);
    f << "ab";
    EXPECT_EQ(f.tellp(), 4);
    // The offset is passed as unsigned but has to act as -1: one before the end of 10 bytes is
    // offset 9, so "Z" replaces the '9'.
    f.seekp((unsigned)-1, ios::end);
    f << "Z";
    EXPECT_TRUE(f.good());
  }
  EXPECT_EQ(readAll(path), "01ab45678Z");
  ifstream in(hostPath(path).c_str(), ios::binary);
  EXPECT_EQ(in.get(), '0');
  EXPECT_EQ(in.tellg(), 1);
  // The first get left the position at 1, so two further is 3, where the 'b' was written.
  in.seekg(2, ios::cur);
  EXPECT_EQ(in.get(), 'b');
  in.seekg(0);
  EXPECT_EQ(in.get(), '0');
  in.unget();
  EXPECT_EQ(in.get(), '0');
  char buf[200];
  in.seekg(0);
  in.read(buf, 5);
  in.unget();
  EXPECT_EQ(in.get(), '4') << "the last byte read stays for put-back";
  in.seekg(-2, ios::end);
  EXPECT_EQ(in.get(), '8');
}

TEST(FileStream, LargeReadKeepsPutBackByte) {
  TempDir dir;
  std::string path = dir.path("big.bin");
  std::string data = testfiles::sampleBytes(5000, 2);
  testfiles::writeAll(path, data);
  ifstream in(hostPath(path).c_str(), ios::binary);
  std::string buf(3000, '\0');
  in.read(&buf[0], 3000);
  EXPECT_EQ(buf, data.substr(0, 3000));
  in.unget();
  // get() returns the byte as a non-negative int; without the cast, bytes above 127 would compare
  // as negative where char is signed.
  EXPECT_EQ(in.get(), (unsigned char)data[2999]);
  EXPECT_EQ(in.get(), (unsigned char)data[3000]);
  in.read(&buf[0], 3000);
  // 3000 bytes plus the one from the last get are consumed, which leaves 5000 - 3001 = 1999.
  EXPECT_EQ(in.gcount(), 1999u);
  EXPECT_TRUE(in.eof() && in.fail());
}

// A full device: the write fails, the stream goes bad and drops further output.
TEST(FileStream, FailingWriteSetsBad) {
  ofstream f(hostPath("/dev/full").c_str(), ios::binary);
  ASSERT_TRUE(f.good()) << "/dev/full opens";
  f << "fits in the buffer";
  EXPECT_TRUE(f.good());
  f.flush();
  EXPECT_TRUE(f.bad());
  f << "dropped";
  EXPECT_EQ(f.tellp(), -1);
  // The bad state must be cleared first, or the large write would be dropped without being tried
  // and the check would prove nothing.
  f.clear();
  std::string big(1000, 'x');
  f.write(big.data(), 1000);
  EXPECT_TRUE(f.bad()) << "a direct write fails the same way";
  f.clear();
  f.close();
  EXPECT_TRUE(f.bad()) << "the flush at close fails";
}

TEST(FileStream, WritesAfterCloseFailHarmlessly) {
  TempDir dir;
  std::string path = dir.path("closed.txt");
  ofstream f(hostPath(path).c_str(), ios::binary);
  f << "kept";
  f.close();
  EXPECT_TRUE(f.good());
  // The output is longer than a small buffer and ends in a flush, so the missing file has to be
  // noticed.
  f << std::string(600, 'y').c_str() << endl;
  EXPECT_TRUE(f.bad());
  EXPECT_EQ(readAll(path), "kept");
}

TEST(FileStream, MovedStreamsKeepTheFile) {
  TempDir dir;
  std::string path = dir.path("moved.txt");
  ofstream a(hostPath(path).c_str(), ios::binary);
  a << "first ";
  // "first " was never flushed explicitly. It must reach the file exactly once and ahead of
  // "second", whichever stream writes it.
  ofstream b(std::move(a));
  EXPECT_FALSE(a.is_open());
  EXPECT_TRUE(a.bad());
  b << "second";
  b.close();
  EXPECT_EQ(readAll(path), "first second");
  ifstream c(hostPath(path).c_str(), ios::binary);
  EXPECT_EQ(c.get(), 'f');
  ifstream d(std::move(c));
  // The read position moves along with the file: 'i' follows the 'f' that c already took, and c
  // itself then reports the end.
  EXPECT_EQ(d.get(), 'i');
  EXPECT_EQ(c.get(), -1);
}

}  // namespace fstream_test
