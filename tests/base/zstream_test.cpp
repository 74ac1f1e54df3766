// zlib streams against the gzip tool and Python's zlib: what zostream writes passes
// `gzip -t` and unpacks to the original; zistream reads what they made, and reports damaged
// or truncated data as bad.
#include "base/fstream.h"
#include "base/stringstream.h"
#include "base/zstream.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testfiles::hostPath;
using testfiles::readAll;
using testfiles::shellWord;
using testfiles::TempDir;

static const size_t SIZES[] = {0, 1, 4095, 4096, 4097, 8192, 1 << 20};

static string bytes(const std::string& s) { return string(s.data(), (uint32_t)s.size()); }

// Reads a gzip header (the fields of RFC 1952) from an input stream; false when it is not one.
static bool skipGzipHeader(istream& in) {
  unsigned char h[10];
  in.read((char*)h, 10);
  if (in.gcount() != 10 || h[0] != 0x1f || h[1] != 0x8b || h[2] != 8) return false;
  if (h[3] & 4) {
    unsigned char n[2];
    in.read((char*)n, 2);
    in.ignore(n[0] | n[1] << 8);
  }
  if (h[3] & 8) in.ignore(0xFFFFFFFF, 0);
  if (h[3] & 16) in.ignore(0xFFFFFFFF, 0);
  if (h[3] & 2) in.ignore(2);
  return in.good();
}

// Everything a stream yields, in reads of varying size.
static std::string drain(istream& in) {
  std::string out;
  char buf[5000];
  uint32_t step = 1;
  for (;;) {
    if (step % 7 == 0) {
      // A peek must show the byte that the next read takes, also at the very end.
      int c = in.peek();
      if (c == -1) break;
      EXPECT_EQ(in.get(), c) << "at " << out.size();
      out.push_back((char)c);
    } else if (step % 5 == 0) {
      int c = in.get();
      if (c == -1) break;
      out.push_back((char)c);
    } else {
      in.read(buf, step % 5000);
      out.append(buf, in.gcount());
      if (in.fail()) break;
    }
    step = step * 31 % 9973 + 1;
  }
  return out;
}

// Unpacks a gzip file made by the gzip tool, the way the update reader does.
static std::string readGzipFile(const std::string& unixPath, bool* bad) {
  ifstream file(hostPath(unixPath).c_str(), ios::binary);
  EXPECT_TRUE(file.good());
  EXPECT_TRUE(skipGzipHeader(file));
  zistream z(file, true);
  std::string out = drain(z);
  *bad = z.bad();
  EXPECT_TRUE(z.eof());
  return out;
}

TEST(ZStream, ReadsWhatTheGzipToolMade) {
  TempDir dir;
  for (size_t n : SIZES) {
    std::string name = dir.path("data" + std::to_string(n));
    std::string data = testfiles::sampleBytes(n, (unsigned)n + 3);
    testfiles::writeAll(name, data);
    ASSERT_EQ(testfiles::shell("gzip -k -f " + shellWord(name)), 0);  // keeps the name in the header
    bool bad = true;
    EXPECT_EQ(readGzipFile(name + ".gz", &bad), data) << n;
    EXPECT_FALSE(bad) << n;
    ASSERT_EQ(testfiles::shell("gzip -9 -c " + shellWord(name) + " > " + shellWord(name + ".9.gz")), 0);
    EXPECT_EQ(readGzipFile(name + ".9.gz", &bad), data) << n;
    EXPECT_FALSE(bad) << n;
  }
}

// Runs a Python script (written to the directory) with the given arguments; its status.
static int python(const TempDir& dir, const std::string& script, const std::string& args) {
  testfiles::writeAll(dir.path("script.py"), script);
  return testfiles::shell("python3 " + shellWord(dir.path("script.py")) + " " + args);
}

TEST(ZStream, ReadsWhatPythonZlibMade) {
  TempDir dir;
  std::string args;
  for (size_t n : SIZES) {
    std::string name = dir.path("data" + std::to_string(n));
    testfiles::writeAll(name, testfiles::sampleBytes(n, (unsigned)n + 5));
    args += " " + shellWord(name);
  }
  ASSERT_EQ(python(dir,
                   "import sys, zlib\n"
                   "for name in sys.argv[1:]:\n"
                   "    data = open(name, 'rb').read()\n"
                   "    for level in (0, 6, 9):\n"
                   "        open(name + '.z%d' % level, 'wb').write(zlib.compress(data, level))\n",
                   args),
            0);
  for (size_t n : SIZES) {
    std::string name = dir.path("data" + std::to_string(n));
    std::string data = testfiles::sampleBytes(n, (unsigned)n + 5);
    for (int level : {0, 6, 9}) {
      ifstream file(hostPath(name + ".z" + std::to_string(level)).c_str(), ios::binary);
      zistream in(file, false);
      EXPECT_EQ(drain(in), data) << n << " level " << level;
      EXPECT_FALSE(in.bad()) << n;
      EXPECT_TRUE(in.eof());
    }
  }
}

