// The file operator and the file cache over an in-process connection: one download per file
// shared by its readers, the cache directory, changes and removals of File objects on the
// server, failures, and the per-kind cache becoming hot once.
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "model/types/file.h"
#include "tests/client/fake_file_store.h"
#include "tests/client/local_paths.h"
#include "tests/client/session_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

// The size defaults to 0 and SetUp leaves it there, although the store holds up to 10000 bytes for
// the same files, so the downloads below must not depend on the size in the record.
nv::message fileRecord(uint32_t id, const char* name, const char* fullName, uint32_t kind, uint32_t size = 0) {
  nv::message r = record(id, name);
  r.setString(0x106979, string(fullName));
  r.setU32(0x10697B, kind);
  r.setU32(0x10697C, size);
  return r;
}

class FileOperatorTest : public SessionTest {
protected:
  PrivateTempDirectory temp;
  FakeFileStore store;
  // The list that loadList returns; its handlerId addresses the notifications that change or
  // remove File objects.
  AMirror* files = nullptr;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(5, "File")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    store.files["data/files/fonts/a.ttf"] = patternBytes(10000, 1);
    store.files["data/files/fonts/b.ttf"] = patternBytes(5000, 2);
    store.files["data/files/img/c:d?.png"] = patternBytes(4096, 3);
    // Three records have contents in the store. gone.ttf has none, so its download fails until a
    // test adds the contents.
    files = loadList(5, {fileRecord(11, "a.ttf", "fonts/a.ttf", FILE_KIND_FONT),
                         fileRecord(12, "b.ttf", "fonts/b.ttf", FILE_KIND_FONT),
                         fileRecord(13, "c:d?.png", "img/c:d?.png", FILE_KIND_IMAGE),
                         fileRecord(14, "gone.ttf", "fonts/gone.ttf", FILE_KIND_FONT)});
    ASSERT_TRUE(files && files->isSynced());
  }
  // Starts what the 0 ms timers start and plays the server until it is quiet.
  void run() {
    // A reply can lead to work that again waits for a 0 ms timer, so ticking and serving
    // alternate. Four rounds is a fixed bound: a test that needs a longer chain must call run()
    // again.
    for (int i = 0; i < 4; ++i) {
      timers.tick(0);
      store.serve(*connection);
    }
  }
  // The server changes a File object (its contents changed).
  void serverChanges(uint32_t id, const char* name, const char* fullName, uint32_t kind, const std::string& contents) {
    // The contents are replaced before the notification goes out, so that a download started
    // because of it already finds the new bytes.
    store.files["data/files/" + std::string(fullName)] = contents;
    connection->deliver(notification(files->handlerId(), {fileRecord(id, name, fullName, kind, (uint32_t)contents.size())}));
  }
  // Only the File object dies; its bytes stay in the store. What the tests see after a removal
  // therefore comes from the notification and not from a failed download.
  void serverRemoves(uint32_t id) { connection->deliver(notification(files->handlerId(), {deadRecord(id)})); }
  // Counts over everything sent since the connection was made, so the number is cumulative within
  // a test: a read served from the cache leaves it unchanged, a repeated download adds one.
  size_t opens(const char* remote) {
    size_t n = 0;
    for (auto& m : connection->sent)
      if (m.getU32(nv::SYS_CMD, 0) == ZibFileTrans::OPEN_DOWNLOAD && text(m.getString(ZibFileTrans::KEY_NAME)) == remote) ++n;
    return n;
  }
};

