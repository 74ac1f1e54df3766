// Tar archives: what Tar writes is listed, tested and unpacked by GNU tar and gzip, what
// GNU tar writes in its v7, ustar and gnu formats (plain and gzip) Untar unpacks, and
// archives made block by block here show the edge cases of the header and the refusals
// (damaged, cut off, escaping the target).
#include "base/files.h"
#include "client/system/core/tar.h"
#include "tests/client/local_paths.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using clienttest::ScratchDirectory;
using clienttest::clientPathOf;

namespace {

// Checks the archive writer and reader against the system's tar, gzip and diff, and against
// archives assembled from 512-byte blocks. A test builds files in a scratch directory, packs or
// unpacks them, and compares the trees or the bytes. Messages written to cout are captured, since
// a failing call returns only false and gives its reason there. The fixture keeps one archive path
// and one target directory, so several unpackings within a test land in the same target.
int run(const std::string& command) { return std::system(command.c_str()); }

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), (std::streamsize)bytes.size());
}

// Stream buffer iterators take the bytes raw, whitespace included. A file that cannot be opened
// reads as an empty string.
std::string readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string randomBytes(size_t n, unsigned seed) {
  // The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run.
  std::mt19937 rng(seed);
  std::string s(n, 0);
  for (char& c : s) c = (char)(rng() & 0xFF);
  return s;
}

// A tree with the sizes around the block boundaries, an empty file, an empty and a nested
// directory and a name outside ASCII.
void makeTree(const std::string& root) {
  run("mkdir -p '" + root + "/sub/deeper' '" + root + "/empty-dir'");
  // 513 bytes need a second block for a single byte, while the 512 of sub/exact fill one block and
  // need no padding.
  writeBytes(root + "/b", randomBytes(513, 1));
  writeBytes(root + "/zero", "");
  writeBytes(root + "/sub/exact", randomBytes(512, 2));
  writeBytes(root + "/sub/one", "x");
  writeBytes(root + "/sub/deeper/big", randomBytes(70000, 3));
  // The literal is split because a hex escape takes in as many hex digits as follow: without the
  // breaks the "b" and the "e" would become part of the escapes before them.
  writeBytes(root + "/\xC3\xBC" "ber-gr\xC3\xB6\xC3\x9F" "e", "umlauts\n");
}

// One header block in the old layout, made independently of the writer under test.
std::string header(const std::string& name, char type, uint64_t size, const char* sumTail = "\0 ",
                   bool unsignedSum = false) {
  std::string b(512, '\0');
  // A longer name is cut at 100 bytes, and one of exactly 100 fills the field without a
  // terminating zero.
  memcpy(&b[0], name.data(), std::min<size_t>(name.size(), 100));
  memcpy(&b[100], "0000644", 8);
  memcpy(&b[108], "0000000", 8);
  memcpy(&b[116], "0000000", 8);
  // Eleven octal digits and a zero fill the 12 bytes: a size of 513 is written as 00000001001.
  snprintf(&b[124], 12, "%011llo", (unsigned long long)size);
  snprintf(&b[136], 12, "%011o", 0);
  b[156] = type;
  long sum = 0;
  for (int i = 0; i < 512; ++i) {
    unsigned char u = (unsigned char)b[i];
    // The checksum field itself counts as eight spaces, since its value is not known yet. Signed
    // and unsigned sums differ only for bytes from 0x80 up: 0xC3 adds -61 in one and 195 in the
    // other.
    sum += (i >= 148 && i < 156) ? ' ' : (unsignedSum ? (long)u : (long)(signed char)u);
  }
  char text[16];
  // The mask keeps 18 bits, which is six octal digits, so even a negative sum fits the field.
  snprintf(text, sizeof text, "%06lo", (unsigned long)sum & 0777777);
  memcpy(&b[148], text, 6);
  // The tail is read by index because the default starts with a zero byte, which would end it as a
  // C string.
  b[154] = sumTail[0];
  b[155] = sumTail[1];
  return b;
}

std::string padded(const std::string& bytes) {
  std::string d = bytes;
  // Rounds up to whole blocks: 3 bytes become 512, 512 stay 512, 513 become 1024, and no bytes
  // stay none.
  d.resize((bytes.size() + 511) / 512 * 512, '\0');
  return d;
}

