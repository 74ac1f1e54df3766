/*
 * Runs a single-threaded poll() loop that accepts clients, moves bytes between their sockets and
 * their Conn objects, and fires timed work. listen() has to succeed before run(); stop() ends the
 * loop through a pipe. Incoming bytes go to Conn::receive(), and what a connection has to say
 * collects in its output queue, which the loop writes when each chunk is due. Control lines, from
 * start-up or from the control port, all pass through control(), which changes the engine, knobs,
 * users and services shared by every connection. Clients are found by id, so work that refers to a
 * closed one is dropped.
 */
#include "program/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

#include "lists/clock.h"
#include "store/digest.h"
#include "store/fields.h"
#include "store/text.h"

namespace peer {

namespace {

constexpr uint64_t kDrainUs = 1000000;  // after our FIN, wait this long for the client's

// Port 0 lets the kernel choose, so the real port is read back with getsockname() and returned
// through bound. The result is a non-blocking descriptor owned by the caller, or -1 with the
// reason in why.
int listenOn(uint16_t port, uint16_t& bound, std::string* why) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (why) *why = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    // The message is built before close(), which could overwrite errno.
    if (why) *why = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  bound = ntohs(a.sin_port);
  return fd;
}

}  // namespace

// A data directory that cannot be set up is only logged here, because a constructor has no result;
// prepare() tries it again and returns the failure.
Server::Server(const ServerConfig& config, UserStore users, Log& log)
    : config_(config),
      users_(std::move(users)),
      log_(log),
      engine_(config.engine, log),
      services_(engine_, log),
      knobs_(config.knobs) {
  // Both ends become -1 on failure, which listen() checks and reports.
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  std::string why;
  if (!services_.setDataDir(config_.dataDir, &why)) log_.info(0, why);
}

// Stops at the first start-up line that fails. The reason pairs the line with the answer minus its
// seven-character "error: " prefix: "close 9" gives "close 9: no connection 9".
bool Server::prepare(std::string* why) {
  if (!services_.setDataDir(config_.dataDir, why)) return false;
  for (const auto& line : config_.startup) {
    const std::string answer = control(line);
    if (answer.rfind("error", 0) == 0) {
      if (why) *why = line + ": " + answer.substr(7);
      return false;
    }
  }
  return true;
}

