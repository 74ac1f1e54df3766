// The receiving side of a streamed server table: the keys of the exchange and the consumer
// (IDBConsumer) that keeps the records in whatever form it needs. The session's DBMirror
// (client/session/db_mirror.h) runs the exchange.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// The keys of the streamed tables (namespace of the server's own handler).
const uint32_t DB_RECORDS = 0x1003F4;      // raw: records back to back
const uint32_t DB_RECORD_COUNT = 0x1003F5; // u32: records in the batch
const uint32_t DB_INDEX_NAME = 0x1003F6;   // string: the index that streams the table
const uint32_t DB_FILTER = 0x1003F7;       // u64 array: the filter
// The push that makes the client fetch the table again.
const uint32_t DB_CMD_RESET = 19;
// The largest batch in bytes: a batch of exactly this many records means more follow.
const uint32_t DB_BATCH_BYTES = 61440;

// The receiver of a streamed table.
class IDBConsumer : public IBase {
public:
  // The name of the server index that streams the table ("bySourceID", "byTime", ...).
  virtual string getName() = 0;
  // Sent with the subscription and the unsubscription.
  virtual vector<uint64_t> getSubscribeFilter() = 0;
  // Asked anew before every fetch: the point after the last record loaded so far.
  virtual vector<uint64_t> getFetchFilter() = 0;
  // The size of one record in bytes.
  virtual uint32_t getRecordSize() = 0;
  // Forget every record: the table is being fetched again.
  virtual void reset() = 0;
  // One batch of records back to back.
  virtual void load(const uint8_t* data, uint32_t length) = 0;
  // One pushed record that was added, changed or removed.
  virtual void insert(const uint8_t* data, uint32_t length) = 0;
  virtual void update(const uint8_t* data, uint32_t length) = 0;
  virtual void remove(const uint8_t* data, uint32_t length) = 0;
  // The fetch is complete.
  virtual void loaded() = 0;
  // The fetch ended with an error reply (text as nv::errorText gives it): what was loaded
  // of it is incomplete.
  virtual void failed(const string& text) = 0;
};