TEST(ZStream, GzipOutputPassesTheGzipTool) {
  TempDir dir;
  for (size_t n : SIZES) {
    std::string data = testfiles::sampleBytes(n, (unsigned)n + 7);
    std::string name = dir.path("out" + std::to_string(n) + ".gz");
    {
      ofstream file(hostPath(name).c_str(), ios::binary);
      zostream z(file, true);
      size_t pos = 0, step = 1;
      while (pos < data.size()) {
        size_t k = std::min(step, data.size() - pos);
        if (k == 1)
          z.put(data[pos]);
        else
          z.write(data.data() + pos, (unsigned)k);
        pos += k;
        step = step * 5 % 7919 + 1;
      }
      EXPECT_TRUE(z.finish());
      EXPECT_FALSE(z.finish()) << "a second finish fails";
      file.close();
      EXPECT_TRUE(file.good());
    }
    EXPECT_EQ(testfiles::shell("gzip -t " + shellWord(name)), 0) << n;
    EXPECT_EQ(testfiles::capture("gzip -dc " + shellWord(name)), data) << n;
    bool bad = true;
    EXPECT_EQ(readGzipFile(name, &bad), data);
    EXPECT_FALSE(bad);
  }
}

TEST(ZStream, DestructorFinishesAndEmptyMemberIsValid) {
  TempDir dir;
  std::string name = dir.path("empty.gz");
  {
    ofstream file(hostPath(name).c_str(), ios::binary);
    zostream z(file, true);
  }
  EXPECT_EQ(testfiles::shell("gzip -t " + shellWord(name)), 0);
  EXPECT_EQ(testfiles::capture("gzip -dc " + shellWord(name)), "");
}

static std::string S(const string& s) { return std::string(s.data(), s.length()); }

// Compresses in memory.
static std::string pack(const std::string& data, bool gzip) {
  ostringstream sink;
  {
    zostream z(sink, gzip);
    z.write(data.data(), (unsigned)data.size());
    EXPECT_TRUE(z.finish());
  }
  return S(sink.str());
}

// Inflates in memory; *bad receives the stream's bad bit.
static std::string unpack(const std::string& packed, bool raw, bool* bad) {
  istringstream source(bytes(packed));
  if (raw) { EXPECT_TRUE(skipGzipHeader(source)); }
  zistream z(source, raw);
  std::string out = drain(z);
  *bad = z.bad();
  EXPECT_TRUE(z.eof() || z.bad());
  return out;
}

TEST(ZStream, WithoutFinishTheTrailerIsMissing) {
  TempDir dir;
  ostringstream sink;
  zostream z(sink, true);
  std::string data = testfiles::sampleBytes(20000, 9);
  z.write(data.data(), (unsigned)data.size());
  z.flush();
  EXPECT_TRUE(z.good());
  testfiles::writeAll(dir.path("partial.gz"), S(sink.str()));
  EXPECT_NE(testfiles::shell("gzip -t " + shellWord(dir.path("partial.gz")) + " 2>/dev/null"), 0);
  EXPECT_TRUE(z.finish());
  testfiles::writeAll(dir.path("whole.gz"), S(sink.str()));
  EXPECT_EQ(testfiles::shell("gzip -t " + shellWord(dir.path("whole.gz"))), 0);
}

TEST(ZStream, ZlibWrapperRoundTripAndPython) {
  TempDir dir;
  std::string args;
  for (size_t n : SIZES) {
    std::string data = testfiles::sampleBytes(n, (unsigned)n + 11);
    std::string packed = pack(data, false);
    EXPECT_GE(packed.size(), data.size()) << "stored blocks";
    bool bad = true;
    EXPECT_EQ(unpack(packed, false, &bad), data);
    EXPECT_FALSE(bad);
    std::string name = dir.path("stored" + std::to_string(n));
    testfiles::writeAll(name + ".z", packed);
    testfiles::writeAll(name, data);
    args += " " + shellWord(name);
  }
  EXPECT_EQ(python(dir,
                   "import sys, zlib\n"
                   "for name in sys.argv[1:]:\n"
                   "    if zlib.decompress(open(name + '.z', 'rb').read()) != open(name, 'rb').read():\n"
                   "        sys.exit('differs: ' + name)\n",
                   args),
            0);
}

TEST(ZStream, DamagedOrTruncatedGzipIsBad) {
  std::string data = testfiles::sampleBytes(30000, 13);
  std::string packed = pack(data, true);
  bool bad = false;
  EXPECT_EQ(unpack(packed, true, &bad), data);
  EXPECT_FALSE(bad);
  // Truncated anywhere after the header: never a clean end.
  for (size_t cut = 10; cut < packed.size(); cut += (cut < packed.size() - 20 ? 97 : 1)) {
    bad = false;
    std::string out = unpack(packed.substr(0, cut), true, &bad);
    EXPECT_TRUE(bad) << "cut at " << cut << " of " << packed.size();
    EXPECT_LT(out.size(), data.size() + 1);
  }
  // Wrong CRC or length in the trailer, or a damaged byte in the data.
  const size_t flips[] = {packed.size() - 8, packed.size() - 5, packed.size() - 4, packed.size() - 1, 40, packed.size() / 2};
  for (size_t at : flips) {
    std::string damaged = packed;
    damaged[at] ^= 0x10;
    bad = false;
    std::string out = unpack(damaged, true, &bad);
    EXPECT_TRUE(bad) << "flip at " << at;
  }
}