TEST_F(FileOperatorTest, TwoReadersShareOneDownload) {
  Ptr<FileOperator> op(new FileOperator(session));
  std::vector<std::string> got;
  StreamCapture log(cout);
  Ptr<IBase> a(op->read(11, [&](string p) { got.push_back("a " + text(p)); }));
  Ptr<IBase> b(op->read(11, [&](string p) { got.push_back("b " + text(p)); }));
  ASSERT_TRUE(a && b);
  // No timer has run yet, so a file counts as downloading from the call to read on, not from the
  // first request.
  EXPECT_TRUE(op->isDownloading(11));
  run();
  EXPECT_EQ(opens("data/files/fonts/a.ttf"), 1u);
  ASSERT_EQ(got.size(), 2u);
  // Drops the "a " that the first reader put in front; the second reader must have received the
  // same path.
  std::string path = got[0].substr(2);
  EXPECT_EQ(got[1], "b " + path);
  EXPECT_TRUE(readFile(unixPathOf(string(path.c_str()))) == store.files["data/files/fonts/a.ttf"]);
  EXPECT_NE(log.text().find("FileOperator: read 11 fonts/a.ttf"), std::string::npos) << log.text();
  // The copy sits in the cache directory, named with the file's name.
  std::string dir = text(op->cacheDirectory());
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(path.rfind(dir, 0), 0u) << path << " in " << dir;
  EXPECT_NE(dir.find(".fileop"), std::string::npos) << dir;
  EXPECT_EQ(path.substr(path.size() - 6), ".a.ttf");
  // Cached: called at once, no handle.
  got.clear();
  // A raw pointer is enough because no handle is expected: the callback has already run when read
  // returns.
  IBase* c = op->read(11, [&](string p) { got.push_back(text(p)); });
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(got, std::vector<std::string>{path});
  EXPECT_EQ(opens("data/files/fonts/a.ttf"), 1u);
  // Releasing the operator deletes the cache directory.
  std::string unixDir = unixPathOf(op->cacheDirectory());
  EXPECT_TRUE(fileExists(unixDir));
  op = nullptr;
  EXPECT_FALSE(fileExists(unixDir));
}

TEST_F(FileOperatorTest, NamesAreMadeSafeForTheTemporaryFile) {
  Ptr<FileOperator> op(new FileOperator(session));
  std::string path;
  Ptr<IBase> h(op->read(13, [&](string p) { path = text(p); }));
  run();
  ASSERT_FALSE(path.empty());
  // The colon and the question mark, which Windows does not allow in file names, each become a
  // hyphen, and the folder img/ is not part of the name: "c:d?.png" ends up as ".c-d-.png", nine
  // characters.
  EXPECT_EQ(path.substr(path.size() - 9), ".c-d-.png");
  EXPECT_EQ(readFile(unixPathOf(string(path.c_str()))).size(), 4096u);
}

TEST_F(FileOperatorTest, UnknownFilesAreNotReadAndReleasedReadersNotCalled) {
  Ptr<FileOperator> op(new FileOperator(session));
  int calls = 0;
  // A null result has two meanings: here the id is not in the file list and the callback is not
  // called, while for a cached file null comes after the callback has run.
  EXPECT_EQ(op->read(99, [&](string) { ++calls; }), nullptr);
  Ptr<IBase> h(op->read(12, [&](string) { ++calls; }));
  // Releasing the handle withdraws only this reader. The download goes on without it, and the copy
  // is there for the next read.
  h = nullptr;
  run();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(op->cachedPath(12).empty()) << "the download itself completes";
}

TEST_F(FileOperatorTest, AFailedDownloadTellsEveryReaderAnEmptyPath) {
  Ptr<FileOperator> op(new FileOperator(session));
  std::vector<std::string> got;
  StreamCapture log(cout);
  Ptr<IBase> a(op->read(14, [&](string p) { got.push_back("a" + text(p)); }));
  Ptr<IBase> b(op->read(14, [&](string p) { got.push_back("b" + text(p)); }));
  run();
  // Both callbacks run in the order of their reads, and nothing follows the letter because the
  // path is empty.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
  // A failure leaves no entry behind, so it is not remembered, and a later read starts from the
  // beginning.
  EXPECT_EQ(op->entryCount(), 0u);
  EXPECT_NE(log.text().find("FileOperator: failed 14"), std::string::npos) << log.text();
  // The next read tries again.
  Ptr<IBase> c(op->read(14, [&](string p) {}));
  // A handle means that a download is under way; a cached result would have given null.
  EXPECT_TRUE(c);
}

TEST_F(FileOperatorTest, AChangedFileDropsTheCopyAndIsDownloadedAgain) {
  Ptr<FileOperator> op(new FileOperator(session));
  std::string first, second;
  Ptr<IBase> h(op->read(12, [&](string p) { first = text(p); }));
  run();
  ASSERT_TRUE(fileExists(unixPathOf(string(first.c_str()))));
  StreamCapture log(cout);
  serverChanges(12, "b.ttf", "fonts/b.ttf", FILE_KIND_FONT, "new contents");
  // With nobody waiting, the change deletes the copy at once and starts no download; that happens
  // only at the next read.
  EXPECT_FALSE(fileExists(unixPathOf(string(first.c_str()))));
  EXPECT_NE(log.text().find("FileOperator: delete from cache: " + first), std::string::npos) << log.text();
  EXPECT_EQ(op->entryCount(), 0u);
  h = op->read(12, [&](string p) { second = text(p); });
  run();
  EXPECT_NE(second, first) << "a new temporary file";
  EXPECT_EQ(readFile(unixPathOf(string(second.c_str()))), "new contents");
}

