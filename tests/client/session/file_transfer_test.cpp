// File transfer over an in-process connection: the test plays the server's side of the
// chunk exchange from a table of file sizes, and checks the chunks, the local files, the
// progress reports and every failure path.
#include "base/ostream.h"
#include "client/session/file_transfer.h"
#include "tests/client/client_test_util.h"
#include "tests/client/local_paths.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

// One call of the progress callback: a percentage with its text such as "30%", or a final DONE or
// FAILED with a message.
struct Report {
  std::string text;
  int32_t code;
};

// The server's side of one transfer, answering from (or into) a byte string.
struct FakeFileServer {
  std::string content;           // served by downloads
  int64_t reportedSize = -1;     // the size a download announces (-1: the real one)
  std::string uploaded;          // collected from uploads
  bool uploadStored = false;
  std::vector<size_t> chunkSizes;  // of upload chunks, in order
  uint32_t openError = 0;        // an error reply to the open
  int failChunk = -1;            // an error reply to this chunk request (0 = the first)
  int silentChunk = -1;          // no reply to this chunk request
  uint32_t handle = 77;
  // How far the content has been read by downloads. It is not reset by an open, so each download
  // that gets contents needs a fresh server.
  size_t offset = 0;
  // Counts read and write chunk requests alike, but not opens or closes; failChunk and silentChunk
  // are compared with this count.
  int chunks = 0;
  std::vector<uint32_t> closes;  // handles of command 5

  // Answers one request; false when it gets no answer.
  bool answer(const nv::message& m, FakeConnection& c) {
    uint32_t cmd = m.getU32(nv::SYS_CMD, 0);
    if (cmd == ZibFileTrans::CLOSE) {
      closes.push_back(m.getU32(nv::STD_ID, 0));
      return false;
    }
    if (cmd == ZibFileTrans::OPEN_UPLOAD || cmd == ZibFileTrans::OPEN_DOWNLOAD) {
      if (openError) {
        c.deliver(errorTo(m, openError, "no such file"));
        return true;
      }
      nv::message r = replyTo(m);
      r.setU32(nv::STD_ID, handle);
      if (cmd == ZibFileTrans::OPEN_DOWNLOAD) r.setU64(ZibFileTrans::KEY_SIZE, reportedSize < 0 ? content.size() : reportedSize);
      c.deliver(r);
      return true;
    }
    // The index is taken before counting, so failChunk = 2 refuses the third request, after two
    // chunks have gone through.
    int n = chunks++;
    // The read position stays where it was, and the transfer hangs in the middle with its handle
    // open.
    if (n == silentChunk) return false;
    if (n == failChunk) {
      c.deliver(errorTo(m, nv::ERROR_FAILED, "disk on fire"));
      return true;
    }
    EXPECT_EQ(m.getU32(nv::STD_ID, 0), handle);
    nv::message r = replyTo(m);
    if (cmd == ZibFileTrans::WRITE_CHUNK) {
      nv::bytes data = m.getRaw(ZibFileTrans::KEY_DATA);
      uploaded.append((const char*)data.data(), data.size());
      chunkSizes.push_back(data.size());
      if (m.getBool(ZibFileTrans::KEY_LAST)) uploadStored = true;
    } else if (cmd == ZibFileTrans::READ_CHUNK) {
      uint32_t want = m.getU32(ZibFileTrans::KEY_WANTED, 0);
      EXPECT_EQ(want, 4096u);
      size_t take = std::min<size_t>(want, content.size() - offset);
      r.setRaw(ZibFileTrans::KEY_DATA, nv::bytes((const uint8_t*)content.data() + offset, (const uint8_t*)content.data() + offset + take));
      offset += take;
      // Only a chunk shorter than asked for is marked as the last. 4097 bytes go out as 4096 and
      // then 1 with the mark; 4096 bytes need a second, empty chunk to carry it.
      if (take < want) r.setBool(ZibFileTrans::KEY_LAST, true);
    }
    c.deliver(r);
    return true;
  }
};

class FileTransTest : public ::testing::Test {
protected:
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  // Declared after the connection because members are initialised in order of declaration and the
  // messenger is built on the connection.
  Ptr<ZibMsng> messenger{new ZibMsng(connection)};
  ScratchDirectory dir;
  std::vector<Report> reports;
  // Index of the next message in connection->sent to answer. It survives from one run to the next,
  // so a test that loops over sizes with a new server each time does not answer old requests
  // again.
  size_t handled = 0;