TEST(ZStream, DamagedOrTruncatedZlibIsBad) {
  std::string data = testfiles::sampleBytes(9000, 17);
  std::string packed = pack(data, false);
  bool bad;
  for (size_t cut : {(size_t)0, (size_t)1, (size_t)2, (size_t)100, packed.size() / 2, packed.size() - 4, packed.size() - 1}) {
    bad = false;
    unpack(packed.substr(0, cut), false, &bad);
    EXPECT_TRUE(bad) << "cut at " << cut;
  }
  for (size_t at : {(size_t)0, (size_t)1, packed.size() - 1, packed.size() - 3}) {
    std::string damaged = packed;
    damaged[at] ^= 0x01;
    bad = false;
    unpack(damaged, false, &bad);
    EXPECT_TRUE(bad) << "flip at " << at;
  }
}

TEST(ZStream, RawModeOverAnUnskippedHeaderEndsAtOnce) {
  std::string packed = pack("hello", true);
  istringstream source(bytes(packed));
  zistream z(source, true);
  EXPECT_EQ(z.get(), -1);
  EXPECT_TRUE(z.bad());
  EXPECT_TRUE(z.eof());
}

TEST(ZStream, ForwardSeekOnly) {
  std::string data = testfiles::sampleBytes(20000, 19);
  istringstream source(bytes(pack(data, false)));
  zistream z(source, false);
  EXPECT_EQ(z.get(), (unsigned char)data[0]);
  EXPECT_EQ(z.tellg(), 1);
  z.seekg(5000);
  EXPECT_EQ(z.tellg(), 5000);
  EXPECT_EQ(z.get(), (unsigned char)data[5000]);
  z.seekg(100, ios::cur);
  EXPECT_EQ(z.get(), (unsigned char)data[5101]);
  z.seekg(10);
  EXPECT_TRUE(z.fail()) << "no backward seek";
  z.clear();
  z.seekg(0, ios::end);
  EXPECT_TRUE(z.fail());
  z.clear();
  z.seekg(30000);
  EXPECT_TRUE(z.fail()) << "beyond the end";
}

TEST(ZStream, NoSourceOrFailingDestination) {
  ifstream missing("/no/such/file", ios::binary);
  zistream z(missing, true);
  EXPECT_TRUE(z.bad());
  EXPECT_EQ(z.get(), -1);
  ofstream nowhere;
  zostream out(nowhere, true);
  EXPECT_TRUE(out.bad());
  EXPECT_FALSE(out.finish());

  ofstream full(hostPath("/dev/full").c_str(), ios::binary);
  ASSERT_TRUE(full.good());
  zostream zfull(full, true);
  std::string data = testfiles::sampleBytes(200000, 23);
  zfull.write(data.data(), (unsigned)data.size());
  EXPECT_TRUE(zfull.bad()) << "the destination's failed write reaches the compressed stream";
  EXPECT_FALSE(zfull.finish());
}

// Every byte that a peek shows is the byte that the next read takes, and after the last
// one the input is at its end. Compressed sizes just past a multiple of the 4096-byte
// input area leave the last inflate call with input but no output (the zlib trailer, an
// end-of-block code), which must not deliver a byte.
TEST(ZStream, PeekAndReadAgreeAroundInputAreaBoundaries) {
  int cases = 0;
  std::vector<std::pair<int, size_t>> sizes;  // (gzip, size)
  for (size_t k = 1; k <= 3; ++k)
    for (size_t t = 0; t < 14; ++t) sizes.push_back({0, 4096 * k - 13 + t});  // stored: 11 bytes of frame
  for (size_t n = 6000; n < 9000; n += 1) sizes.push_back({1, n});
  for (auto [gzip, n] : sizes) {
    {
      std::string data = testfiles::sampleBytes(n, 29);
      std::string packed = pack(data, gzip);
      size_t tail = packed.size() % 4096;
      if (tail == 0 || tail > 12) continue;  // only data whose end straddles two reads
      ++cases;
      istringstream source(bytes(packed));
      if (gzip) { ASSERT_TRUE(skipGzipHeader(source)); }
      zistream z(source, gzip);
      std::string got;
      for (int c = z.peek(); c != -1; c = z.peek()) {
        ASSERT_EQ(z.get(), c) << n << " at " << got.size();
        got.push_back((char)c);
      }
      EXPECT_EQ(got, data) << n << (gzip ? " gzip" : " zlib");
      EXPECT_EQ(z.get(), -1);
      EXPECT_FALSE(z.bad());
    }
  }
  EXPECT_GT(cases, 20);
}
