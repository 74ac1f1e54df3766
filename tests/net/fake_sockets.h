// A scripted socket side for the transport's unit tests: sockets are records the test
// fills and inspects, and events are delivered by the test through messageWindow, as the
// wait loop would deliver WSAAsyncSelect messages.
#pragma once
#include "base/message_window.h"
#include "net/socket_api.h"
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace nettest {

class FakeSockets : public SocketApi {
public:
  struct Sock {
    uint32_t message = 0;
    uint32_t mask = 0;
    bool closed = false;
    bool datagram = false;
    std::string sent;                 // every byte send() took, in order
    std::deque<std::string> incoming; // chunks recv() hands out, one chunk at most per call
    bool peerClosed = false;          // recv() gives 0 once incoming is empty
    uint32_t recvError = 0;           // recv() fails with it (after incoming is empty)
    uint32_t sendError = 0;           // send() fails with it
    uint32_t sendLimit = 0xFFFFFFFFu; // send() takes at most this many bytes per call
    int sendCalls = 0;
    int recvCalls = 0;
    uint32_t connectedTo = 0;
    uint16_t port = 0;
  };

  // Behaviour of the next calls.
  bool failOpen = false;
  uint32_t openError = 10024;  // WSAEMFILE
  int connectResult = -1;      // 0: connected at once
  std::map<SocketHandle, Sock> sockets;
  SocketHandle nextHandle = 100;
  SocketHandle lastHandle = NO_SOCKET;
  uint32_t error = 0;
  int selectCalls = 0;

  Sock& last() { return sockets[lastHandle]; }

  // Delivers an event of a socket as the window message it asked for.
  void postTo(SocketHandle s, uint32_t event, uint32_t code = 0) {
    Sock& k = sockets[s];
    messageWindow->dispatch(k.message, s, event | (code << 16));
  }
  void post(uint32_t event, uint32_t code = 0) { postTo(lastHandle, event, code); }

  SocketHandle openStream() override { return open(false); }
  SocketHandle openDatagram() override { return open(true); }
  bool asyncSelect(SocketHandle s, void*, uint32_t message, uint32_t mask) override {
    ++selectCalls;
    Sock& k = sockets[s];
    k.message = message;
    k.mask = mask;
    return true;
  }
  int connect(SocketHandle s, uint32_t address, uint16_t port) override {
    sockets[s].connectedTo = address;
    sockets[s].port = port;
    if (connectResult != 0) error = NET_EWOULDBLOCK;
    return connectResult;
  }
  int bind(SocketHandle s, uint16_t port) override {
    sockets[s].port = port;
    return 0;
  }
  int32_t send(SocketHandle s, const void* bytes, uint32_t length) override {
    Sock& k = sockets[s];
    ++k.sendCalls;
    if (k.sendError) {
      error = k.sendError;
      return -1;
    }
    if (k.sendLimit == 0) {
      error = NET_EWOULDBLOCK;
      return -1;
    }
    uint32_t n = length < k.sendLimit ? length : k.sendLimit;
    k.sent.append(static_cast<const char*>(bytes), n);
    return (int32_t)n;
  }
  int32_t recv(SocketHandle s, void* buffer, uint32_t capacity) override {
    Sock& k = sockets[s];
    ++k.recvCalls;
    if (!k.incoming.empty()) {
      std::string& chunk = k.incoming.front();
      uint32_t n = chunk.size() < capacity ? (uint32_t)chunk.size() : capacity;
      chunk.copy(static_cast<char*>(buffer), n);
      chunk.erase(0, n);
      if (chunk.empty()) k.incoming.pop_front();
      return (int32_t)n;
    }
    if (k.recvError) {
      error = k.recvError;
      return -1;
    }
    if (k.peerClosed) return 0;
    error = NET_EWOULDBLOCK;
    return -1;
  }
  int32_t sendTo(SocketHandle s, const void* bytes, uint32_t length, uint32_t address, uint16_t port) override {
    sockets[s].connectedTo = address;
    sockets[s].port = port;
    return send(s, bytes, length);
  }
  int32_t recvFrom(SocketHandle s, void* buffer, uint32_t capacity, uint32_t& address, uint16_t& port) override {
    address = 0x0100007F;
    port = 4242;
    return recv(s, buffer, capacity);
  }
  void close(SocketHandle s) override { sockets[s].closed = true; }
  uint32_t lastError() override { return error; }

private:
  SocketHandle open(bool datagram) {
    if (failOpen) {
      error = openError;
      return NO_SOCKET;
    }
    lastHandle = nextHandle++;
    sockets[lastHandle].datagram = datagram;
    return lastHandle;
  }
};

}  // namespace nettest
