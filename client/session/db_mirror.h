// The client copy of one streamed server table: outages ([103, 18]) or the measured values
// of data sources ([103, 69] to [103, 72]). The server streams the table through one of its
// indexes as fixed-size binary records in batches of at most 61440 bytes, and then pushes
// single added, changed and removed records and, on occasion, a reset (command 19: fetch
// again). DBMirror runs that exchange through the session and hands everything to a
// consumer (IDBConsumer, common/db_consumer.h), which keeps the records in whatever form it
// needs.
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
#include "common/db_consumer.h"
#include "message/message.h"
#include "net/zibmsng.h"
#include <cstdint>

class Session;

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