TEST_F(FileOperatorTest, ReadersWaitingWhenTheirFileChangesGetTheNewContents) {
  Ptr<FileOperator> op(new FileOperator(session));
  std::vector<std::string> got;
  store.holdChunks = true;
  Ptr<IBase> a(op->read(11, [&](string p) { got.push_back(text(p)); }));
  run();
  // The open was answered but the reply to the first chunk request is held back, so the download
  // is caught halfway when the change arrives.
  ASSERT_EQ(store.held.size(), 1u);
  serverChanges(11, "a.ttf", "fonts/a.ttf", FILE_KIND_FONT, "second version");
  // No timer is ticked here: the close of the old download goes out with the change itself, while
  // the new download waits for run().
  store.serve(*connection);
  EXPECT_EQ(store.closes, 1u) << "the old download is closed";
  EXPECT_TRUE(got.empty());
  store.holdChunks = false;
  run();
  store.release(*connection);  // the old chunk request's reply reaches nobody
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(readFile(unixPathOf(string(got[0].c_str()))), "second version");
  // One open for the abandoned download and one for its replacement, yet the reader was called
  // once.
  EXPECT_EQ(opens("data/files/fonts/a.ttf"), 2u);
}

TEST_F(FileOperatorTest, ReadersWaitingWhenTheirFileIsRemovedGetAnEmptyPath) {
  Ptr<FileOperator> op(new FileOperator(session));
  std::vector<std::string> got;
  store.holdChunks = true;
  // The brackets tell a call with an empty path, "[]", from no call at all.
  Ptr<IBase> a(op->read(11, [&](string p) { got.push_back("[" + text(p) + "]"); }));
  run();
  serverRemoves(11);
  store.serve(*connection);
  EXPECT_EQ(got, std::vector<std::string>{"[]"});
  EXPECT_EQ(op->entryCount(), 0u);
  EXPECT_EQ(store.closes, 1u);
}

// ---- the file cache ------------------------------------------------------------------------------

class FileCacheTest : public FileOperatorTest {
protected:
  // The session's own operator rather than a private one. The caches built from the same session
  // work with it, so a read through op also provides copies for them.
  Ptr<FileOperator> op;
  void SetUp() override {
    FileOperatorTest::SetUp();
    op = session->fileOperator();
  }
  // Lets the session drop its helpers while the connection, the timers and the store of the
  // fixture still exist.
  void TearDown() override { session->releaseHelpers(); }
};

TEST_F(FileCacheTest, BecomesHotOnceWhenEveryFileOfItsKindHasArrived) {
  // Gives the third font its contents, so that all three reads succeed in this test.
  store.files["data/files/fonts/gone.ttf"] = "back";
  StreamCapture log(cout);
  Ptr<FileCache> fonts(new FileCache(session, FILE_KIND_FONT));
  int ready = 0;
  Ptr<IBase> w(fonts->whenReady([&] { ++ready; }));
  EXPECT_FALSE(fonts->isHot());
  EXPECT_EQ(fonts->pendingCount(), 3u);
  EXPECT_EQ(ready, 0);
  run();
  EXPECT_TRUE(fonts->isHot());
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(fonts->getPaths().size(), 3u);
  EXPECT_EQ(fonts->readCount(), 0u) << "finished reads are dropped";
  EXPECT_EQ(opens("data/files/img/c:d?.png"), 0u) << "other kinds are left alone";
  std::string lines = log.text();
  EXPECT_NE(lines.find("FileCache(12): new"), std::string::npos);
  EXPECT_NE(lines.find("FileCache(12): onFresh"), std::string::npos);
  // The first and the last match are at the same place, so the line does not occur a second time.
  EXPECT_EQ(lines.find("FileCache(12): hot"), lines.rfind("FileCache(12): hot")) << "once";
}

TEST_F(FileCacheTest, AFailedDownloadCountsAsFinished) {
  Ptr<FileCache> fonts(new FileCache(session, FILE_KIND_FONT));
  run();
  EXPECT_TRUE(fonts->isHot());
  // Hot means that no read is outstanding, not that every file is there: of three fonts two have a
  // path, and a user of the cache must expect 14 to be absent.
  EXPECT_EQ(fonts->getPaths().size(), 2u);
  EXPECT_FALSE(fonts->getPaths().contains(14u));
}

