// The outage collection and the sorted index of chart values, against models kept in the
// test (a std::map of the rows by (service, time), a plain sorted vector of the records).
#include "common/dbindex.h"
#include "base/event.h"
#include "base/member_listener.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Packs six 32-bit columns, big-endian, into a 24-byte record; time, the fourth column, sits at
// offset 12. Records joined with + form a batch.
std::string outage(uint32_t service, uint32_t device, uint32_t third, uint32_t time, uint32_t status, uint32_t value) {
  uint8_t r[24];
  uint32_t cols[6] = {service, device, third, time, status, value};
  for (int i = 0; i < 6; ++i) writeBE32(r + 4 * i, cols[i]);
  return std::string((const char*)r, 24);
}
// Only a view of the string's own bytes, so the string must outlive the call that reads them. Zero
// bytes inside a record do no harm, since the length is passed beside the pointer.
const uint8_t* bytes(const std::string& s) { return (const uint8_t*)s.data(); }
uint32_t size(const std::string& s) { return (uint32_t)s.size(); }

// One notification, with the row's fields copied inside the callback, because the row itself may
// change later: a reset, for instance, leaves a removed row with the id -1.
struct Event {
  uint32_t code;
  int32_t id;  // the row's id at the time of the event (0 for none)
  uint32_t service, time;
  bool present;  // still findable in the collection
};

// The callback captures the fixture and a bare collection pointer; sub is declared last, so it is
// destroyed first, while events and rows still exist.
class OutageCollectionTest : public ::testing::Test {
protected:
  Ptr<OutageCollection> rows{new OutageCollection(OutageCollection::BY_SERVICE, 5)};
  std::vector<Event> events;
  Ptr<IBase> sub;

  void listen(OutageCollection* c) {
    sub = c->subscribe(EnumCallback([this, c](uint32_t code, void* item) {
      // The item goes back to BaseObject before it is narrowed to a row, as a void pointer may
      // only be cast to the type it came from. A null item stays null and is recorded as zeros.
      OutageRow* r = static_cast<OutageRow*>(static_cast<BaseObject*>(item));
      events.push_back({code, r ? r->id : 0, r ? r->serviceId : 0, r ? r->time : 0, r && c->find(r->getId()) == r});
    }));
  }
  void SetUp() override { listen(rows); }
  // The walk starts with next(nullptr), continues from the row before, and ends on null.
  std::vector<int32_t> ids() {
    std::vector<int32_t> out;
    for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o)) out.push_back(o->id);
    return out;
  }
};