// run() closes the clients itself, but the controllers, listening sockets and pipe stay open after
// it returns and are closed here.
Server::~Server() {
  for (auto& [id, c] : clients_)
    if (c.fd >= 0) close(c.fd);
  for (auto& [fd, c] : controllers_) close(fd);
  for (int fd : {listenFd_, controlFd_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

// If the control port fails, the client socket already opened stays in listenFd_ for the
// destructor to close.
bool Server::listen(std::string* why) {
  if (wake_[0] < 0) {
    if (why) *why = "cannot make the wake-up pipe";
    return false;
  }
  listenFd_ = listenOn(config_.port, port_, why);
  if (listenFd_ < 0) return false;
  if (config_.controlPort) {
    controlFd_ = listenOn(*config_.controlPort, controlPort_, why);
    if (controlFd_ < 0) return false;
  }
  return true;
}

// Only writes a byte and leaves stopping_ to the loop's own thread, so no lock is needed. The pipe
// is non-blocking, so a full one cannot stall the caller.
void Server::stop() {
  const char b = 1;
  if (write(wake_[1], &b, 1) < 0) {
    // The pipe is full: a stop is already pending.
  }
}

// The pointers lead into this Server, so it must outlive each Conn. clients_ is declared after the
// users and the engine and is therefore destroyed before them.
ConnContext Server::context() {
  ConnContext ctx;
  ctx.users = &users_;
  ctx.engine = &engine_;
  ctx.outbox = this;
  ctx.log = &log_;
  ctx.seed = config_.seed;
  return ctx;
}

// A message for a connection that has gone is dropped silently. Ids count up and are not reused,
// so a delayed message cannot reach a newer client by mistake.
void Server::send(uint64_t conn, const Msg& m) {
  auto it = clients_.find(conn);
  if (it != clients_.end()) it->second.conn->sendMessage(m);
}

void Server::sendLater(uint64_t conn, const Msg& m, uint32_t delayMs) {
  // The cast comes before the multiplication because 5,000,000 ms is 5,000,000,000 us, too large
  // for 32 bits. Entries with equal due times keep the order in which they were added.
  later_.emplace(monotonicUs() + uint64_t(delayMs) * 1000, std::make_pair(conn, m));
}

// Leaves the socket open: run() first writes the remaining output, then half-closes and drains,
// and finish() removes the entry.
void Server::closeConnection(uint64_t conn, const std::string& why) {
  auto it = clients_.find(conn);
  if (it != clients_.end()) it->second.conn->close(why);
}

// Accepts until accept4() fails, normally because the queue is empty. After any other error the
// loop also returns to poll(), which reports connections still waiting.
void Server::acceptClient() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    // Turns off Nagle's algorithm, which could otherwise hold back small writes and merge the
    // single-byte sends of a split chunk.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const uint64_t id = nextId_++;
    Client& c = clients_[id];
    c.fd = fd;
    c.conn = std::make_unique<Conn>(id, knobs_, context());
    c.conn->start(monotonicUs());
  }
}

void Server::acceptController() {
  for (;;) {
    int fd = accept4(controlFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // The descriptor is the key, and the kernel may hand out its number again after a close, so
    // run() erases a closed controller's entry right after servicing it.
    controllers_[fd].fd = fd;
  }
}

// Destroys the Client and its Conn, so a caller must not touch its reference afterwards. The
// engine is told last: anything it sends to this id then finds no client. An empty why leaves only
// the trace line.
void Server::finish(uint64_t id, const std::string& why) {
  auto it = clients_.find(id);
  if (it == clients_.end()) return;
  if (!why.empty()) log_.info(id, why);
  log_.trace(id, "closed");
  close(it->second.fd);
  clients_.erase(it);
  engine_.onClosed(id);
}

void Server::readClient(Client& c) {
  uint8_t buf[65536];
  // The id is copied now because finish() destroys c; each return after finish() is immediate for
  // the same reason.
  const uint64_t id = c.conn->id();
  for (;;) {
    const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.conn->receive(buf, static_cast<size_t>(n), monotonicUs());
      continue;
    }
    if (n == 0) {
      // An end of stream is given as a reason only when the client left first, not when it answers
      // a close begun here.
      finish(id, c.shutdownSent || c.conn->closing() ? "" : "client closed the connection");
      return;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if (errno == EINTR) continue;
    finish(id, std::string("receive failed: ") + std::strerror(errno));
    return;
  }
}

// A true result also covers "nothing more can go now": the socket is full or the front chunk is
// not due. c.offset counts the bytes of the front chunk already sent and returns to 0 whenever
// that chunk is removed.
bool Server::writeClient(Client& c, uint64_t now) {
  auto& out = c.conn->output();
  while (!out.empty()) {
    OutChunk& chunk = out.front();
    // Order is kept strictly, so a front chunk that is not due holds back everything behind it.
    if (chunk.notBeforeUs > now) return true;
    if (!chunk.split) {
      // The whole chunks that are due leave together: a burst of pushed messages takes a
      // few system calls instead of one each (the bytes on the wire are the same).
      iovec iov[256];
      int k = 0;
      size_t total = 0;
      // Gathering ends at the first split or future chunk. Only the first entry can be partly
      // sent, so only it starts at c.offset.
      for (auto it = out.begin(); it != out.end() && k < 256 && !it->split && it->notBeforeUs <= now; ++it, ++k) {
        const size_t from = k == 0 ? c.offset : 0;
        iov[k].iov_base = it->bytes.data() + from;
        iov[k].iov_len = it->bytes.size() - from;
        total += iov[k].iov_len;
      }
      msghdr mh = {};
      mh.msg_iov = iov;
      mh.msg_iovlen = static_cast<size_t>(k);
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
      // which by default ends the process.
      const ssize_t n = ::sendmsg(c.fd, &mh, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        return false;
      }
      size_t left = static_cast<size_t>(n);
      // Spreads the sent count over the chunks. With sizes 100, 50 and 80 and offset 30, 200 bytes
      // are offered; if 130 go out, the first takes 70 and the second 50, both are removed, and
      // the third is left with offset 10.
      for (int sent = 0; sent < k; ++sent) {
        const size_t rest = out.front().bytes.size() - c.offset;
        if (left < rest) {
          c.offset += left;
          break;
        }
        left -= rest;
        out.pop_front();
        c.offset = 0;
      }
      if (static_cast<size_t>(n) < total) return true;
      continue;
    }
    // Copied out because pop_front() below destroys the chunk these belong to.
    const bool split = chunk.split;
    const uint32_t gap = chunk.gapUs;
    const size_t left = chunk.bytes.size() - c.offset;
    const ssize_t n = ::send(c.fd, chunk.bytes.data() + c.offset, split ? 1 : left, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
      return false;
    }
    c.offset += static_cast<size_t>(n);
    const bool done = c.offset == chunk.bytes.size();
    if (done) {
      out.pop_front();
      c.offset = 0;
    }
    // The gap also applies to the chunk after a finished one, and it only ever delays: with now
    // 1000 and gap 200, a front due at 900 moves to 1200, while one due at 5000 stays.
    if (split) {
      // One byte a send(), back to poll() between bytes, gap microseconds apart.
      if (!out.empty() && out.front().notBeforeUs < now + gap) out.front().notBeforeUs = now + gap;
      return true;
    }
    if (!done) return true;
  }
  return true;
}

// Takes in what has arrived, runs each complete line in order and tries to send the answers at
// once. An unfinished line waits in c.in. A closed connection is marked by fd -1, and run() then
// removes the entry.
void Server::serviceController(Controller& c, bool readable, bool writable) {
  if (readable) {
    char buf[4096];
    for (;;) {
      const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.in.append(buf, static_cast<size_t>(n));
        // Bounds the memory a controller can use by never sending a newline; the whole buffer is
        // discarded.
        if (c.in.size() > 65536) {
          c.in.clear();
          c.out += "error: line too long\n";
        }
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        close(c.fd);
        c.fd = -1;
        return;
      }
      break;
    }
    size_t nl;
    while ((nl = c.in.find('\n')) != std::string::npos) {
      std::string line = c.in.substr(0, nl);
      c.in.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      c.out += control(line) + "\n";
    }
  }
  // What the socket does not take stays in c.out, and run() asks for POLLOUT for as long as it is
  // not empty.
  if ((writable || !c.out.empty()) && c.fd >= 0 && !c.out.empty()) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) c.out.erase(0, static_cast<size_t>(n));
  }
}

