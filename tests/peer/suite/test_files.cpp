// File transfer at message level: uploads and downloads in 4096-byte chunks as the client
// makes them, names that try to leave the data directory, and every file fault.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "store/fields.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

// Fills n bytes from a linear congruential sequence, so a given n and seed yield the same bytes on
// each run and a failed comparison can be reproduced. A shorter n with the same seed is a prefix
// of the longer result.
std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // The top byte is kept because the low bits of such a sequence modulo 2^32 repeat after very
    // short periods; the lowest one merely alternates.
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// A file that can't be opened reads as an empty string, the same as an empty file; use exists()
// where the difference matters.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// True for a directory as well as a file, and false for whatever reason stat fails, not just a
// missing name.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Collects standard output and drops the exit status. A command that can't be started or prints
// nothing gives an empty string, so a caller comparing two outputs must also check that one isn't
// empty.
std::string shellOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// Plays the client's side of a transfer against one World, which must outlive it. It is an
// aggregate: tests give the World and, for a device, another path. Requests of one transfer share
// conn, since a handle is unknown on another connection.
struct Transfer {
  World& w;
  std::vector<uint32_t> path{72, 1};
  uint64_t conn = 1;

  // Returns the reply as it came: an error, or a message whose STD_ID is the handle that the
  // following reads, writes or close must carry.
  Msg open(uint32_t cmd, const std::string& name) {
    Msg m = request(path, cmd);
    m.setString(FT_NAME, name);
    return w.ask(m, conn);
  }
  // The client's upload: chunks of 4096, the last (shorter, maybe empty) one with bool 6.
  Msg upload(const std::string& name, const std::string& bytes, size_t* chunks = nullptr) {
    const Msg opened = open(FT_OPEN_UPLOAD, name);
    if (isError(opened)) return opened;
    const uint32_t h = opened.getU32(STD_ID);
    size_t at = 0, n = 0;
    for (;;) {
      // at never passes the size, so the subtraction can't wrap. With 4096 bytes the first round
      // sends them all without the last mark; the second has len 0, and substr at the very end is
      // still valid, giving the empty closing chunk.
      const size_t len = std::min<size_t>(4096, bytes.size() - at);
      Msg m = request(path, FT_WRITE);
      m.setU32(STD_ID, h);
      m.setRaw(FT_DATA, toBytes(bytes.substr(at, len)));
      if (len < 4096) m.setBool(FT_LAST, true);
      const Msg r = w.ask(m, conn);
      ++n;
      at += len;
      // The count includes a chunk that was refused. When the open itself fails, chunks is left
      // untouched.
      if (isError(r) || len < 4096) {
        if (chunks) *chunks = n;
        return r;
      }
    }
  }
  // The client's download: asks 4096 at a time until bool 6.
  Msg download(const std::string& name, std::string& bytes, std::vector<size_t>* sizes = nullptr, uint64_t* reported = nullptr) {
    const Msg opened = open(FT_OPEN_DOWNLOAD, name);
    if (isError(opened)) return opened;
    if (reported) *reported = opened.getU64(FT_SIZE);
    const uint32_t h = opened.getU32(STD_ID);
    // Cleared after the open succeeded, so a refused open leaves the caller's string as it was.
    bytes.clear();
    // The bound keeps a server that omits the last mark from hanging the test; running out returns
    // an empty message, like an unanswered read.
    for (int guard = 0; guard < 100000; ++guard) {
      Msg m = request(path, FT_READ);
      m.setU32(STD_ID, h);
      m.setU32(FT_WANT, 4096);
      const Msg r = w.ask(m, conn);
      // Leaves before the size is recorded, so sizes counts the chunks that arrived and bytes
      // keeps what came before the failure.
      if (isError(r) || r.empty()) return r;
      const Value* data = r.find(FT_DATA);
      // A reply without a data field counts as an empty chunk.
      const std::string chunk = data ? data->bytes : std::string();
      EXPECT_LE(chunk.size(), 4096u);
      if (sizes) sizes->push_back(chunk.size());
      bytes += chunk;
      if (r.getBool(FT_LAST)) return r;
    }
    return Msg();
  }
};

}  // namespace

