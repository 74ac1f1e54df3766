// The connection's callbacks and close listeners.
#include "net/connection.h"

Connection::Connection() { CloseListeners::create(closeListeners); }

Connection::~Connection() {}

void Connection::start(const string&, const string&, const Completion&) {}

void Connection::notifyClosed(const string& reason) {
  string text = reason;  // the reason may live in an object that a listener destroys
  Ptr<CloseListeners> listeners = closeListeners;
  listeners->emitOnce(text);
}

void Connection::postClosed(const string& reason) {
  Connection* self = this;
  string text = reason;
  pendingClose = new Timer(0, [self, text] {
    string copy = text;  // the timer (and this callable) goes with the connection
    self->pendingClose = nullptr;
    self->notifyClosed(copy);
  });
}