// Splits at the first space only, so "status-text hello world" has the argument "hello world".
// Commands not matched here go to enduranceControl() and then to services_.
std::string Server::control(const std::string& line) {
  const size_t sp = line.find(' ');
  const std::string cmd = line.substr(0, sp);
  const std::string arg = sp == std::string::npos ? "" : line.substr(sp + 1);
  std::string why;
  log_.info(0, "control: " + line);
  const EngineConfig& e = engine_.config();
  if (cmd == "fault") {
    if (!knobs_.apply(arg, &why)) return "error: " + why;
    return "ok";
  }
  if (cmd == "user") {
    // The label stops at the first colon: for "ann:x" it is "enrol ann", whatever follows the
    // name.
    Rng rng(config_.seed, "enrol " + arg.substr(0, arg.find(':')));
    if (!users_.add(arg, rng, &why)) return "error: " + why;
    return "ok";
  }
  if (cmd == "send-hold") {
    // What the clients are sent waits in the server, made and sealed, until "off": a
    // benchmark times the client's side of a burst apart from the server's making of it.
    if (arg != "on" && arg != "off") return "error: send-hold takes on or off";
    // While held, run() neither polls for writability nor calls writeClient(), but it still reads.
    // A closing client with queued output is not half-closed until the hold ends, since that needs
    // an empty queue.
    sendHold_ = arg == "on";
    return "ok";
  }
  if (cmd == "version") {
    engine_.setVersion(arg);
    return "ok";
  }
  if (cmd == "echo") {
    if (arg != "on" && arg != "off") return "error: echo takes on or off";
    engine_.setEcho(arg == "on");
    return "ok";
  }
  if (cmd == "status-text") {
    // setStatus() takes all four values together, so this command and the next three each replace
    // one and pass the current others from e.
    engine_.setStatus(e.enabled, e.dataPath, arg, e.instance, *this);
    return "ok";
  }
  if (cmd == "data-path") {
    engine_.setStatus(e.enabled, arg, e.statusText, e.instance, *this);
    return "ok";
  }
  if (cmd == "enabled") {
    if (arg != "0" && arg != "1") return "error: enabled takes 0 or 1";
    engine_.setStatus(arg == "1", e.dataPath, e.statusText, e.instance, *this);
    return "ok";
  }
  if (cmd == "instance") {
    char* end = nullptr;
    const unsigned long v = std::strtoul(arg.c_str(), &end, 10);
    // The whole argument must be a number that fits 32 bits. Where unsigned long has 64 bits,
    // 4294967295 is accepted and 4294967296 refused.
    if (arg.empty() || *end || v > 0xFFFFFFFFul) return "error: instance takes a number";
    engine_.setStatus(e.enabled, e.dataPath, e.statusText, static_cast<uint32_t>(v), *this);
    return "ok";
  }
  if (cmd == "close-all") {
    for (auto& [id, c] : clients_) c.conn->close("control close-all");
    return "ok";
  }
  if (cmd == "close") {
    char* end = nullptr;
    const unsigned long long id = std::strtoull(arg.c_str(), &end, 10);
    // An empty or partly numeric argument becomes end(), so it gets the same answer as an unknown
    // id.
    auto it = arg.empty() || *end ? clients_.end() : clients_.find(id);
    if (it == clients_.end()) return "error: no connection " + arg;
    it->second.conn->close("control close");
    return "ok";
  }
  if (cmd == "connection-ids") {
    std::string ids;
    // The map is ordered, so ids come out ascending, as in "ok 1 4". Connections still closing are
    // included until finish() removes them.
    for (const auto& [id, c] : clients_) ids += (ids.empty() ? "" : " ") + std::to_string(id);
    return "ok " + ids;
  }
  if (cmd == "connections") return "ok " + std::to_string(clients_.size());
  if (cmd == "subscribers") return "ok " + std::to_string(engine_.statusSubscribers());
  if (cmd == "stop") {
    // The loop ends on its next poll(), after serviceController() has tried to send this "ok".
    stop();
    return "ok";
  }
  std::string answer;
  if (enduranceControl(cmd, arg, answer)) return answer;
  return services_.control(line, *this);
}

