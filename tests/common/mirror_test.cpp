// The mirror of a server list over an in-process connection: subscription, pages, stale
// marks, notifications (also during the first load), the ordered ring, errors, commands,
// and the typed mirrors' create and copy.
#include "common/mirror.h"
#include "model/router/zib_types.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <functional>
#include <sstream>

using namespace clienttest;

namespace {

// Plays the server by hand. The connection keeps what the mirror sends, answer() replies to the
// latest page request, notify() pushes records to the mirror's handler, and the subscribed
// callback writes each event into a string. There 0 is an added object, 1 an updated one, 2 a
// removed one, each followed by the object's id, and a bare 3 is the end of the first load. A test
// usually calls make(), start() and answer(), then compares take() and walk() with what it
// expects.
class MirrorTest : public ::testing::Test {
protected:
  // Declared first, so the timers exist before the connection and the messenger and are destroyed
  // after them.
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};
  std::ostringstream events;
  // Handle of the recording callback. It is declared after events and so destroyed before it,
  // since the callback writes there.
  Ptr<IBase> subscription;

  // Subscribes before the test calls start(), so that events of the first load would be seen as
  // well. Each call replaces the stored handle, so with two mirrors only the later one's is kept.
  template <class T>
  Ptr<AMirror> make() {
    Ptr<AMirror> m(new TypedMirror<T>(msng));
    subscription = m->subscribe(EnumCallback([this](uint32_t code, void* item) {
      events << code;
      // The end of a load comes without an item and is logged as the code alone, "3 ".
      if (item) events << ":" << static_cast<BaseObject*>(item)->getId();
      events << " ";
    }));
    return m;
  }
  // 103 is the first element of the paths used here.
  nv::message lastGetall() { return connection->lastTo(103, nv::CMD_GETALL); }
  size_t getalls() { return connection->countCommand(nv::CMD_GETALL); }
  // Always replies to the most recent page request, so calling it repeatedly walks through the
  // pages. The default cookie of -1 makes the page the last one.
  void answer(const std::vector<nv::message>& records, int64_t cookie = -1) {
    connection->deliver(page(lastGetall(), records, cookie));
  }
  // The names in walk order.
  static std::string walk(AMirror* m) {
    std::string s;
    // next(nullptr) yields the first object, and a null result ends the walk. Each name is
    // followed by a space, the last one too.
    for (BaseObject* o = m->next(nullptr); o; o = m->next(o)) s += text(o->name) + " ";
    return s;
  }
  // Asks for the handler id at each call because a restart changes it.
  void notify(AMirror* m, const std::vector<nv::message>& records) {
    connection->deliver(notification(m->handlerId(), records));
  }
  // Empties the log as well, so the next expectation sees only later events.
  std::string take() {
    std::string s = events.str();
    events.str("");
    return s;
  }
};

TEST_F(MirrorTest, StartSubscribesAndAsksForTheFirstPage) {
  Ptr<AMirror> m = make<Device>();
  EXPECT_EQ(text(m->name), "Device");
  EXPECT_EQ(text(m->type), "Device");
  m->start(path({103, 15}), false, -1);
  EXPECT_EQ(m->getId(), 15u);
  // The subscription goes out before the page request, so a change made while the pages are read
  // is still pushed.
  ASSERT_EQ(connection->sent.size(), 2u);
  const nv::message& sub = connection->sent[0];
  EXPECT_EQ(sub.getU32(nv::SYS_CMD, 0), nv::CMD_SUBSCRIBE);
  EXPECT_EQ(sub.getU32Array(nv::SYS_FROM), vector<uint32_t>{m->handlerId()});
  EXPECT_EQ(sub.getU32Array(nv::SYS_TO), path({103, 15}));
  // The subscription has no request id, while the page request below asks for a reply.
  EXPECT_FALSE(sub.hasU32(nv::SYS_REQID));
  const nv::message& get = connection->sent[1];
  EXPECT_EQ(get.getU32(nv::SYS_CMD, 0), nv::CMD_GETALL);
  // 0xFFFFFFFF asks for the first page; later requests carry the cookie of the page before.
  EXPECT_EQ(get.getU32(nv::STD_GETALLID, 0), 0xFFFFFFFFu);
  EXPECT_EQ(get.getU32(nv::STD_FILTER, 0), 7u);
  // The object id -1 given to start() means none, so the field is left out altogether.
  EXPECT_FALSE(get.hasU32(nv::STD_ID));
  EXPECT_TRUE(get.getBool(nv::SYS_REPLYEXP));
}

