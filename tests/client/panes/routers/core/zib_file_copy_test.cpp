// The router file copy job over an in-process connection: the test plays the router's
// file rows ([103, 78, 2000, 72]) and its file store ([103, 78, 2000, 72, 1]: transfers in
// both directions and command 6 for folders). Downloads are checked with diff -r against
// the tree the router holds; hostile names (".." levels, absolute names, drive letters,
// backslashes) write nothing outside the target folder; uploads send only what lies under
// the chosen folder (no links), folders before their contents.
#include "client/panes/routers/core/zib_file_copy.h"
#include "client/session/file_transfer.h"
#include "model/router/zib_types.h"
#include "tests/client/client_test_util.h"
#include "tests/client/local_paths.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

struct Row {
  uint32_t id;
  const char* name;  // the last level only, as routers list them; the rest from the container
  // In these tests 5 marks a folder, while 0 and 1 both mark files that get copied: a.txt has 1
  // and b.log has 0.
  uint32_t type;
  // The id of the row that holds this one, 0 at the top level. Full names come from following it
  // upwards: b.log has container 3 (logs), which has container 1 (flash), which has 0, giving
  // flash/logs/b.log.
  uint32_t container;
};

// The router: its file rows, its stored files and folders by full name, and what it heard.
struct RouterStore {
  // Feeds the listing and nothing else. The contents come from files, so a download test fills
  // both; a row without an entry in files is listed, but opening it fails.
  std::vector<Row> rows;
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::vector<std::string> requests;  // "mkdir NAME", "up NAME", "down NAME" in order
  std::string refuseFolder;           // command 6 for this name fails
  // Open downloads: handle to full name and the offset of the next byte to send.
  std::map<uint32_t, std::pair<std::string, size_t>> handles;
  std::map<uint32_t, std::string> uploads;
  // Downloads and uploads draw from this one counter, so a number never means both. It starts at 1
  // because a request without a handle reads as 0.
  uint32_t nextHandle = 1;
  // Index of the first request not yet looked at. It lasts between calls, so each request is
  // handled once.
  size_t seen = 0;
  // The default is the largest size_t, in practice no limit. With 2, the reads numbered 0 and 1
  // are answered and the third gets no reply, which leaves a transfer open for as long as a test
  // needs.
  size_t maxReads = (size_t)-1;  // chunk requests answered; later ones wait for ever
  size_t reads = 0;