  ZibFileTrans::Progress recorder() {
    // The callback captures the fixture, and all transfers of a test write into the same list, so
    // loops clear it before each round.
    return ZibFileTrans::Progress([this](const string& t, int32_t code) { reports.push_back({text(t), code}); });
  }
  // The caller has to put the result into a Ptr; releasing that Ptr is how the tests end a
  // transfer early.
  ZibFileTrans* transfer(const std::string& local, bool download, vector<uint32_t> route = vector<uint32_t>()) {
    return new ZibFileTrans(messenger, clientPathOf(local), string("data/files/x.bin"), download, recorder(), route);
  }
  // Starts the transfer and plays the server until nothing more is asked.
  void run(FakeFileServer& server) {
    timers.tick(0);
    // The size is read anew in each round, since an answer usually makes the transfer send its
    // next request.
    while (handled < connection->sent.size()) {
      // A copy, because answering delivers a reply, and that can append to sent while m is still
      // in use.
      nv::message m = connection->sent[handled++];
      server.answer(m, *connection);
    }
  }
  // The progress codes, with the last report apart.
  std::vector<int32_t> codes() const {
    std::vector<int32_t> out;
    for (const Report& r : reports) out.push_back(r.code);
    return out;
  }
};

// 0..100 once each at most, rising, and then exactly one final report.
void expectWellFormed(const std::vector<Report>& reports, int32_t last) {
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, last);
  int32_t before = 0;
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_GT(reports[i].code, before) << i;
    EXPECT_LE(reports[i].code, 100);
    EXPECT_EQ(reports[i].text, std::to_string(reports[i].code) + "%");
    before = reports[i].code;
  }
}

// Chosen around the chunk size: empty, one byte, one below, exactly and one above 4096, several
// chunks with a rest, and 256 full chunks.
const size_t SIZES[] = {0, 1, 4095, 4096, 4097, 3 * 4096 + 5, 1 << 20};

TEST_F(FileTransTest, UploadsInChunksOf4096WithTheLastShorter) {
  for (size_t size : SIZES) {
    SCOPED_TRACE(size);
    reports.clear();
    std::string content = patternBytes(size, (uint32_t)size);
    std::string local = dir / ("up" + std::to_string(size));
    writeFile(local, content);
    FakeFileServer server;
    Ptr<ZibFileTrans> t(transfer(local, false));
    run(server);
    EXPECT_TRUE(server.uploadStored);
    EXPECT_TRUE(server.uploaded == content);
    // Every chunk but the last is full; the last is shorter (empty for a multiple of 4096).
    ASSERT_EQ(server.chunkSizes.size(), size / 4096 + 1);
    for (size_t i = 0; i + 1 < server.chunkSizes.size(); ++i) EXPECT_EQ(server.chunkSizes[i], 4096u);
    EXPECT_EQ(server.chunkSizes.back(), size % 4096);
    expectWellFormed(reports, ZibFileTrans::DONE);
    EXPECT_EQ(reports.back().text, "done");
    ASSERT_GE(reports.size(), 2u);
    // Unlike a download, an upload reports 100 just before the end for every size, even for an
    // empty file.
    EXPECT_EQ(reports[reports.size() - 2].code, 100);
    EXPECT_TRUE(fileExists(local)) << "an upload keeps its file";
    // Finishing gives up the handle, and that is why releasing the transfer afterwards sends no
    // close.
    EXPECT_EQ(t->getHandle(), ZibFileTrans::NO_HANDLE);
    EXPECT_TRUE(server.closes.empty());
    t = nullptr;
    EXPECT_EQ(connection->countCommand(ZibFileTrans::CLOSE), 0u);
  }
}

