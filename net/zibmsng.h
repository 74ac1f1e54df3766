// The request/reply messenger of one server connection. Every request that expects an
// answer gets an id (SYS_REQID); the reply carrying that id goes to the request's callback,
// a time-out arrives as an ERROR_TIMEOUT error reply, and every other incoming message goes
// to the handler that the first element of its SYS_TO names.
//
//   Ptr<ZibMsng> msng = new ZibMsng(connection);        // installs itself as the message callback
//   nv::message req;
//   req.setU32(nv::SYS_CMD, nv::CMD_GET);
//   req.setU32Array(nv::SYS_TO, nv::makePath(24, 2, -1));
//   Ptr<PendingRequest> pending = msng->send(req, [](nv::message& reply) { ... }, 5000);
//   pending = nullptr;                                   // withdraws it: the callback never runs
//
//   Ptr<PendingRequest> handler = msng->addHandler([](nv::message& push) { ... });
//   ... SYS_FROM = [handler->id] in a subscription; pushes to [handler->id] reach the callback
//
// The records belong to whoever holds them: releasing the last reference of a pending
// request cancels it, of a handler unregisters it. The messenger holds no reference to
// them. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "base/tree.h"
#include "message/message.h"
#include "net/connection.h"
#include <cstdint>

class ZibMsng;

// The link by which one of the messenger's tables holds a record.
struct PendingHook : tree_node {};

// A request waiting for its reply, or a handler of pushed messages.
class PendingRequest : public IBase, public PendingHook {
public:
  typedef function<void(nv::message&)> Callback;

  PendingRequest(uint32_t id, const Callback& callback);
  // Cancels the timer, drops the callback and leaves its table.
  ~PendingRequest() override;

  // The time-out: leaves the table, so that a later reply matches nothing, and calls the
  // callback with an error reply (SYS_STATUS 2, SYS_ERRNO ERROR_TIMEOUT, no text).
  void onTimeout();
  // Answers the request with an error of its own (the connection refused the message).
  void onRefused(uint32_t code);
  // True while the record is in one of the messenger's tables.
  bool isPending() const { return !static_cast<const tree_node*>(this)->unlinked(); }
  void unlinkFromTable() { tree_node::remove(static_cast<PendingHook*>(this)); }

  uint32_t id;
  Callback callback;
  Ptr<Timer> timer;

private:
  void answerWithError(uint32_t code);
};

class ZibMsng : public IBase {
public:
  // Takes a reference to the connection and installs onMessage as its message callback.
  explicit ZibMsng(Connection* connection);
  // Unlinks every record of both tables (their holders keep them) and releases the
  // connection.
  ~ZibMsng() override;

  // With an empty callback the message goes out unchanged and the result is null. With a
  // callback, the message gets SYS_REQID, SYS_TYPE 1 and SYS_REPLYEXP true, the record is
  // entered into the pending table (with a one-shot timer when timeoutMs is not 0) and the
  // message is sent; the record comes back with count 0 for the caller to hold. A message
  // that the connection refuses to send (too large, not logged in) is answered on the next
  // turn of the wait loop with an error reply carrying the connection's code (ERROR_TOOBIG,
  // ERROR_FAILED), instead of waiting for a reply that cannot come.
  PendingRequest* send(nv::message& msg, const PendingRequest::Callback& callback, uint32_t timeoutMs);
  // A new handler record (count 0) with the next handler id (1001, 1002, ...).
  PendingRequest* addHandler(const PendingRequest::Callback& callback);
  // The connection's message callback: the reply of a pending request goes to its callback
  // only; otherwise the handler named by SYS_TO[0] gets it; otherwise it is dropped.
  void onMessage(nv::message& msg);
  // "ZibMsng: " and the connection's description.
  string logPrefix() const;

  // The id the next request gets: last + 1, and 1 after 0xfffffffe.
  uint32_t nextRequestId();
  Connection* getConnection() const { return connection; }
  uint32_t pendingCount() const { return pending.size(); }
  uint32_t handlerCount() const { return handlers.size(); }
  PendingRequest* findPending(uint32_t id) const { return pending.find(id); }
  PendingRequest* findHandler(uint32_t id) const { return handlers.find(id); }

  struct IdLess {
    bool operator()(const PendingRequest& a, const PendingRequest& b) const { return a.id < b.id; }
    bool operator()(const PendingRequest& a, uint32_t id) const { return a.id < id; }
    bool operator()(uint32_t id, const PendingRequest& a) const { return id < a.id; }
  };
  typedef tree_index<PendingRequest, IdLess, PendingHook> Table;

  // For tests of the id sequence.
  void setLastRequestId(uint32_t id) { lastRequestId = id; }

private:
  ZibMsng(const ZibMsng&) = delete;
  ZibMsng& operator=(const ZibMsng&) = delete;

  Ptr<Connection> connection;
  Table pending;
  Table handlers;
  uint32_t lastRequestId;
  uint32_t lastHandlerId;
};