  void serve(FakeConnection& c) {
    // The size is read again on each turn because delivering an answer can make the job send its
    // next request, which is then served in the same call.
    while (seen < c.sent.size()) {
      // Taken as a copy, with the index moved on first, so the message stays usable while
      // deliver() lets the job add to the sent list.
      nv::message m = c.sent[seen++];
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      uint32_t cmd = m.getU32(nv::SYS_CMD, 0);
      if (to == path({103, 78, 2000, 72}) && cmd == nv::CMD_GETALL) {
        std::vector<nv::message> records;
        for (const Row& r : rows) {
          ZibFile f;
          f.name = r.name;
          f.type = r.type;
          f.container = r.container;
          nv::message rec;
          f.putFields(rec, MASK_SEND);
          // The id is set separately after the fields; other rows refer to it through their
          // container.
          rec.setU32(nv::STD_ID, r.id);
          records.push_back(rec);
        }
        c.deliver(page(m, records));
      } else if (to == path({103, 78, 2000, 72, 1})) {
        answer(m, cmd, c);
      }
    }
  }

private:
  void answer(const nv::message& m, uint32_t cmd, FakeConnection& c) {
    std::string name = text(m.getString(1));
    // Requests that carry no handle, such as the opens and the folder command, give 0 here and do
    // not use it.
    uint32_t h = m.getU32(nv::STD_ID, 0);
    switch (cmd) {
      case ZibFileCopy::MAKE_DIRECTORY:
        requests.push_back("mkdir " + name);
        // A refused folder stays in requests, since it was asked for, but does not enter folders.
        if (name == refuseFolder) {
          c.deliver(errorTo(m, nv::ERROR_FAILED, "disk full"));
          return;
        }
        folders.insert(name);
        c.deliver(replyTo(m));
        return;
      case ZibFileTrans::OPEN_UPLOAD: {
        requests.push_back("up " + name);
        nv::message r = replyTo(m);
        r.setU32(nv::STD_ID, nextHandle);
        uploads[nextHandle++] = name;
        c.deliver(r);
        return;
      }
      case ZibFileTrans::WRITE_CHUNK: {
        nv::bytes data = m.getRaw(ZibFileTrans::KEY_DATA);
        // This is where an uploaded file gets its entry in files. An empty file therefore exists
        // on the router only if the job sends a chunk for it, even one of no bytes; logs/deep/c in
        // the folder upload test depends on that.
        files[uploads[h]].append((const char*)data.data(), data.size());
        c.deliver(replyTo(m));
        return;
      }
      case ZibFileTrans::OPEN_DOWNLOAD: {
        requests.push_back("down " + name);
        // count() looks without inserting; files[name] would create an empty file for the missing
        // name and the download would succeed.
        if (!files.count(name)) {
          c.deliver(errorTo(m, nv::ERROR_FAILED, "no such file"));
          return;
        }
        nv::message r = replyTo(m);
        r.setU32(nv::STD_ID, nextHandle);
        r.setU64(ZibFileTrans::KEY_SIZE, files[name].size());
        handles[nextHandle++] = {name, 0};
        c.deliver(r);
        return;
      }
      case ZibFileTrans::READ_CHUNK: {
        if (reads++ >= maxReads) return;
        auto& hd = handles[h];
        const std::string& content = files[hd.first];
        // The offset never passes the size, so the subtraction cannot wrap. A file of 5000 bytes
        // goes out as 4096 and then 904.
        size_t take = std::min<size_t>(4096, content.size() - hd.second);
        nv::message r = replyTo(m);
        r.setRaw(ZibFileTrans::KEY_DATA,
                 nv::bytes((const uint8_t*)content.data() + hd.second, (const uint8_t*)content.data() + hd.second + take));
        hd.second += take;
        // A short chunk ends the file. A size that is an exact multiple, such as 8192, takes a
        // third read that returns no bytes and carries the mark.
        if (take < 4096) r.setBool(ZibFileTrans::KEY_LAST, true);
        c.deliver(r);
        return;
      }
      // Other commands, CLOSE among them, get no reply; the connection still records them, which
      // is how the release test counts them.
      default:
        return;
    }
  }
};

class ZibFileCopyTest : public ::testing::Test {
protected:
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> messenger{new ZibMsng(connection)};
  ScratchDirectory dir;
  RouterStore router;
  std::vector<std::pair<std::string, int32_t>> reports;

  // The caller must take the result into a Ptr. The listener writes into the fixture's reports, so
  // the job has to be gone before the fixture; a Ptr local to the test body ensures this.
  ZibFileCopy* job(const std::string& local, const char* remote, bool download) {
    return new ZibFileCopy(messenger, clientPathOf(local), string(remote), download,
                           ZibFileCopy::Listener([this](const string& t, int32_t code) { reports.push_back({text(t), code}); }),
                           path({103, 78, 2000}));
  }
  // Runs timers and the router until the job has reported its end (or nothing moves).
  void run(ZibFileCopy* j) {
    // Each round fires the timers that are due without moving the clock, then answers what the job
    // sent. The limit turns a stuck job into a failure instead of a hang.
    for (int i = 0; i < 10000 && !j->isFinished(); ++i) {
      timers.tick(0);
      router.serve(*connection);
    }
    // A fatal assertion in a helper leaves only the helper, so the calling test carries on with
    // its own checks.
    ASSERT_TRUE(j->isFinished());
  }
  // 0 stands for no report yet. The codes that end a job are negative, so it cannot be taken for
  // DONE or FAILED.
  int32_t lastCode() const { return reports.empty() ? 0 : reports.back().second; }
  // The tree the router holds under a folder, written out for diff -r.
  void writeRouterTree(const std::string& root, const std::string& folder) {
    std::system(("mkdir -p '" + root + "'").c_str());
    // Folders come before files so that each file has a place to go. The slash in the prefix keeps
    // out neighbours such as flash2, and cutting it off turns flash/logs/b.log into logs/b.log
    // under the root.
    for (const std::string& f : router.folders)
      if (f.rfind(folder + "/", 0) == 0) std::system(("mkdir -p '" + root + "/" + f.substr(folder.size() + 1) + "'").c_str());
    for (auto& f : router.files)
      if (f.first.rfind(folder + "/", 0) == 0) writeFile(root + "/" + f.first.substr(folder.size() + 1), f.second);
  }
  // Every path under a directory, one a line, sorted.
  std::string listing(const std::string& root) { return shellOutput("cd '" + root + "' && find . | sort"); }
};