TEST_F(OutageCollectionTest, RowsAreNumberedInArrivalOrderAndFoundByServiceAndTime) {
  // The times fall (300, 200, 100) and the services mix, so ids 1, 2, 3 can only come from the
  // order of arrival.
  std::string batch = outage(1, 10, 0, 300, 1, 5) + outage(2, 10, 0, 200, 0, 6) + outage(1, 11, 0, 100, 1, 7);
  rows->load(bytes(batch), size(batch));
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(events.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].code, ENUM_ADDED);
    EXPECT_EQ(events[i].id, i + 1);
  }
  events.clear();
  // The removal of the second record's (service, time), whatever its other columns.
  std::string gone = outage(2, 99, 99, 200, 9, 9);
  rows->remove(bytes(gone), size(gone));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, ENUM_REMOVED);
  EXPECT_EQ(events[0].id, 2);
  EXPECT_TRUE(events[0].present) << "announced while still present";
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 3}));
  events.clear();
  // A change of a pair that no row has changes nothing.
  std::string stranger = outage(3, 10, 0, 300, 0, 0);
  // The first row also has device 10 and time 300, but its service is 1: half a pair is no match.
  rows->update(bytes(stranger), size(stranger));
  EXPECT_TRUE(events.empty());
  // A change of a row's pair takes every column.
  std::string changed = outage(1, 12, 4, 100, 0, 70);
  // The pair (1, 100) is the third row's. It keeps its id 3 while its device goes from 11 to 12
  // and its value from 7 to 70.
  rows->update(bytes(changed), size(changed));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, ENUM_CHANGED);
  EXPECT_EQ(events[0].id, 3);
  OutageRow* r = static_cast<OutageRow*>(rows->find(3));
  EXPECT_EQ(r->deviceId, 12u);
  EXPECT_EQ(r->thirdId, 4u);
  EXPECT_EQ(r->status, 0u);
  EXPECT_EQ(r->value, 70u);
  // A new row after the removal is numbered above the largest.
  std::string more = outage(9, 1, 0, 50, 0, 0);
  rows->insert(bytes(more), size(more));
  // With 1 and 3 left the new row gets 4; the freed id 2 is not given out again.
  EXPECT_EQ(ids(), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(OutageCollectionTest, TheFetchFilterContinuesAfterTheLastRecord) {
  struct Case {
    int32_t kind;
    const char* name;
    std::vector<uint64_t> subscribe, start, after;
  };
  // Kinds 1 and 2 pack the position into one 64-bit number, the time above and the service below:
  // the start is the largest time with all low bits set, and after a record of service 7 at time
  // 1000 it is (1000 << 32) + 7. By time, both parts move, to {7, 1000}. Kind -4 has to behave
  // exactly as kind 3.
  const Case cases[] = {
      {0, "byServiceIDAndTime", {5, 0x7FFFFFFF}, {5, 0x7FFFFFFF}, {5, 1000}},
      {1, "byDeviceIDAndTime", {5, 0x7FFFFFFFFFFFFFFFull}, {5, (0x7FFFFFFFull << 32) + 0xFFFFFFFFull}, {5, (1000ull << 32) + 7}},
      {2, "byMapIDAndTime", {5, 0x7FFFFFFFFFFFFFFFull}, {5, (0x7FFFFFFFull << 32) + 0xFFFFFFFFull}, {5, (1000ull << 32) + 7}},
      {3, "byTime", {0xFFFFFFFF, 0x7FFFFFFF}, {0xFFFFFFFF, 0x7FFFFFFF}, {7, 1000}},
      {-4, "byTime", {0xFFFFFFFF, 0x7FFFFFFF}, {0xFFFFFFFF, 0x7FFFFFFF}, {7, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<OutageCollection> o(new OutageCollection(c.kind, 5));
    EXPECT_EQ(std::string(o->getName().c_str()), c.name);
    vector<uint64_t> s = o->getSubscribeFilter(), f = o->getFetchFilter();
    EXPECT_EQ(std::vector<uint64_t>(s.begin(), s.end()), c.subscribe);
    EXPECT_EQ(std::vector<uint64_t>(f.begin(), f.end()), c.start);
    // 24 + 24 + 7 bytes: the position must come from the second record, the last whole one, and
    // neither from the tail nor from the record with the latest time, 2000.
    std::string batch = outage(3, 1, 2, 2000, 0, 0) + outage(7, 1, 2, 1000, 0, 0) + "partial";
    {
      StreamCapture log(cout);
      o->load(bytes(batch), size(batch));
      EXPECT_NE(log.text().find("the last 7 bytes left out"), std::string::npos) << log.text();
    }
    EXPECT_EQ(o->size(), 2u) << "a remainder shorter than a record is left out";
    f = o->getFetchFilter();
    EXPECT_EQ(std::vector<uint64_t>(f.begin(), f.end()), c.after);
    o->load(nullptr, 0);
    f = o->getFetchFilter();
    EXPECT_EQ(std::vector<uint64_t>(f.begin(), f.end()), c.after) << "an empty batch keeps the position";
    // A reset forgets the position as well as the rows, so the next fetch begins from the start
    // again.
    o->reset();
    f = o->getFetchFilter();
    EXPECT_EQ(std::vector<uint64_t>(f.begin(), f.end()), c.start);
  }
}

TEST_F(OutageCollectionTest, ResetEmptiesWithOneEvent) {
  std::string batch = outage(1, 1, 1, 10, 0, 0) + outage(1, 1, 1, 9, 0, 0);
  rows->load(bytes(batch), size(batch));
  // This reference keeps the row alive past the reset, so that its id can still be read.
  Ptr<BaseObject> kept(rows->find(1));
  events.clear();
  rows->reset();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, ENUM_RESET);
  EXPECT_EQ(events[0].id, 0);
  EXPECT_EQ(rows->size(), 0u);
  // A row taken out of the collection is marked by the id -1.
  EXPECT_EQ(kept->id, -1);
  std::string again = outage(1, 1, 1, 10, 0, 0);
  // The same pair as the old first row: had the reset left it findable, this would announce a
  // change.
  rows->update(bytes(again), size(again));
  EXPECT_EQ(events.size(), 1u) << "the old rows are not found any more";
}

TEST_F(OutageCollectionTest, BothInterfacesShareOneCount) {
  // The subscription made in SetUp adds nothing to the count; rows is the one owner.
  EXPECT_EQ(rows->refCount(), 1u);
  {
    Ptr<IDBConsumer> consumer(rows.get());
    EXPECT_EQ(rows->refCount(), 2u);
    EXPECT_EQ(consumer->getRecordSize(), 24u);
  }
  EXPECT_EQ(rows->refCount(), 1u);
  IDBConsumer* raw = rows.get();
  // The count is raised by hand before rows lets go, otherwise the next line would destroy the
  // collection under raw.
  raw->addRef();
  rows = nullptr;  // the consumer's reference keeps it
  EXPECT_EQ(std::string(raw->getName().c_str()), "byServiceIDAndTime");
  // The subscription is dropped while the collection still lives; the release after it gives back
  // the last reference, and raw must not be used from then on.
  sub = nullptr;
  raw->release();
}

TEST_F(OutageCollectionTest, AFailedFetchKeepsTheRowsAndTheError) {
  std::string batch = outage(1, 1, 1, 10, 0, 0);
  rows->load(bytes(batch), size(batch));
  StreamCapture log(cout);
  rows->failed(string("timeout (14)"));
  EXPECT_EQ(rows->size(), 1u);
  EXPECT_EQ(std::string(rows->loadError().c_str()), "timeout (14)");
  EXPECT_NE(log.text().find("timeout (14)"), std::string::npos);
  // A later successful load clears the error of the failed one.
  rows->loaded();
  EXPECT_TRUE(rows->loadError().empty());
}

// Random batches, pushes and resets against a model of the rows by (service, time).
TEST_F(OutageCollectionTest, FollowsAModelUnderRandomChanges) {
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(14);
  struct Row {
    uint32_t device, third, status, value;
  };
  std::map<std::pair<uint32_t, uint32_t>, Row> model;
  auto check = [&] {
    ASSERT_EQ(rows->size(), model.size());
    std::map<std::pair<uint32_t, uint32_t>, Row> seen;
    for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o)) {
      OutageRow* r = static_cast<OutageRow*>(o);
      seen[{r->serviceId, r->time}] = {r->deviceId, r->thirdId, r->status, r->value};
    }
    // Two rows sharing a pair would fall together in the map: three rows with two equal pairs
    // leave seen at 2. This comparison catches what the count of rows alone might not.
    ASSERT_EQ(seen.size(), model.size());
    for (auto& m : model) {
      auto s = seen.find(m.first);
      ASSERT_NE(s, seen.end());
      EXPECT_EQ(s->second.device, m.second.device);
      EXPECT_EQ(s->second.value, m.second.value);
    }
  };
  for (int step = 0; step < 3000; ++step) {
    // 20 services by 200 times make 4000 possible pairs, few enough for updates and removals to
    // hit existing rows as well as miss.
    uint32_t service = (uint32_t)rng() % 20, time = (uint32_t)rng() % 200;
    Row r{(uint32_t)rng() % 9, (uint32_t)rng() % 3, (uint32_t)rng() % 2, (uint32_t)rng()};
    std::string rec = outage(service, r.device, r.third, time, r.status, r.value);
    bool present = model.count({service, time});
    switch ((uint32_t)rng() % 10) {
      case 0: case 1: case 2: case 3:
        if (present) break;  // the server's records are unique by (service, time)
        rows->insert(bytes(rec), size(rec));
        model[{service, time}] = r;
        break;
      case 4: case 5: case 6:
        // Sent for absent pairs too; the model then stays as it is, so an update that inserted a
        // row would show up in the check.
        rows->update(bytes(rec), size(rec));
        if (present) model[{service, time}] = r;
        break;
      case 7: case 8:
        rows->remove(bytes(rec), size(rec));
        model.erase({service, time});
        break;
      default:
        // One step in ten gets here and one in fifty of those resets, about six times in 3000
        // steps, which lets the rows build up in between.
        if ((uint32_t)rng() % 50 == 0) {
          rows->reset();
          model.clear();
        }
    }
  }
  check();
}

