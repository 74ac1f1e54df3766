// The native socket side, for tests of the pure code: BSD sockets, and a poll() pump that
// turns readiness into the window-message events WSAAsyncSelect would post (FD_CONNECT once
// when the connect completes, FD_READ while data waits, FD_CLOSE once at the end of the
// stream, FD_WRITE while the socket takes bytes), dispatched through messageWindow.
#include "base/message_window.h"
#include "base/vector.h"
#include "net/socket_api.h"
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// errno as the Winsock code of the same meaning.
uint32_t winsockCode(int e) {
  switch (e) {
    case EAGAIN: return NET_EWOULDBLOCK;
    case EINPROGRESS: return NET_EWOULDBLOCK;  // a non-blocking connect says "would block"
    case ECONNRESET: return NET_ECONNRESET;
    case ETIMEDOUT: return NET_ETIMEDOUT;
    case ECONNREFUSED: return NET_ECONNREFUSED;
    case ECONNABORTED: return 10053;
    case ENOTCONN: return 10057;
    case EPIPE: return 10058;  // WSAESHUTDOWN
    case ENETUNREACH: return 10051;
    case EHOSTUNREACH: return 10065;
    case EADDRINUSE: return 10048;
    case EMFILE: return 10024;
    case EBADF: return 10009;
    case EINVAL: return 10022;
    case EACCES: return 10013;
    // An errno without a case passes through unchanged, so lastError() can also return a plain
    // errno number.
    default: return (uint32_t)e;
  }
}

struct Registration {
  int fd;
  uint32_t message;
  uint32_t mask;
  bool connecting;     // a connect is under way; FD_CONNECT not yet reported
  bool closeReported;  // FD_CLOSE was posted
};

class PosixSocketApi : public SocketApi {
public:
  SocketHandle openStream() override { return open(SOCK_STREAM); }
  SocketHandle openDatagram() override { return open(SOCK_DGRAM); }

  bool asyncSelect(SocketHandle s, void*, uint32_t message, uint32_t mask) override {
    int fd = (int)s;
    // The socket becomes non-blocking before the mask is looked at, so a call with mask 0 leaves
    // it non-blocking too.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return fail(errno);
    Registration* r = find(fd);
    if (mask == 0) {
      if (r) registrations.erase(r);
      return true;
    }
    if (!r) {
      registrations.push_back(Registration{fd, message, mask, false, false});
      return true;
    }
    // Only message and mask change: a connect under way and a close already seen survive a new
    // selection.
    r->message = message;
    r->mask = mask;
    return true;
  }

  int connect(SocketHandle s, uint32_t address, uint16_t port) override {
    sockaddr_in a = endpoint(address, port);
    if (::connect((int)s, (const sockaddr*)&a, sizeof a) == 0) return 0;
    int e = errno;
    // Only a socket already registered is marked, so asyncSelect must come before connect;
    // otherwise pump() would not report the outcome as FD_CONNECT.
    if (e == EINPROGRESS)
      if (Registration* r = find((int)s)) r->connecting = true;
    fail(e);
    return -1;
  }

  int bind(SocketHandle s, uint16_t port) override {
    sockaddr_in a = endpoint(htonl(INADDR_ANY), port);
    if (::bind((int)s, (const sockaddr*)&a, sizeof a) == 0) return 0;
    return fail(errno), -1;
  }

  int32_t send(SocketHandle s, const void* bytes, uint32_t length) override {
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE and end the
    // process; now it returns -1 with code 10058.
    ssize_t n = ::send((int)s, bytes, length, MSG_NOSIGNAL);
    if (n < 0) return fail(errno), -1;
    return (int32_t)n;
  }

  int32_t recv(SocketHandle s, void* buffer, uint32_t capacity) override {
    ssize_t n = ::recv((int)s, buffer, capacity, 0);
    if (n < 0) return fail(errno), -1;
    return (int32_t)n;
  }

  int32_t sendTo(SocketHandle s, const void* bytes, uint32_t length, uint32_t address, uint16_t port) override {
    sockaddr_in a = endpoint(address, port);
    ssize_t n = ::sendto((int)s, bytes, length, MSG_NOSIGNAL, (const sockaddr*)&a, sizeof a);
    if (n < 0) return fail(errno), -1;
    return (int32_t)n;
  }

  int32_t recvFrom(SocketHandle s, void* buffer, uint32_t capacity, uint32_t& address, uint16_t& port) override {
    sockaddr_in a = {};
    socklen_t size = sizeof a;
    ssize_t n = ::recvfrom((int)s, buffer, capacity, 0, (sockaddr*)&a, &size);
    address = a.sin_addr.s_addr;
    port = ntohs(a.sin_port);
    if (n < 0) return fail(errno), -1;
    return (int32_t)n;
  }

