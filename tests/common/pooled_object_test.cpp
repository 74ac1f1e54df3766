// The mirrors' objects in their class's pool: they behave as their class, their memory goes
// back to the pool with the last release, and they outlive the mirror that made them.
#include "common/pooled_object.h"
#include "common/mirror.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <vector>

using namespace clienttest;

namespace {

class PooledObjectTest : public ::testing::Test {
protected:
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};

  static SlabPool& devices() { return PooledObject<ClientDevice>::pool(); }
  // A device list's page of n records from id first, with an address each.
  void answer(uint32_t first, uint32_t n) {
    std::vector<nv::message> records;
    for (uint32_t id = first; id < first + n; ++id) {
      nv::message r = record(id, ("device-" + std::to_string(id)).c_str());
      r.setU32Array(0x101F40, vector<uint32_t>{0x0A000000u + id});
      records.push_back(r);
    }
    connection->deliver(page(connection->lastTo(103, nv::CMD_GETALL), records));
  }
};

TEST_F(PooledObjectTest, AMirrorsObjectsComeFromTheirClassPool) {
  uint64_t before = devices().inUse();
  Ptr<AMirror> m(new TypedMirror<ClientDevice>(msng));
  Ptr<BaseObject> made(m->create());
  EXPECT_EQ(devices().inUse(), before + 1);
  // It is a ClientDevice in every respect.
  EXPECT_EQ(made->getInterface(), Device::typeInterface());
  ClientDevice* device = dynamic_cast<ClientDevice*>(made.get());
  ASSERT_TRUE(device);
  EXPECT_STREQ(device->passwordCopy.c_str(), devicePasswordPlaceholder);
  EXPECT_STREQ(device->user.c_str(), "admin");
  EXPECT_EQ(made->refCount(), 1u);
  made = nullptr;
  EXPECT_EQ(devices().inUse(), before);
}

TEST_F(PooledObjectTest, ObjectsOutliveTheirMirror) {
  uint64_t before = devices().inUse();
  Ptr<AMirror> m(new TypedMirror<ClientDevice>(msng));
  m->start(path({103, 15}), false, -1);
  const uint32_t n = 3000;  // more than one slab
  answer(1, n);
  ASSERT_TRUE(m->isSynced());
  ASSERT_EQ(m->size(), n);
  EXPECT_EQ(devices().inUse(), before + n);
  EXPECT_GT(devices().slabCount(), 1u);
  Ptr<BaseObject> kept[] = {m->find(1), m->find(n / 2), m->find(n)};
  m = nullptr;
  // The mirror let go of all but the three held ones, which keep their fields.
  EXPECT_EQ(devices().inUse(), before + 3);
  EXPECT_EQ(kept[0]->id, -1);
  EXPECT_EQ(text(kept[1]->name), "device-" + std::to_string(n / 2));
  EXPECT_EQ(static_cast<Device*>(kept[2].get())->addresses, vector<uint32_t>{0x0A000000u + n});
  for (Ptr<BaseObject>& k : kept) k = nullptr;
  EXPECT_EQ(devices().inUse(), before);
}

TEST_F(PooledObjectTest, CopiesBetweenPooledAndPlainObjects) {
  Ptr<AMirror> m(new TypedMirror<Service>(msng));
  Ptr<BaseObject> pooled(m->create());
  Ptr<Service> plain(new Service(7, "web"));
  plain->deviceID = 12;
  m->copy(pooled, plain);
  EXPECT_EQ(pooled->id, 7);
  EXPECT_EQ(static_cast<Service*>(pooled.get())->deviceID, 12u);
  Ptr<Service> back(new Service(*static_cast<Service*>(pooled.get())));
  EXPECT_EQ(text(back->name), "web");
  EXPECT_EQ(back->deviceID, 12u);
}

// Objects released in any order go back to the slots they came from: a second load of the
// same list takes no more slabs than the first.
TEST_F(PooledObjectTest, ALoadAfterAReleaseReusesTheSlabs) {
  uint64_t before = devices().inUse();
  uint32_t slabs = 0;
  for (int round = 0; round < 3; ++round) {
    Ptr<AMirror> m(new TypedMirror<ClientDevice>(msng));
    m->start(path({103, 15}), false, -1);
    answer(100, 2000);
    ASSERT_EQ(m->size(), 2000u);
    if (round == 0) slabs = devices().slabCount();
    EXPECT_EQ(devices().slabCount(), slabs);
  }
  EXPECT_EQ(devices().inUse(), before);
}

}  // namespace
