// The client's TCP socket: a non-blocking stream socket whose events (connected, readable,
// writable, closed, failed) arrive as private messages of the shared hidden window
// `messageWindow` and are handled on the GUI thread.
//
//   Ptr<Medium> m = new Medium;
//   m->dataCallback = function<void(const uint8_t*, uint32_t)>(&onData, context);
//   m->errorCallback = function<void(const string&)>(&onError, context);
//   m->connect(address, 8291);        // address: IPv4 in network order
//   m->send(bytes, n, true);          // queued until connected, then sent
//
// The data callback is called once with (null, 0) when the connection is made, then once
// per received chunk (the bytes lie in the shared receive buffer and are valid only during
// the call). The end of the connection is reported once, through a 0 ms Timer, to the
// error callback with a reason text: "too many connections", "connection timeout",
// "socket failed: ", "connect failed: ", "receive failed: ", "send failed: ",
// "operation failed: " (each followed by the "%u:%s" error text) or "connection closed".
#pragma once
#include "base/event_records.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "base/vector.h"
#include "net/socket_api.h"
#include <cstdint>

class Medium : public IBase {
public:
  typedef function<void(const uint8_t*, uint32_t)> DataCallback;
  typedef function<void(const string&)> ErrorCallback;
  static const uint32_t CONNECT_TIMEOUT_MS = 10000;
  static const int32_t NO_MESSAGE = -1;

  // Count 0, nothing open; the owner sets both callbacks before the first event.
  Medium();
  // Returns the message id, stops events and closes a socket still open; a pending close
  // delivery is cancelled.
  ~Medium() override;

  // Connects to the IPv4 address (network order) and port with a 10000 ms time-out. The
  // outcome arrives later: the data callback with no bytes, or the error callback.
  void connect(uint32_t address, uint16_t port);
  // Takes an accepted socket as connected (FD_READ|FD_CLOSE).
  void attach(SocketHandle socket);
  // Appends the bytes to the output buffer; with flush, and once connected, they leave at
  // once as far as the socket takes them, the rest when it signals FD_WRITE.
  void send(const void* bytes, uint32_t length, bool flush);
  // Ends the connection: events stop, the socket closes, and the first reason ever given
  // reaches the error callback after the caller's stack has unwound.
  void close(const string& reason);
  // The log prefix "Medium-%s(0x%x): " with the medium's address.
  string describe() const;

  // The listener of this socket's window message: lParam carries the event in its low 16
  // bits and the error code in its high 16 bits.
  void onSocketEvent(IMsgEvent* event);

  const string& getName() const { return name; }
  bool isConnected() const { return connected; }
  bool isOpen() const { return socket != NO_SOCKET; }
  const string& getCloseReason() const { return closeReason; }
  uint32_t getInterestMask() const { return interestMask; }
  int32_t getMessageId() const { return messageId; }
  uint32_t queuedBytes() const { return output.size(); }

  DataCallback dataCallback;
  ErrorCallback errorCallback;

private:
  Medium(const Medium&) = delete;
  Medium& operator=(const Medium&) = delete;
  bool bindMessage();
  void select(uint32_t mask);
  void stopEvents();
  void onConnected();
  void onConnectTimeout();
  void onRead();
  void onClosedByPeer();
  bool flush();
  void deliverClose();
  // Reads once into the shared buffer: the byte count, 0 at the end of the stream, -1 on
  // an error (code in error).
  int32_t readOnce(uint32_t& error);

  string name;
  int32_t messageId;
  SocketHandle socket;
  Ptr<Timer> connectTimer;
  Ptr<Timer> closeTimer;
  string closeReason;
  bool connected;
  uint32_t interestMask;
  vector<uint8_t> output;
};