// ---- the sorted index -------------------------------------------------------------------------

std::string value(uint64_t key, double v) {
  // A chart record is 16 bytes: the key big-endian, then the bits of the double, also big-endian.
  uint8_t r[16];
  writeBE64(r, key);
  uint64_t bits;
  // Copies the bit pattern instead of converting the number: 1.0 becomes 0x3FF0000000000000.
  // valueOf reverses this.
  memcpy(&bits, &v, 8);
  writeBE64(r + 8, bits);
  return std::string((const char*)r, 16);
}
double valueOf(const uint8_t* r) {
  uint64_t bits = readBE64(r + 8);
  double v;
  memcpy(&v, &bits, 8);
  return v;
}

class SourceIndex : public SortedIndex {
public:
  string getName() override { return string("bySourceID"); }
  vector<uint64_t> getSubscribeFilter() override { return vector<uint64_t>{3, 0x100000000ull}; }
  vector<uint64_t> getFetchFilter() override { return vector<uint64_t>{3, 0x100000000ull}; }
};

// load() only hands over a batch; a test must call loaded() or failed() itself to end the loading,
// which a new index is already in.
class SortedIndexTest : public ::testing::Test {
protected:
  Ptr<SourceIndex> index{new SourceIndex};
  std::vector<std::pair<uint32_t, std::string>> events;
  Ptr<IBase> sub;
  void SetUp() override {
    sub = subscribe(index->getDependee(), makeMemberListener(this, &SortedIndexTest::onEvent));
  }
  void onEvent(IEvent* e) {
    SortedIndexEvent* ie = static_cast<SortedIndexEvent*>(e);
    // The bytes are copied during the callback, so a test can compare a removed record after the
    // index has let it go.
    events.push_back({ie->code, std::string((const char*)ie->data, ie->length)});
  }
  // (key, value) of the live list.
  std::vector<std::pair<uint64_t, double>> live() {
    std::vector<std::pair<uint64_t, double>> out;
    const RegionBuffer& l = index->liveRecords();
    for (uint32_t i = 0; i < l.size(); i += 16) out.push_back({readBE64(l.data() + i), valueOf(l.data() + i)});
    return out;
  }
  // Joins the records into a single batch in the order given; the tests pass them by descending
  // key, the order the index keeps.
  void load(const std::vector<std::string>& records) {
    std::string all;
    for (auto& r : records) all += r;
    index->load(bytes(all), size(all));
  }
};

