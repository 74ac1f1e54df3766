// The outage collection and the sorted index of chart values.
#include "common/dbindex.h"
#include "base/ostream.h"
#include "base/utility.h"
#include "common/pooled_object.h"
#include <algorithm>
#include <cstring>
#include <vector>

// ---- DBCollection -----------------------------------------------------------------------------

DBCollection::DBCollection() : prototype(new OutageRow) {}

DBCollection::~DBCollection() { rowIndex.clear(); }

void DBCollection::insertRecords(const uint8_t* data, uint32_t length) {
  uint32_t size = prototype->getRecordSize();
  // A malformed tail (a record cut short) is left out, said plainly; the whole records stay.
  if (size && length % size)
    cout << "DBCollection(" << getName() << "): " << length << " bytes are no whole number of " << size
         << "-byte records; the last " << (length % size) << " bytes left out" << endl;
  // With 24-byte records and 60 bytes, rows are read at 0 and 24; at 48 the end would be 72, past
  // the length, so the loop stops. A size of 0 ends it at once instead of looping forever.
  for (uint32_t at = 0; size && at + size <= length; at += size) {
    // A table of a million outages makes a million rows: in their class's slab pool.
    Ptr<OutageRow> row(new PooledObject<OutageRow>);
    row->load(data + at, size);
    BaseObject* last = byId.last();
    // The number must be set before the insert, because byId finds rows by it. After rows 1, 2, 3
    // lose row 3, the next arrival is numbered 3 again.
    row->id = last ? (int32_t)(last->getId() + 1) : 1;
    if (!ObjectCollection::insert(row)) continue;
    // The index holds plain pointers and is kept up only once indexRows has built it. It is
    // updated before the event, so a listener that calls findRow already finds the new row.
    if (indexed && !rowIndex.insert(indexKey(row), row.get()).second) ++sharedPairs;
    emit(ENUM_ADDED, row);
  }
}

void DBCollection::indexRows() {
  rowIndex.clear();
  rowIndex.reserve(size());
  sharedPairs = 0;
  // In id order, the order of arrival: the first row of a pair is the one kept.
  for (BaseObject* o = byId.first(); o; o = byId.next(o)) {
    OutageRow* row = static_cast<OutageRow*>(o);
    if (!rowIndex.insert(indexKey(row), row).second) ++sharedPairs;
  }
  indexed = true;
}

OutageRow* DBCollection::findRow(const uint8_t* data, uint32_t length) {
  // The prototype doubles as the search probe: its columns are overwritten by each call, and only
  // the service id and time count for the key. A record cut short returns here, before an index is
  // built for it.
  if (!prototype->load(data, length)) return nullptr;
  if (!indexed) indexRows();
  OutageRow** row = rowIndex.get(indexKey(prototype));
  return row ? *row : nullptr;
}

void DBCollection::updateRecord(const uint8_t* data, uint32_t length) {
  OutageRow* row = findRow(data, length);
  if (!row) return;
  // The key (service id, time) is the one the row was found by, so the index stays right.
  row->load(data, length);
  emit(ENUM_CHANGED, row);
}

void DBCollection::removeRecord(const uint8_t* data, uint32_t length) {
  OutageRow* found = findRow(data, length);
  if (!found) return;
  // This reference keeps the row alive while listeners run and until the end of the method, even
  // if one of them empties the collection.
  Ptr<OutageRow> row(found);
  emit(ENUM_REMOVED, row);
  // A listener may have taken it out already (a reset drops the index too).
  const uint64_t key = indexKey(row);
  OutageRow** kept = indexed ? rowIndex.get(key) : nullptr;
  if (kept && *kept == row.get()) {
    // The old entry has to go first, since an insert under a key already present keeps the earlier
    // row.
    rowIndex.erase(key);
    // The next row of the same pair, in arrival order, is the one found from now on.
    if (sharedPairs)
      for (BaseObject* o = byId.first(); o; o = byId.next(o)) {
        OutageRow* other = static_cast<OutageRow*>(o);
        // The removed row is still in byId at this point and must be passed over. If rows 4 and 9
        // share a pair, removing 4 puts 9 into the index and takes sharedPairs from 1 to 0.
        if (other == row.get() || indexKey(other) != key) continue;
        rowIndex.insert(key, other);
        --sharedPairs;
        break;
      }
  }
  // The test compares the object, not just its number, as a listener may have emptied the
  // collection and a new row may carry the same id. Going on would then release a row that the
  // collection no longer holds.
  if (byId.find(row->getId()) != row.get()) return;
  // Unlinking comes before the id changes, because byId looks rows up by id. The release gives up
  // the collection's own reference.
  unlinkElement(row);
  row->id = -1;
  row->release();
}

