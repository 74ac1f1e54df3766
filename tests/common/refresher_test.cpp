// The mirror refresher: one mirror after the other, listeners connected after each load,
// the completion at the end, and nothing after the refresher is gone.
#include "common/mirror.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace clienttest;

namespace {

// Drives a MirrorRefresher over a fake connection, where a mirror loads only when the test
// delivers its page. started() sends a mirror's page request, load() answers it, and listener()
// writes each event into the shared log, so a test fixes the order of loads and then reads back
// what was reported. Mirrors are started first, then added to the refresher, and start() takes the
// completion to run once the queue is done.
class RefresherTest : public ::testing::Test {
protected:
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};
  std::ostringstream log;

  Ptr<AMirror> started(uint32_t list) {
    Ptr<AMirror> m(new TypedMirror<Device>(msng));
    m->start(path({103, list}), false, -1);
    return m;
  }
  void load(AMirror* m, const std::vector<nv::message>& records = {}) {
    // Mirrors share one connection and old requests stay in sent, so the scan goes from the newest
    // back and matches both command and path. The test before the decrement lets the body see size
    // - 1 down to 0, and an empty list ends the loop at once.
    for (size_t i = connection->sent.size(); i-- > 0;) {
      const nv::message& s = connection->sent[i];
      if (s.getU32(nv::SYS_CMD, 0) == nv::CMD_GETALL && s.getU32Array(nv::SYS_TO) == m->getPath()) {
        connection->deliver(page(s, records));
        return;
      }
    }
    ADD_FAILURE() << "no page request";
  }
  // Event 0 for record 2 on listener "a" is logged as "a0:2 ". A null item leaves out the colon
  // and the id. The callback holds this, so it must not run after the fixture is gone.
  EnumCallback listener(const std::string& name) {
    return EnumCallback([this, name](uint32_t code, void* item) {
      log << name << code;
      if (item) log << ":" << static_cast<BaseObject*>(item)->getId();
      log << " ";
    });
  }
};

TEST_F(RefresherTest, LoadedMirrorsPassInOneCallAndTheCompletionRunsOnce) {
  Ptr<AMirror> a = started(1), b = started(2), c = started(3);
  load(b);
  load(c);
  Ptr<MirrorRefresher> r(new MirrorRefresher);
  r->add(a, listener("a"));
  r->add(b, listener("b"));
  r->add(c, listener("c"));
  int done = 0;
  r->start([&] { ++done; });
  // b and c are loaded, but a heads the queue and is not, so the refresher waits there.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(r->currentMirror(), a.get());
  load(a, {record(1, "x")});
  EXPECT_EQ(done, 1);
  EXPECT_EQ(r->finishedCount(), 3u);
  EXPECT_EQ(r->queued(), 0u);
  EXPECT_EQ(log.str(), "");  // no listener saw event 3
  connection->deliver(notification(a->handlerId(), {record(2, "y")}));
  connection->deliver(notification(c->handlerId(), {record(5, "z")}));
  EXPECT_EQ(log.str(), "a0:2 c0:5 ");
}

TEST_F(RefresherTest, AnEmptyQueueCompletesAtOnce) {
  Ptr<MirrorRefresher> r(new MirrorRefresher);
  int done = 0;
  r->start([&] { ++done; });
  EXPECT_EQ(done, 1);
}

TEST_F(RefresherTest, AnEmptyListenerIsFiledWithoutConnection) {
  Ptr<AMirror> a = started(1);
  Ptr<MirrorRefresher> r(new MirrorRefresher);
  r->add(a, EnumCallback());
  int done = 0;
  r->start([&] { ++done; });
  load(a);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(r->finishedCount(), 1u);
}

TEST_F(RefresherTest, TheCompletionRunsAgainAfterFurtherAdds) {
  Ptr<AMirror> a = started(1), b = started(2);
  Ptr<MirrorRefresher> r(new MirrorRefresher);
  std::string order;
  r->add(a, EnumCallback());
  r->start([&] { order += "first "; });
  load(a);
  r->add(b, EnumCallback());
  r->start([&] { order += "second "; });
  EXPECT_EQ(order, "first ");
  load(b);
  EXPECT_EQ(order, "first second ");
}

TEST_F(RefresherTest, ARefresherGoneBeforeTheLoadIsNeverCalled) {
  Ptr<AMirror> a = started(1), b = started(2);
  load(b);
  Ptr<MirrorRefresher> r(new MirrorRefresher);
  r->add(a, listener("a"));
  r->add(b, listener("b"));
  int done = 0;
  r->start([&] { ++done; });
  // The refresher goes while it waits for a. b was loaded but queued behind a, so its listener was
  // not connected yet.
  r = nullptr;
  load(a, {record(1, "x")});
  connection->deliver(notification(b->handlerId(), {record(2, "y")}));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(log.str(), "");
}

TEST_F(RefresherTest, TheCompletionMayReleaseTheRefresher) {
  Ptr<AMirror> a = started(1);
  Ptr<MirrorRefresher> r(new MirrorRefresher);
  r->add(a, EnumCallback());
  int done = 0;
  // The lambda clears r while the refresher is still running it, so the refresher must survive the
  // loss of that reference until the call returns.
  r->start([&] {
    ++done;
    r = nullptr;
  });
  load(a);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(r);
}

}  // namespace