TEST_F(SortedIndexTest, StartsLoadingSoPushesBeforeTheFirstLoadAreKept) {
  EXPECT_TRUE(index->isLoading());
  load({value(30, 3), value(10, 1)});
  std::string push = value(20, 2);
  // The push joins the unfinished batch at its sorted place, between 30 and 10, and appears only
  // once loaded() is called.
  index->insert(bytes(push), size(push));
  EXPECT_TRUE(events.empty()) << "silent while loading";
  EXPECT_EQ(index->size(), 0u);
  index->loaded();
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{30, 3}, {20, 2}, {10, 1}}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, 19u);
  EXPECT_TRUE(events[0].second.empty());
  EXPECT_FALSE(index->isLoading());
}

TEST_F(SortedIndexTest, ABatchIsInvisibleUntilLoaded) {
  // Ends the initial loading with an empty list, so the insert below goes straight to the live
  // records and is announced.
  index->loaded();
  events.clear();
  std::string a = value(5, 1);
  index->insert(bytes(a), size(a));
  // Starts a new load but leaves the live records readable: 5 stays until loaded() puts 9 and 8 in
  // its place. Neither the reset nor the batch sends an event.
  index->reset();
  load({value(9, 9), value(8, 8)});
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{5, 1}}));
  index->loaded();
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{9, 9}, {8, 8}}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, SortedIndex::EVENT_ADDED);
  EXPECT_EQ(events[1].first, SortedIndex::EVENT_LOADED);
  EXPECT_TRUE(index->batchRecords().empty());
}

TEST_F(SortedIndexTest, EqualKeysGoBeforeAndOnlyEqualKeysAreChangedOrRemoved) {
  load({value(30, 3), value(20, 2), value(10, 1)});
  index->loaded();
  events.clear();
  std::string twin = value(20, 22);
  index->insert(bytes(twin), size(twin));
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{30, 3}, {20, 22}, {20, 2}, {10, 1}}));
  // A key between two records changes nothing (its neighbour is not overwritten).
  std::string between = value(25, 99);
  // The place for 25 in descending order is that of the first 20, so the key found there has to be
  // compared before anything is written or removed.
  index->update(bytes(between), size(between));
  index->remove(bytes(between), size(between));
  // 5 is below every key, so its place is the end of the list, where there is no record to look
  // at.
  std::string below = value(5, 99);
  index->update(bytes(below), size(below));
  index->remove(bytes(below), size(below));
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{30, 3}, {20, 22}, {20, 2}, {10, 1}}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, SortedIndex::EVENT_ADDED);
  EXPECT_EQ(events[0].second, twin);
  std::string change = value(10, 11);
  index->update(bytes(change), size(change));
  std::string gone = value(30, 0);
  // Only the key decides: the removal carries the value 0, yet takes out the record with 3, and
  // the event brings that stored record.
  index->remove(bytes(gone), size(gone));
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{20, 22}, {20, 2}, {10, 11}}));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].first, SortedIndex::EVENT_CHANGED);
  EXPECT_EQ(events[1].second, change);
  EXPECT_EQ(events[2].first, SortedIndex::EVENT_REMOVED);
  EXPECT_EQ(events[2].second, value(30, 3)) << "the record as it was";
}