TEST_F(FileCacheTest, AKindWithoutFilesIsHotWhenTheFileListIsLoaded) {
  Ptr<FileCache> sounds(new FileCache(session, FILE_KIND_SOUND));
  EXPECT_TRUE(sounds->isHot()) << "the list is loaded already";
  int ready = 0;
  Ptr<IBase> w(sounds->whenReady([&] { ++ready; }));
  EXPECT_EQ(ready, 1) << "called at once when hot";
}

TEST_F(FileCacheTest, CopiesAtHandAreNotCountedAsPending) {
  Ptr<FileCache> first(new FileCache(session, FILE_KIND_FONT));
  run();
  ASSERT_TRUE(first->isHot());
  // The copies at hand call back at once and are not counted; only the file that failed
  // before is asked for again.
  Ptr<FileCache> second(new FileCache(session, FILE_KIND_FONT));
  // The callbacks for 11 and 12 run inside the constructor, so their paths are present before any
  // timer ticks. File 14 left no entry when it failed and is the one pending read.
  EXPECT_EQ(second->getPaths().size(), 2u);
  EXPECT_EQ(second->pendingCount(), 1u);
  EXPECT_FALSE(second->isHot());
  run();
  EXPECT_TRUE(second->isHot());
  EXPECT_EQ(second->pendingCount(), 0u);
  // With every copy at hand, a third is hot at once.
  store.files["data/files/fonts/gone.ttf"] = "here now";
  // Read through the shared operator, not through a cache; the third cache then finds all three
  // copies and has nothing to wait for.
  Ptr<IBase> h(op->read(14, [](string) {}));
  run();
  Ptr<FileCache> third(new FileCache(session, FILE_KIND_FONT));
  EXPECT_TRUE(third->isHot());
  EXPECT_EQ(third->pendingCount(), 0u);
  EXPECT_EQ(third->getPaths().size(), 3u);
}

TEST_F(FileCacheTest, WhenReadyIsCalledAgainAtEveryLaterChange) {
  Ptr<FileCache> fonts(new FileCache(session, FILE_KIND_FONT));
  run();
  int calls = 0;
  Ptr<IBase> w(fonts->whenReady([&] { ++calls; }));
  // The cache is hot already, so registering counts as the first call. The change makes it two,
  // the new copy three and the removal of 11 four.
  EXPECT_EQ(calls, 1);
  serverChanges(12, "b.ttf", "fonts/b.ttf", FILE_KIND_FONT, "v2");
  EXPECT_EQ(calls, 2) << "forgotten";
  // Nobody calls read here: the cache itself asks again for a changed file of its kind.
  run();
  EXPECT_EQ(calls, 3) << "stored again";
  EXPECT_EQ(readFile(unixPathOf(fonts->getPaths().find(12u)->value)), "v2");
  serverRemoves(11);
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(fonts->getPaths().contains(11u));
  // The handle goes before the next removal, which would otherwise make a fifth call.
  w = nullptr;
  serverRemoves(12);
  EXPECT_EQ(calls, 4) << "a released handle is not called";
}

TEST_F(FileCacheTest, AFileChangedWhileItDownloadsStillLetsTheCacheBecomeHot) {
  store.holdChunks = true;
  Ptr<FileCache> fonts(new FileCache(session, FILE_KIND_FONT));
  run();
  EXPECT_FALSE(fonts->isHot());
  // The download of 11 is abandoned halfway. Its pending read must carry over to the replacement:
  // if it were lost or counted twice, the count would not come back to 0 and the cache would not
  // become hot correctly.
  serverChanges(11, "a.ttf", "fonts/a.ttf", FILE_KIND_FONT, "changed while loading");
  store.holdChunks = false;
  // Delivers the held replies, which lets b.ttf continue; the one for the old download of a.ttf no
  // longer has a receiver.
  store.release(*connection);
  run();
  EXPECT_TRUE(fonts->isHot());
  EXPECT_EQ(fonts->pendingCount(), 0u);
  ASSERT_TRUE(fonts->getPaths().contains(11u));
  EXPECT_EQ(readFile(unixPathOf(fonts->getPaths().find(11u)->value)), "changed while loading");
}

}  // namespace
