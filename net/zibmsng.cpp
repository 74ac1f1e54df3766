// The request/reply messenger.
#include "net/zibmsng.h"
#include "message/vocabulary.h"

// ---- PendingRequest -----------------------------------------------------------------------

PendingRequest::PendingRequest(uint32_t i, const Callback& c) : id(i), callback(c) {}

PendingRequest::~PendingRequest() {
  timer = nullptr;
  callback.reset();
  unlinkFromTable();
}

void PendingRequest::answerWithError(uint32_t code) {
  // The callback may drop the holder's last reference to this record, so it is held until the
  // return.
  Ptr<PendingRequest> self(this);
  // Unlinked before the callback runs, so code called from there already sees the request as no
  // longer pending.
  unlinkFromTable();
  timer = nullptr;
  nv::message error(code, strview());
  if (callback) callback(error);
}

void PendingRequest::onTimeout() { answerWithError(nv::ERROR_TIMEOUT); }

void PendingRequest::onRefused(uint32_t code) { answerWithError(code); }

// ---- ZibMsng ------------------------------------------------------------------------------

namespace {
// A plain function with a context pointer, which lets the destructor recognise its own callback by
// comparing context() with this.
void messageThunk(void* self, nv::message& msg) { static_cast<ZibMsng*>(self)->onMessage(msg); }
}  // namespace

ZibMsng::ZibMsng(Connection* c) : connection(c), lastRequestId(0), lastHandlerId(1000) {
  if (connection) connection->setMessageCallback(Connection::MessageCallback(&messageThunk, this));
}

ZibMsng::~ZibMsng() {
  // Records live on with their holders, out of any table.
  pending.detachAll();
  handlers.detachAll();
  // A connection that outlives the messenger must not call into it; a newer messenger's
  // callback stays.
  if (connection && connection->getMessageCallback().context() == this)
    connection->setMessageCallback(Connection::MessageCallback());
  connection = nullptr;
}

uint32_t ZibMsng::nextRequestId() {
  // 0xFFFFFFFE is followed by 1, so neither 0 nor 0xFFFFFFFF is handed out; onMessage relies on
  // the latter to mean that a message has no id.
  lastRequestId = lastRequestId >= 0xFFFFFFFEu ? 1 : lastRequestId + 1;
  return lastRequestId;
}

PendingRequest* ZibMsng::send(nv::message& msg, const PendingRequest::Callback& callback, uint32_t timeoutMs) {
  if (!callback) {
    if (connection) connection->send(msg);
    return nullptr;
  }
  // The record keeps count 0 here: nothing below can release it.
  PendingRequest* record = new PendingRequest(nextRequestId(), callback);
  // These fields are written into the caller's own message, which keeps them after the call.
  msg.setU32(nv::SYS_REQID, record->id);
  msg.setU32(nv::SYS_TYPE, nv::TYPE_REQUEST);
  msg.setBool(nv::SYS_REPLYEXP, true);
  pending.insertUnique(record);
  // The raw pointer is enough here: the record owns the timer and releases it in its destructor.
  if (timeoutMs) record->timer = new Timer(timeoutMs, Timer::Callback(record, &PendingRequest::onTimeout));
  uint32_t refused = connection ? connection->send(msg) : nv::ERROR_FAILED;
  // Assigning the new timer drops the one for timeoutMs, so the request gets one answer. Going
  // through a timer also lets the caller store the returned record before the callback runs.
  if (refused) {
    // The message never left: answer it soon with the connection's reason.
    record->timer = new Timer(0, Timer::Callback([record, refused] { record->onRefused(refused); }));
  }
  return record;
}

PendingRequest* ZibMsng::addHandler(const PendingRequest::Callback& callback) {
  PendingRequest* record = new PendingRequest(++lastHandlerId, callback);
  handlers.insertUnique(record);
  return record;
}

void ZibMsng::onMessage(nv::message& msg) {
  // The default matches no request, so a message without SYS_REQID goes on to the handlers.
  uint32_t id = msg.getU32(nv::SYS_REQID, 0xFFFFFFFFu);
  if (PendingRequest* record = pending.find(id)) {
    Ptr<PendingRequest> hold(record);
    // Taken out before the callback, so that a second reply with this id finds no request.
    record->unlinkFromTable();
    record->timer = nullptr;
    if (record->callback) record->callback(msg);
    return;
  }
  uint32_t to = 0;
  if (!msg.findU32At(nv::SYS_TO, 0, to)) return;
  // A handler stays in its table and hears later messages too. Its id may equal a request's id
  // without a clash, as the tables are separate.
  if (PendingRequest* handler = handlers.find(to)) {
    Ptr<PendingRequest> hold(handler);
    if (handler->callback) handler->callback(msg);
  }
}

string ZibMsng::logPrefix() const {
  string out("ZibMsng: ");
  if (connection) out.append(connection->describe());
  return out;
}