// True means the command belonged here, even if the answer is an error, so control() does not pass
// it on to services_.
bool Server::enduranceControl(const std::string& cmd, const std::string& arg, std::string& answer) {
  std::vector<std::string> w;
  std::string why;
  if (cmd == "churn") {
    if (!splitWords(arg, w, &why)) {
      answer = "error: " + why;
      return true;
    }
    answer = churn_.configure(w, services_.store, monotonicUs());
    return true;
  }
  if (cmd == "churn-stats") {
    answer = "ok " + churn_.statsText();
    return true;
  }
  if (cmd == "drop-every") {
    uint32_t seconds;
    if (!parseU32(arg, seconds)) {
      answer = "error: drop-every takes seconds (0: never)";
      return true;
    }
    // Zero switches the drop off, as both users of the period test it first. Otherwise the first
    // drop comes one full period from now: 30 gives 30,000,000 us.
    dropEveryUs_ = uint64_t(seconds) * 1000000;
    nextDropUs_ = monotonicUs() + dropEveryUs_;
    answer = "ok";
    return true;
  }
  if (cmd == "drops") {
    answer = "ok " + std::to_string(drops_);
    return true;
  }
  if (cmd == "digest") {
    Path path;
    if (!splitWords(arg, w, &why) || w.empty() || !parseListPath(w[0], path)) {
      answer = "error: digest LIST [FIELD]...";
      return true;
    }
    const List* list = services_.store.find(path);
    if (!list) {
      answer = "error: no list " + w[0];
      return true;
    }
    std::vector<uint32_t> keys;
    std::vector<std::pair<uint32_t, uint32_t>> where;
    for (size_t i = 1; i < w.size(); ++i) {
      // FIELD, or FIELD=VALUE: only the records whose u32 field holds the value.
      const size_t eq = w[i].find('=');
      // Without "=", eq is npos and the name is the whole word. A plain field joins keys and
      // becomes part of the digest; "mtu=1500" would join where as a filter, provided mtu is a u32
      // field of this list type.
      const std::string name = w[i].substr(0, eq);
      const FieldName* f = findField(list->type, name);
      const uint32_t type = f ? Msg::typeOf(f->key) : 0;
      uint32_t value = 0;
      if (eq != std::string::npos) {
        if (!f || type != T_U32 || !parseU32(w[i].substr(eq + 1), value)) {
          answer = "error: \"" + w[i] + "\" is no u32 field of \"" + list->type + "\" with a value";
          return true;
        }
        where.push_back({f->key, value});
        continue;
      }
      if (!f || (type != T_STRING && type != T_U32)) {
        answer = "error: \"" + name + "\" is no string or u32 field of \"" + list->type + "\"";
        return true;
      }
      keys.push_back(f->key);
    }
    answer = "ok " + listDigest(*list, keys, where);
    return true;
  }
  return false;
}

