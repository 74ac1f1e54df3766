// The mirror of a streamed server table.
#include "client/session/db_mirror.h"
#include "base/format.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "message/vocabulary.h"

// Without a messenger or consumer the mirror stays idle: no handler, no subscription, no fetch.
// Otherwise the handler's id becomes the SYS_FROM of the subscription, and subscribing comes
// before the first fetch so that changes made while the table loads are pushed and queued instead
// of missed.
DBMirror::DBMirror(Session* s, uint32_t table, IDBConsumer* c) : session(s), tableId(table), consumer(c) {
  ZibMsng* messenger = session ? session->getMessenger() : nullptr;
  if (!messenger || !consumer) {
    cout << logPrefix() << "no connection: the table is not mirrored" << endl;
    return;
  }
  handler = messenger->addHandler(PendingRequest::Callback(this, &DBMirror::onPush));
  nv::message subscription;
  subscription.setU32Array(nv::SYS_FROM, vector<uint32_t>{handler->id});
  subscription.setU32Array(nv::SYS_TO, path());
  subscription.setU32(nv::SYS_CMD, nv::CMD_SUBSCRIBE);
  subscription.setString(DB_INDEX_NAME, consumer->getName());
  subscription.setU64Array(DB_FILTER, consumer->getSubscribeFilter());
  session->request(subscription, PendingRequest::Callback());
  fetch();
}

DBMirror::~DBMirror() {
  // The unsubscription repeats the handler id, name and filter of the subscription, so it has to
  // be built before those members are cleared. A mirror that never subscribed has no handler and
  // sends nothing.
  if (session && handler && consumer && session->getMessenger()) {
    nv::message unsubscription;
    unsubscription.setU32Array(nv::SYS_FROM, vector<uint32_t>{handler->id});
    unsubscription.setU32Array(nv::SYS_TO, path());
    unsubscription.setU32(nv::SYS_CMD, nv::CMD_UNSUBSCRIBE);
    unsubscription.setString(DB_INDEX_NAME, consumer->getName());
    unsubscription.setU64Array(DB_FILTER, consumer->getSubscribeFilter());
    session->request(unsubscription, PendingRequest::Callback());
  }
  consumer = nullptr;
  queue.clear();
  handler = nullptr;
  pendingFetch = nullptr;
  session = nullptr;
}

string DBMirror::logPrefix() {
  return formatString("DBMirror(%u %s): ", tableId, consumer ? consumer->getName().c_str() : "");
}

vector<uint32_t> DBMirror::path() const { return vector<uint32_t>{103, tableId}; }

// The request holds no position of its own. The consumer's fetch filter is read anew on each call
// and has to say where the next batch starts.
void DBMirror::fetch() {
  if (!session || !consumer) return;
  nv::message request;
  request.setU32Array(nv::SYS_TO, path());
  request.setU32(nv::SYS_CMD, nv::CMD_GETALL);
  request.setString(DB_INDEX_NAME, consumer->getName());
  request.setU64Array(DB_FILTER, consumer->getFetchFilter());
  // Replacing the handle withdraws an earlier fetch.
  pendingFetch = session->request(request, PendingRequest::Callback(this, &DBMirror::onFetched));
}

void DBMirror::onFetched(nv::message& reply) {
  // Keeps the mirror alive if a consumer call below releases it.
  Ptr<DBMirror> self(this);
  Ptr<IDBConsumer> to(consumer);
  pendingFetch = nullptr;
  if (!to) return;
  if (reply.isError()) {
    // No records and no count: the table as loaded so far is incomplete. The pushes queued
    // during the fetch describe changes to the full table and are dropped with it; the
    // next reset fetches everything again.
    string text = nv::errorText(reply);
    cout << logPrefix() << "fetch failed: " << text << endl;
    queue.clear();
    to->failed(text);
    return;
  }
  nv::bytes records = reply.getRaw(DB_RECORDS);
  uint32_t count = reply.getU32(DB_RECORD_COUNT, 0);
  to->load(records.data(), records.size());
  uint32_t size = to->getRecordSize();
  // A full batch means more may follow. If DB_BATCH_BYTES were 1000 and a record 300 bytes, a
  // count of 3 would fetch again and 2 would end the load. A record size of 0 also ends it and
  // avoids the division.
  if (size && count == DB_BATCH_BYTES / size) {
    fetch();
    return;
  }
  vector<QueuedPush> pushes;
  // Pushes are replayed in arrival order after the last batch and before loaded. The swap leaves
  // the member queue empty, so consumer calls cannot disturb the loop.
  pushes.swap(queue);
  for (const QueuedPush& push : pushes) apply(push.command, push.payload);
  to->loaded();
}

void DBMirror::apply(uint32_t command, const nv::bytes& payload) {
  // Tested for each push. Commands other than add, set and remove are ignored.
  if (!consumer) return;
  switch (command) {
    case nv::CMD_ADDOBJ: consumer->insert(payload.data(), payload.size()); break;
    case nv::CMD_SETOBJ: consumer->update(payload.data(), payload.size()); break;
    case nv::CMD_REMOVEOBJ: consumer->remove(payload.data(), payload.size()); break;
    default: break;
  }
}

void DBMirror::onPush(nv::message& msg) {
  Ptr<DBMirror> self(this);
  if (!consumer) return;
  uint32_t command = msg.getU32(nv::SYS_CMD, 0);
  if (command == DB_CMD_RESET) {
    queue.clear();
    Ptr<IDBConsumer> to(consumer);
    // The consumer is reset before fetch reads its filter. Dropping the old handle keeps a late
    // batch out of the emptied table.
    to->reset();
    pendingFetch = nullptr;
    fetch();
    return;
  }
  // Applying now could update a record whose batch has not arrived yet, so the push waits for
  // onFetched.
  if (pendingFetch) {
    QueuedPush push;
    push.command = command;
    push.payload = msg.getRaw(DB_RECORDS);
    queue.push_back(std::move(push));
    return;
  }
  apply(command, msg.getRaw(DB_RECORDS));
}
