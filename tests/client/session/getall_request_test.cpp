// Paged reads, the upgrade command and a router's neighbour mirror over an in-process
// connection.
#include "client/session/getall_request.h"
#include "client/session/session_requests.h"
#include "tests/client/session_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

// Drives paged reads through a real messenger over a fake connection that stands in for the
// network. A test starts a request, takes the message it sent from the end of connection->sent,
// builds a page or an error from that message and hands it back with deliver. Two callbacks
// collect what comes out, record ids in objects and end messages in completions, so a test can
// check both the traffic and the results. The later tests use a whole session instead and look at
// the messages that its upgrade command and neighbour mirror send.
class GetallTest : public ::testing::Test {
protected:
  // Members are built in the order they stand here, so the timers are in place before the
  // messenger is made.
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> messenger{new ZibMsng(connection)};
  // Ids in order of arrival, over all pages and both paths of a read; nothing clears it between
  // reads.
  std::vector<uint32_t> objects;
  std::vector<nv::message> completions;

  // The request sends its first page from its constructor, so a test can look at sent.back() right
  // after this call. Both callbacks hold this fixture, and the caller takes the raw pointer into a
  // Ptr whose release ends the read. The 5 is the filter that the first test finds in the message.
  GetallRequest* start(vector<uint32_t> path, vector<uint32_t> fallback) {
    return new GetallRequest(
        messenger, [this](nv::message& o) { objects.push_back(o.getU32(nv::STD_ID, 0)); }, path, fallback, 5,
        [this](nv::message& done) { completions.push_back(done); });
  }
};