void DBCollection::dropRows() {
  // The index goes first, so that it never points to rows that clear() has released. With indexed
  // false, the next findRow builds it anew.
  rowIndex.clear();
  indexed = false;
  sharedPairs = 0;
  clear();
}

void DBCollection::reset() {
  dropRows();
  emit(ENUM_RESET, nullptr);
}

void DBCollection::loaded() { lastError = string(); }

void DBCollection::failed(const string& text) {
  lastError = text;
  cout << "DBCollection(" << getName() << "): the fetch failed, " << size() << " rows kept: " << text << endl;
}

// ---- OutageCollection -------------------------------------------------------------------------

OutageCollection::OutageCollection(int32_t k, uint32_t key) : kind(k), keyId(key), position(new OutageRow) {
  // These start values make the first fetch filter equal the subscribe filter. For a device,
  // (0x7FFFFFFF << 32) + 0xFFFFFFFF is 0x7FFFFFFFFFFFFFFF.
  position->serviceId = 0xFFFFFFFFu;
  position->time = 0x7FFFFFFFu;
}

string OutageCollection::getName() {
  switch (kind) {
    case BY_SERVICE: return string("byServiceIDAndTime");
    case BY_DEVICE: return string("byDeviceIDAndTime");
    case BY_MAP: return string("byMapIDAndTime");
  }
  return string("byTime");
}

vector<uint64_t> OutageCollection::getSubscribeFilter() {
  switch (kind) {
    case BY_SERVICE: return vector<uint64_t>{keyId, 0x7FFFFFFFull};
    case BY_DEVICE:
    case BY_MAP: return vector<uint64_t>{keyId, 0x7FFFFFFFFFFFFFFFull};
  }
  return vector<uint64_t>{0xFFFFFFFFull, 0x7FFFFFFFull};
}

vector<uint64_t> OutageCollection::getFetchFilter() {
  // Both are widened to 64 bits so that the shift by 32 below keeps the time: time 5 and service 7
  // give 0x500000007.
  uint64_t time = position->time, service = position->serviceId;
  switch (kind) {
    case BY_SERVICE: return vector<uint64_t>{keyId, time};
    case BY_DEVICE:
    case BY_MAP: return vector<uint64_t>{keyId, (time << 32) + service};
  }
  return vector<uint64_t>{service, time};
}

void OutageCollection::load(const uint8_t* data, uint32_t length) {
  insertRecords(data, length);
  uint32_t size = OutageDBObject::RECORD_SIZE;
  uint32_t whole = length / size * size;
  // For 60 bytes, whole is 48 and the record at 24 becomes the position. An empty batch leaves the
  // position where it was.
  if (whole) position->load(data + whole - size, size);
}

void OutageCollection::reset() {
  DBCollection::reset();
  position->serviceId = 0xFFFFFFFFu;
  position->time = 0x7FFFFFFFu;
}

// ---- SortedIndex ------------------------------------------------------------------------------

SortedIndex::SortedIndex() : loading(true), listeners(new Dependee), live(LIST_RESERVE), batch(LIST_RESERVE) {}

SortedIndex::~SortedIndex() {}

void SortedIndex::fire(uint32_t code, const uint8_t* data, uint32_t length) {
  SortedIndexEvent event(code, data, length);
  // The extra reference keeps the listener list alive during the call, even if a listener releases
  // the index. The event only points to the record, so a listener that needs it later must copy
  // it.
  Ptr<Dependee> hold(listeners);
  hold->fire(&event);
}

uint8_t* SortedIndex::findEqual(RegionBuffer& list, const uint8_t* probe) {
  // The search gives the first record whose key is not greater than the probe's. In 50, 40, 30 a
  // probe of 45 lands on 40, and the comparison of the 8 key bytes then rejects it. The end is
  // tested first, as there is no record to read there.
  uint8_t* at = const_cast<uint8_t*>(findNotAfterBE64(list.begin(), list.end(), probe));
  if (at == list.end() || memcmp(at, probe, 8) != 0) return nullptr;
  return at;
}

