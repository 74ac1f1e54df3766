// Session data against the test server over loopback TCP (natively on BSD sockets, under
// wine on Winsock and the wait loop): files up and down in chunks with progress (bytes
// compared with cmp and sha256sum), the server's file faults, the file cache over uploaded
// File objects, 5000 outages in two batches with pushes between them, and chart values
// with a reset during the fetch, each against a model kept in the test.
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "client/session/db_mirror.h"
#include "client/session/file_operator.h"
#include "client/session/file_transfer.h"
#include "client/session/session.h"
#include "common/dbindex.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "tests/client/local_paths.h"
#include "tests/model/capture.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace session_data_peer_test {

using namespace clienttest;

namespace {

// ZELK_SEEDS names the seed directory. Without it the path is relative, so the test must then run
// from the directory that contains tests/.
std::string seedPath(const char* name) {
  const char* dir = getenv("ZELK_SEEDS");
  return std::string(dir ? dir : "tests/peer/seeds") + "/" + name;
}

// Copies by length, so a zero byte inside the text does not cut it short.
std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// One call of the progress callback. A positive code is a percentage; a negative one ends the
// transfer and is either DONE or FAILED.
struct Report {
  std::string text;
  int32_t code;
};

// Each test starts a server process with its own data directory, logs in through connected(),
// steers the server with control lines and runs the loop until a condition holds. Nothing arrives
// while the loop is not running, so a check made right after a call sees the state before any
// answer from the server.
class PeerDataTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  ScratchDirectory data;   // the server's data directory
  ScratchDirectory local;  // the client's files
  PrivateTempDirectory temp;
  Ptr<Session> session;

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    registerObjectTypes();
  }
  // The session is disconnected and released while the loop still exists, and the loop ends before
  // the server stops. The server's log is printed before that stop, and only for a failed test.
  void TearDown() override {
    if (session) session->disconnect();
    session = nullptr;
    endLiveLoop(loop);
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }
  // Extra arguments follow the standard ones, so a test with its own --seed-file passes two of
  // them. The port is read from the peer after its start, and status 2 means connected.
  void connected(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--control-port", "0", "--seed-file", seedPath("minimal.seed"), "--data-dir", data.path()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(peer.start(args)) << peer.error();
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
  }
  // Returns what follows "ok ", so "ok 5000" gives "5000" and a bare "ok" gives an empty string.
  // Another answer fails the test but does not stop it.
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }

  // One transfer to its end; the reports it made.
  std::vector<Report> transfer(const std::string& localUnix, const std::string& remote, bool download) {
    // Declared before the transfer, because the progress callback refers to it and the transfer
    // must be destroyed first.
    std::vector<Report> reports;
    Ptr<ZibFileTrans> t(new ZibFileTrans(session->getMessenger(), clientPathOf(localUnix), string(remote.c_str()), download,
                                         ZibFileTrans::Progress([&](const string& s, int32_t code) {
                                           reports.push_back({text(s), code});
                                         }),
                                         vector<uint32_t>()));
    // Percentages are positive, so the first negative code marks the end, whether it is success or
    // failure. The caller decides which of the two it expected.
    EXPECT_TRUE(loop->run([&] { return !reports.empty() && reports.back().code < 0; }, 60000)) << remote;
    return reports;
  }
};

// Whole percents, rising, each once, and then "done".
void expectProgressThenDone(const std::vector<Report>& reports) {
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, ZibFileTrans::DONE) << reports.back().text;
  EXPECT_EQ(reports.back().text, "done");
  // Starting at 0 makes the first percentage at least 1, and the strict comparison below rejects a
  // percentage that is reported twice.
  int32_t before = 0;
  // Stops one short of the end, because the last report is the final one and carries a negative
  // code.
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_GT(reports[i].code, before);
    EXPECT_LE(reports[i].code, 100);
    EXPECT_EQ(reports[i].text, std::to_string(reports[i].code) + "%");
    before = reports[i].code;
  }
}

// ---- file transfer ---------------------------------------------------------------------------------