  void close(SocketHandle s) override {
    // The entry goes together with the descriptor: the system reuses descriptor numbers, and a
    // stale entry would be taken for the next socket.
    if (Registration* r = find((int)s)) registrations.erase(r);
    ::close((int)s);
  }

  uint32_t lastError() override { return error; }

  // Works in two passes: poll and turn readiness into a list of events, then dispatch the list.
  // Handlers run only in the second pass, where they may change the registrations freely.
  uint32_t pump(uint32_t ms) {
    vector<pollfd> fds;
    for (Registration& r : registrations) {
      short events = 0;
      if (r.connecting) {
        // A pending connect becomes writable when it ends, whether it succeeded or failed.
        events = POLLOUT;
      } else {
        // After the end of the stream a socket stays readable, so asking for POLLIN again would
        // make poll() return at once each time.
        if ((r.mask & (NET_FD_READ | NET_FD_CLOSE)) && !r.closeReported) events |= POLLIN;
        if (r.mask & NET_FD_WRITE) events |= POLLOUT;
      }
      fds.push_back(pollfd{r.fd, events, 0});
    }
    int ready = poll(fds.data(), fds.size(), (int)ms);
    if (ready <= 0) return 0;

    // Decide every event first; the handlers may close and open sockets.
    struct Posted {
      int fd;
      uint32_t message;
      uint32_t lParam;
    };
    vector<Posted> posted;
    for (const pollfd& p : fds) {
      Registration* r = find(p.fd);
      if (!r || !p.revents) continue;
      if (r->connecting) {
        int e = 0;
        socklen_t size = sizeof e;
        // SO_ERROR tells how the connect ended: 0 gives lParam 16, while a refusal gives 10061 in
        // the high half, 0x274D0010.
        getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &e, &size);
        r->connecting = false;
        if (r->mask & NET_FD_CONNECT) posted.push_back(Posted{p.fd, r->message, NET_FD_CONNECT | (e ? winsockCode(e) << 16 : 0)});
        // Reads and writes wait for a later pump, so the handler sees FD_CONNECT first.
        continue;
      }
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        char c;
        // Peeking tells data from the end of the stream and leaves the byte for the handler's
        // recv(). While bytes are unread this yields FD_READ, so an orderly close shows only after
        // they are drained.
        ssize_t n = ::recv(p.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
          if (r->mask & NET_FD_READ) posted.push_back(Posted{p.fd, r->message, NET_FD_READ});
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          uint32_t code = n == 0 ? 0 : winsockCode(errno);
          r->closeReported = true;
          if (r->mask & NET_FD_CLOSE) posted.push_back(Posted{p.fd, r->message, NET_FD_CLOSE | (code << 16)});
        }
      }
      // This repeats in each pump while the socket has room, so a handler with nothing left to
      // send should take FD_WRITE out of its mask.
      if ((p.revents & POLLOUT) && (r->mask & NET_FD_WRITE)) posted.push_back(Posted{p.fd, r->message, NET_FD_WRITE});
    }
    uint32_t count = 0;
    for (const Posted& e : posted) {
      // Looked up afresh because an earlier handler may have erased or moved entries. Comparing
      // the message also drops an event whose descriptor number now belongs to a socket registered
      // under another message.
      Registration* r = find(e.fd);
      if (!r || r->message != e.message || !messageWindow) continue;  // stopped meanwhile
      messageWindow->dispatch(e.message, (uint64_t)e.fd, e.lParam);
      ++count;
    }
    return count;
  }

private:
  SocketHandle open(int type) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(errno), NO_SOCKET;
    return (SocketHandle)fd;
  }
  bool fail(int e) {
    error = winsockCode(e);
    return false;
  }
  // The pointer leads into the vector and holds only until the next push_back or erase.
  Registration* find(int fd) {
    for (Registration& r : registrations)
      if (r.fd == fd) return &r;
    return nullptr;
  }
  // The address is stored as given, already in network order; only the port is converted from host
  // order.
  static sockaddr_in endpoint(uint32_t address, uint16_t port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
  }

  vector<Registration> registrations;
  // Shared by all sockets and not reset by success, so it must be read right after the call that
  // failed.
  uint32_t error = 0;
};

PosixSocketApi& posixApi() {
  static PosixSocketApi api;
  return api;
}

}  // namespace

SocketApi* systemSocketApi() { return &posixApi(); }

// Pumps the system's own sockets even while setSocketApi() has another side installed.
uint32_t pumpSocketEvents(uint32_t ms) { return posixApi().pump(ms); }
