// The object-window opener with a stand-in window in every row (the program's own windows
// in the rows are the list families' test): the table of the 39 type names (each opens the
// window its row names, registered under the type name and the first object's id; names
// without a row, or with another case, open nothing), one window per object, and the
// requests by id that wait for the mirror's first load (in the order of the ids; none found
// logs "OPENER: no such objs in mirror").
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/any_mirror.h"
#include "client/windows/note_window.h"
#include "client/windows/object_window.h"
#include "client/windows/object_window_opener.h"
#include "common/mirror.h"
#include "model/objectinterface.h"
#include "model/types/device.h"
#include "tests/model/capture.h"

using namespace panetest;

namespace {

// What the test factories were asked for, in order.
struct Made {
  std::string type;
  std::vector<uint32_t> ids;
  IWindow* parent;
};
std::vector<Made> made;

ObjectWindow* newPlainWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  Made m;
  m.type = text(objects->objects.front()->getInterface()->name);
  for (const Ptr<BaseObject>& o : objects->objects) m.ids.push_back(o->getId());
  m.parent = parent;
  made.push_back(m);
  return new ObjectWindow(parent, session, mirror, objects, false, false, false, false);
}

class OpenerTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    made.clear();
    for (uint32_t i = 0; i < OBJECT_WINDOW_TYPE_COUNT; ++i)
      ASSERT_TRUE(setObjectWindowFactory(OBJECT_WINDOW_TYPES[i], &newPlainWindow)) << OBJECT_WINDOW_TYPES[i];
  }
};

TEST_F(OpenerTest, TheTableHasThe39TypesAndEachOpensItsWindow) {
  ASSERT_EQ(OBJECT_WINDOW_TYPE_COUNT, 39u);
  for (uint32_t i = 0; i < OBJECT_WINDOW_TYPE_COUNT; ++i) {
    const char* name = OBJECT_WINDOW_TYPES[i];
    SCOPED_TRACE(name);
    ObjectInterface* type = ObjectInterface::byName(strview(name));
    ASSERT_TRUE(type) << "no registered type";
    ASSERT_TRUE(type->factory) << "no factory";
    Ptr<AMirror> mirror(new AnyMirror(type));
    Ptr<BaseObject> object(type->factory());
    object->id = (int32_t)(100 + i);
    made.clear();
    opener->openObject(mirror, object, top.get());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, name);
    EXPECT_EQ(made[0].parent, top->getWindow());
    EXPECT_TRUE(windows()->activate(string(name), (int32_t)(100 + i), false)) << "window kind and key";
    // Again: the open window, no second one.
    opener->openObject(mirror, object, nullptr);
    EXPECT_EQ(made.size(), 1u);
  }
  EXPECT_EQ(windows()->size(), 39u);
}

TEST_F(OpenerTest, TypesWithoutARowOpenNothing) {
  const char* const names[] = {"Server Configuration", "History Action", "Log Entry", "Pallix Package"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ObjectInterface* type = ObjectInterface::byName(strview(name));
    ASSERT_TRUE(type && type->factory);
    Ptr<AMirror> mirror(new AnyMirror(type));
    Ptr<BaseObject> object(type->factory());
    object->id = 7;
    StreamCapture log(cout);
    opener->openObject(mirror, object, nullptr);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(log.text(), "") << "logs nothing";
    EXPECT_FALSE(setObjectWindowFactory(name, &newPlainWindow));
  }
  // Exact and case-sensitive.
  EXPECT_EQ(objectWindowFactory(string("device")), nullptr);
  EXPECT_EQ(objectWindowFactory(string("Device ")), nullptr);
  EXPECT_NE(objectWindowFactory(string("Device")), nullptr);
  // A row left empty opens nothing either.
  setObjectWindowFactory("Pallix Ip", nullptr);
  Ptr<AMirror> ips(new AnyMirror(ObjectInterface::byName(strview("Pallix Ip"))));
  Ptr<BaseObject> ip(ObjectInterface::byName(strview("Pallix Ip"))->factory());
  opener->openObject(ips, ip, nullptr);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(windows()->size(), 0u);
}

