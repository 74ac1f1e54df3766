// The streamed table mirror over an in-process connection: batches and their continuation,
// pushes queued during a fetch and replayed before `loaded`, resets, errors, and the
// subscription's life.
#include "client/session/db_mirror.h"
#include "common/dbindex.h"
#include "tests/client/session_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

// A consumer that writes down every call.
class RecordingConsumer : public IDBConsumer {
public:
  // Tests compare the whole list, which checks the order and the number of calls together.
  std::vector<std::string> calls;
  // Differs from the subscribe filter so that a mix-up of the two would show, and tests may change
  // it between fetches.
  std::vector<uint64_t> fetchFilter{1, 2};
  string getName() override { return string("byTime"); }
  vector<uint64_t> getSubscribeFilter() override { return vector<uint64_t>{9, 8}; }
  vector<uint64_t> getFetchFilter() override { return vector<uint64_t>(fetchFilter.data(), fetchFilter.data() + fetchFilter.size()); }
  uint32_t getRecordSize() override { return 24; }
  void reset() override { calls.push_back("reset"); }
  // Keeps only the record count: 61440 bytes become "load 2560". The push calls below keep their
  // raw payload instead.
  void load(const uint8_t* d, uint32_t n) override { calls.push_back("load " + std::to_string(n / 24)); }
  void insert(const uint8_t* d, uint32_t n) override { calls.push_back("insert " + std::string((const char*)d, n)); }
  void update(const uint8_t* d, uint32_t n) override { calls.push_back("update " + std::string((const char*)d, n)); }
  void remove(const uint8_t* d, uint32_t n) override { calls.push_back("remove " + std::string((const char*)d, n)); }
  void loaded() override { calls.push_back("loaded"); }
  void failed(const string& text) override { calls.push_back("failed " + clienttest::text(text)); }
};

// Builds one 24-byte record with the service big-endian at offset 0, the time big-endian at offset
// 12 and zeros elsewhere.
std::string outage(uint32_t service, uint32_t time) {
  uint8_t r[24] = {};
  writeBE32(r, service);
  writeBE32(r + 12, time);
  return std::string((const char*)r, 24);
}

class DBMirrorTest : public SessionTest {
protected:
  Ptr<RecordingConsumer> consumer{new RecordingConsumer};
  void SetUp() override { connect(); }
  // The second path element is the table number given to the mirror, so this finds only fetches of
  // mirrors built with 18.
  nv::message lastFetch() { return connection->lastToPath(vector<uint32_t>{103, 18}, nv::CMD_GETALL); }
  // A batch reply with n records (generated when records is empty).
  void answerBatch(const nv::message& request, uint32_t n, std::string records = std::string()) {
    // Times fall by one per record, so 2560 records run from 100000 down to 97441. Each call
    // starts again at 100000, and n = 0 leaves the payload empty.
    if (records.empty())
      for (uint32_t i = 0; i < n; ++i) records += outage(1, 100000 - i);
    nv::message r = replyTo(request);
    r.setRaw(DB_RECORDS, nv::bytes((const uint8_t*)records.data(), (const uint8_t*)records.data() + records.size()));
    r.setU32(DB_RECORD_COUNT, n);
    connection->deliver(r);
  }
  // Addressed to the mirror's own handler rather than built as a reply to a request. Without a
  // payload the records field is left out, as for a reset.
  void push(DBMirror* m, uint32_t command, const std::string& payload = std::string()) {
    nv::message p;
    p.setU32Array(nv::SYS_TO, vector<uint32_t>{m->handlerId()});
    p.setU32(nv::SYS_CMD, command);
    if (!payload.empty()) p.setRaw(DB_RECORDS, nv::bytes((const uint8_t*)payload.data(), (const uint8_t*)payload.data() + payload.size()));
    connection->deliver(p);
  }
  // Counts every fetch sent so far, withdrawn ones included, so the expected numbers grow through
  // a test.
  size_t fetches() {
    size_t n = 0;
    for (auto& m : connection->sent)
      if (m.getU32Array(nv::SYS_TO) == vector<uint32_t>{103, 18} && m.getU32(nv::SYS_CMD, 0) == nv::CMD_GETALL) ++n;
    return n;
  }
};