TEST_F(MirrorTest, AnObjectIdGoesIntoEveryPageRequest) {
  Ptr<AMirror> m = make<ZibTorch>();
  m->start(path({103, 78, 5, 45, 5}), false, 77);
  EXPECT_EQ(connection->lastTo(103, nv::CMD_GETALL).getU32(nv::STD_ID, 0), 77u);
  // The mirror's own id is the last element of the path, not the object id 77.
  EXPECT_EQ(m->getId(), 5u);
}

// The cookie of each page returns as STD_GETALLID of the next request: 0xFFFFFFFF, then 10, then
// 20. Objects are added without events until the page without a cookie completes the load, and a
// single "3 " stands for all four.
TEST_F(MirrorTest, ThreePagesLoadSilentlyThenAnnounceOnce) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a"), record(2, "b")}, 10);
  EXPECT_EQ(lastGetall().getU32(nv::STD_GETALLID, 0), 10u);
  answer({record(3, "c")}, 20);
  EXPECT_EQ(lastGetall().getU32(nv::STD_GETALLID, 0), 20u);
  EXPECT_FALSE(m->isSynced());
  answer({record(4, "d")});  // no cookie: the last page
  EXPECT_TRUE(m->isSynced());
  EXPECT_EQ(getalls(), 3u);
  EXPECT_EQ(take(), "3 ");
  EXPECT_EQ(walk(m), "a b c d ");
  EXPECT_EQ(m->size(), 4u);
}

TEST_F(MirrorTest, AnEmptyPageEndsTheLoadWhateverItsCookie) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a")}, 5);
  // Cookie 6 would normally ask for another page, but an empty page ends the load, so the count
  // stays at two requests.
  answer({}, 6);
  EXPECT_TRUE(m->isSynced());
  EXPECT_EQ(getalls(), 2u);
}

// The returned handle keeps a waiting callback registered, and dropping it withdraws the callback,
// so "c" never shows up. Once loaded, a callback runs inside whenReady() itself and the result is
// null, as nothing is left to withdraw.
TEST_F(MirrorTest, ReadyCallbacksRunInOrderAfterTheLoadAndAtOnceLater) {
  Ptr<AMirror> m = make<Device>();
  std::string order;
  Ptr<IBase> a(m->whenReady([&] { order += "a"; }));
  Ptr<IBase> b(m->whenReady([&] { order += "b"; }));
  Ptr<IBase> c(m->whenReady([&] { order += "c"; }));
  c = nullptr;  // withdrawn
  EXPECT_EQ(m->whenReady(AMirror::ReadyCallback()), nullptr);
  m->start(path({103, 15}), false, -1);
  EXPECT_EQ(order, "");
  answer({record(1, "a")});
  EXPECT_EQ(order, "ab");
  EXPECT_EQ(m->whenReady([&] { order += "d"; }), nullptr);
  EXPECT_EQ(order, "abd");
}

// refresh() marks the objects stale, each record clears the mark of its object, and whatever is
// still marked after the last page is removed. Here 1 and 3 are named again and 2 is not, hence
// updates for 1 and 3 and then the removal of 2. Object 1 gets its event even though its name did
// not change.
TEST_F(MirrorTest, RefreshRemovesWhatTheServerNoLongerHas) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a"), record(2, "b"), record(3, "c")});
  take();
  // Held here so that the object outlives its removal and its id can be seen to become -1.
  Ptr<BaseObject> gone(m->find(2));
  m->refresh(5);
  EXPECT_TRUE(m->isRefreshing());
  EXPECT_EQ(lastGetall().getU32(nv::STD_FILTER, 0), 5u);
  EXPECT_TRUE(m->find(1)->isStale());
  answer({record(1, "a"), record(3, "c2")});
  EXPECT_EQ(take(), "1:1 1:3 2:2 ");
  EXPECT_EQ(gone->id, -1);
  EXPECT_EQ(m->find(2), nullptr);
  EXPECT_FALSE(m->find(1)->isStale());
  EXPECT_EQ(walk(m), "a c2 ");
}

// The running refresh keeps its filter: 2 is neither sent nor stored.
TEST_F(MirrorTest, ASecondRefreshWhileOneRunsChangesNothing) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a")});
  m->refresh(5);
  size_t before = getalls();
  m->refresh(2);
  EXPECT_EQ(getalls(), before);
  EXPECT_EQ(m->getFilter(), 5u);
}

