// The TCP socket: connect with a time-out, the output queue, reads into the shared receive
// buffer, and one close reason delivered through a 0 ms timer.
#include "net/medium.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "base/message_window.h"
#include "base/ostream.h"
#include "message/address.h"
#include "message/utils.h"
#include "net/client_context.h"
#include <cinttypes>

// Runs one TCP socket on events posted to the message window. connect() or attach() registers a
// listener and selects the events, and onSocketEvent() passes each to the read, write, connect or
// close path. Outgoing bytes gather in output and leave through flush(); incoming bytes go from
// the shared receive buffer straight to dataCallback. Failures and the peer's close end in
// close(), which drops the socket at once and leaves the reason to a timer that calls
// errorCallback.
static ClientContext& context() {
  ZELK_ASSERT(clientContext != nullptr);
  return *clientContext;
}

static string errorText(uint32_t code) {
  string text;
  return wsaErrorText(text, code);
}

Medium::Medium() : messageId(NO_MESSAGE), socket(NO_SOCKET), connected(false), interestMask(0) {}

// Closes the socket directly rather than through close(), so destroying a medium reports no reason
// to errorCallback.
Medium::~Medium() {
  if (messageWindow) messageWindow->removeListener((uint32_t)messageId);
  if (socket != NO_SOCKET) {
    stopEvents();
    socketApi()->close(socket);
    socket = NO_SOCKET;
  }
}

// The listener's id doubles as the window message number under which socket events arrive. Fails
// when there is no message window or no id left.
bool Medium::bindMessage() {
  uint32_t id = messageWindow ? messageWindow->addListener(makeMemberListener(this, &Medium::onSocketEvent))
                              : MessageWindow::NONE;
  messageId = id == MessageWindow::NONE ? NO_MESSAGE : (int32_t)id;
  return messageId != NO_MESSAGE;
}

// Each selection replaces the one before, so mask must name every event still wanted; callers that
// add one combine it with interestMask.
void Medium::select(uint32_t mask) {
  interestMask = mask;
  socketApi()->asyncSelect(socket, messageWindow ? messageWindow->getWindow() : nullptr, (uint32_t)messageId, mask);
}

void Medium::stopEvents() {
  if (socket != NO_SOCKET) socketApi()->asyncSelect(socket, messageWindow ? messageWindow->getWindow() : nullptr, 0, 0);
}

void Medium::connect(uint32_t address, uint16_t port) {
  name = nv::format("%s:%u", ipv4ToText(address).c_str(), (unsigned)port);
  if (!bindMessage()) {
    close("too many connections");
    return;
  }
  connectTimer = new Timer(CONNECT_TIMEOUT_MS, Timer::Callback(this, &Medium::onConnectTimeout));
  SocketApi* api = socketApi();
  socket = api->openStream();
  if (socket == NO_SOCKET) {
    close("socket failed: " + errorText(api->lastError()));
    return;
  }
  // Selected before connecting, so that the outcome cannot come before anyone listens for it.
  select(interestMask | NET_FD_CONNECT);
  // Any other outcome than an immediate connection arrives as the FD_CONNECT event.
  if (api->connect(socket, address, port) == 0) onConnected();
}

void Medium::attach(SocketHandle s) {
  name = nv::format("fd=%u", (unsigned)s);
  // Stored before bindMessage(), so that close() also closes the handle if binding fails.
  socket = s;
  connected = true;
  if (!bindMessage()) {
    close("too many connections");
    return;
  }
  select(NET_FD_READ | NET_FD_CLOSE);
}

void Medium::onConnected() {
  ++context().tcpConnections;
  connectTimer = nullptr;
  connected = true;
  select(output.empty() ? NET_FD_READ | NET_FD_CLOSE : NET_FD_READ | NET_FD_WRITE | NET_FD_CLOSE);
  // Bytes queued before the connection leave now rather than at the first FD_WRITE, which
  // some stacks post only after a send has once been refused.
  if (!output.empty() && !flush()) return;
  Ptr<Medium> self(refCount() ? this : nullptr);  // an immediate connect may come before any owner
  DataCallback callback = dataCallback;
  // A null pointer with length 0 tells the owner that the connection is up.
  callback(nullptr, 0);
}

void Medium::onConnectTimeout() {
  connectTimer = nullptr;
  stopEvents();
  close("connection timeout");
}

void Medium::onSocketEvent(IMsgEvent* event) {
  // Messages already posted when the socket was closed can still arrive; they are dropped here.
  if (socket == NO_SOCKET) return;
  uint32_t lParam = (uint32_t)event->pointerParam;
  // The low half is the event and the high half the error: 0x274D0010 splits into event 0x10 and
  // error 0x274D, which is 10061.
  uint32_t what = lParam & 0xFFFF;
  uint32_t error = lParam >> 16;
  if (error) {
    stopEvents();
    const char* text = what == NET_FD_READ      ? "receive failed"
                       : what == NET_FD_WRITE   ? "send failed"
                       : what == NET_FD_CONNECT ? "connect failed"
                                                : "operation failed";
    close(string(text) + ": " + errorText(error));
    return;
  }
  switch (what) {
    case NET_FD_READ: onRead(); break;
    case NET_FD_WRITE: flush(); break;
    case NET_FD_CONNECT: onConnected(); break;
    case NET_FD_CLOSE: onClosedByPeer(); break;
    default: cout << describe() << "unexpected event: " << what << endl; break;
  }
}