TEST(PeerFiles, UploadAndDownloadAtTheChunkBorders) {
  World w;
  Transfer t{w};
  const std::string dir = w.services.dataDir();
  struct Case {
    size_t size;
    size_t uploadChunks;
    std::vector<size_t> downloadChunks;
  };
  // The upload count is size / 4096 + 1: 1 MiB makes 256 full chunks and an empty last one, 257.
  // An empty download list means that the number of chunks is compared instead of their sizes.
  const Case cases[] = {
      {0, 1, {0}},
      {1, 1, {1}},
      {4095, 1, {4095}},
      {4096, 2, {4096, 0}},
      {4097, 2, {4096, 1}},
      {1024 * 1024, 257, {}},
  };
  for (const Case& c : cases) {
    const std::string name = "data/files/f" + std::to_string(c.size) + ".bin";
    const std::string bytes = pattern(c.size, static_cast<unsigned>(c.size));
    size_t chunks = 0;
    const Msg up = t.upload(name, bytes, &chunks);
    ASSERT_FALSE(isError(up)) << up.getString(SYS_ERRSTR);
    EXPECT_EQ(chunks, c.uploadChunks) << c.size;
    const std::string disk = dir + "/files/f" + std::to_string(c.size) + ".bin";
    ASSERT_TRUE(exists(disk)) << disk;
    // The stored file against the bytes sent, by cmp and sha256sum.
    const std::string source = dir + "/source.bin";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before cmp reads it.
    std::ofstream(source, std::ios::binary) << bytes;
    EXPECT_EQ(std::system(("cmp -s '" + source + "' '" + disk + "'").c_str()), 0) << c.size;
    // Both files go in through standard input because sha256sum prints the file name after the
    // sum; given as arguments, equal files would yield different lines.
    const std::string a = shellOutput("sha256sum < '" + source + "'"), b = shellOutput("sha256sum < '" + disk + "'");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);

    std::string got;
    std::vector<size_t> sizes;
    uint64_t reported = 0;
    const Msg last = t.download(name, got, &sizes, &reported);
    ASSERT_FALSE(isError(last)) << last.getString(SYS_ERRSTR);
    EXPECT_TRUE(last.getBool(FT_LAST));
    EXPECT_EQ(reported, c.size);
    EXPECT_EQ(got, bytes) << c.size;
    if (!c.downloadChunks.empty()) EXPECT_EQ(sizes, c.downloadChunks) << c.size;
    else EXPECT_EQ(sizes.size(), 257u);
  }
  EXPECT_EQ(w.services.files.handles(), 0u);  // finished transfers free their handles
  EXPECT_EQ(w.control("uploads"), "ok 6");
}

TEST(PeerFiles, NamesMayNotLeaveTheDataDirectory) {
  World w;
  Transfer t{w};
  const std::string dir = w.services.dataDir();
  // The last entry would resolve to a place inside the directory, yet is refused: a "." component
  // is enough. Empty names and bare directories are refused too, and backslashes don't hide a
  // "..".
  const char* refused[] = {"../outside", "data/../outside", "/etc/passwd", "data/files/../../outside",
                           "files/a/../../../outside", "a\\..\\outside", "", "data/", "/", "data/files/./x"};
  for (const char* name : refused) {
    for (uint32_t cmd : {FT_OPEN_UPLOAD, FT_OPEN_DOWNLOAD}) {
      const Msg r = t.open(cmd, name);
      EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_NOTALLOWED) << name;
      EXPECT_FALSE(r.getString(SYS_ERRSTR).empty());
    }
  }
  // The length 9 is needed to keep the zero byte and the "b" after it; without it the string would
  // end at "files/a", an acceptable name.
  std::string nul("files/a\0b", 9);
  EXPECT_EQ(t.open(FT_OPEN_UPLOAD, nul).getU32(SYS_ERRNO), ERROR_NOTALLOWED);
  EXPECT_FALSE(exists(dir + "/../outside"));
  EXPECT_EQ(w.services.files.handles(), 0u);
  // Names inside are taken with or without the data path in front.
  ASSERT_FALSE(isError(t.upload("files/plain.txt", "abc")));
  std::string got;
  ASSERT_FALSE(isError(t.download("data/files/plain.txt", got)));
  EXPECT_EQ(got, "abc");
  // The name is acceptable here, so the error is the general failure and not ERROR_NOTALLOWED.
  EXPECT_EQ(t.open(FT_OPEN_DOWNLOAD, "data/files/missing").getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(t.open(FT_OPEN_DOWNLOAD, "data/files").getU32(SYS_ERRNO), ERROR_FAILED);  // a directory
  // Another data path from the status object moves the prefix.
  w.engine.setStatus(true, "/srv/zelk", "running", 1, w.out);
  // The file is the one uploaded above: the new prefix changes how names are read, not where the
  // files lie.
  ASSERT_FALSE(isError(t.download("/srv/zelk/files/plain.txt", got)));
  // Cutting the prefix off as mere text would leave "files/plain.txt", which exists; the prefix
  // has to end at a path separator.
  EXPECT_EQ(t.open(FT_OPEN_DOWNLOAD, "/srv/zelkfiles/plain.txt").getU32(SYS_ERRNO), ERROR_NOTALLOWED);
}