// The most bytes one client may have waiting before the churn holds back.
constexpr size_t kChurnBacklog = 256 * 1024;

void Server::runEndurance(uint64_t now) {
  if (churn_.running() && now >= churn_.nextDueUs()) {
    // The slowest client decides, not the sum: queues of 200 KiB and 100 KiB give 200 KiB, below
    // the limit, so the churn steps.
    size_t backlog = 0;
    for (auto& [id, c] : clients_) {
      // What waits in the server and what the kernel has not got rid of yet (unsent, or
      // sent and not acknowledged because the client's window is full).
      int unsent = 0;
      size_t queued = ioctl(c.fd, SIOCOUTQ, &unsent) == 0 && unsent > 0 ? size_t(unsent) : 0;
      for (const OutChunk& chunk : c.conn->output()) queued += chunk.bytes.size();
      backlog = std::max(backlog, queued);
    }
    if (backlog > kChurnBacklog)
      churn_.hold(now);
    else
      churn_.step(now, services_.store, services_.lists, *this);
  }
  if (dropEveryUs_ && now >= nextDropUs_) {
    // Counted from now rather than from the missed time, so a late loop does not drop connections
    // several times in a row.
    nextDropUs_ = now + dropEveryUs_;
    drops_ += clients_.size();
    log_.info(0, "dropping " + std::to_string(clients_.size()) + " connection(s)");
    for (auto& [id, c] : clients_) c.conn->close("periodic drop");
  }
}

void Server::runLabels(uint64_t now) {
  const uint64_t interval = uint64_t(services_.lists.labelRefreshInterval()) * 1000000;
  // Also pulls the time in when the interval was shortened: with 50 s left and a new interval of
  // 10 s, the refresh moves to 10 s from now. A longer interval takes effect after the refresh
  // already planned.
  if (nextLabelsUs_ == 0 || nextLabelsUs_ > now + interval) nextLabelsUs_ = now + interval;
  if (now < nextLabelsUs_) return;
  nextLabelsUs_ = now + interval;
  if (const size_t n = services_.lists.refreshTimedLabels(*this)) log_.info(0, std::to_string(n) + " label(s) refreshed");
}