void SortedIndex::reset() {
  // The live list is left alone, so readers keep the last complete values while the new fetch
  // runs.
  batch.clear();
  loading = true;
}

void SortedIndex::load(const uint8_t* data, uint32_t length) {
  uint32_t whole = length / RECORD_SIZE * RECORD_SIZE;
  if (whole != length)
    cout << "SortedIndex(" << getName() << "): a batch of " << length << " bytes is no whole number of records; "
         << (length - whole) << " bytes dropped" << endl;
  batch.append(data, whole);
}

void SortedIndex::insert(const uint8_t* data, uint32_t length) {
  if (length < RECORD_SIZE) return;
  RegionBuffer& list = inUse();
  uint8_t* at = const_cast<uint8_t*>(findNotAfterBE64(list.begin(), list.end(), data));
  // The event uses the returned address, not the old one, because the list may move when it grows.
  uint8_t* placed = list.insert(at, data, RECORD_SIZE);
  if (!loading) fire(EVENT_ADDED, placed, RECORD_SIZE);
}

void SortedIndex::update(const uint8_t* data, uint32_t length) {
  if (length < RECORD_SIZE) return;
  RegionBuffer& list = inUse();
  uint8_t* at = findEqual(list, data);
  if (!at) return;
  // The keys are equal, so only the value changes and the order holds.
  memcpy(at, data, RECORD_SIZE);
  if (!loading) fire(EVENT_CHANGED, at, RECORD_SIZE);
}

void SortedIndex::remove(const uint8_t* data, uint32_t length) {
  if (length < RECORD_SIZE) return;
  RegionBuffer& list = inUse();
  uint8_t* at = findEqual(list, data);
  if (!at) return;
  // The record is copied out first: after the erase, its address holds the following record or the
  // end of the list.
  uint8_t record[RECORD_SIZE];
  memcpy(record, at, RECORD_SIZE);
  list.erase(at, at + RECORD_SIZE);
  if (!loading) fire(EVENT_REMOVED, record, RECORD_SIZE);
}

namespace {

uint64_t recordKey(const uint8_t* p) {
  uint64_t k = 0;
  // The first byte becomes the highest, so comparing these numbers gives the same order as
  // comparing the key bytes.
  for (int i = 0; i < 8; ++i) k = k << 8 | p[i];
  return k;
}

struct Record {
  uint8_t bytes[SortedIndex::RECORD_SIZE];
};

}  // namespace

void SortedIndex::sortIfNeeded(RegionBuffer& list) {
  const uint32_t n = (uint32_t)(list.size() / RECORD_SIZE);
  uint32_t outOfOrder = 0;
  // Only neighbours are compared, so the count is of rises in the key, not of misplaced records:
  // 30, 20, 50, 40 counts 1. Equal keys do not count.
  for (uint32_t i = 1; i < n; ++i)
    if (recordKey(list.data() + (size_t)i * RECORD_SIZE) > recordKey(list.data() + (size_t)(i - 1) * RECORD_SIZE))
      ++outOfOrder;
  if (!outOfOrder) return;
  // Readers search the list by key: the server's order is restored, rows of equal keys in
  // the order they came.
  cout << "SortedIndex(" << getName() << "): " << outOfOrder << " of " << n
       << " records arrived out of the index's order; sorted" << endl;
  std::vector<Record> records(n);
  memcpy(records.data(), list.data(), (size_t)n * RECORD_SIZE);
  std::stable_sort(records.begin(), records.end(),
                   [](const Record& a, const Record& b) { return recordKey(a.bytes) > recordKey(b.bytes); });
  memcpy(list.data(), records.data(), (size_t)n * RECORD_SIZE);
}

void SortedIndex::loaded() {
  // Sorting before the swap means readers never see an unsorted live list. After the swap the
  // batch list holds the old values, which are cleared. Loading ends before the event, so pushes
  // from then on change the live list.
  sortIfNeeded(batch);
  live.swap(batch);
  batch.clear();
  loading = false;
  fire(EVENT_LOADED, nullptr, 0);
}

void SortedIndex::failed(const string& text) {
  cout << "SortedIndex(" << getName() << "): the fetch failed, the last complete values stay: " << text << endl;
  batch.clear();
  loading = false;
  fire(EVENT_LOAD_FAILED, nullptr, 0);
}