TEST_F(FileTransTest, DownloadsIntoTheLocalFile) {
  for (size_t size : SIZES) {
    SCOPED_TRACE(size);
    reports.clear();
    FakeFileServer server;
    server.content = patternBytes(size, (uint32_t)size + 7);
    std::string local = dir / ("down" + std::to_string(size));
    Ptr<ZibFileTrans> t(transfer(local, true));
    run(server);
    expectWellFormed(reports, ZibFileTrans::DONE);
    // The transfer is still held here, so the whole file must be readable once DONE has been
    // reported, not only after the release.
    EXPECT_TRUE(readFile(local) == server.content);
    // The last chunk reports no progress; a size of 0 reports none at all.
    std::vector<int32_t> c = codes();
    if (size == 0) {
      EXPECT_EQ(c, std::vector<int32_t>{ZibFileTrans::DONE});
    }
    if (size == 4096) {
      EXPECT_EQ(c, (std::vector<int32_t>{100, ZibFileTrans::DONE}));
    }
    if (size == 4097) {
      // After the first chunk 4096 of 4097 bytes are there, 99.97 percent, which is rounded down
      // to 99. The last byte comes in the last chunk and reports nothing.
      EXPECT_EQ(c, (std::vector<int32_t>{99, ZibFileTrans::DONE}));
    }
    if (size == (1u << 20)) {
      // 256 full chunks: 1..100 once each, then the empty last chunk ends it.
      ASSERT_EQ(c.size(), 101u);
      // Each chunk adds about 0.39 percent, so no percentage is skipped. The first two chunks are
      // still below 1 and report nothing, the third gives 300 / 256 = 1, and the 256th gives 100.
      for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(c[i], i + 1);
    }
    t = nullptr;
    EXPECT_TRUE(fileExists(local)) << "a finished download stays";
    EXPECT_TRUE(server.closes.empty());
  }
}

TEST_F(FileTransTest, ADownloadOfSizeZeroReports100OnceAfterAChunkThatIsNotTheLast) {
  FakeFileServer server;
  server.content = patternBytes(8192 + 10);
  server.reportedSize = 0;
  std::string local = dir / "zero";
  Ptr<ZibFileTrans> t(transfer(local, true));
  run(server);
  // The 8202 bytes come in chunks of 4096, 4096 and 10. With an announced size of 0 the first
  // counts as 100, the second would repeat it and stays silent, and the third is the last. The end
  // is decided by the mark on the chunk, not by the size.
  EXPECT_EQ(codes(), (std::vector<int32_t>{100, ZibFileTrans::DONE}));
  EXPECT_TRUE(readFile(local) == server.content);
}

TEST_F(FileTransTest, ASizeTooSmallIsClampedAt100) {
  FakeFileServer server;
  server.content = patternBytes(5 * 4096 + 1);
  server.reportedSize = 4096;
  std::string local = dir / "small";
  Ptr<ZibFileTrans> t(transfer(local, true));
  run(server);
  // The first chunk already reaches the announced 4096 bytes. The second would be 200 percent, is
  // cut to 100 and is not reported again; all 20481 bytes still arrive.
  EXPECT_EQ(codes(), (std::vector<int32_t>{100, ZibFileTrans::DONE}));
  EXPECT_TRUE(readFile(local) == server.content);
}

TEST_F(FileTransTest, RequestsGoToTheRouteFollowedBy72And1) {
  FakeFileServer server;
  server.content = "abc";
  Ptr<ZibFileTrans> t(transfer(dir / "routed", true, vector<uint32_t>{103, 78, 5}));
  // The caller's route comes first and 72 and 1 are appended; an empty route leaves just those
  // two.
  EXPECT_EQ(t->getPath(), (vector<uint32_t>{103, 78, 5, 72, 1}));
  EXPECT_TRUE(connection->sent.empty()) << "nothing before the start timer";
  run(server);
  ASSERT_GE(connection->sent.size(), 2u);
  EXPECT_EQ(connection->sent[0].getU32Array(nv::SYS_TO), (vector<uint32_t>{103, 78, 5, 72, 1}));
  EXPECT_EQ(text(connection->sent[0].getString(ZibFileTrans::KEY_NAME)), "data/files/x.bin");
  EXPECT_EQ(connection->sent[0].getU32(nv::SYS_CMD, 0), (uint32_t)ZibFileTrans::OPEN_DOWNLOAD);
  EXPECT_EQ(reports.back().code, ZibFileTrans::DONE);
}

TEST_F(FileTransTest, TheLogPrefixNamesPathDirectionAndFiles) {
  Ptr<ZibFileTrans> down(new ZibFileTrans(messenger, string("L"), string("R"), true, recorder(), vector<uint32_t>()));
  Ptr<ZibFileTrans> up(new ZibFileTrans(messenger, string("L"), string("R"), false, recorder(), vector<uint32_t>{7}));
  // The timers are never ticked in this test, so neither transfer starts and the file names need
  // not exist.
  EXPECT_EQ(text(down->logPrefix()), "ZibMsng: FakeConnection: ZibFileTrans([72, 1] read L R): ");
  EXPECT_EQ(text(up->logPrefix()), "ZibMsng: FakeConnection: ZibFileTrans([7, 72, 1] write L R): ");
}