// Two blocks of zeros mark the end of an archive.
std::string endBlocks() { return std::string(1024, '\0'); }

struct Fixture : ::testing::Test {
  ScratchDirectory dir;
  std::string archive() { return dir / "archive.tar"; }
  string clientArchive() { return clientPathOf(archive()); }
  string clientTarget() { return clientPathOf(dir / "out"); }
  bool untar(const std::string& bytes, std::string* log = nullptr) {
    writeBytes(archive(), bytes);
    // The capture starts after the archive is written and covers just the unpacking. The log is
    // handed out on success and on failure alike.
    StreamCapture capture(cout);
    bool ok = untarArchive(clientArchive(), clientTarget(), false, TarProgress());
    if (log) *log = capture.text();
    return ok;
  }
};

}  // namespace

// ---- written here, read by GNU tar ---------------------------------------------------------

class TarWritten : public Fixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TarWritten, GnuTarListsTestsAndUnpacksTheSameTree) {
  bool compressed = GetParam();
  makeTree(dir / "tree");
  std::vector<std::string> percents;
  TarProgress progress([&percents](const string& text) { percents.push_back(text.c_str()); });
  vector<string> paths;
  paths.push_back(clientPathOf(dir / "tree"));
  std::string name = dir / (compressed ? "tree.tgz" : "tree.tar");
  {
    // The capture has its own scope so that cout is restored before the archive is examined.
    StreamCapture capture(cout);
    ASSERT_TRUE(tarDirectory(paths, clientPathOf(name), compressed, progress)) << capture.text();
    EXPECT_NE(capture.text().find("tar from "), std::string::npos);
  }
  if (compressed) { EXPECT_EQ(run("gzip -t '" + name + "'"), 0); }
  EXPECT_EQ(run("tar -tvf '" + name + "' > '" + (dir / "list") + "' 2>&1"), 0) << readBytes(dir / "list");
  std::string list = readBytes(dir / "list");
  EXPECT_NE(list.find("tree/sub/deeper/big"), std::string::npos) << list;
  EXPECT_NE(list.find("tree/empty-dir/"), std::string::npos) << list;
  EXPECT_NE(list.find(" 70000 "), std::string::npos) << list;
  run("mkdir '" + (dir / "gnu") + "'");
  EXPECT_EQ(run("tar -xf '" + name + "' -C '" + (dir / "gnu") + "'"), 0);
  // diff -r returns 0 only if both trees have the same names and contents, so the empty directory
  // counts as well.
  EXPECT_EQ(run("diff -r '" + (dir / "tree") + "' '" + (dir / "gnu/tree") + "'"), 0);
  // The data is whole blocks and the archive ends with (at least) two zero blocks.
  if (!compressed) {
    std::string bytes = readBytes(name);
    ASSERT_EQ(bytes.size() % 512, 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 1024), endBlocks());
  }
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), "100% complete");
  // Starting at -1 lets a first report of 0% pass. atoi() reads the number in front of the percent
  // sign, and the numbers may repeat but not fall.
  int last = -1;
  for (const std::string& p : percents) {
    int n = atoi(p.c_str());
    EXPECT_GE(n, last);
    last = n;
  }
  // And back through Untar.
  ASSERT_TRUE(untarArchive(clientPathOf(name), clientPathOf(dir / "ours"), compressed, TarProgress()));
  EXPECT_EQ(run("diff -r '" + (dir / "tree") + "' '" + (dir / "ours/tree") + "'"), 0);
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, TarWritten, ::testing::Bool());

TEST_F(Fixture, TarOfSeveralPathsPutsEachUnderItsOwnName) {
  run("mkdir -p '" + (dir / "a/x") + "'");
  writeBytes(dir / "a/x/f", "f");
  writeBytes(dir / "single", "single file");
  vector<string> paths;
  paths.push_back(clientPathOf(dir / "a/x") + "\\");  // a trailing separator is not a name
  paths.push_back(clientPathOf(dir / "single"));
  ASSERT_TRUE(tarDirectory(paths, clientArchive(), false, TarProgress()));
  EXPECT_EQ(run("tar -tf '" + archive() + "' > '" + (dir / "list") + "'"), 0);
  // A path is stored under its last step only, without "a/". The directory's entry comes before
  // its contents, and the paths keep the order they were given in.
  EXPECT_EQ(readBytes(dir / "list"), "x/\nx/f\nsingle\n");
}