TEST_F(MirrorTest, NotificationsDuringTheFirstLoadAreNotLost) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  // Cookie 2 keeps the load open, so the notification below arrives between two pages.
  answer({record(1, "a"), record(2, "b")}, 2);
  // While the second page is on its way, the server changes and removes objects of the
  // first page and adds one that the later page will carry too.
  notify(m, {record(1, "a-renamed"), deadRecord(2), record(9, "new")});
  EXPECT_EQ(take(), "");  // nothing is announced before the load completes
  answer({record(3, "c"), record(9, "new")});
  EXPECT_EQ(take(), "3 ");
  // Object 9 came by notification and again with the last page but exists once, and the removed 2
  // does not return.
  EXPECT_EQ(walk(m), "a-renamed c new ");
  EXPECT_EQ(m->find(2), nullptr);
}

TEST_F(MirrorTest, NotificationsAfterTheLoadFireTheirEvents) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a"), record(2, "b")});
  take();
  Ptr<BaseObject> b(m->find(2));
  bool findableDuringRemoval = false;
  // A second subscriber looks the object up while its removal is announced. It must still be found
  // under its id then; only afterwards does it leave the list and get the id -1.
  Ptr<IBase> probe(m->subscribe(EnumCallback([&](uint32_t code, void* item) {
    if (code == ENUM_REMOVED) findableDuringRemoval = m->find(static_cast<BaseObject*>(item)->getId()) == item;
  })));
  // The dead record for 42 names an object the mirror never had, so it causes no event.
  notify(m, {record(3, "c"), record(1, "a2"), deadRecord(2), deadRecord(42)});
  EXPECT_EQ(take(), "0:3 1:1 2:2 ");
  EXPECT_TRUE(findableDuringRemoval);
  EXPECT_EQ(b->id, -1);
  EXPECT_EQ(walk(m), "a2 c ");
}

TEST_F(MirrorTest, OtherCommandsOnTheHandlerAreIgnored) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({});
  take();
  nv::message n = notification(m->handlerId(), {record(5, "x")});
  // The record itself would be accepted; only the changed command makes the mirror ignore it.
  n.setU32(nv::SYS_CMD, nv::CMD_SETOBJ);
  connection->deliver(n);
  EXPECT_EQ(m->size(), 0u);
  EXPECT_EQ(take(), "");
}

TEST_F(MirrorTest, RecordsWithoutIdAreIgnoredWithALogLine) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  StreamCapture log(cout);
  nv::message noId;
  noId.setString(nv::STD_NAME, string("nameless"));
  // 0xFFFFFFFF is -1 as a signed number, the id of an object that has none, so this record is
  // treated like the one without the field.
  nv::message minusOne = record(0xFFFFFFFFu, "minus one");
  answer({noId, minusOne, record(1, "a")});
  EXPECT_EQ(m->size(), 1u);
  EXPECT_NE(log.text().find("AMirror-Device-[103, 15]-0: record without id ignored"), std::string::npos) << log.text();
}

// An object is placed when its record arrives: before the object that its next id names, or at the
// end if that object is absent or is the object itself. Objects already placed are not moved to
// suit a later one. In the first page 1 goes to the end because 2 is not there yet, 2 follows it,
// and 3 goes before 1.
TEST_F(MirrorTest, TheOrderedRingFollowsNextIds) {
  Ptr<AMirror> m = make<DeviceType>();
  m->start(path({103, 14}), true, -1);
  EXPECT_TRUE(m->ordered);
  // Server order: 3, 1, 2.
  answer({record(1, "one", 2), record(2, "two", -1), record(3, "three", 1)});
  EXPECT_EQ(walk(m), "three one two ");  // 1 and 2 went to the end, 3 before 1
  notify(m, {record(3, "three", 1)});      // placed again before 1
  EXPECT_EQ(walk(m), "three one two ");
  notify(m, {record(1, "one", 77)});       // names no object: to the end
  EXPECT_EQ(walk(m), "three two one ");
  notify(m, {record(2, "two")});           // no STD_NEXTID: keeps its nextId (-1): the end
  EXPECT_EQ(walk(m), "three one two ");
  // The unknown id 77 is kept as received although it could not be used for placing.
  EXPECT_EQ(static_cast<OrderedObject*>(m->find(1))->nextId, 77);
  notify(m, {record(2, "two", 3)});        // before 3
  EXPECT_EQ(walk(m), "two three one ");
  notify(m, {record(3, "three", 3)});      // names itself: the end, still in the ring
  EXPECT_EQ(walk(m), "two one three ");
  notify(m, {record(4, "four", 4)});       // a new object naming itself
  EXPECT_EQ(walk(m), "two one three four ");
  notify(m, {deadRecord(1)});
  EXPECT_EQ(walk(m), "two three four ");
  EXPECT_EQ(m->size(), 3u);
}

