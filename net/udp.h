// A datagram socket in the style of Medium: FD_READ events of the shared hidden window, one
// datagram callback. A small library class; nothing in the client makes one.
//
//   Ptr<UDP> u = newUDP();
//   u->setCallback([](Datagram& d) { ... });
//   u->bind(5678);
//   u->sendTo(bytes, n, address, port);
#pragma once
#include "base/event_records.h"
#include "base/function.h"
#include "base/ibase.h"
#include "net/socket_api.h"
#include <cstdint>

// One received datagram, or a failed receive (failed set, no bytes). Lives for one call.
struct Datagram {
  uint8_t failed;
  uint32_t length;
  const uint8_t* bytes;
  uint32_t address;  // sender, network order
  uint16_t port;     // sender, host order
};

class UDP : public IBase {
public:
  typedef function<void(Datagram&)> Callback;
  static const uint32_t MAX_DATAGRAM = 4096;

  // Asks messageWindow for a message id and opens a socket with FD_READ events; without a
  // free id, or when socket() fails (logged), the object has no socket.
  UDP();
  ~UDP() override;

  // Binds to INADDR_ANY and the port; on failure logs, closes the socket, false.
  virtual bool bind(uint16_t port);
  // Connects to an IPv4 address (network order) and port; on failure closes, false.
  virtual bool connect(uint32_t address, uint16_t port);
  // True only when the whole datagram was sent; counts it.
  virtual bool send(const void* bytes, uint32_t length);
  virtual bool sendTo(const void* bytes, uint32_t length, uint32_t address, uint16_t port);
  virtual void setCallback(const Callback& callback);

  // The log prefix "UDP: ".
  const char* describe() const { return "UDP: "; }
  bool isOpen() const { return socket != NO_SOCKET; }
  int32_t getMessageId() const { return messageId; }
  void onEvent(IMsgEvent* event);

private:
  UDP(const UDP&) = delete;
  UDP& operator=(const UDP&) = delete;
  void shut();
  bool counted(int32_t sent, uint32_t length);

  Callback callback;
  int32_t messageId;
  SocketHandle socket;
};

UDP* newUDP();