TEST_F(Fixture, TarFailuresLeaveNoArchive) {
  struct Case {
    const char* what;
    std::string path;
    const char* log;
  } cases[] = {
      {"missing path", dir / "missing", "ifstream failed: "},
      {"name of 100 bytes", dir / std::string(100, 'n'), "name too long: "},
  };
  // This file does exist, so its case can fail only because of the name. 100 bytes is already too
  // long, as no room is left for a terminating zero.
  writeBytes(dir / std::string(100, 'n'), "long");
  for (const Case& c : cases) {
    vector<string> paths;
    paths.push_back(clientPathOf(c.path));
    StreamCapture capture(cout);
    EXPECT_FALSE(tarDirectory(paths, clientArchive(), false, TarProgress())) << c.what;
    EXPECT_NE(capture.text().find(std::string("Tar ") + clientArchive().c_str() + ": " + c.log),
              std::string::npos)
        << c.what << ": " << capture.text();
    // The archive must not remain after a failure, not even a partly written one.
    EXPECT_FALSE(exists(clientArchive())) << c.what;
  }
  // An archive that cannot be created.
  vector<string> paths;
  paths.push_back(clientPathOf(dir / "missing"));
  StreamCapture capture(cout);
  // Here the archive's own directory is missing, so the failure comes from creating the file and
  // has a different message from the missing source.
  EXPECT_FALSE(tarDirectory(paths, clientPathOf(dir / "no-dir/a.tar"), false, TarProgress()));
  EXPECT_NE(capture.text().find("cannot create archive"), std::string::npos) << capture.text();
}

// ---- written by GNU tar, read here ---------------------------------------------------------

class GnuWritten : public Fixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GnuWritten, UntarUnpacksTheSameTree) {
  makeTree(dir / "tree");
  // A path longer than the name field: ustar keeps its front in the prefix field, gnu in a
  // long-name entry.
  std::string longDir = "tree/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  // The path down to the leaf has 131 bytes. The v7 format has only the name field of 100, so the
  // long branch is left out for it.
  bool longNames = std::string(GetParam()).find("v7") == std::string::npos;
  if (longNames) {
    run("mkdir -p '" + (dir / longDir) + "'");
    writeBytes(dir / (longDir + "/leaf"), "deep");
  }
  std::string name = dir / "gnu.tar";
  // tar runs inside the scratch directory so that the stored names start with "tree/". The
  // parameter stands unquoted, which lets "--format=gnu --gzip" reach tar as two options.
  ASSERT_EQ(run("cd '" + dir.path() + "' && tar " + GetParam() + " -cf '" + name + "' tree"), 0);
  bool compressed = std::string(GetParam()).find("gzip") != std::string::npos;
  StreamCapture capture(cout);
  ASSERT_TRUE(untarArchive(clientPathOf(name), clientPathOf(dir / "out"), compressed, TarProgress()))
      << capture.text();
  EXPECT_EQ(run("diff -r '" + (dir / "tree") + "' '" + (dir / "out/tree") + "'"), 0) << capture.text();
}

INSTANTIATE_TEST_SUITE_P(Formats, GnuWritten,
                         ::testing::Values("--format=v7", "--format=ustar", "--format=gnu",
                                           "--format=gnu --gzip", "--format=ustar --gzip"));

TEST_F(Fixture, GzipHeaderFieldsAreSteppedOver) {
  writeBytes(dir / "f", "named member");
  // gzip -N keeps the file name (flag 0x08) in the header.
  std::string name = dir / "n.tar.gz";
  // gzip replaces n.tar with n.tar.gz, the file unpacked next.
  ASSERT_EQ(run("cd '" + dir.path() + "' && tar -cf n.tar f && gzip -N n.tar"), 0);
  ASSERT_TRUE(untarArchive(clientPathOf(name), clientTarget(), true, TarProgress()));
  EXPECT_EQ(readBytes(dir / "out/f"), "named member");
}

// ---- archives made block by block ----------------------------------------------------------

