// The product's socket side: Winsock. The program starts Winsock (WSAStartup) once at start-up;
// events come as WSAAsyncSelect messages of the shared hidden window, which the wait loop
// dispatches.
#include "net/socket_api.h"
#include <winsock2.h>
#include <windows.h>

namespace {

// Carries the socket interface's calls over to Winsock, converting handles, lengths and addresses
// on the way. IPv4 addresses pass through in network order, while ports are in host order outside
// and swapped here. connect and bind reduce their result to 0 or -1, and the transfer calls return
// Winsock's own count or SOCKET_ERROR; lastError must be read before another Winsock call on the
// thread replaces the reason.
class WinsockApi : public SocketApi {
public:
  SocketHandle openStream() override { return toHandle(::socket(AF_INET, SOCK_STREAM, 0)); }
  SocketHandle openDatagram() override { return toHandle(::socket(AF_INET, SOCK_DGRAM, 0)); }
  bool asyncSelect(SocketHandle s, void* window, uint32_t message, uint32_t mask) override {
    // Winsock also makes the socket non-blocking here, and a mask of 0 later stops the messages
    // without undoing that.
    return WSAAsyncSelect((SOCKET)s, (HWND)window, message, (LONG)mask) == 0;
  }
  int connect(SocketHandle s, uint32_t address, uint16_t port) override {
    sockaddr_in a = endpoint(address, port);
    // On a non-blocking stream socket -1 may just mean that the connection is under way; lastError
    // then gives WSAEWOULDBLOCK.
    return ::connect((SOCKET)s, (const sockaddr*)&a, sizeof a) == 0 ? 0 : -1;
  }
  int bind(SocketHandle s, uint16_t port) override {
    sockaddr_in a = endpoint(INADDR_ANY, port);
    return ::bind((SOCKET)s, (const sockaddr*)&a, sizeof a) == 0 ? 0 : -1;
  }
  int32_t send(SocketHandle s, const void* bytes, uint32_t length) override {
    return ::send((SOCKET)s, (const char*)bytes, (int)clampLength(length), 0);
  }
  int32_t recv(SocketHandle s, void* buffer, uint32_t capacity) override {
    return ::recv((SOCKET)s, (char*)buffer, (int)clampLength(capacity), 0);
  }
  int32_t sendTo(SocketHandle s, const void* bytes, uint32_t length, uint32_t address, uint16_t port) override {
    sockaddr_in a = endpoint(address, port);
    return ::sendto((SOCKET)s, (const char*)bytes, (int)clampLength(length), 0, (const sockaddr*)&a, sizeof a);
  }
  int32_t recvFrom(SocketHandle s, void* buffer, uint32_t capacity, uint32_t& address, uint16_t& port) override {
    sockaddr_in a = {};
    int size = sizeof a;
    int n = ::recvfrom((SOCKET)s, (char*)buffer, (int)clampLength(capacity), 0, (sockaddr*)&a, &size);
    address = a.sin_addr.s_addr;
    port = ntohs(a.sin_port);
    return n;
  }
  void close(SocketHandle s) override { closesocket((SOCKET)s); }
  uint32_t lastError() override { return (uint32_t)WSAGetLastError(); }

private:
  static SocketHandle toHandle(SOCKET s) { return s == INVALID_SOCKET ? NO_SOCKET : (SocketHandle)s; }
  // Winsock takes lengths as int, so 0x80000000 would turn negative; it becomes 0x7FFFFFFF
  // instead.
  static uint32_t clampLength(uint32_t n) { return n > 0x7FFFFFFFu ? 0x7FFFFFFFu : n; }
  static sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
  }
};

}  // namespace

SocketApi* systemSocketApi() {
  static WinsockApi api;
  return &api;
}

uint32_t pumpSocketEvents(uint32_t) { return 0; }