TEST_F(SortedIndexTest, WhileLoadingARemovalBelowEveryKeyChangesNothing) {
  load({value(30, 3), value(20, 2)});
  std::string below = value(1, 0);
  // During a load the removal searches the batch; the place for 1 is past its last record, and
  // both records must survive.
  index->remove(bytes(below), size(below));
  index->loaded();
  EXPECT_EQ(live().size(), 2u);
}

TEST_F(SortedIndexTest, AFailedLoadKeepsTheLastCompleteValues) {
  load({value(30, 3)});
  index->loaded();
  index->reset();
  load({value(40, 4)});
  StreamCapture log(cout);
  // The unfinished batch with 40 is given up and the live 30 stays. Loading is over as well, so
  // the push of 35 below takes effect at once.
  index->failed(string("no such table"));
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{30, 3}}));
  EXPECT_FALSE(index->isLoading());
  EXPECT_EQ(events.back().first, SortedIndex::EVENT_LOAD_FAILED);
  std::string push = value(35, 5);
  index->insert(bytes(push), size(push));
  EXPECT_EQ(live(), (std::vector<std::pair<uint64_t, double>>{{35, 5}, {30, 3}}));
}

TEST_F(SortedIndexTest, APartialRecordOfABatchIsDropped) {
  StreamCapture log(cout);
  // 16 + 5 bytes: one whole record is kept and the tail is reported.
  std::string batch = value(3, 1) + "12345";
  index->load(bytes(batch), size(batch));
  index->loaded();
  EXPECT_EQ(index->size(), 1u);
  EXPECT_NE(log.text().find("5 bytes dropped"), std::string::npos) << log.text();
}

// Random pushes against a plain vector kept in descending key order, newest equal key first.
TEST_F(SortedIndexTest, FollowsASortedVectorUnderRandomPushes) {
  std::mt19937 rng(1914);
  std::vector<std::pair<uint64_t, double>> model;
  // The first element whose key is not greater. In 30, 20, 10 both 20 and 25 give the second
  // element, and 5 gives the end. Inserting there puts the newest of equal keys first.
  auto place = [&](uint64_t key) {
    return std::find_if(model.begin(), model.end(), [key](const std::pair<uint64_t, double>& e) { return e.first <= key; });
  };
  index->loaded();
  for (int step = 0; step < 5000; ++step) {
    // Four upper halves by 300 lower ones give 1200 keys: enough repeats for equal keys, and an
    // index comparing only the low 32 bits would sort them wrongly.
    uint64_t key = ((uint64_t)((uint32_t)rng() % 4) << 32) | ((uint32_t)rng() % 300);
    // Eighths are exact in binary, so the values can be compared with ==.
    double v = (double)((uint32_t)rng() % 1000) / 8;
    std::string rec = value(key, v);
    auto at = place(key);
    // Worked out before the switch, because an insert or erase invalidates the iterator.
    bool equal = at != model.end() && at->first == key;
    switch ((uint32_t)rng() % 3) {
      case 0:
        index->insert(bytes(rec), size(rec));
        model.insert(at, {key, v});
        break;
      case 1:
        index->update(bytes(rec), size(rec));
        if (equal) at->second = v;
        // With several equal keys the first, newest one is changed, and likewise removed below.
        break;
      default:
        index->remove(bytes(rec), size(rec));
        if (equal) model.erase(at);
    }
    // Comparing every 500 steps narrows down where the two first part without copying the list at
    // each step.
    if (step % 500 == 0) { ASSERT_EQ(live(), model) << step; }
  }
  EXPECT_EQ(live(), model);
}

}  // namespace