// The records of a page are read from their bytes in place; each object comes out as the
// same record applied from its parse makes it: fields, lists, a device's password
// placeholder, a service's durations, a dead record in a refresh, an ordered ring's places.
TEST_F(MirrorTest, PageRecordsReadFromTheirBytesMatchRecordsReadFromAMessage) {
  // Covers text, number and list fields. The address lists differ in length and one is empty, so
  // that a refresh has to replace a longer list with a shorter one and the other way round.
  auto device = [](uint32_t id, const char* name, const char* user, std::initializer_list<uint32_t> addresses) {
    nv::message r = record(id, name);
    r.setString(0x101F46, string(user));     // "user"
    r.setString(0x101F48, string("typed"));  // "passwordCopy": the placeholder stays
    r.setU32Array(0x101F40, vector<uint32_t>(addresses));
    r.setStringArray(0x101F41, vector<string>{string("a.example"), string("b.example")});
    r.setU32(0x101F5B, id % 3);
    return r;
  };
  auto service = [](uint32_t id, const char* name) {
    nv::message r = record(id, name);
    r.setU32(0x102EED, 2);           // "status"
    r.setU32(0x102EEF, 1700000000);  // "timeSinceChanged"
    return r;
  };
  // One comparison: the same two loads are given once as pages and once record by record, and both
  // mirrors must end up equal. In the ordered row the first load gives 3, 1, 2. In the refresh 2
  // goes before 3 and 3 to the end, giving 2, 1, 3, and dropping 1 leaves 2, 3.
  struct Row {
    const char* what;
    std::function<Ptr<AMirror>()> make;
    std::vector<nv::message> first, second;  // two loads: the second a refresh
    bool ordered;
    // Applying records singly has no refresh that would remove these, so the test removes them
    // with dead records.
    std::vector<uint32_t> unnamed;  // what only the first load named
  } rows[] = {
      {"devices", [this] { return make<ClientDevice>(); },
       {device(1, "a", "admin", {1, 2}), device(2, "b", "root", {}), device(3, "c", "", {9})},
       {device(1, "a2", "root", {3}), deadRecord(2), device(4, "d", "admin", {4, 5, 6})},
       false,
       {3}},
      {"services", [this] { return make<ClientService>(); }, {service(1, "s1"), service(2, "s2")}, {service(2, "s2b")}, false, {1}},
      {"ordered", [this] { return make<DeviceType>(); },
       {record(1, "one", 2), record(2, "two", -1), record(3, "three", 1)},
       {record(2, "two", 3), record(3, "three", -1)},
       true,
       {1}},
  };
  for (const Row& r : rows) {
    // This mirror finishes both loads before the second one is made, so answer() replies to its
    // requests.
    Ptr<AMirror> viaPages = r.make();
    viaPages->start(path({103, 15}), r.ordered, -1);
    answer(r.first);
    viaPages->refresh(7);
    answer(r.second);
    Ptr<AMirror> viaMessages = r.make();
    // Set directly because this mirror is never started; start() would otherwise decide it.
    viaMessages->ordered = r.ordered;
    for (const nv::message& m : r.first) viaMessages->apply(m);
    for (const nv::message& m : r.second) viaMessages->apply(m);
    // The refresh dropped what its pages no longer named.
    for (uint32_t id : r.unnamed) viaMessages->apply(deadRecord(id));
    EXPECT_EQ(walk(viaPages), walk(viaMessages)) << r.what;
    ASSERT_EQ(viaPages->size(), viaMessages->size()) << r.what;
    // Goes through the properties listed by each object's interface, so a property added there
    // later is compared too.
    for (BaseObject* a = viaPages->next(nullptr); a; a = viaPages->next(a)) {
      BaseObject* b = viaMessages->find((uint32_t)a->getId());
      // Stops the test here, as the property comparison below needs both objects.
      ASSERT_TRUE(b) << r.what << " " << a->getId();
      for (ObjectProperty* p : a->getInterface()->properties)
        EXPECT_TRUE(p->equal(a, b)) << r.what << " " << a->getId() << "." << p->name.c_str() << ": \""
                                    << p->toString(a).c_str() << "\" against \"" << p->toString(b).c_str() << "\"";
    }
  }
}

