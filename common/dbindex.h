// The client forms of the streamed tables. Outages become row objects of a collection
// (OutageCollection, the consumer of a DBMirror of table 18) that a table view shows like
// any list; measured values stay raw 16-byte records in a SortedIndex, newest first, which
// the chart data searches by time.
//
//   Ptr<OutageCollection> outages(new OutageCollection(OutageCollection::BY_DEVICE, 7));
//   Ptr<IBase> sub(outages->subscribe([](uint32_t code, void* row) { ... }));  // 0 1 2 3
//   Ptr<DBMirror> mirror(new DBMirror(session, 18, outages));
//
//   Ptr<SortedIndex> values = new MySourceIndex(...);    // gives name and filters
//   Ptr<IBase> s(subscribe(values->getDependee(), listener));  // SortedIndexEvent codes below
//
// Rows are numbered 1, 2, 3, ... in arrival order (the numbers mean nothing on the server)
// and are found again for pushed changes by (service id, time). GUI thread only.
#pragma once
#include "base/event.h"
#include "base/hash_map.h"
#include "base/region_buffer.h"
#include "common/db_consumer.h"
#include "common/dbobjs.h"
#include "model/collection.h"
#include <cstdint>

// A collection of outage rows fed by a streamed table; its IEnum and IDBConsumer sides
// share one reference count.
class DBCollection : public ObjectCollection, public IDBConsumer {
public:
  DBCollection();
  ~DBCollection() override;

  void addRef() override { ++ObjectCollection::count; }
  void release() override {
    if (--ObjectCollection::count == 0) delete this;
  }
  void* queryInterface(int id) override { return ObjectCollection::queryInterface(id); }
  uint32_t refCount() const { return ObjectCollection::count; }

  // IDBConsumer (the name and the filters come from the subclass).
  uint32_t getRecordSize() override { return prototype->getRecordSize(); }
  void load(const uint8_t* data, uint32_t length) override { insertRecords(data, length); }
  void insert(const uint8_t* data, uint32_t length) override { insertRecords(data, length); }
  void update(const uint8_t* data, uint32_t length) override { updateRecord(data, length); }
  void remove(const uint8_t* data, uint32_t length) override { removeRecord(data, length); }
  void reset() override;
  // Clears the error of a failed fetch.
  void loaded() override;
  // Keeps the rows that arrived (they are real records) and remembers the error, which the
  // pane can show: the table is incomplete until the next reset fetches it again.
  void failed(const string& text) override;

  // Every whole record becomes a new row (id = largest + 1, or 1), announced as added; a
  // remainder shorter than a record is ignored.
  void insertRecords(const uint8_t* data, uint32_t length);
  // The row of the record's (service id, time); null when none (the first one added when
  // the server sent the same pair twice).
  OutageRow* findRow(const uint8_t* data, uint32_t length);
  // The row found gets the record's columns and is announced as changed; else nothing.
  void updateRecord(const uint8_t* data, uint32_t length);
  // The row found is announced as removed while still present, then taken out (id -1).
  void removeRecord(const uint8_t* data, uint32_t length);

  // The error text of the last failed fetch; empty after a complete one.
  const string& loadError() const { return lastError; }

protected:
  // Takes every row out (id -1, released) without announcing.
  void dropRows();

  Ptr<OutageRow> prototype;
  string lastError;

private:
  // The index key of a pair: (service id << 32 | time) mixed by an odd multiplier, a
  // one-to-one map that spreads times taken at a fixed step over the index's slots.
  static uint64_t indexKey(const OutageRow* row) { return row->serviceTimeKey() * 0x9E3779B97F4A7C15ull; }
  // Builds the index of every row once the first pushed change or removal needs it: a
  // table that is only loaded and added to never pays for it.
  void indexRows();

  // The row that findRow gives for each pair: the first to arrive. Kept from indexRows on.
  hash_map<uint64_t, OutageRow*> rowIndex;
  bool indexed = false;
  // Rows whose pair an earlier row holds already (the server sent it twice): only while
  // there are any does a removal look for the next row of its pair.
  uint32_t sharedPairs = 0;
};

// The outages of one service, device or map, or all outages by time.
class OutageCollection : public DBCollection {
public:
  enum Kind : int32_t { BY_SERVICE = 0, BY_DEVICE = 1, BY_MAP = 2, BY_TIME = 3 };
  // Any kind other than 0, 1 and 2 means all outages by time.
  OutageCollection(int32_t kind, uint32_t keyId);