// flash (1) holds a.txt, logs (3) with b.log and empty (5); other (6) holds c.txt.
const Row TREE[] = {{1, "flash", 5, 0}, {2, "a.txt", 1, 1},   {3, "logs", 5, 1},
                    {4, "b.log", 0, 3}, {5, "empty", 5, 1},   {6, "other", 5, 0}, {7, "c.txt", 0, 6}};

TEST_F(ZibFileCopyTest, DownloadsTheFolderTreeAsTheRouterHoldsIt) {
  for (const Row& r : TREE) router.rows.push_back(r);
  // Longer than one 4096-byte chunk, so the job has to join two reads.
  router.files["flash/a.txt"] = patternBytes(5000, 1);
  router.files["flash/logs/b.log"] = "boot ok\n";
  router.files["other/c.txt"] = "not this";
  // Used only to build the expected tree; the job learns of folders from the rows. The empty
  // folder matters because diff -r reports a folder found on one side only.
  router.folders = {"flash", "flash/logs", "flash/empty", "other"};
  std::string target = dir / "target";
  std::system(("mkdir '" + target + "'").c_str());
  Ptr<ZibFileCopy> j(job(target, "flash", true));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  EXPECT_EQ(reports.back().first, "done");
  std::string expected = dir / "expected";
  writeRouterTree(expected, "flash");
  EXPECT_EQ(shellOutput("diff -r '" + expected + "' '" + target + "' && echo same"), "same\n");
  EXPECT_FALSE(fileExists(target + "/c.txt"));
  EXPECT_EQ(j->filesCopied(), 2u);
}

TEST_F(ZibFileCopyTest, ARemoteFileDownloadsToExactlyTheLocalPath) {
  for (const Row& r : TREE) router.rows.push_back(r);
  router.files["flash/logs/b.log"] = "boot ok\n";
  std::string local = dir / "copy.log";
  // The remote path names a file, so the job has to match it against the name built through two
  // containers and write to copy.log itself, not to a b.log inside it.
  Ptr<ZibFileCopy> j(job(local, "flash/logs/b.log", true));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  EXPECT_EQ(readFile(local), "boot ok\n");
}

TEST_F(ZibFileCopyTest, AFolderWhoseNameOnlyBeginsLikeTheRemotePathIsNotCopied) {
  // A bare prefix test on "dir" would also accept dir2/y; the match has to end at a level
  // boundary.
  router.rows = {{1, "dir", 5, 0}, {2, "x", 0, 1}, {3, "dir2", 5, 0}, {4, "y", 0, 3}};
  router.files = {{"dir/x", "x"}, {"dir2/y", "y"}};
  std::string target = dir / "t";
  Ptr<ZibFileCopy> j(job(target, "dir", true));
  std::system(("mkdir '" + target + "'").c_str());
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  EXPECT_EQ(listing(target), ".\n./x\n");
}

TEST_F(ZibFileCopyTest, AnEmptyListingIsDoneAtOnce) {
  std::string target = dir / "t";
  Ptr<ZibFileCopy> j(job(target, "flash", true));
  run(j);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  // Listing requests are not recorded here, so empty means that no transfer or folder command was
  // sent.
  EXPECT_TRUE(router.requests.empty());
}