TEST_F(PeerDataTest, FilesGoUpAndComeBackByteForByte) {
  connected();
  // The sizes cover an empty file, a single byte, both sides of 4096 and 4096 itself, and a file
  // large enough for each percentage to be reported separately.
  const size_t sizes[] = {0, 1, 4095, 4096, 4097, 1u << 20};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string name = "blob" + std::to_string(size) + ".bin";
    std::string source = local / name;
    // The pattern depends on the size, so content left over from another round would not compare
    // equal.
    writeFile(source, patternBytes(size, (uint32_t)size + 3));
    std::vector<Report> up = transfer(source, "data/files/up/" + name, false);
    expectProgressThenDone(up);
    ASSERT_GE(up.size(), 2u);
    EXPECT_EQ(up[up.size() - 2].code, 100) << "an empty file reports 100 too";
    // The leading "data/" of a remote name stands for the server's data directory:
    // data/files/up/blob1.bin is stored as files/up/blob1.bin below data.path().
    std::string stored = data / ("files/up/" + name);
    EXPECT_TRUE(sameFiles(source, stored));

    std::string back = local / ("back-" + name);
    std::vector<Report> down = transfer(back, "data/files/up/" + name, true);
    expectProgressThenDone(down);
    EXPECT_TRUE(sameFiles(stored, back));
    if (size == (1u << 20)) {
      // A megabyte passes each percentage on its own, so report i carries i + 1, and the final
      // report makes 101.
      ASSERT_EQ(down.size(), 101u) << "1..100, then done";
      for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(down[i].code, i + 1);
    }
  }
  EXPECT_EQ(control("handles"), "0") << "every handle ended with its transfer";
  // The uploads made File objects.
  AMirror* files = session->mirrorOf<File>();
  ASSERT_TRUE(files);
  // File objects reach the mirror through the loop, so the test waits for them. Six is one for
  // each size uploaded above.
  ASSERT_TRUE(loop->run([&] { return files->isSynced() && files->size() >= 6; }));
}

TEST_F(PeerDataTest, AFailedDownloadLeavesNoPartialFileAndNoHandle) {
  connected();
  std::string big = data / "files/big.bin";
  std::system(("mkdir -p '" + data.path() + "/files'").c_str());
  writeFile(big, patternBytes(100000));
  struct Case {
    const char* fault;
    const char* text;  // the reported failure contains it
  };
  const Case cases[] = {{"read=3", ""}, {"open", ""}, {"forget=2", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The fault of the round before is cleared first, so each case runs with its own fault alone.
    control("file-fault none");
    control(std::string("file-fault ") + c.fault);
    std::string target = local / (std::string("failed-") + c.fault);
    std::vector<Report> r = transfer(target, "data/files/big.bin", true);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back().code, ZibFileTrans::FAILED);
    EXPECT_NE(r.back().text.find(c.text), std::string::npos);
    EXPECT_FALSE(fileExists(target));
    // Gives the end of the transfer time to reach the server before its handles are counted.
    loop->idle(50);
    EXPECT_EQ(control("handles"), "0");
  }
  control("file-fault none");
  // A name that would leave the data directory is refused.
  std::vector<Report> r = transfer(local / "escape", "data/../../etc/passwd", true);
  EXPECT_EQ(r.back().code, ZibFileTrans::FAILED);
  EXPECT_FALSE(fileExists(local / "escape"));
  // An upload refused at the open keeps its local file.
  control("file-fault open");
  writeFile(local / "keep", "keep me");
  // The open fault is still set, so this upload fails. A failed download deletes its local file
  // because that is only a partial copy; here the local file is the source and must survive.
  r = transfer(local / "keep", "data/files/keep", false);
  EXPECT_EQ(r.back().code, ZibFileTrans::FAILED);
  EXPECT_EQ(readFile(local / "keep"), "keep me");
}

TEST_F(PeerDataTest, AReleasedDownloadSendsCloseAndDeletesItsPartialFile) {
  connected();
  std::system(("mkdir -p '" + data.path() + "/files'").c_str());
  writeFile(data / "files/stall.bin", patternBytes(50000));
  control("file-fault stall");
  std::string target = local / "stalled";
  std::vector<Report> reports;
  Ptr<ZibFileTrans> t(new ZibFileTrans(session->getMessenger(), clientPathOf(target), string("data/files/stall.bin"), true,
                                       ZibFileTrans::Progress([&](const string& s, int32_t code) {
                                         reports.push_back({text(s), code});
                                       }),
                                       vector<uint32_t>()));
  // At 98 percent only about 1000 of the 50000 bytes are outstanding, so the transfer is waiting
  // for its end and has a partial file on disk.
  ASSERT_TRUE(loop->run([&] { return !reports.empty() && reports.back().code >= 98; }));
  loop->idle(100);
  EXPECT_EQ(control("handles"), "1") << "the last chunk never comes";
  EXPECT_TRUE(fileExists(target));
  // Releasing the transfer deletes the partial file at once, without a turn of the loop. The close
  // message still has to travel, so the handle count is awaited below.
  t = nullptr;
  EXPECT_FALSE(fileExists(target));
  ASSERT_TRUE(loop->run([&] { return peer.control("handles") == "ok 0"; }, 5000)) << "command 5 closed it";
}