// ---- failures --------------------------------------------------------------------------------

TEST_F(FileTransTest, ARefusedOpenDeletesTheDownloadAndKeepsTheUpload) {
  FakeFileServer server;
  server.openError = nv::ERROR_FAILED;
  std::string down = dir / "refused-down", up = dir / "refused-up";
  // Only the upload needs a local file beforehand; a download creates its own when it starts,
  // before the server has replied.
  writeFile(up, "keep me");
  StreamCapture log(cout);
  Ptr<ZibFileTrans> a(transfer(down, true));
  Ptr<ZibFileTrans> b(transfer(up, false));
  run(server);
  ASSERT_EQ(reports.size(), 2u);
  for (const Report& r : reports) {
    EXPECT_EQ(r.code, ZibFileTrans::FAILED);
    EXPECT_NE(r.text.find("no such file"), std::string::npos) << r.text;
  }
  // The file created at the start must go again when the open is refused, while the source of an
  // upload belongs to the user and stays.
  EXPECT_FALSE(fileExists(down));
  EXPECT_EQ(readFile(up), "keep me");
  EXPECT_NE(log.text().find("onOpen "), std::string::npos) << log.text();
}

TEST_F(FileTransTest, LocalFilesThatCannotBeOpenedFailWithTheirTexts) {
  StreamCapture log(cout);
  FakeFileServer server;
  Ptr<ZibFileTrans> a(transfer(dir / "no-such-dir/file", true));
  Ptr<ZibFileTrans> b(transfer(dir / "missing", false));
  run(server);
  // Both transfers start in the same tick, in the order they were created, so the first report
  // belongs to the download and the second to the upload.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].text, "could not open file for writing");
  EXPECT_EQ(reports[1].text, "could not open file for reading");
  EXPECT_EQ(reports[0].code, -1);
  EXPECT_EQ(reports[1].code, -1);
  EXPECT_TRUE(connection->sent.empty()) << "nothing reaches the server";
  EXPECT_NE(log.text().find("could not open for writing"), std::string::npos);
  EXPECT_NE(log.text().find("could not open for reading"), std::string::npos);
}