TEST_F(Fixture, BlockBoundariesAndHeaderEdges) {
  std::string b513 = randomBytes(513, 7);
  // The entries follow one another without gaps, so a wrong step over data or padding would make
  // the next block fail as a header. The 513 bytes of "a/b" take two blocks and "a/empty" takes
  // none. The end mark is written twice, and the surplus zero blocks must do no harm.
  std::string bytes = header("a/", '5', 0) + header("a/b", '0', 513) + padded(b513) +
                      header("a/empty", '0', 0) +
                      // only the first 6 characters of the checksum field are compared
                      header("a/c", '0', 3, "xy") + padded("abc") +
                      // a sum of unsigned bytes, as other archivers write it
                      header("a/\xC3\xA9t\xC3\xA9", '0', 2, "\0 ", true) + padded("ok") +
                      // the old regular-file type: a zero byte
                      header("a/old", '\0', 3) + padded("old") + endBlocks() + endBlocks();
  std::string log;
  ASSERT_TRUE(untar(bytes, &log)) << log;
  EXPECT_EQ(readBytes(dir / "out/a/b"), b513);
  EXPECT_EQ(readBytes(dir / "out/a/empty"), "");
  EXPECT_EQ(readBytes(dir / "out/a/c"), "abc");
  EXPECT_EQ(readBytes(dir / "out/a/\xC3\xA9t\xC3\xA9"), "ok");
  EXPECT_EQ(readBytes(dir / "out/a/old"), "old");
  EXPECT_NE(log.find("untar into "), std::string::npos);
}

TEST_F(Fixture, ExistingFilesAndDirectoriesAreReplaced) {
  run("mkdir -p '" + (dir / "out/d") + "'");
  // The old text is longer than the new one, so a file overwritten without being cut would keep a
  // tail.
  writeBytes(dir / "out/f", "old contents that are longer");
  writeBytes(dir / "out/d/was-a-dir", "x");
  writeBytes(dir / "out/g", "a file where a directory comes");
  // "g" is a file on disk and must give way to a directory before "g/h" can be created in it. "d"
  // goes the other way: a directory that is not empty is replaced by a file.
  std::string bytes = header("f", '0', 3) + padded("new") + header("g/", '5', 0) + header("g/h", '0', 1) + padded("h") +
                      header("d", '0', 1) + padded("D") + endBlocks();
  std::string log;
  ASSERT_TRUE(untar(bytes, &log)) << log;
  EXPECT_EQ(readBytes(dir / "out/f"), "new");
  EXPECT_EQ(readBytes(dir / "out/g/h"), "h");
  EXPECT_EQ(readBytes(dir / "out/d"), "D");
}

TEST_F(Fixture, OtherEntryTypesAreSkippedWithTheirData) {
  // The 600 bytes of the "pax" entry take two blocks. If they were not stepped over together with
  // the header, the first of them would be read as the next header and "f" would not be reached.
  std::string bytes = header("link", '2', 0) + header("pax", 'x', 600) + padded(std::string(600, 'p')) +
                      header("f", '0', 1) + padded("f") + endBlocks();
  std::string log;
  ASSERT_TRUE(untar(bytes, &log)) << log;
  EXPECT_EQ(readBytes(dir / "out/f"), "f");
  EXPECT_FALSE(exists(clientPathOf(dir / "out/link")));
  EXPECT_NE(log.find("skipping pax of type 0x78"), std::string::npos) << log;
}

TEST_F(Fixture, DamagedArchivesFailWithTheirReason) {
  // One header and two data blocks, 1536 bytes. Cutting this at 1024 leaves 512 of the 600 data
  // bytes.
  std::string good = header("f", '0', 600) + padded(std::string(600, 'q'));
  std::string badSum = header("g", '0', 1);
  // Changing the name after the sum was formed raises the real sum by one, so the stored one no
  // longer matches.
  badSum[0] = 'h';
  std::string badSize = header("s", '0', 0);
  // Eleven characters leave the field's closing zero in place.
  memcpy(&badSize[124], "zzzzzzzzzzz", 11);
  // the checksum over the damaged size field
  std::string badSizeFixed = badSize;
  {
    // With a stale sum the entry would be refused for its checksum, and the bad size would not be
    // looked at.
    long sum = 0;
    for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : (signed char)badSizeFixed[i];
    char text[8];
    snprintf(text, sizeof text, "%06lo", (unsigned long)sum);
    // Only the six digits are replaced; the zero and the space behind them stay from header().
    memcpy(&badSizeFixed[148], text, 6);
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"bad checksum", good + badSum + endBlocks(), "bad header csum"},
      {"short header", good + std::string(100, 'x'), "cannot read full tar_header: 100"},
      {"cut off in the data", good.substr(0, 1024), "read failed"},
      {"no end blocks", good, "archive ends without its end blocks"},
      {"empty archive", "", "archive ends without its end blocks"},
      {"size without a number", badSizeFixed + endBlocks(), "bad size field"},
  };
  // An archive with complete data but without its end blocks counts as a failure, and so does an
  // empty one. The expected message starts with the archive's path.
  for (const Case& c : cases) {
    std::string log;
    EXPECT_FALSE(untar(c.bytes, &log)) << c.what;
    EXPECT_NE(log.find(std::string("Untar ") + clientArchive().c_str() + ": " + c.log), std::string::npos)
        << c.what << ": " << log;
  }
  // Files unpacked before the failure stay.
  EXPECT_EQ(readBytes(dir / "out/f"), std::string(600, 'q'));
}