TEST_F(PeerDataTest, ASizeThatIsTooSmallStopsAt100) {
  connected();
  std::system(("mkdir -p '" + data.path() + "/files'").c_str());
  writeFile(data / "files/more.bin", patternBytes(30000));
  // The server announces 1000 bytes for a file of 30000.
  control("file-fault size=1000");
  std::vector<Report> r = transfer(local / "more", "data/files/more.bin", true);
  // The first chunk already reaches the announced size, so 100 is reported. Later chunks would
  // come to as much as 3000 percent; they add no report but are still written, which the file
  // comparison below shows.
  EXPECT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].code, 100);
  EXPECT_EQ(r.back().code, ZibFileTrans::DONE);
  EXPECT_TRUE(sameFiles(data / "files/more.bin", local / "more"));
}

// ---- the file cache --------------------------------------------------------------------------------

TEST_F(PeerDataTest, TheFontCacheBecomesHotAndFollowsChangedFiles) {
  connected();
  // Uploads under files/ make File objects; the extension gives the kind.
  std::string a = local / "a.ttf", b = local / "b.ttf", img = local / "c.png";
  writeFile(a, patternBytes(9000, 1));
  writeFile(b, patternBytes(100, 2));
  writeFile(img, patternBytes(10, 3));
  for (const std::string& f : {a, b, img})
    expectProgressThenDone(transfer(f, "data/files/fonts/" + f.substr(f.rfind('/') + 1), false));
  AMirror* files = session->mirrorOf<File>();
  ASSERT_TRUE(loop->run([&] { return files->isSynced() && files->size() == 3; }));
  // The server assigns the ids, so they are looked up by name. Zero means not found.
  uint32_t idA = 0, idB = 0;
  for (BaseObject* o = files->next(nullptr); o; o = files->next(o)) {
    if (o->name == "a.ttf") idA = o->getId();
    if (o->name == "b.ttf") idB = o->getId();
  }
  ASSERT_TRUE(idA && idB);

  // Capturing starts before the cache is created, so the log holds the cache's whole life and
  // "hot" can be checked for repeats at the end.
  StreamCapture log(cout);
  Ptr<FileCache> fonts(new FileCache(session, FILE_KIND_FONT));
  int calls = 0;
  // The returned reference is kept for the whole test, because the calls are counted again after
  // b.ttf has changed.
  Ptr<IBase> ready(fonts->whenReady([&] { ++calls; }));
  // A second reader of a file that is downloading shares the download.
  FileOperator* op = session->fileOperator();
  ASSERT_TRUE(op);
  std::string shared;
  // The cache has asked for a.ttf already, so this read joins that download. Both must end with
  // the same path, which is compared once the cache is hot.
  Ptr<IBase> reader(op->read(idA, [&](string p) { shared = text(p); }));
  EXPECT_TRUE(op->isDownloading(idA));
  ASSERT_TRUE(loop->run([&] { return fonts->isHot(); }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fonts->getPaths().size(), 2u) << "fonts only";
  ASSERT_TRUE(fonts->getPaths().contains(idA));
  EXPECT_EQ(shared, text(fonts->getPaths().find(idA)->value));
  EXPECT_TRUE(sameFiles(a, unixPathOf(fonts->getPaths().find(idA)->value)));
  EXPECT_TRUE(sameFiles(b, unixPathOf(fonts->getPaths().find(idB)->value)));
  EXPECT_EQ(fonts->readCount(), 0u);

  // A new version of b.ttf: the File object changes, the copy goes and the new one comes.
  std::string oldCopy = unixPathOf(fonts->getPaths().find(idB)->value);
  writeFile(b, patternBytes(7000, 9));
  expectProgressThenDone(transfer(b, "data/files/fonts/b.ttf", false));
  // While the new version is downloading the id may have no entry, so the lookup must succeed
  // before its path is compared. The new copy is stored under another path than the old one.
  ASSERT_TRUE(loop->run([&] {
    auto it = fonts->getPaths().find(idB);
    return it != fonts->getPaths().end() && unixPathOf(it->value) != oldCopy;
  }));
  EXPECT_FALSE(fileExists(oldCopy));
  EXPECT_TRUE(sameFiles(b, unixPathOf(fonts->getPaths().find(idB)->value)));
  // One call came when the cache became hot, one when the old copy was dropped and one when the
  // new copy was stored, which makes at least 3.
  EXPECT_GE(calls, 3) << "forgotten, then stored";
  std::string lines = log.text();
  // The first and the last place of the line are the same, so it was not printed a second time.
  EXPECT_EQ(lines.find("FileCache(12): hot"), lines.rfind("FileCache(12): hot")) << "hot once";
  EXPECT_NE(lines.find("FileOperator: delete from cache: "), std::string::npos);
}

// ---- streamed tables -------------------------------------------------------------------------------

struct OutageRecord {
  // The order is that of an outage line in a seed file and of the arguments of db-add. Service and
  // time together identify a row.
  uint32_t service, device, third, time, status, value;
};

// Writes a seed file of outages and returns its path.
std::string outageSeed(const ScratchDirectory& dir, const std::vector<OutageRecord>& rows) {
  std::string path = dir / "outages.seed";
  // The stream closes when the function returns, so the file is complete before a server is
  // started with it.
  std::ofstream out(path);
  for (const OutageRecord& o : rows)
    out << "outage " << o.service << " " << o.device << " " << o.third << " " << o.time << " " << o.status << " " << o.value
        << "\n";
  return path;
}

TEST_F(PeerDataTest, FiveThousandOutagesInTwoBatchesWithPushesBetween) {
  // A fixed seed gives the same rows in each run, so a failure can be repeated.
  std::mt19937 rng(5000);
  std::map<std::pair<uint32_t, uint32_t>, OutageRecord> model;  // by (service, time)
  std::vector<OutageRecord> rows;
  while (rows.size() < 5000) {
    // Services are 1 to 40 and times 1000000 to 1099999, so the row added later with service 41
    // and time 2000000 cannot collide with one of these.
    OutageRecord o{1 + (uint32_t)rng() % 40, 1 + (uint32_t)rng() % 15, (uint32_t)rng() % 4, 1000000 + (uint32_t)rng() % 100000,
                   (uint32_t)rng() % 2, (uint32_t)rng() % 5000};
    // A key that was drawn before is skipped, since a second row with the same service and time
    // would replace the first and leave fewer than 5000.
    if (model.count({o.service, o.time})) continue;
    model[{o.service, o.time}] = o;
    rows.push_back(o);
  }
  connected({"--seed-file", outageSeed(local, rows)});
  EXPECT_EQ(control("db-count 18"), "5000");
  // The first batch is held, so that the server's changes come between the two batches.
  control("rule 103,18 getall hold count=1");
  Ptr<OutageCollection> outages(new OutageCollection(OutageCollection::BY_TIME, 0));
  uint32_t adds = 0, resets = 0;
  // Subscribed before the mirror exists, so a reset during the first load would be counted too.
  Ptr<IBase> sub(outages->subscribe(EnumCallback([&](uint32_t code, void*) {
    adds += code == ENUM_ADDED;
    resets += code == ENUM_RESET;
  })));
  Ptr<DBMirror> mirror(new DBMirror(session, 18, outages));
  ASSERT_TRUE(loop->run([&] { return peer.control("held") == "ok 1"; }));
  // Pushes while the fetch is outstanding: queued by the mirror, replayed before `loaded`.
  OutageRecord fresh{41, 2, 0, 2000000, 1, 9};
  control("db-add 18 41 2 0 2000000 1 9");
  model[{fresh.service, fresh.time}] = fresh;
  // The status is flipped and the value lies above the seed's range of 0 to 4999, so both fields
  // surely differ from the old row.
  OutageRecord changed = rows[10];
  changed.status = 1 - changed.status;
  changed.value = 123456;
  control("db-set 18 " + std::to_string(changed.service) + " " + std::to_string(changed.device) + " " +
          std::to_string(changed.third) + " " + std::to_string(changed.time) + " " + std::to_string(changed.status) + " 123456");
  model[{changed.service, changed.time}] = changed;
  // A removal names only the key. Row 20 is not the row changed above, so the three pushes touch
  // three different rows.
  control("db-remove 18 " + std::to_string(rows[20].service) + " " + std::to_string(rows[20].time));
  model.erase({rows[20].service, rows[20].time});
  // Lets the pushes arrive while the first batch is still held. All three must then wait in the
  // queue, because the rows they apply to may not have been loaded yet.
  loop->idle(100);
  EXPECT_EQ(mirror->queuedPushes(), 3u);
  control("release");
  ASSERT_TRUE(loop->run([&] { return !mirror->isFetching(); }, 20000));
  // The batches add up to 5001 records, while the model has 5000 rows after one addition and one
  // removal. The rows therefore have to be matched by key and not just appended.
  EXPECT_EQ(control("db-fetches 18"), "2") << "2560 + 2441 records";
  EXPECT_EQ(resets, 0u);
  // The rows against the model.
  ASSERT_EQ(outages->size(), model.size());
  std::map<std::pair<uint32_t, uint32_t>, OutageRecord> seen;
  for (BaseObject* o = outages->next(nullptr); o; o = outages->next(o)) {
    OutageRow* r = static_cast<OutageRow*>(o);
    seen[{r->serviceId, r->time}] = {r->serviceId, r->deviceId, r->thirdId, r->time, r->status, r->value};
  }
  // The map keeps one entry per key, so a row held twice by the collection would make seen smaller
  // than the collection.
  ASSERT_EQ(seen.size(), model.size()) << "no (service, time) twice";
  for (auto& m : model) {
    auto s = seen.find(m.first);
    ASSERT_NE(s, seen.end());
    EXPECT_EQ(s->second.device, m.second.device);
    EXPECT_EQ(s->second.third, m.second.third);
    EXPECT_EQ(s->second.status, m.second.status);
    EXPECT_EQ(s->second.value, m.second.value);
  }
  // Live pushes change the rows at once.
  control("db-remove 18 41 2000000");
  // The model still contains the removed row, hence the 1 subtracted here.
  ASSERT_TRUE(loop->run([&] { return outages->size() == model.size() - 1; }));
  EXPECT_TRUE(outages->loadError().empty());
  // The collection of one service gets that service's rows only.
  Ptr<OutageCollection> one(new OutageCollection(OutageCollection::BY_SERVICE, rows[0].service));
  Ptr<DBMirror> oneMirror(new DBMirror(session, 18, one));
  ASSERT_TRUE(loop->run([&] { return !oneMirror->isFetching(); }));
  size_t expected = 0;
  // Leaves out the row of service 41, which was removed from the server but not from the model.
  for (auto& m : model) expected += m.first.first == rows[0].service && m.first != std::make_pair(41u, 2000000u);
  EXPECT_EQ(one->size(), expected);
}

TEST_F(PeerDataTest, AnErrorReplyToAFetchIsReportedAsAFailure) {
  connected();
  control("rule 103,18 getall error 0xfe0006 disk full count=1");
  Ptr<OutageCollection> outages(new OutageCollection(OutageCollection::BY_TIME, 0));
  // The capture must be in place before the mirror is created, because the mirror starts fetching
  // by itself.
  StreamCapture log(cout);
  Ptr<DBMirror> mirror(new DBMirror(session, 18, outages));
  // A failed fetch ends the fetching state just as a successful one does; the difference shows in
  // loadError().
  ASSERT_TRUE(loop->run([&] { return !mirror->isFetching(); }));
  EXPECT_NE(text(outages->loadError()).find("disk full"), std::string::npos) << text(outages->loadError());
  EXPECT_NE(log.text().find("DBMirror(18 byTime): fetch failed: "), std::string::npos);
}

// The values of one data source, as the chart data keeps them.
class SourceValues : public SortedIndex {
public:
  explicit SourceValues(uint32_t source) : source(source) {}
  string getName() override { return string("bySourceID"); }
  // The second value is 2^32, one more than the largest 32-bit time, so no time is cut off.
  vector<uint64_t> getSubscribeFilter() override { return vector<uint64_t>{source, 0x100000000ull}; }
  // After the last record of the batch so far (its time is the key's low half).
  vector<uint64_t> getFetchFilter() override {
    const RegionBuffer& b = batchRecords();
    // A record takes 16 bytes. Without a complete one nothing has been fetched yet, so the fetch
    // starts at the same open bound as the subscription.
    if (b.size() < 16) return vector<uint64_t>{source, 0x100000000ull};
    // Reads the key of the last record, which begins 16 bytes before the end, and keeps its time.
    // After 3840 records of the test below, the last time is 2000000 - 7 * 3839 = 1973127, so the
    // next filter is {3, 1973127}.
    return vector<uint64_t>{source, readBE64(b.data() + b.size() - 16) & 0xFFFFFFFFu};
  }
  uint32_t source;
};

TEST_F(PeerDataTest, ChartValuesWithAResetDuringTheFetch) {
  std::string path = local / "values.seed";
  std::vector<std::pair<uint64_t, double>> model;  // newest first
  {
    std::ofstream out(path);
    for (uint32_t i = 0; i < 5000; ++i) {
      // Times fall by 7 from record to record, so the file is written newest first, the order the
      // model and the live records are compared in.
      uint32_t time = 2000000 - 7 * i;
      // Multiples of 0.25 up to 1249.75 are exact in binary and fit the six digits the stream
      // prints, so the values can be compared for equality after the trip through text.
      double v = i % 3 ? i * 0.25 : (double)i;
      out << "chart 69 3 " << time << " " << v << "\n";
      model.push_back({(3ull << 32) | time, v});
    }
    out << "chart 69 4 2000000 1\n";  // another source
  }
  connected({"--seed-file", path});
  control("db-reset-on-fetch 69 1");
  Ptr<SourceValues> values(new SourceValues(3));
  std::vector<uint32_t> codes;
  struct Listener : EventListener {
    std::vector<uint32_t>* codes;
    void onEvent(IEvent* e) override { codes->push_back(static_cast<SortedIndexEvent*>(e)->code); }
  };
  Ptr<Listener> listener(new Listener);
  listener->codes = &codes;
  // Listening begins before the mirror is created, so the load event cannot be missed.
  Ptr<IBase> sub(subscribe(values->getDependee(), listener));
  Ptr<DBMirror> mirror(new DBMirror(session, 69, values));
  ASSERT_TRUE(loop->run([&] { return std::count(codes.begin(), codes.end(), SortedIndex::EVENT_LOADED) == 1; }, 20000));
  loop->idle(100);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), SortedIndex::EVENT_LOADED), 1) << "one complete load";
  EXPECT_EQ(control("db-fetches 69"), "3") << "the withdrawn fetch, then 3840 + 1160";
  // Decodes the live records: 8 bytes of key, then 8 bytes holding the bits of a double, both with
  // the highest byte first. The memcpy turns the bits into the number without converting them.
  auto live = [&] {
    std::vector<std::pair<uint64_t, double>> out;
    const RegionBuffer& l = values->liveRecords();
    for (uint32_t i = 0; i < l.size(); i += 16) {
      uint64_t bits = readBE64(l.data() + i + 8);
      double v;
      memcpy(&v, &bits, 8);
      out.push_back({readBE64(l.data() + i), v});
    }
    return out;
  };
  ASSERT_EQ(values->size(), 5000u);
  // Compares order as well as content, so records of an abandoned first attempt or from a wrong
  // position would show.
  EXPECT_EQ(live(), model);
  // Live pushes: a new newest value, a change and a removal.
  codes.clear();
  control("db-add 69 3 2000001 42");
  control("db-set 69 3 1999993 -1.5");
  control("db-remove 69 3 1999986");
  control("db-add 69 4 2000002 7");  // another source's: not pushed to this subscription
  ASSERT_TRUE(loop->run([&] { return codes.size() >= 3; }));
  // Leaves time for an event from the value of source 4, which would make a fourth code.
  loop->idle(100);
  EXPECT_EQ(codes, (std::vector<uint32_t>{SortedIndex::EVENT_ADDED, SortedIndex::EVENT_CHANGED, SortedIndex::EVENT_REMOVED}));
  // With the new value in front, the model begins 2000001, 2000000, 1999993, 1999986. The changed
  // value is therefore at index 2 and the removed one at index 3.
  model.insert(model.begin(), {(3ull << 32) | 2000001, 42});
  model[2].second = -1.5;  // 1999993 is the second value of the seed
  model.erase(model.begin() + 3);
  EXPECT_EQ(live(), model);
}

}  // namespace

}  // namespace session_data_peer_test