TEST_F(ZibFileCopyTest, AHostileListingWritesNothingOutsideTheTarget) {
  // Under "flash": names that climb out, absolute names, drive letters and backslashes,
  // beside one honest file. The rows keep the last level of what they are sent.
  router.rows = {{1, "flash", 5, 0},       {2, "..", 5, 1},          {3, "escaped.txt", 0, 2},
                 {4, "C:\\evil.txt", 0, 1}, {5, "..\\..\\evil", 0, 1}, {6, "ok.txt", 0, 1},
                 {7, "..", 0, 1},          {8, "a:b", 0, 1},          {9, "flash/../../../x.txt", 0, 0}};
  router.files = {{"flash/ok.txt", "fine"}};
  std::string sandbox = dir / "sandbox";
  std::string target = sandbox + "/target";
  std::system(("mkdir -p '" + target + "'").c_str());
  Ptr<ZibFileCopy> j(job(target, "flash", true));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  EXPECT_EQ(listing(sandbox), ".\n./target\n./target/ok.txt\n");
  // Two levels up from target is the scratch directory itself, which a listing of the sandbox
  // alone would miss.
  EXPECT_EQ(listing(dir.path()), ".\n./sandbox\n./sandbox/target\n./sandbox/target/ok.txt\n");
  // Rows 2, 3, 4, 5, 7 and 8: row 3 has a harmless name but sits in the ".." folder. Row 9 keeps
  // only x.txt at the top level, so it is not under flash and is not counted.
  EXPECT_EQ(j->namesSkipped(), 6u);
  // Only the honest file was asked for.
  EXPECT_EQ(router.requests, std::vector<std::string>{"down flash/ok.txt"});
}

TEST_F(ZibFileCopyTest, AFolderThatCannotBeMadeStopsTheJob) {
  router.rows = {{1, "flash", 5, 0}, {2, "sub", 5, 1}, {3, "x", 0, 2}};
  router.files = {{"flash/sub/x", "x"}};
  std::string target = dir / "t";
  std::system(("mkdir '" + target + "' && touch '" + target + "/sub'").c_str());  // a file where the folder goes
  Ptr<ZibFileCopy> j(job(target, "flash", true));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::FAILED);
  EXPECT_EQ(reports.back().first, "could not create directory");
  // The local folder is made before the file in it is requested, so its failure stops the job with
  // nothing asked of the router.
  EXPECT_TRUE(router.requests.empty());
}

TEST_F(ZibFileCopyTest, AFailedTransferStopsTheJob) {
  // "gone" has a row but no stored content, so the router refuses to open it. "later" could be
  // downloaded, and its absence from the requests shows that the job stopped.
  router.rows = {{1, "flash", 5, 0}, {2, "gone", 0, 1}, {3, "later", 0, 1}};
  router.files = {{"flash/later", "x"}};
  std::string target = dir / "t";
  std::system(("mkdir '" + target + "'").c_str());
  Ptr<ZibFileCopy> j(job(target, "flash", true));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::FAILED);
  EXPECT_EQ(router.requests, std::vector<std::string>{"down flash/gone"});
  EXPECT_EQ(listing(target), ".\n");
}

TEST_F(ZibFileCopyTest, UploadsAFolderTreeFoldersFirst) {
  std::string src = dir / "src";
  std::system(("mkdir -p '" + src + "/logs/deep' '" + src + "/empty'").c_str());
  writeFile(src + "/a.bin", patternBytes(9000, 3));
  writeFile(src + "/logs/b.log", "boot ok\n");
  writeFile(src + "/logs/deep/c", "");
  Ptr<ZibFileCopy> j(job(src, "backup", false));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  // Every folder is made before anything inside it is sent.
  for (size_t i = 0; i < router.requests.size(); ++i) {
    const std::string& r = router.requests[i];
    std::string name = r.substr(r.find(' ') + 1);
    // For "up backup/logs/b.log" the parent is backup/logs, so "mkdir backup/logs" must stand
    // earlier in the list. Checking parents instead of a fixed sequence leaves the order of
    // siblings free.
    std::string parent = name.substr(0, name.rfind('/'));
    // A name without a slash is the top folder itself and has no parent to look for.
    if (name.find('/') == std::string::npos) continue;
    bool made = false;
    for (size_t k = 0; k < i; ++k) made |= router.requests[k] == "mkdir " + parent;
    EXPECT_TRUE(made) << r;
  }
  EXPECT_EQ(router.requests.front(), "mkdir backup");
  std::string copy = dir / "router";
  writeRouterTree(copy, "backup");
  EXPECT_EQ(shellOutput("diff -r '" + src + "' '" + copy + "' && echo same"), "same\n");
}