TEST(PeerFiles, UploadsUnderFilesBecomeFileObjects) {
  World w;
  w.subscribe({103, 5}, 1001);
  Transfer t{w};
  ASSERT_FALSE(isError(t.upload("data/files/images/logo.png", pattern(5000, 1))));
  std::vector<Msg> recs = w.notified();
  ASSERT_EQ(recs.size(), 1u);
  const uint32_t id = recs[0].getU32(STD_ID);
  // The full name is relative to "data/files/", while the plain name is its last component.
  EXPECT_EQ(recs[0].getString(F_FILE_FULLNAME), "images/logo.png");
  EXPECT_EQ(recs[0].getString(STD_NAME), "logo.png");
  EXPECT_EQ(recs[0].getU32(F_FILE_TYPE), 1u);
  EXPECT_EQ(recs[0].getU32(F_FILE_SIZE), 5000u);
  // The same name again changes that object.
  ASSERT_FALSE(isError(t.upload("data/files/images/logo.png", pattern(10, 2))));
  recs = w.notified();
  ASSERT_EQ(recs.size(), 1u);
  // An equal id shows that the existing object was updated and no second one added.
  EXPECT_EQ(recs[0].getU32(STD_ID), id);
  EXPECT_EQ(recs[0].getU32(F_FILE_SIZE), 10u);
  // Outside "files/" nothing is announced; a font gets type 12.
  ASSERT_FALSE(isError(t.upload("data/backups/x.backup", "b")));
  EXPECT_TRUE(w.notified().empty());
  ASSERT_FALSE(isError(t.upload("data/files/fonts/Sans.ttf", "f")));
  recs = w.notified();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].getU32(F_FILE_TYPE), 12u);
  // A router package (type 6), whatever the case of its extension.
  ASSERT_FALSE(isError(t.upload("data/files/packages/pallix-x86-6.50.PXP", "p")));
  recs = w.notified();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].getU32(F_FILE_TYPE), 6u);
  // File status fields are not part of a user-field read.
  EXPECT_FALSE(w.readAll({103, 5}, 5)[0].has(F_FILE_FULLNAME));
}

