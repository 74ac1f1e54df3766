// The system side of the sockets: the few Winsock calls that Medium and UDP make, behind one
// object so that the socket logic itself is pure code. The product's side is Winsock with
// WSAAsyncSelect (socket_api_win32.cpp); natively it is BSD sockets whose readiness a poll()
// pump turns into the same window-message events (socket_api_posix.cpp). Tests may install
// a scripted side of their own.
//
// Socket events arrive as the private window message given to asyncSelect, dispatched by
// `messageWindow`, with wParam = the socket and lParam = event | (error << 16), the layout
// of WSAAsyncSelect.
#pragma once
#include <cstdint>

typedef uint64_t SocketHandle;
const SocketHandle NO_SOCKET = ~(SocketHandle)0;  // INVALID_SOCKET

// Event bits of WSAAsyncSelect.
const uint32_t NET_FD_READ = 1;
const uint32_t NET_FD_WRITE = 2;
const uint32_t NET_FD_CONNECT = 16;
const uint32_t NET_FD_CLOSE = 32;

// The Winsock error codes the socket logic tells apart; the native side maps errno onto
// them.
const uint32_t NET_EWOULDBLOCK = 10035;   // WSAEWOULDBLOCK
const uint32_t NET_ECONNRESET = 10054;    // WSAECONNRESET
const uint32_t NET_ETIMEDOUT = 10060;     // WSAETIMEDOUT
const uint32_t NET_ECONNREFUSED = 10061;  // WSAECONNREFUSED

class SocketApi {
public:
  virtual ~SocketApi() {}
  // socket(AF_INET, SOCK_STREAM or SOCK_DGRAM, 0); NO_SOCKET on failure.
  virtual SocketHandle openStream() = 0;
  virtual SocketHandle openDatagram() = 0;
  // WSAAsyncSelect(s, window, message, mask): events of the mask become messages; a zero
  // mask stops them. Also makes the socket non-blocking. False on failure.
  virtual bool asyncSelect(SocketHandle s, void* window, uint32_t message, uint32_t mask) = 0;
  // connect() to an IPv4 address (network order) and port (host order): 0 when connected
  // at once, -1 otherwise (for a non-blocking socket usually "would block").
  virtual int connect(SocketHandle s, uint32_t address, uint16_t port) = 0;
  // bind() to INADDR_ANY and the port: 0 or -1.
  virtual int bind(SocketHandle s, uint16_t port) = 0;
  // send()/recv(): the bytes moved, 0 (recv: orderly close), or -1 with lastError().
  virtual int32_t send(SocketHandle s, const void* bytes, uint32_t length) = 0;
  virtual int32_t recv(SocketHandle s, void* buffer, uint32_t capacity) = 0;
  virtual int32_t sendTo(SocketHandle s, const void* bytes, uint32_t length, uint32_t address, uint16_t port) = 0;
  // recvfrom(): address in network order, port in host order.
  virtual int32_t recvFrom(SocketHandle s, void* buffer, uint32_t capacity, uint32_t& address, uint16_t& port) = 0;
  virtual void close(SocketHandle s) = 0;
  // WSAGetLastError (natively errno mapped to the Winsock codes above where they match).
  virtual uint32_t lastError() = 0;
};

// The socket side in use: the system's unless a test installed another.
SocketApi* socketApi();
// Installs a socket side (not owned; null restores the system's). Tests only.
void setSocketApi(SocketApi* api);
// The system's own side.
SocketApi* systemSocketApi();

// Natively: waits up to ms for socket readiness and dispatches the events of the sockets
// that asked for them through messageWindow; returns the number of events. In the product
// the wait loop delivers them and this returns 0 at once.
uint32_t pumpSocketEvents(uint32_t ms);