TEST_F(ZibFileCopyTest, UploadingOneFileSendsNoFolderRequest) {
  std::string file = dir / "one.txt";
  writeFile(file, "single");
  Ptr<ZibFileCopy> j(job(file, "flash/one.txt", false));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  // The remote folder flash is taken as existing: the job asks for no folder when the source is a
  // single file.
  EXPECT_EQ(router.requests, std::vector<std::string>{"up flash/one.txt"});
  EXPECT_EQ(router.files["flash/one.txt"], "single");
}

TEST_F(ZibFileCopyTest, AnUploadSendsNothingThroughLinksOutOfTheFolder) {
  std::string outside = dir / "outside";
  std::string src = dir / "src";
  std::system(("mkdir -p '" + outside + "' '" + src + "'").c_str());
  writeFile(outside + "/secret", "keep out");
  writeFile(src + "/mine", "mine");
  // One link to a file and one to a folder, as following either would send the secret. Both are
  // counted as skipped.
  std::system(("ln -s '" + outside + "/secret' '" + src + "/link-to-file' && ln -s '" + outside + "' '" + src +
               "/link-to-folder'").c_str());
  Ptr<ZibFileCopy> j(job(src, "up", false));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::DONE);
  EXPECT_EQ(j->namesSkipped(), 2u);
  std::vector<std::string> expected{"mkdir up", "up up/mine"};
  EXPECT_EQ(router.requests, expected);
  // Looks at contents too, so the secret would be found even if stored under an innocent name.
  for (auto& f : router.files) EXPECT_EQ(f.second.find("keep out"), std::string::npos) << f.first;
}

TEST_F(ZibFileCopyTest, ARemoteFolderThatCannotBeMadeEndsWithTheServersText) {
  std::string src = dir / "src";
  std::system(("mkdir -p '" + src + "/sub'").c_str());
  writeFile(src + "/sub/x", "x");
  // "mkdir up" succeeds and "mkdir up/sub" is refused, so the job fails partway, before x is sent.
  router.refuseFolder = "up/sub";
  Ptr<ZibFileCopy> j(job(src, "up", false));
  run(j);
  EXPECT_EQ(lastCode(), ZibFileCopy::FAILED);
  EXPECT_NE(reports.back().first.find("disk full"), std::string::npos) << reports.back().first;
  EXPECT_TRUE(router.files.empty());
}

TEST_F(ZibFileCopyTest, ReleasingTheJobMidwayClosesItsTransfer) {
  router.rows = {{1, "flash", 5, 0}, {2, "big", 0, 1}};
  router.files = {{"flash/big", patternBytes(50000, 9)}};
  // The file needs 13 reads (12 of 4096 bytes and one of 848). Only two are answered, so the job
  // is sure to be waiting in mid-transfer when it is released.
  router.maxReads = 2;
  std::string target = dir / "t";
  std::system(("mkdir '" + target + "'").c_str());
  Ptr<ZibFileCopy> j(job(target, "flash", true));
  for (int i = 0; i < 6; ++i) {
    timers.tick(0);
    router.serve(*connection);
  }
  ASSERT_FALSE(j->isFinished());
  j = nullptr;
  EXPECT_EQ(connection->countCommand(ZibFileTrans::CLOSE), 1u);
  // A partial download leaves no file behind.
  EXPECT_EQ(listing(target), ".\n");
  // A timer left behind by the released job would fire here. The next check accepts progress
  // reports but no negative code, since a released job must not announce an end.
  timers.tick(0);
  EXPECT_TRUE(reports.empty() || reports.back().second >= 0);
}

}  // namespace