// Each turn rebuilds the poll set in a fixed order: wake pipe, client listener, control listener,
// clients, controllers, terminals. ids and ctlFds record who sits at each position, so the loops
// after poll() must use the same offsets.
void Server::run() {
  log_.info(0, "listening on 127.0.0.1:" + std::to_string(port_));
  std::vector<pollfd> fds;
  std::vector<uint64_t> ids;
  std::vector<int> ctlFds;
  runLabels(monotonicUs());  // the first refresh one interval from now
  while (!stopping_) {
    uint64_t now = monotonicUs();
    fds.clear();
    ids.clear();
    ctlFds.clear();
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    // poll() ignores a negative descriptor, so the slot exists even without a control port and
    // clients always begin at index 3.
    fds.push_back({controlFd_, static_cast<short>(controlFd_ >= 0 ? POLLIN : 0), 0});
    int64_t timeoutUs = -1;
    // Keeps the nearest deadline; one already past gives a wait of 0, and -1 means none has been
    // seen yet.
    auto consider = [&](uint64_t at) {
      const int64_t wait = at > now ? int64_t(at - now) : 0;
      if (timeoutUs < 0 || wait < timeoutUs) timeoutUs = wait;
    };
    for (auto& [id, c] : clients_) {
      short events = POLLIN;
      auto& out = c.conn->output();
      if (!out.empty() && !sendHold_) {
        // POLLOUT is requested only for output that is due. An idle socket is nearly always
        // writable, so asking regardless would make poll() return at once each time.
        if (out.front().notBeforeUs <= now)
          events |= POLLOUT;
        else
          consider(out.front().notBeforeUs);
      } else if (c.conn->closing() && !c.shutdownSent) {
        // A closing client may cause no socket event, so a zero wait brings the loop to the
        // half-close below.
        consider(now);
      }
      if (c.shutdownSent) consider(c.drainUntilUs);
      fds.push_back({c.fd, events, 0});
      ids.push_back(id);
    }
    for (auto& [fd, c] : controllers_) {
      fds.push_back({fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
      ctlFds.push_back(fd);
    }
    // The terminals' pseudo-terminals, after the clients and the controllers.
    const std::vector<int> terminalFds = services_.terminals.pollFds();
    const size_t terminalsAt = fds.size();
    for (int fd : terminalFds) fds.push_back({fd, POLLIN, 0});
    if (!later_.empty()) consider(later_.begin()->first);
    consider(nextLabelsUs_);
    if (churn_.running()) consider(churn_.nextDueUs());
    if (services_.nextStepUs() != ServiceDiscoveries::kNoStep) consider(services_.nextStepUs());
    if (dropEveryUs_) consider(nextDropUs_);
    // Rounds up: 300 us becomes 1 ms. Rounding down would give 0 and spin until the deadline.
    const int timeoutMs = timeoutUs < 0 ? -1 : static_cast<int>((timeoutUs + 999) / 1000);
    // An interrupted poll() carries on with revents still 0, so that turn does only timed work and
    // pending writes.
    if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) {
      log_.info(0, std::string("poll failed: ") + std::strerror(errno));
      break;
    }
    now = monotonicUs();
    if (fds[0].revents & POLLIN) {
      char b[64];
      while (read(wake_[0], b, sizeof b) > 0) {
      }
      stopping_ = true;
      break;
    }
    // Clients accepted here are not in ids, so they are first polled on the next turn and the
    // recorded positions stay valid.
    if (fds[1].revents & POLLIN) acceptClient();
    if (fds[2].revents & POLLIN) acceptController();
    runEndurance(now);
    services_.runDue(now, *this);
    runLabels(now);
    while (!later_.empty() && later_.begin()->first <= now) {
      // Copied and erased before sending, so the entry is gone whatever the send adds to later_.
      const auto due = later_.begin()->second;
      later_.erase(later_.begin());
      send(due.first, due.second);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
      const pollfd& p = fds[3 + i];
      // Looked up afresh because a client may have been removed since the poll set was built.
      auto it = clients_.find(ids[i]);
      if (it == clients_.end()) continue;
      Client& c = it->second;
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        readClient(c);
        if (clients_.find(ids[i]) == clients_.end()) continue;
      }
      // Tried even without POLLOUT, so replies produced in this turn can leave at once; a full
      // socket simply counts as not ready.
      if (!sendHold_ && !writeClient(c, now)) {
        finish(ids[i], std::string("send failed: ") + std::strerror(errno));
        continue;
      }
      // Sends our FIN once the output is gone, then keeps reading until the client's FIN or the
      // deadline. Closing outright with unread input would make Linux send a reset, which can cost
      // the client its last data.
      if (c.conn->closing() && c.conn->output().empty() && !c.shutdownSent) {
        shutdown(c.fd, SHUT_WR);
        c.shutdownSent = true;
        c.drainUntilUs = now + kDrainUs;
      }
      if (c.shutdownSent && now >= c.drainUntilUs) finish(ids[i], "");
    }
    for (size_t i = 0; i < ctlFds.size(); ++i) {
      const pollfd& p = fds[3 + ids.size() + i];
      auto it = controllers_.find(ctlFds[i]);
      if (it == controllers_.end()) continue;
      // Commands run after the client loop, so output they queue for a client is written on the
      // next turn.
      serviceController(it->second, p.revents & (POLLIN | POLLHUP | POLLERR), p.revents & POLLOUT);
      if (it->second.fd < 0) controllers_.erase(it);
    }
    for (size_t i = 0; i < terminalFds.size(); ++i)
      if (fds[terminalsAt + i].revents & (POLLIN | POLLHUP | POLLERR)) services_.terminals.onReadable(terminalFds[i], *this);
  }
  log_.info(0, "stopping with " + std::to_string(clients_.size()) + " connection(s) open");
  // Stopping skips finish(): queued output is discarded, no drain takes place and the engine is
  // not told of each close.
  for (auto& [id, c] : clients_) {
    close(c.fd);
    c.fd = -1;
  }
  clients_.clear();
}

}  // namespace peer