// Device has no next id to keep, so start() is asked for order but leaves ordered false and logs
// it. The next ids in the records are then ignored: 2 arrives first, yet the walk gives 1 before
// 2.
TEST_F(MirrorTest, AnOrderedListOfUnorderableObjectsKeepsIdOrder) {
  Ptr<AMirror> m = make<Device>();
  StreamCapture log(cout);
  m->start(path({103, 15}), true, -1);
  EXPECT_FALSE(m->ordered);
  answer({record(2, "b", 1), record(1, "a", -1)});
  EXPECT_EQ(walk(m), "a b ");
  EXPECT_NE(log.text().find("cannot keep the server's order"), std::string::npos);
}

// An error counts as the end of the load: the mirror is synced, the waiting callback runs and "3 "
// is announced, so nobody waits forever for a list that will not come.
TEST_F(MirrorTest, AFailedFirstPageEndsTheLoadWithALogLine) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  std::string ready;
  Ptr<IBase> r(m->whenReady([&] { ready = "ready"; }));
  StreamCapture log(cout);
  connection->deliver(errorTo(lastGetall(), nv::ERROR_NOTALLOWED, "no way"));
  EXPECT_TRUE(m->isSynced());
  EXPECT_EQ(ready, "ready");
  EXPECT_EQ(take(), "3 ");
  std::string line = log.text();
  // rfind() from position 0 tests for a prefix, so this must be the first thing logged.
  EXPECT_EQ(line.rfind("AMirror-Device-[103, 15]-0: onGetall: ", 0), 0u) << line;
}

// A partial list does not prove that an object is gone. So the failure removes nothing, and only
// object 1, which the first page named, has an event.
TEST_F(MirrorTest, AFailedRefreshKeepsTheObjectsAndClearsTheirMarks) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a"), record(2, "b"), record(3, "c")});
  take();
  m->refresh(7);
  answer({record(1, "a1")}, 1);  // the first page comes, the second fails
  StreamCapture log(cout);
  connection->deliver(errorTo(lastGetall(), nv::ERROR_TIMEOUT));
  EXPECT_EQ(take(), "1:1 ");
  EXPECT_EQ(m->size(), 3u);
  for (BaseObject* o = m->next(nullptr); o; o = m->next(o)) EXPECT_FALSE(o->isStale());
  // This has to be cleared after an error too, because a refresh asked for while one runs is
  // ignored.
  EXPECT_FALSE(m->isRefreshing());
  // A later refresh works as usual.
  m->refresh(7);
  // The complete answer leaves out 2, which is now removed as in any refresh.
  answer({record(1, "a1"), record(3, "c")});
  EXPECT_EQ(take(), "1:1 1:3 2:2 ");
}

// Starting again takes a new handler and gives up the old one, but keeps the objects and compares
// them with the new answer, as a refresh does. Unlike in the first load the differences are
// announced: 2 updated, 5 added, 1 removed.
TEST_F(MirrorTest, RestartReloadsWithEvents) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  answer({record(1, "a"), record(2, "b")});
  take();
  // Read before the restart, which replaces it.
  uint32_t oldHandler = m->handlerId();
  m->start(path({103, 15}), false, -1);
  nv::message unsub = connection->lastTo(103, nv::CMD_UNSUBSCRIBE);
  EXPECT_EQ(unsub.getU32Array(nv::SYS_FROM), vector<uint32_t>{oldHandler});
  EXPECT_NE(m->handlerId(), oldHandler);
  answer({record(2, "b"), record(5, "e")});
  EXPECT_EQ(take(), "1:2 0:5 2:1 ");
  // Pushes to the old handler reach nobody.
  connection->deliver(notification(oldHandler, {record(6, "f")}));
  EXPECT_EQ(m->find(6), nullptr);
}

TEST_F(MirrorTest, DestructionUnsubscribesWithdrawsAndReleases) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  // The cookie makes the mirror ask for another page, so a request is still open when it is
  // destroyed.
  answer({record(1, "a")}, 1);
  Ptr<BaseObject> a(m->find(1));
  std::string ready;
  Ptr<IBase> r(m->whenReady([&] { ready = "called"; }));
  // Kept so that the page can still be answered once the mirror is gone.
  nv::message pendingPage = lastGetall();
  subscription = nullptr;
  m = nullptr;
  EXPECT_EQ(a->id, -1);
  EXPECT_EQ(connection->lastTo(103).getU32(nv::SYS_CMD, 0), nv::CMD_UNSUBSCRIBE);
  // Neither the open page request nor the handler may stay behind in the messenger, as their
  // callbacks belong to the destroyed mirror.
  EXPECT_EQ(msng->pendingCount(), 0u);
  EXPECT_EQ(msng->handlerCount(), 0u);
  connection->deliver(page(pendingPage, {record(2, "b")}));  // the late page reaches nobody
  EXPECT_EQ(ready, "");
}