TEST_F(Fixture, NamesThatLeaveTheTargetAreRefused) {
  // A parent step in front and in the middle, an absolute path, a drive letter, a backslash as
  // separator, and an empty name.
  const char* names[] = {"../escaped", "a/../../escaped", "/tmp/escaped-abs", "C:escaped", "..\\escaped", ""};
  for (const char* name : names) {
    for (char type : {'0', '5'}) {
      // Each name is tried as a file with one byte of data and as a directory, whose size is 0 and
      // which has no data block.
      std::string bytes = header(name, type, type == '0' ? 1 : 0) + (type == '0' ? padded("e") : "") + endBlocks();
      std::string log;
      EXPECT_FALSE(untar(bytes, &log)) << name;
      EXPECT_NE(log.find("unsafe entry name: "), std::string::npos) << name << ": " << log;
    }
  }
  // The target is "out" inside the scratch directory, so "../escaped" would have landed here,
  // beside it.
  EXPECT_FALSE(exists(clientPathOf(dir / "escaped")));
  EXPECT_FALSE(exists(clientPathOf("/tmp/escaped-abs")));
  // ".." inside a longer step name is an ordinary name.
  std::string log;
  EXPECT_TRUE(untar(header("a..b", '0', 1) + padded("k") + endBlocks(), &log)) << log;
  EXPECT_EQ(readBytes(dir / "out/a..b"), "k");
}

std::string flipped(std::string bytes, size_t at) {
  // Flipping the lowest bit makes the byte differ whatever its value was.
  bytes[at] ^= 0x01;
  return bytes;
}

TEST_F(Fixture, DamagedGzipFails) {
  // Random bytes hardly compress, so half of the archive's length falls in the middle of the
  // deflate data.
  writeBytes(dir / "f", randomBytes(5000, 9));
  std::string name = dir / "t.tgz";
  ASSERT_EQ(run("cd '" + dir.path() + "' && tar -czf t.tgz f"), 0);
  // A gzip file ends with eight bytes: the CRC in four and the unpacked length in four, low byte
  // first. The byte at size - 8 thus belongs to the CRC, and the last one is the length's highest.
  // Five bytes are fewer than the ten of the fixed gzip header.
  std::string whole = readBytes(name);
  struct Case {
    const char* what;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"short gzip header", whole.substr(0, 5), "cannot read gzip header"},
      {"cut off deflate data", whole.substr(0, whole.size() / 2), "archive data is corrupt or cut off"},
      {"trailer missing", whole.substr(0, whole.size() - 8), "archive data is corrupt or cut off"},
      {"trailer's CRC wrong", flipped(whole, whole.size() - 8), "archive data is corrupt or cut off"},
      {"trailer's length wrong", flipped(whole, whole.size() - 1), "archive data is corrupt or cut off"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, which is why the intact bytes were read into memory
    // beforehand.
    writeBytes(name, c.bytes);
    StreamCapture capture(cout);
    EXPECT_FALSE(untarArchive(clientPathOf(name), clientTarget(), true, TarProgress())) << c.what;
    EXPECT_NE(capture.text().find(c.log), std::string::npos) << c.what << ": " << capture.text();
  }
  StreamCapture capture(cout);
  EXPECT_FALSE(untarArchive(clientPathOf(dir / "missing.tgz"), clientTarget(), true, TarProgress()));
  EXPECT_NE(capture.text().find("cannot open archive"), std::string::npos) << capture.text();
}