TEST_F(FileTransTest, AReadOnlyFileCanBeSent) {
  std::string local = dir / "readonly";
  writeFile(local, patternBytes(5000));
  ASSERT_EQ(chmod(local.c_str(), 0444), 0);
#ifndef ZELK_NATIVE
  // As root neither the mode nor the attribute stops a writer; another handle that lets
  // others only read does: an open for writing would fail.
  WideString wide(clientPathOf(local));
  SetFileAttributesW((const WCHAR*)wide.c_str(), FILE_ATTRIBUTE_READONLY);
  // Sharing only reads makes Windows refuse every later open that asks for write access, for as
  // long as this handle is open.
  HANDLE reader = CreateFileW((const WCHAR*)wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // This probe shares reading and writing itself, so its own share mode is not what makes it fail.
  // It shows that the upload below could not succeed if it asked for write access.
  HANDLE writer = CreateFileW((const WCHAR*)wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the share mode keeps writers out";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
#endif
  FakeFileServer server;
  Ptr<ZibFileTrans> t(transfer(local, false));
  run(server);
  EXPECT_EQ(reports.back().code, ZibFileTrans::DONE);
  EXPECT_TRUE(server.uploaded == readFile(local));
#ifndef ZELK_NATIVE
  CloseHandle(reader);
  // Windows refuses to delete a file that carries the read-only attribute, so it is cleared before
  // the test ends.
  SetFileAttributesW((const WCHAR*)wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
  chmod(local.c_str(), 0644);
}

TEST_F(FileTransTest, AnErrorReplyToAChunkClosesTheHandleAndDeletesThePartialFile) {
  FakeFileServer server;
  server.content = patternBytes(3 * 4096 + 3);
  // The third request fails, when 8192 bytes are already in the local file.
  server.failChunk = 2;
  std::string local = dir / "failing";
  Ptr<ZibFileTrans> t(transfer(local, true));
  run(server);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, ZibFileTrans::FAILED);
  EXPECT_NE(reports.back().text.find("disk on fire"), std::string::npos);
  EXPECT_FALSE(fileExists(local));
  // The close is sent during the failure and so is still picked up by the loop in run.
  EXPECT_EQ(server.closes, std::vector<uint32_t>{77});
  t = nullptr;
  EXPECT_EQ(server.closes.size(), 1u);
  // Counted on the connection, because the fake server sees nothing that is sent after run has
  // returned.
  EXPECT_EQ(connection->countCommand(ZibFileTrans::CLOSE), 1u) << "closed once";
}

TEST_F(FileTransTest, ReleasingADownloadSendsCloseAndDeletesThePartialFile) {
  FakeFileServer server;
  server.content = patternBytes(10 * 4096);
  server.silentChunk = 3;
  std::string local = dir / "released";
  Ptr<ZibFileTrans> t(transfer(local, true));
  run(server);
  EXPECT_TRUE(fileExists(local));
  // Requests 0, 1 and 2 were answered: 12288 of 40960 bytes, which is the 30 percent of the last
  // report.
  EXPECT_EQ(readFile(local).size(), 3u * 4096);
  EXPECT_EQ(reports.back().code, 30);
  t = nullptr;
  EXPECT_FALSE(fileExists(local));
  nv::message close = connection->sent.back();
  EXPECT_EQ(close.getU32(nv::SYS_CMD, 0), (uint32_t)ZibFileTrans::CLOSE);
  EXPECT_EQ(close.getU32(nv::STD_ID, 0), 77u);
  EXPECT_FALSE(close.getBool(nv::SYS_REPLYEXP)) << "not awaited";
  // The reply that still comes reaches nobody.
  FakeFileServer late;
  late.content = "x";
  // The release put the close at the end of sent, so the message before it is the chunk request
  // that got no answer.
  nv::message chunk = connection->sent[connection->sent.size() - 2];
  nv::message r = replyTo(chunk);
  r.setBool(ZibFileTrans::KEY_LAST, true);
  size_t before = reports.size();
  // The transfer is gone by now, so the messenger must no longer have it registered as the
  // receiver of this reply.
  connection->deliver(r);
  EXPECT_EQ(reports.size(), before);
}

TEST_F(FileTransTest, ReleasingADownloadBeforeTheOpenReplyLeavesNoFile) {
  FakeFileServer server;
  std::string local = dir / "early";
  Ptr<ZibFileTrans> t(transfer(local, true));
  // Starts the transfer without letting the server answer: the local file is created and the open
  // is sent, but there is no handle yet.
  timers.tick(0);
  EXPECT_TRUE(fileExists(local));
  t = nullptr;
  EXPECT_FALSE(fileExists(local));
  EXPECT_EQ(connection->countCommand(ZibFileTrans::CLOSE), 0u) << "no handle yet";
}

TEST_F(FileTransTest, AFailedUploadChunkKeepsTheHandleForTheDestructor) {
  FakeFileServer server;
  // 9000 bytes make chunks of 4096, 4096 and 808, and the second of them is refused.
  server.failChunk = 1;
  std::string local = dir / "upfail";
  writeFile(local, patternBytes(9000));
  Ptr<ZibFileTrans> t(transfer(local, false));
  run(server);
  EXPECT_EQ(reports.back().code, ZibFileTrans::FAILED);
  // A failed download closes its handle at once; a failed upload keeps it and sends the close only
  // when it is released.
  EXPECT_EQ(t->getHandle(), 77u);
  EXPECT_TRUE(server.closes.empty());
  t = nullptr;
  // Nobody answers requests after the release, so the close is looked for among the sent messages
  // and not in server.closes.
  EXPECT_EQ(connection->countCommand(ZibFileTrans::CLOSE), 1u);
  EXPECT_TRUE(fileExists(local));
}

TEST_F(FileTransTest, ReleasingBeforeTheStartSendsNothing) {
  Ptr<ZibFileTrans> t(transfer(dir / "never", true));
  t = nullptr;
  // The start timer set up by the transfer would come due here; releasing the transfer must have
  // cancelled it, or it would run on a destroyed object.
  timers.tick(0);
  EXPECT_TRUE(connection->sent.empty());
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(fileExists(dir / "never"));
}

}  // namespace