TEST_F(MirrorTest, SendCommandCarriesPathFlagAndFields) {
  Ptr<AMirror> m = make<Device>();
  m->start(path({103, 15}), false, -1);
  Ptr<Device> d(new Device);
  d->id = 12;
  d->name = "router";
  std::string replied;
  // With a callback the command returns a handle on the open request, held here until the reply
  // has come.
  Ptr<PendingRequest> p(m->sendCommand(nv::CMD_SETOBJ, [&](nv::message&) { replied = "yes"; }, d, true));
  ASSERT_TRUE(p);
  // Taken by value, because the commands sent further down add to the same list.
  nv::message sent = connection->sent.back();
  EXPECT_EQ(sent.getU32(nv::SYS_CMD, 0), nv::CMD_SETOBJ);
  EXPECT_EQ(sent.getU32Array(nv::SYS_TO), path({103, 15}));
  EXPECT_TRUE(sent.getBool(MIRROR_COMMAND_FLAG));
  EXPECT_EQ(sent.getU32(nv::STD_ID, 0), 12u);
  EXPECT_EQ(text(sent.getString(nv::STD_NAME)), "router");
  connection->deliver(replyTo(sent));
  EXPECT_EQ(replied, "yes");
  // Without a callback there is no request to hold, so the result is null, but the command is sent
  // all the same.
  EXPECT_EQ(m->sendCommand(3, PendingRequest::Callback(), nullptr, false), nullptr);
  EXPECT_FALSE(connection->sent.back().getBool(MIRROR_COMMAND_FLAG));
  // Together with the line above this shows that false is written as a field of its own and not
  // expressed by leaving the flag out.
  EXPECT_TRUE(connection->sent.back().hasBool(MIRROR_COMMAND_FLAG));
}

// start() still records the path, but there is nothing to subscribe with: the handler id stays 0,
// and sendCommand() returns null even though a callback is given.
TEST_F(MirrorTest, AMirrorWithoutMessengerOnlyRecords) {
  Ptr<AMirror> m(new TypedMirror<Device>());
  m->start(path({103, 15}), false, -1);
  EXPECT_EQ(m->getPath(), path({103, 15}));
  EXPECT_EQ(m->handlerId(), 0u);
  EXPECT_EQ(m->sendCommand(3, [](nv::message&) {}, nullptr, false), nullptr);
}

// copy() takes over the object's data but not what belongs to the target's place in the program:
// its reference count, its shadow and its stale mark. The target gets a shadow and a mark that the
// source lacks, so copying them by mistake would show.
TEST_F(MirrorTest, CopyKeepsTheTargetsCountAndShadow) {
  Ptr<AMirror> m = make<Device>();
  Ptr<Device> source(new Device), target(new Device);
  source->id = 4;
  source->name = "src";
  source->addresses = vector<uint32_t>{0x0100000A};
  Ptr<Device> shadow(new Device);
  target->setShadow(shadow);
  target->setStale(true);
  // A further reference makes the target's count differ from the source's, otherwise a copied
  // count could go unnoticed.
  Ptr<Device> extra(target);
  uint32_t count = target->refCount();
  m->copy(target, source);
  EXPECT_EQ(target->id, 4);
  EXPECT_EQ(text(target->name), "src");
  EXPECT_EQ(target->addresses, source->addresses);
  EXPECT_EQ(target->refCount(), count);
  EXPECT_EQ(target->getShadow(), shadow.get());
  EXPECT_TRUE(target->isStale());
  target->setShadow(nullptr);  // the test owns the shadow
}

TEST_F(MirrorTest, ChartMirrorsMakeOrderedListsOfChartLines) {
  Ptr<AMirror> m = make<Chart>();
  Ptr<BaseObject> c(m->create());
  ObjectList* list = static_cast<ObjectList*>(c.get());
  EXPECT_TRUE(list->ordered);
  EXPECT_EQ(text(list->type), "Chart Line");
  EXPECT_EQ(c->id, -1);
  // The count of 1 means that c is the only owner, so create() left no reference of its own
  // behind.
  EXPECT_EQ(c->refCount(), 1u);
}

}  // namespace