// Returns the byte count, 0 when the peer has ended the stream, or a negative value with error
// filled in.
int32_t Medium::readOnce(uint32_t& error) {
  SocketApi* api = socketApi();
  int32_t n = api->recv(socket, context().receiveBuffer, ClientContext::RECEIVE_BUFFER_SIZE);
  if (n < 0) error = api->lastError();
  if (n > 0) {
    context().bytesReceived += (uint32_t)n;
    context().tcpBytesReceived += (uint32_t)n;
  }
  return n;
}

void Medium::onRead() {
  uint32_t error = 0;
  int32_t n = readOnce(error);
  if (n < 0) {
    // The data may have been read already by the time its event is handled; that is no failure.
    if (error == NET_EWOULDBLOCK) return;
    stopEvents();
    close("receive failed: " + errorText(error));
    return;
  }
  if (n == 0) {
    close("connection closed");
    return;
  }
  // Keeps the medium alive if the callback releases its last owner. The callback runs from a copy,
  // as it may replace dataCallback.
  Ptr<Medium> self(this);
  DataCallback callback = dataCallback;
  callback(clientContext->receiveBuffer, (uint32_t)n);
}

// The peer has closed: what it sent before its close is read and delivered first, so
// that its last message is not lost, then the connection ends.
void Medium::onClosedByPeer() {
  Ptr<Medium> self(this);
  uint32_t error = 0;
  int32_t n;
  // Testing the socket first ends the loop when a callback has closed the medium; the close()
  // below then keeps the earlier reason.
  while (socket != NO_SOCKET && (n = readOnce(error)) > 0) {
    DataCallback callback = dataCallback;
    callback(clientContext->receiveBuffer, (uint32_t)n);
    if (refCount() == 1) return;  // the owner let go during the callback
  }
  close("connection closed");
}

void Medium::send(const void* bytes, uint32_t length, bool flushNow) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  output.insert(output.end(), p, p + length);
  // Bytes sent before the connection or without flushNow only queue up; the former leave in
  // onConnected().
  if (!connected || !flushNow || socket == NO_SOCKET) return;
  // While FD_WRITE is selected, older bytes are still waiting, so new ones just join the queue
  // behind them.
  if (!(interestMask & NET_FD_WRITE) && !flush()) return;
  // If the socket takes 60000 of 100000 bytes, the other 40000 stay in output and FD_WRITE is
  // selected for them.
  if (!(interestMask & NET_FD_WRITE) && !output.empty()) select(interestMask | NET_FD_WRITE);
}

// False means that the medium has been closed. True does not mean that output is empty: the socket
// may have taken a part or nothing.
bool Medium::flush() {
  if (output.empty()) return true;
  SocketApi* api = socketApi();
  int32_t n = api->send(socket, output.data(), output.size());
  if (n < 0) {
    uint32_t error = api->lastError();
    if (error == NET_EWOULDBLOCK) return true;
    stopEvents();
    close("send failed: " + errorText(error));
    return false;
  }
  if (n == 0) {
    stopEvents();
    close("connection closed");
    return false;
  }
  context().bytesSent += (uint32_t)n;
  context().tcpBytesSent += (uint32_t)n;
  output.erase(output.begin(), output.begin() + n);
  // Dropping FD_WRITE once the queue is empty lets send() write directly again.
  if ((interestMask & NET_FD_WRITE) && output.empty()) select(interestMask & ~NET_FD_WRITE);
  return true;
}

// Bytes still in output are not sent. The reason must not be empty, since a non-empty closeReason
// marks the medium as already closed. The timer keeps errorCallback off the caller's stack.
void Medium::close(const string& reason) {
  connectTimer = nullptr;
  if (socket != NO_SOCKET) {
    stopEvents();
    socketApi()->close(socket);
    socket = NO_SOCKET;
  }
  if (!closeReason.empty()) return;  // only the first reason is ever reported
  closeReason = reason;
  closeTimer = new Timer(0, Timer::Callback(this, &Medium::deliverClose));
}

void Medium::deliverClose() {
  closeTimer = nullptr;
  // Both are copied to locals, because the members are gone if the callback destroys the medium.
  ErrorCallback callback = errorCallback;
  string reason = closeReason;
  callback(reason);  // may destroy this medium
}

string Medium::describe() const { return nv::format("Medium-%s(0x%" PRIxPTR "): ", name.c_str(), (uintptr_t)this); }