TEST(PeerFiles, FaultsAndReleases) {
  World w;
  Transfer t{w};
  // 20000 bytes make four full chunks and a last one of 3616, so a fault can strike in the middle.
  // The file is stored before any fault is set, and each fault is cleared before the next one.
  const std::string bytes = pattern(20000, 3);
  ASSERT_FALSE(isError(t.upload("files/big.bin", bytes)));
  std::string got;

  EXPECT_EQ(w.control("file-fault open"), "ok");
  EXPECT_EQ(t.open(FT_OPEN_DOWNLOAD, "files/big.bin").getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(t.open(FT_OPEN_UPLOAD, "files/new.bin").getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(w.control("file-fault none"), "ok");

  // A read error at the second chunk drops the handle.
  EXPECT_EQ(w.control("file-fault read=2"), "ok");
  std::vector<size_t> sizes;
  Msg r = t.download("files/big.bin", got, &sizes);
  EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(sizes.size(), 1u);
  EXPECT_EQ(w.services.files.handles(), 0u);
  // A write error at the first chunk: nothing is stored.
  EXPECT_EQ(w.control("file-fault none"), "ok");
  EXPECT_EQ(w.control("file-fault write"), "ok");
  EXPECT_EQ(t.upload("files/w.bin", bytes).getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_FALSE(exists(w.services.dataDir() + "/files/w.bin"));
  EXPECT_EQ(w.services.files.handles(), 0u);
  EXPECT_EQ(w.control("file-fault none"), "ok");

  // A size that is too small.
  EXPECT_EQ(w.control("file-fault size=100"), "ok");
  uint64_t reported = 0;
  ASSERT_FALSE(isError(t.download("files/big.bin", got, nullptr, &reported)));
  EXPECT_EQ(reported, 100u);
  // The whole content arrives despite the reported 100, as download() stops at the last mark and
  // not at the announced size.
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(w.control("file-fault none"), "ok");

  // A download that never gets its last chunk: the request stays unanswered.
  EXPECT_EQ(w.control("file-fault stall"), "ok");
  sizes.clear();
  r = t.download("files/big.bin", got, &sizes);
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(sizes.size(), 4u);  // 4 x 4096, the fifth (last) withheld
  EXPECT_EQ(w.services.files.handles(), 1u);
  // Connection 1 is the one Transfer uses by default.
  w.engine.onClosed(1);  // the connection goes: its handles go too
  EXPECT_EQ(w.services.files.handles(), 0u);
  EXPECT_EQ(w.control("file-fault none"), "ok");

  // The server releases the handle after two chunks.
  EXPECT_EQ(w.control("file-fault forget=2"), "ok");
  sizes.clear();
  r = t.download("files/big.bin", got, &sizes);
  // Two reads succeed and the third names a handle that no longer exists, hence the unknown id in
  // place of a general failure.
  EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  EXPECT_EQ(sizes.size(), 2u);
  EXPECT_EQ(w.control("file-fault none"), "ok");
  EXPECT_EQ(w.control("file-fault bogus").rfind("error: unknown file fault", 0), 0u);

  // The client releases a transfer in the middle: command 5, no reply awaited.
  Msg opened = t.open(FT_OPEN_UPLOAD, "files/half.bin");
  const uint32_t h = opened.getU32(STD_ID);
  // Built by hand because upload() would run to the end; without the last mark this full chunk
  // leaves the transfer open.
  Msg chunk = request({72, 1}, FT_WRITE);
  chunk.setU32(STD_ID, h);
  chunk.setRaw(FT_DATA, toBytes(pattern(4096, 9)));
  ASSERT_FALSE(isError(w.ask(chunk)));
  Msg close = request({72, 1}, FT_CLOSE, 0);
  close.setU32(STD_ID, h);
  // Handed straight to the engine, so that the next check can see that nothing was sent back.
  w.engine.onMessage(1, close, w.out);
  EXPECT_TRUE(w.out.sent.empty());
  EXPECT_EQ(w.control("handles"), "ok 0");
  // An upload that was closed before its last chunk leaves no file under its name.
  EXPECT_FALSE(exists(w.services.dataDir() + "/files/half.bin"));
  EXPECT_EQ(w.ask(chunk).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  // A handle belongs to its connection.
  opened = t.open(FT_OPEN_DOWNLOAD, "files/big.bin");
  Msg read = request({72, 1}, FT_READ);
  read.setU32(STD_ID, opened.getU32(STD_ID));
  // The handle is open on connection 1, but connection 2 gets the same error as for one that
  // doesn't exist.
  EXPECT_EQ(w.ask(read, 2).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  EXPECT_EQ(w.ask({72, 1}, 9).getU32(SYS_ERRNO), ERROR_NOTIMP);
}

TEST(PeerFiles, TransfersThroughADevice) {
  World w("list 15\n15 700 name=router\n");
  // The path goes through device 700, which the seed line above puts into list 15.
  Transfer t{w, {103, 78, 700, 72, 1}};
  ASSERT_FALSE(isError(t.upload("backup.rsc", "config")));
  EXPECT_EQ(readFile(w.services.dataDir() + "/routers/700/backup.rsc"), "config");
  std::string got;
  ASSERT_FALSE(isError(t.download("backup.rsc", got)));
  EXPECT_EQ(got, "config");
  // Names are confined to the device's own directory: this one would stay inside the data
  // directory but reach another device's files.
  EXPECT_EQ(t.open(FT_OPEN_DOWNLOAD, "../701/x").getU32(SYS_ERRNO), ERROR_NOTALLOWED);
  Transfer other{w, {103, 78, 701, 72, 1}};
  EXPECT_EQ(other.open(FT_OPEN_DOWNLOAD, "backup.rsc").getU32(SYS_ERRNO), ERROR_BRKPATH);  // no such device
}

TEST(PeerFiles, SeedFilesAreWrittenIntoTheDataDirectory) {
  // The seed text holds a backslash and an "n" within the quotes, which become a line break on
  // disk. A bare number instead of a quoted text gives the size of the content.
  World w("file files/a.txt \"hello\\n\"\nfile files/b.bin 4097\n");
  EXPECT_EQ(readFile(w.services.dataDir() + "/files/a.txt"), "hello\n");
  EXPECT_EQ(readFile(w.services.dataDir() + "/files/b.bin").size(), 4097u);
  std::string why;
  EXPECT_FALSE(w.services.loadSeedText("file ../x 3\n", "t", &why));
  // The message starts with the source name passed in and the line number within the text.
  EXPECT_NE(why.find("t:1: "), std::string::npos) << why;
  EXPECT_NE(why.find("leaves the data directory"), std::string::npos) << why;
}
