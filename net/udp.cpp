// The datagram socket.
#include "net/udp.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "base/message_window.h"
#include "base/ostream.h"
#include "net/client_context.h"

// Runs a datagram socket on window messages: the constructor reserves a message id, opens the
// socket and asks for read events under that id, and onEvent turns each event into one receive and
// one callback. A socket field of NO_SOCKET means closed, and the socket operations test for it
// first. Successful transfers are added to the counters in clientContext, which must exist by
// then.
static void* window() { return messageWindow ? messageWindow->getWindow() : nullptr; }

UDP::UDP() : messageId(-1), socket(NO_SOCKET) {
  uint32_t id = messageWindow ? messageWindow->addListener(makeMemberListener(this, &UDP::onEvent))
                              : MessageWindow::NONE;
  if (id == MessageWindow::NONE) return;
  messageId = (int32_t)id;
  SocketApi* api = socketApi();
  socket = api->openDatagram();
  if (socket == NO_SOCKET) {
    string text;
    cout << describe() << "socket: " << wsaErrorText(text, api->lastError()) << endl;
    return;
  }
  api->asyncSelect(socket, window(), (uint32_t)messageId, NET_FD_READ);
}

UDP::~UDP() {
  shut();
  if (messageWindow) messageWindow->removeListener((uint32_t)messageId);
}

void UDP::shut() {
  if (socket == NO_SOCKET) return;
  // Events are cancelled before the close; a message already queued can still arrive, and onEvent
  // drops it because socket is NO_SOCKET by then.
  socketApi()->asyncSelect(socket, window(), 0, 0);
  socketApi()->close(socket);
  socket = NO_SOCKET;
}

bool UDP::bind(uint16_t port) {
  if (socket == NO_SOCKET) return false;
  SocketApi* api = socketApi();
  if (api->bind(socket, port) == 0) return true;
  string text;
  // The error is read before shut, whose own Winsock calls could replace it.
  cout << describe() << "bind: " << wsaErrorText(text, api->lastError()) << endl;
  shut();
  return false;
}

bool UDP::connect(uint32_t address, uint16_t port) {
  if (socket == NO_SOCKET) return false;
  // For a datagram socket this only fixes the peer that send uses; no packet goes out and there is
  // nothing to wait for.
  if (socketApi()->connect(socket, address, port) == 0) return true;
  shut();
  return false;
}

bool UDP::counted(int32_t sent, uint32_t length) {
  // The sign is tested first, because -1 cast to unsigned is 0xFFFFFFFF and would pass as a full
  // send.
  if (sent < 0 || (uint32_t)sent < length) return false;
  ZELK_ASSERT(clientContext != nullptr);
  clientContext->bytesSent += length;
  clientContext->udpBytesSent += length;
  clientContext->udpDatagramsSent += 1;
  return true;
}

bool UDP::send(const void* bytes, uint32_t length) {
  if (socket == NO_SOCKET) return false;
  return counted(socketApi()->send(socket, bytes, length), length);
}

bool UDP::sendTo(const void* bytes, uint32_t length, uint32_t address, uint16_t port) {
  if (socket == NO_SOCKET) return false;
  return counted(socketApi()->sendTo(socket, bytes, length, address, port), length);
}

void UDP::setCallback(const Callback& c) { callback = c; }

void UDP::onEvent(IMsgEvent* event) {
  if (socket == NO_SOCKET) return;
  // The callback may release the last outside reference, so this one keeps the object alive until
  // the return.
  Ptr<UDP> self(this);
  // A copy, so that a callback which calls setCallback does not replace the function being run.
  Callback call = callback;
  // The upper 16 bits carry the Winsock error and the lower ones the event: 0x27460001 is FD_READ
  // with error 10054.
  uint32_t error = (uint32_t)event->pointerParam >> 16;
  Datagram failed = {1, 0, nullptr, 0, 0};
  if (error) {
    cout << describe() << "recv problem: " << error << endl;
    call(failed);
    return;
  }
  uint8_t buffer[MAX_DATAGRAM];
  uint32_t address = 0;
  uint16_t port = 0;
  // One receive per event is enough, since Winsock posts FD_READ again while data is waiting. A
  // datagram longer than the buffer gives an error, so it is reported as failed and not cut short.
  int32_t n = socketApi()->recvFrom(socket, buffer, sizeof buffer, address, port);
  if (n <= 0) {
    call(failed);
    return;
  }
  ZELK_ASSERT(clientContext != nullptr);
  clientContext->bytesReceived += (uint32_t)n;
  clientContext->udpBytesReceived += (uint32_t)n;
  clientContext->udpDatagramsReceived += 1;
  Datagram d = {0, (uint32_t)n, buffer, address, port};
  call(d);
}

UDP* newUDP() { return new UDP; }