TEST_F(OpenerTest, ByIdsWaitsForTheLoadAndKeepsTheOrderOfTheIds) {
  // A mirror of its own, not loaded yet.
  Ptr<AMirror> devices(new TypedMirror<Device>(session->getMessenger()));
  opener->openByIds(devices, vector<uint32_t>{2003, 2001}, top.get());
  EXPECT_EQ(opener->pendingCount(), 1u);
  EXPECT_TRUE(made.empty());
  devices->start(nv::makePath(103, 15, -1), false, -1);
  ASSERT_TRUE(pump([&] { return made.size() == 1; }));
  EXPECT_EQ(opener->pendingCount(), 0u);
  EXPECT_EQ(made[0].type, "Device");
  EXPECT_EQ(made[0].ids, (std::vector<uint32_t>{2003, 2001}));
  EXPECT_TRUE(windows()->activate(string("Device"), 2003, false));
  EXPECT_FALSE(windows()->activate(string("Device"), 2001, false));

  // The first id alone raises that two-object window; the other opens its own.
  opener->openById(devices, 2003, nullptr);
  EXPECT_EQ(made.size(), 1u);
  opener->openById(devices, 2001, nullptr);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].ids, (std::vector<uint32_t>{2001}));
  EXPECT_EQ(windows()->size(), 2u);
  // Ids the mirror lacks are skipped.
  opener->openByIds(devices, vector<uint32_t>{99999, 2005}, nullptr);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[2].ids, (std::vector<uint32_t>{2005}));
  // An empty list makes no request.
  opener->openByIds(devices, vector<uint32_t>(), nullptr);
  EXPECT_EQ(opener->pendingCount(), 0u);
}

TEST_F(OpenerTest, NoSuchObjectsIsLogged) {
  Ptr<AMirror> devices(session->mirrorOf<Device>());
  ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  StreamCapture log(cout);
  opener->openByIds(devices, vector<uint32_t>{99998, 99999}, nullptr);
  EXPECT_TRUE(made.empty());
  EXPECT_NE(log.text().find("OPENER: no such objs in mirror\n"), std::string::npos) << log.text();
}

TEST_F(OpenerTest, ARequestWhoseMirrorNeverLoadsGoesWithTheOpener) {
  Ptr<AMirror> never(new TypedMirror<Device>(nullptr));
  opener->openById(never, 1, nullptr);
  EXPECT_EQ(opener->pendingCount(), 1u);
  session->setObjectOpener(nullptr);
  opener = nullptr;  // releases the request
  ASSERT_TRUE(roundTrip());  // whatever the release had queued has been delivered
  EXPECT_TRUE(made.empty());
}

TEST_F(OpenerTest, TheProgramsHooksReachTheSessionsOpener) {
  Ptr<AMirror> devices(session->mirrorOf<Device>());
  ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  openObjectByIdThroughSession(session, devices, 2004, top->getWindow());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].ids, (std::vector<uint32_t>{2004}));
  Ptr<BaseObject> copy(devices->create());
  devices->copy(copy, devices->find(2006));
  openObjectsThroughSession(session, devices, new ObjectArray(copy), nullptr);
  ASSERT_EQ(made.size(), 2u);
  // A list that is not mirrored, or a session without an opener: nothing, logged.
  StreamCapture log(cout);
  openObjectByIdThroughSession(session, emptyEnum(), 2004, nullptr);
  session->setObjectOpener(nullptr);
  openObjectByIdThroughSession(session, devices, 2007, nullptr);
  EXPECT_EQ(made.size(), 2u);
  EXPECT_NE(log.text().find("OPENER: nothing opens object 2004"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("OPENER: nothing opens object 2007: no opener"), std::string::npos) << log.text();
}

}  // namespace