TEST_F(DBMirrorTest, SubscribesAndFetchesWithTheConsumersNameAndFilters) {
  // Construction alone sends both the subscription and the first fetch; no further call starts the
  // mirror.
  Ptr<DBMirror> m(new DBMirror(session, 18, consumer));
  nv::message sub = connection->lastToPath(vector<uint32_t>{103, 18}, nv::CMD_SUBSCRIBE);
  EXPECT_EQ(sub.getU32Array(nv::SYS_FROM), vector<uint32_t>{m->handlerId()});
  EXPECT_EQ(text(sub.getString(DB_INDEX_NAME)), "byTime");
  EXPECT_EQ(sub.getU64Array(DB_FILTER), (vector<uint64_t>{9, 8}));
  EXPECT_FALSE(sub.getBool(nv::SYS_REPLYEXP)) << "no reply awaited";
  nv::message fetch = lastFetch();
  EXPECT_EQ(text(fetch.getString(DB_INDEX_NAME)), "byTime");
  EXPECT_EQ(fetch.getU64Array(DB_FILTER), (vector<uint64_t>{1, 2}));
  EXPECT_TRUE(fetch.getBool(nv::SYS_REPLYEXP));
  EXPECT_TRUE(m->isFetching());
  EXPECT_EQ(text(m->logPrefix()), "DBMirror(18 byTime): ");
}

TEST_F(DBMirrorTest, FiveThousandOutagesComeInTwoBatchesWithTheFilterAfterTheFirst) {
  Ptr<OutageCollection> rows(new OutageCollection(OutageCollection::BY_SERVICE, 1));
  Ptr<DBMirror> m(new DBMirror(session, 18, rows));
  answerBatch(lastFetch(), 2560);
  EXPECT_EQ(fetches(), 2u);
  // The continuation filter is taken from the last record of the batch: service 1 and time 100000
  // - 2559 = 97441.
  EXPECT_EQ(lastFetch().getU64Array(DB_FILTER), (vector<uint64_t>{1, 100000 - 2559}));
  answerBatch(lastFetch(), 2440);
  // 2440 records are fewer than a full batch of 2560, so no third fetch goes out and the total is
  // 2560 + 2440 = 5000.
  EXPECT_EQ(fetches(), 2u);
  EXPECT_EQ(rows->size(), 5000u);
  EXPECT_FALSE(m->isFetching());
}

TEST_F(DBMirrorTest, ExactlyOneFullBatchNeedsAnEmptySecondReply) {
  Ptr<DBMirror> m(new DBMirror(session, 18, consumer));
  answerBatch(lastFetch(), 2560);
  EXPECT_EQ(consumer->calls, (std::vector<std::string>{"load 2560"}));
  // A full batch can't tell whether more rows follow, so the mirror asks again. The empty answer
  // still passes through load before loaded ends the fetch.
  answerBatch(lastFetch(), 0);
  EXPECT_EQ(consumer->calls, (std::vector<std::string>{"load 2560", "load 0", "loaded"}));
}

TEST_F(DBMirrorTest, PushesDuringTheFetchComeAfterTheLastBatchInArrivalOrder) {
  Ptr<DBMirror> m(new DBMirror(session, 18, consumer));
  nv::message first = lastFetch();
  push(m, nv::CMD_ADDOBJ, "a");
  answerBatch(first, 2560);
  push(m, nv::CMD_REMOVEOBJ, "b");
  push(m, 0x12345, "odd");
  push(m, nv::CMD_SETOBJ, "c");
  // The unknown command is queued like the others and is dropped only at replay, where it leads to
  // no consumer call.
  EXPECT_EQ(m->queuedPushes(), 4u);
  answerBatch(lastFetch(), 3);
  // "a" arrived before the first batch, yet it is replayed after the second one: a replay between
  // batches would put changes ahead of rows still to be loaded.
  EXPECT_EQ(consumer->calls,
            (std::vector<std::string>{"load 2560", "load 3", "insert a", "remove b", "update c", "loaded"}));
  EXPECT_EQ(m->queuedPushes(), 0u);
  // Live: straight to the consumer; an unknown command is ignored.
  consumer->calls.clear();
  push(m, 0x12345, "odd");
  push(m, nv::CMD_ADDOBJ, "d");
  EXPECT_EQ(consumer->calls, (std::vector<std::string>{"insert d"}));
}

