// The client copy of one streamed server table: outages ([103, 18]) or the measured values
// of data sources ([103, 69] to [103, 72]). The server streams the table through one of its
// indexes as fixed-size binary records in batches of at most 61440 bytes, and then pushes
// single added, changed and removed records and, on occasion, a reset (command 19: fetch
// again). DBMirror runs that exchange and hands everything to a consumer (IDBConsumer),
// which keeps the records in whatever form it needs.
//
//   Ptr<OutageCollection> outages(new OutageCollection(0, serviceId));
//   Ptr<DBMirror> mirror(new DBMirror(session, 18, outages));
//   ... outages' listeners see the rows arrive; releasing the mirror unsubscribes
//
// Per fetch the consumer sees load once per batch, then the pushes that arrived during the
// fetch in arrival order, then loaded; after a reset, reset comes first. An error reply to
// a fetch is logged and reported to the consumer as failed (not as loaded). GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/zibmsng.h"
#include "message/message.h"
#include <cstdint>

class Session;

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

class DBMirror : public IBase {
public:
  // Registers the push handler, subscribes and starts the first fetch. A session without
  // a connection gives an idle mirror (logged).
  DBMirror(Session* session, uint32_t tableId, IDBConsumer* consumer);
  // Unsubscribes (same name and subscribe filter as the subscription) and releases
  // everything; a fetch still outstanding is withdrawn.
  ~DBMirror() override;

  // "DBMirror(%u %s): " with the table id and the consumer's name.
  string logPrefix();

  // The steps, public for tests.
  void fetch();
  void onFetched(nv::message& reply);
  void onPush(nv::message& msg);

  bool isFetching() const { return pendingFetch; }
  uint32_t queuedPushes() const { return queue.size(); }
  uint32_t handlerId() const { return handler ? handler->id : 0; }
  uint32_t getTableId() const { return tableId; }
  IDBConsumer* getConsumer() const { return consumer; }

private:
  struct QueuedPush {
    uint32_t command;
    nv::bytes payload;
  };
  vector<uint32_t> path() const;
  // CMD_ADDOBJ, CMD_SETOBJ and CMD_REMOVEOBJ to the consumer; other commands are dropped.
  void apply(uint32_t command, const nv::bytes& payload);

  Ptr<Session> session;
  uint32_t tableId;
  Ptr<PendingRequest> pendingFetch;
  Ptr<PendingRequest> handler;
  vector<QueuedPush> queue;
  Ptr<IDBConsumer> consumer;
};