  // "byServiceIDAndTime", "byDeviceIDAndTime", "byMapIDAndTime" or "byTime".
  string getName() override;
  // kind 0 [key, 0x7fffffff]; kinds 1, 2 [key, 0x7fffffffffffffff]; else [0xffffffff,
  // 0x7fffffff].
  vector<uint64_t> getSubscribeFilter() override;
  // From the last record of the last batch: kind 0 [key, time]; kinds 1, 2 [key, (time <<
  // 32) + service]; else [service, time].
  vector<uint64_t> getFetchFilter() override;
  // Rows as DBCollection, then the batch's last record becomes the position.
  void load(const uint8_t* data, uint32_t length) override;
  // Rows dropped (event 3), the position back to the start.
  void reset() override;

  int32_t getKind() const { return kind; }
  uint32_t getKeyId() const { return keyId; }
  OutageRow* getPosition() const { return position; }

private:
  int32_t kind;
  uint32_t keyId;
  Ptr<OutageRow> position;
};

// The event of a SortedIndex: the code and the record concerned (empty for 19 and for a
// failed load).
class SortedIndexEvent : public IEvent {
public:
  SortedIndexEvent(uint32_t code, const uint8_t* data, uint32_t length) : code(code), data(data), length(length) {}
  uint32_t code;
  const uint8_t* data;
  uint32_t length;
};

// Chart values as 16-byte records {u64 big-endian key, big-endian double} in descending key
// order. Batches collect in the batch list and become visible only when the fetch is
// complete; pushes go to the batch list while loading, to the live list otherwise. Starts
// loading, so that the pushes replayed at the end of the first fetch are kept. Each list is
// a stretch of address space reserved for LIST_RESERVE bytes and committed as it fills, so
// that a fetch of a year of samples (a million records, 16 MB) neither copies what it
// loaded so far nor touches more fresh memory than it holds.
class SortedIndex : public IDBConsumer {
public:
  static constexpr uint32_t RECORD_SIZE = 16;
  // The address space of each list: 16 million records (a value every 30 s for 15 years);
  // a longer list moves once into a larger stretch.
  static constexpr uint64_t LIST_RESERVE = 256ull << 20;
  // Codes of SortedIndexEvent.
  static constexpr uint32_t EVENT_ADDED = 0xFE0005;    // CMD_ADDOBJ
  static constexpr uint32_t EVENT_CHANGED = 0xFE0003;  // CMD_SETOBJ
  static constexpr uint32_t EVENT_REMOVED = 0xFE0006;  // CMD_REMOVEOBJ
  static constexpr uint32_t EVENT_LOADED = 19;         // a fetch is complete
  // A fetch failed: the live list stays as the last complete fetch left it.
  static constexpr uint32_t EVENT_LOAD_FAILED = 0xFFFFFFFFu;

  SortedIndex();
  ~SortedIndex() override;

  uint32_t getRecordSize() override { return RECORD_SIZE; }
  // Empties the batch list and starts loading.
  void reset() override;
  // Appends the whole records of a batch to the batch list (batches come newest first);
  // a remainder shorter than a record is dropped with a log line.
  void load(const uint8_t* data, uint32_t length) override;
  // Placed before the records of an equal or smaller key: silently into the batch list
  // while loading, else into the live list with EVENT_ADDED.
  void insert(const uint8_t* data, uint32_t length) override;
  // The record of an equal key gets the new value (EVENT_CHANGED for the live list);
  // nothing without one.
  void update(const uint8_t* data, uint32_t length) override;
  // The record of an equal key is erased (EVENT_REMOVED for the live list); nothing
  // without one.
  void remove(const uint8_t* data, uint32_t length) override;
  // The batch list becomes the live list; EVENT_LOADED. Records that arrived out of the
  // descending key order (a server fault) are sorted first, with a log line.
  void loaded() override;
  // The partial batch list is dropped, loading ends, EVENT_LOAD_FAILED.
  void failed(const string& text) override;

  bool isLoading() const { return loading; }
  // The listeners (no reference added).
  Dependee* getDependee() const { return listeners; }
  const RegionBuffer& liveRecords() const { return live; }
  const RegionBuffer& batchRecords() const { return batch; }
  uint32_t size() const { return (uint32_t)(live.size() / RECORD_SIZE); }

private:
  void sortIfNeeded(RegionBuffer& list);
  // The list that pushes change: the batch list while loading, else the live list.
  RegionBuffer& inUse() { return loading ? batch : live; }
  // The record with the probe's key in the list, or null.
  uint8_t* findEqual(RegionBuffer& list, const uint8_t* probe);
  void fire(uint32_t code, const uint8_t* data, uint32_t length);

  bool loading;
  Ptr<Dependee> listeners;
  RegionBuffer live;
  RegionBuffer batch;
};