TEST_F(DBMirrorTest, AResetDuringAFetchDropsTheQueueAndTheOutstandingFetch) {
  Ptr<DBMirror> m(new DBMirror(session, 18, consumer));
  nv::message first = lastFetch();
  push(m, nv::CMD_ADDOBJ, "lost");
  // Changed after the first fetch went out, so seeing 5, 6 below proves that the mirror asks the
  // consumer again on a reset.
  consumer->fetchFilter = {5, 6};
  push(m, DB_CMD_RESET);
  // The reset isn't queued behind "lost" but acts at once, even with a fetch outstanding.
  EXPECT_EQ(consumer->calls, (std::vector<std::string>{"reset"}));
  EXPECT_EQ(fetches(), 2u);
  EXPECT_EQ(lastFetch().getU64Array(DB_FILTER), (vector<uint64_t>{5, 6}));
  // The reply to the withdrawn fetch reaches nobody.
  answerBatch(first, 7);
  EXPECT_EQ(consumer->calls, (std::vector<std::string>{"reset"}));
  answerBatch(lastFetch(), 2);
  EXPECT_EQ(consumer->calls, (std::vector<std::string>{"reset", "load 2", "loaded"}));
  // A reset when live fetches again too.
  push(m, DB_CMD_RESET);
  EXPECT_EQ(fetches(), 3u);
  EXPECT_TRUE(m->isFetching());
}

TEST_F(DBMirrorTest, AnErrorReplyIsAFailureNotALoad) {
  Ptr<DBMirror> m(new DBMirror(session, 18, consumer));
  answerBatch(lastFetch(), 2560);
  push(m, nv::CMD_ADDOBJ, "queued");
  // The capture has to begin before the delivery, because the failure is logged while the reply is
  // handled.
  StreamCapture log(cout);
  connection->deliver(errorTo(lastFetch(), nv::ERROR_FAILED, "table gone"));
  // The two calls are the first batch's load and the failure. The queued insert is discarded
  // rather than replayed, and loaded is not called.
  ASSERT_EQ(consumer->calls.size(), 2u);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(consumer->calls[1].rfind("failed ", 0), 0u);
  EXPECT_NE(consumer->calls[1].find("table gone"), std::string::npos);
  EXPECT_NE(log.text().find("DBMirror(18 byTime): fetch failed: "), std::string::npos) << log.text();
  EXPECT_EQ(m->queuedPushes(), 0u);
  EXPECT_FALSE(m->isFetching());
}

TEST_F(DBMirrorTest, DestructionUnsubscribesWithTheSameNameAndFilter) {
  Ptr<DBMirror> m(new DBMirror(session, 18, consumer));
  // Read while the mirror still exists; the unsubscribe message is compared with it afterwards.
  uint32_t handler = m->handlerId();
  nv::message first = lastFetch();
  m = nullptr;
  nv::message unsub = connection->lastToPath(vector<uint32_t>{103, 18}, nv::CMD_UNSUBSCRIBE);
  EXPECT_EQ(unsub.getU32Array(nv::SYS_FROM), vector<uint32_t>{handler});
  EXPECT_EQ(text(unsub.getString(DB_INDEX_NAME)), "byTime");
  EXPECT_EQ(unsub.getU64Array(DB_FILTER), (vector<uint64_t>{9, 8}));
  // Neither the push handler nor the one awaiting the fetch reply may stay registered, or a late
  // message could reach a destroyed mirror.
  EXPECT_EQ(session->getMessenger()->handlerCount(), 0u);
  answerBatch(first, 1);
  EXPECT_TRUE(consumer->calls.empty()) << "the fetch was withdrawn";
  // The one reference left is the fixture's own, so the mirror has released its hold on the
  // consumer.
  EXPECT_EQ(consumer->refCount(), 1u);
}

// Uses no fixture, so connect() never runs. The constructor then logs the lack of a connection
// instead of fetching, and neither it nor the destruction calls the consumer, not even with
// failed.
TEST(DBMirrorWithoutConnection, StaysIdle) {
  Ptr<Session> session(new Session);
  Ptr<RecordingConsumer> consumer(new RecordingConsumer);
  StreamCapture log(cout);
  Ptr<DBMirror> m(new DBMirror(session, 69, consumer));
  EXPECT_FALSE(m->isFetching());
  EXPECT_NE(log.text().find("DBMirror(69 byTime): no connection"), std::string::npos) << log.text();
  m = nullptr;
  EXPECT_TRUE(consumer->calls.empty());
}

}  // namespace