TEST_F(GetallTest, ReadsEveryPageAndCompletesWithFinished) {
  Ptr<GetallRequest> r(start(vector<uint32_t>{103, 15}, vector<uint32_t>{103, 15}));
  nv::message first = connection->sent.back();
  EXPECT_EQ(first.getU32Array(nv::SYS_TO), (vector<uint32_t>{103, 15}));
  EXPECT_EQ(first.getU32(nv::SYS_CMD, 0), nv::CMD_GETALL);
  EXPECT_EQ(first.getU32(nv::STD_GETALLNO, 0), 100u);
  EXPECT_FALSE(first.hasU32(nv::STD_GETALLID)) << "no cookie on the first page";
  EXPECT_EQ(first.getU32(nv::STD_FILTER, 0), 5u);
  // The 77 is the cookie for the next page: it has to come back in the second request, and its
  // presence keeps the read open.
  connection->deliver(page(first, {record(1, "a"), record(2, "b")}, 77));
  nv::message second = connection->sent.back();
  EXPECT_EQ(second.getU32(nv::STD_GETALLID, 0), 77u);
  EXPECT_TRUE(completions.empty());
  // Without a cookie this page is the last, so the completion comes now and not after the first
  // page.
  connection->deliver(page(second, {record(3, "c")}));
  EXPECT_EQ(objects, (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(completions[0].getBool(nv::STD_FINISHED));
  EXPECT_FALSE(completions[0].isError());
  EXPECT_FALSE(r->isPending());
}

TEST_F(GetallTest, ABrokenPathIsReadAgainOnTheFallback) {
  // Has to be in place before the error is delivered, as the log line is written while the request
  // switches paths.
  StreamCapture log(cout);
  Ptr<GetallRequest> r(start(vector<uint32_t>{103, 78, 5, 10, 1}, vector<uint32_t>{103, 79, 10, 1}));
  // The cookie 2 belongs to the first path. It is handed out before the error so that the test can
  // show it is dropped when the fallback starts over.
  connection->deliver(page(connection->sent.back(), {record(1, "lost")}, 2));
  connection->deliver(errorTo(connection->sent.back(), nv::ERROR_BRKPATH));
  nv::message again = connection->sent.back();
  EXPECT_EQ(again.getU32Array(nv::SYS_TO), (vector<uint32_t>{103, 79, 10, 1}));
  EXPECT_FALSE(again.hasU32(nv::STD_GETALLID)) << "from the first page";
  EXPECT_NE(log.text().find("getall [103, 78, 5, 10, 1]: "), std::string::npos) << log.text();
  connection->deliver(page(again, {record(9, "x")}));
  // Record 1 came in before the path broke and is not taken back, so a receiver can see records of
  // both paths in one read.
  EXPECT_EQ(objects, (std::vector<uint32_t>{1, 9}));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(completions[0].getBool(nv::STD_FINISHED));
}

TEST_F(GetallTest, ErrorsEndTheRead) {
  // Each row gives one reason not to switch: in the first the fallback equals the path, in the
  // second there is another path but the error is not a broken one.
  struct Case {
    const char* name;
    vector<uint32_t> path, fallback;
    uint32_t code;
  };
  const Case cases[] = {
      {"broken path without another", {103, 15}, {103, 15}, nv::ERROR_BRKPATH},
      {"other error", {103, 15}, {103, 16}, nv::ERROR_FAILED},
  };
  for (const Case& c : cases) {
    // All rows share the fixture, so without this the count of 1 below would fail from the second
    // row on.
    completions.clear();
    Ptr<GetallRequest> r(start(c.path, c.fallback));
    connection->deliver(errorTo(connection->sent.back(), c.code, "why"));
    ASSERT_EQ(completions.size(), 1u) << c.name;
    uint32_t code = 0;
    EXPECT_TRUE(completions[0].isError(&code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
  // A broken fallback after a switch ends it too.
  completions.clear();
  Ptr<GetallRequest> r(start(vector<uint32_t>{1}, vector<uint32_t>{2}));
  // The first error moves the read from {1} to {2} without a completion; the second answers the
  // request sent to {2} and ends it, which leaves one completion in all.
  connection->deliver(errorTo(connection->sent.back(), nv::ERROR_BRKPATH));
  connection->deliver(errorTo(connection->sent.back(), nv::ERROR_BRKPATH));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(completions[0].isError());
}

TEST_F(GetallTest, ReleasingItWithdrawsThePage) {
  Ptr<GetallRequest> r(start(vector<uint32_t>{103, 15}, vector<uint32_t>{103, 15}));
  // Copied before the release, so that a late answer can still be built from it.
  nv::message first = connection->sent.back();
  r = nullptr;
  connection->deliver(page(first, {record(1, "a")}));
  EXPECT_TRUE(objects.empty());
  EXPECT_TRUE(completions.empty());
}

// ---- the upgrade command and the neighbour mirror --------------------------------------------

class SessionRequestsTest : public SessionTest {
protected:
  // The read of the configuration is answered by hand before list 6 gets the versions 40 and 41
  // that the commands below refer to.
  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(6, "Version")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    loadList(6, {record(40, "6.49.2"), record(41, "7.1")});
  }
};

TEST_F(SessionRequestsTest, UpgradeSendsTheVersionsName) {
  // Setting up has already sent messages, so the tests compare with this count instead of with
  // zero.
  size_t before = connection->sent.size();
  EXPECT_TRUE(sendVersionCommand(session, 5, 41, true));
  ASSERT_EQ(connection->sent.size(), before + 1);
  nv::message m = connection->sent.back();
  EXPECT_EQ(m.getU32(nv::SYS_CMD, 0), 8u);
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), (vector<uint32_t>{103, 15}));
  EXPECT_EQ(m.getU32(nv::STD_ID, 0), 5u);
  EXPECT_EQ(text(m.getString(0x100405)), "7.1");
  EXPECT_TRUE(m.getBool(0x100404));
  EXPECT_FALSE(m.getBool(nv::SYS_REPLYEXP));
  sendVersionCommand(session, 5, 40, false);
  EXPECT_FALSE(connection->sent.back().getBool(0x100404));
  // Shows that false is written into the message as a value and not left out.
  EXPECT_TRUE(connection->sent.back().hasBool(0x100404));
}

TEST_F(SessionRequestsTest, AnUnknownVersionSendsNothing) {
  size_t before = connection->sent.size();
  EXPECT_FALSE(sendVersionCommand(session, 5, 99, false));
  EXPECT_EQ(connection->sent.size(), before);
}

TEST_F(SessionRequestsTest, TheNeighbourMirrorIsTheCallers) {
  uint32_t mirrors = session->mirrorCount();
  // The caller's Ptr holds the mirror; the session's count stays as it was, so nothing there keeps
  // it alive.
  Ptr<AMirror> m(makeSubListMirror(session, 700));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->getPath(), (vector<uint32_t>{103, 78, 700, 10, 1}));
  EXPECT_FALSE(m->ordered);
  EXPECT_EQ(text(m->type), "Pallix Neighbor");
  EXPECT_EQ(session->mirrorCount(), mirrors) << "not kept by the session";
  // The subscription names the mirror's own handler as its sender, which is where its updates will
  // be addressed.
  EXPECT_EQ(connection->lastToPath(m->getPath(), nv::CMD_SUBSCRIBE).getU32Array(nv::SYS_FROM), vector<uint32_t>{m->handlerId()});
}

TEST(SessionRequestsWithoutConnection, SendNothing) {
  // A session that was never connected has no versions to look up and nowhere to send, so both
  // calls report failure by their result.
  Ptr<Session> s(new Session);
  EXPECT_FALSE(sendVersionCommand(s, 1, 2, false));
  EXPECT_EQ(makeSubListMirror(s, 1), nullptr);
}

}  // namespace
