/*
 * Runs terminal sessions for connected clients, each backed either by a simulated console or by
 * bash on a pseudo-terminal. An open request picks the backend, stores the session under a new id
 * and answers with that id; size, input and close requests then look it up. Console output comes
 * back directly from handling input, while shell output arrives through the poll loop, which takes
 * descriptors from pollFds and hands readable ones to onReadable. Both paths push through
 * pushOutput, which also records the bytes. A finished session goes through end, which keeps its
 * output and size for later queries, and is then erased by the caller.
 */
#include "tools/terminals.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/store.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
constexpr uint32_t H_TERMINAL = 76;
constexpr uint32_t CMD_OPEN = 0xA0065, CMD_CLOSE = 0xA0066, CMD_INPUT = 0xA0067, CMD_SIZE = 0xA0068;
constexpr uint32_t T_DATA = 0x30000002;     // raw 2
constexpr uint32_t T_COLUMNS = 0x08000005;  // u32 5
constexpr uint32_t T_ROWS = 0x08000006;     // u32 6
constexpr uint32_t T_KIND = 0x08000008;     // u32 8
constexpr uint32_t T_ADDRESS = 0x20000009;  // string 9
constexpr uint32_t T_USER = 0x2000000A;     // string 10
const char* const KINDS[] = {"console", "telnet", "ssh", "mac"};

// The bytes are read as unsigned char: a signed one from 0x80 up would give a negative index into
// the digits. The escape byte 0x1B becomes "1b".
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Setting the size on the master side also makes the kernel send SIGWINCH to the foreground
// program when the size changes.
void setSize(int fd, uint32_t cols, uint32_t rows) {
  struct winsize ws;
  std::memset(&ws, 0, sizeof ws);
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(fd, TIOCSWINSZ, &ws);
}
}  // namespace

TerminalService::~TerminalService() {
  for (auto& [id, s] : sessions_) {
    // The pid check matters: a console session has pid -1, and kill with -1 would signal every
    // process this user may signal.
    if (s.pid > 0) {
      kill(s.pid, SIGKILL);
      // Reaps the killed shell so that it doesn't stay behind as a zombie.
      waitpid(s.pid, nullptr, 0);
    }
    if (s.fd >= 0) close(s.fd);
  }
}

bool TerminalService::isTerminal(const std::vector<uint32_t>& rest) {
  return rest == std::vector<uint32_t>{H_TERMINAL} || rest == std::vector<uint32_t>{H_TERMINAL, kNone};
}

std::string TerminalService::stats() const {
  return "opened=" + std::to_string(opened_) + " sizes=" + std::to_string(sizes_) + " inputs=" +
         std::to_string(inputs_) + " closes=" + std::to_string(closes_) + " running=" + std::to_string(sessions_.size());
}

// Looks among the running sessions first, then among the ended ones. A known session that wrote
// nothing gives true and an empty text; only an id found in neither map gives false.
bool TerminalService::output(uint32_t id, std::string& out) const {
  auto it = sessions_.find(id);
  if (it != sessions_.end()) {
    out = hex(it->second.written);
    return true;
  }
  auto e = ended_.find(id);
  if (e == ended_.end()) return false;
  out = hex(e->second);
  return true;
}

// An unknown id gives an empty text.
std::string TerminalService::size(uint32_t id) const {
  auto it = sessions_.find(id);
  if (it != sessions_.end()) return std::to_string(it->second.cols) + "x" + std::to_string(it->second.rows);
  auto e = endedSizes_.find(id);
  return e == endedSizes_.end() ? std::string() : e->second;
}

std::vector<int> TerminalService::pollFds() const {
  std::vector<int> fds;
  for (const auto& [id, s] : sessions_)
    if (s.fd >= 0) fds.push_back(s.fd);
  return fds;
}

// Releases the descriptor and the program and moves the output and last size to the ended maps. It
// leaves the entry in sessions_, so the caller must erase it afterwards. It can block the server
// for about a second while a shell takes its time to exit.
void TerminalService::end(uint32_t id, Session& s, const std::string& why) {
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
  if (s.pid > 0) {
    kill(s.pid, SIGHUP);
    // The shell ends on the hang-up; a stubborn one is killed.
    int status = 0;
    // waitpid gives 0 while the shell still runs, so this waits up to 100 x 10 ms. Once the loop
    // has reaped the shell, the check below gets -1 rather than 0 and no signal goes to a pid that
    // may have been reused.
    for (int i = 0; i < 100 && waitpid(s.pid, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(s.pid, &status, WNOHANG) == 0) {
      kill(s.pid, SIGKILL);
      waitpid(s.pid, &status, 0);
    }
  }
  s.pid = -1;
  log_.info(s.conn, "terminal " + std::to_string(id) + " " + why);
  ended_[id] = s.written;
  endedSizes_[id] = std::to_string(s.cols) + "x" + std::to_string(s.rows);
}

// Sends to the handler path saved at the open, on the session's own connection. Empty output sends
// nothing, so a client never gets a push without data.
void TerminalService::pushOutput(Session& s, const std::string& bytes, Outbox& out, uint32_t delayMs) {
  if (bytes.empty()) return;
  s.written += bytes;
  Msg push;
  push.setU32Array(SYS_TO, s.handler);
  push.setU32(SYS_TYPE, 1);
  push.setRaw(T_DATA, Bytes(bytes.begin(), bytes.end()));
  if (delayMs) out.sendLater(s.conn, push, delayMs);
  else out.send(s.conn, push);
}

void TerminalService::pushClosed(const Session& s, Outbox& out, uint32_t delayMs) {
  Msg push;
  push.setU32Array(SYS_TO, s.handler);
  push.setU32(SYS_TYPE, 1);
  push.setU32(SYS_STATUS, STATUS_ERROR);
  push.setU32(SYS_ERRNO, ERROR_FAILED);
  push.setString(SYS_ERRSTR, "closed");
  if (delayMs) out.sendLater(s.conn, push, delayMs);
  else out.send(s.conn, push);
}

void TerminalService::onReadable(int fd, Outbox& out) {
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    Session& s = it->second;
    // Console sessions keep fd -1 and so never match a polled descriptor.
    if (s.fd != fd) continue;
    char buf[4096];
    // Takes at most 4096 bytes per call; what is left keeps the descriptor readable for the next
    // poll.
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      pushOutput(s, std::string(buf, static_cast<size_t>(n)), out, 0);
      return;
    }
    // Nothing to read yet, or a signal came in between: the session goes on.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // The program ended (EIO on the master once the last slave is closed).
    pushClosed(s, out, 0);
    end(it->first, s, "ended: its program exited");
    // Erased only after end, because s refers into this entry. The loop must not go on with the
    // erased iterator, hence the return.
    sessions_.erase(it);
    return;
  }
}

// Ends the sessions of one connection without a "closed" push, as the peer to receive it is gone.
void TerminalService::onClosed(uint64_t conn) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->second.conn == conn) {
      end(it->first, it->second, "ended with its connection");
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<Msg> TerminalService::handle(const Request& r, uint32_t device, const ConsoleOf& consoleOf,
                                           Outbox& out) {
  if (r.cmd == CMD_OPEN) {
    const std::vector<uint32_t> handler = r.msg.getU32Array(SYS_FROM);
    // Without a sender path there would be no destination for later pushes, so the open is refused
    // before any id is used.
    if (handler.empty()) return Engine::errorReply(r.msg, ERROR_MISSING, "no handler to push to");
    Session s;
    s.conn = r.conn;
    s.handler = handler;
    // A zero count keeps the session's default of 80 columns or 24 rows.
    if (r.msg.getU32(T_COLUMNS)) s.cols = r.msg.getU32(T_COLUMNS);
    if (r.msg.getU32(T_ROWS)) s.rows = r.msg.getU32(T_ROWS);
    const uint32_t kind = r.msg.getU32(T_KIND);
    const std::string opened = ": " + (kind < 4 ? std::string(KINDS[kind]) : std::to_string(kind)) +
                               (r.msg.has(T_ADDRESS) ? " to " + r.msg.getString(T_ADDRESS) : std::string()) +
                               (r.msg.has(T_USER) ? " as \"" + r.msg.getString(T_USER) + "\"" : std::string());
    if (!shell_) {
      const std::optional<ConsoleFacts> facts = consoleOf(kind, r.msg.getString(T_ADDRESS));
      // A refused open takes no id and isn't counted as opened.
      if (!facts) {
        log_.info(r.conn, "terminal on device " + std::to_string(device) + opened + " refused: no device there");
        return Engine::errorReply(r.msg, ERROR_FAILED, "connection refused");
      }
      s.console = std::make_shared<DemoConsole>(*facts);
      ++opened_;
      const uint32_t id = nextId_++;
      log_.info(r.conn, "terminal " + std::to_string(id) + " opened on device " + std::to_string(device) + opened +
                            " (simulated console)");
      // The greeting follows the reply that gives the window its session.
      pushOutput(s, s.console->start(), out, 1);
      // The session is copied into the map after the greeting was pushed, so the stored copy
      // already has the greeting in its recorded output.
      sessions_[id] = s;
      Msg m = Engine::reply(r.msg);
      m.setU32(STD_ID, id);
      return m;
    }
    struct winsize ws;
    std::memset(&ws, 0, sizeof ws);
    ws.ws_col = static_cast<unsigned short>(s.cols);
    ws.ws_row = static_cast<unsigned short>(s.rows);
    int fd = -1;
    // The child gets the slave side as its controlling terminal and standard streams, with the
    // window size set before bash starts.
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid < 0) return Engine::errorReply(r.msg, ERROR_FAILED, std::string("forkpty: ") + std::strerror(errno));
    // The child leaves only through execve or _exit. A plain exit or return would run the server's
    // own cleanup in the copied process, including flushing its buffered output a second time.
    if (pid == 0) {
      const std::string home = "HOME=" + home_;
      char* const argv[] = {const_cast<char*>("bash"), const_cast<char*>("--norc"), const_cast<char*>("--noprofile"),
                            nullptr};
      char* const envp[] = {const_cast<char*>("TERM=vt102"), const_cast<char*>("PS1=zelk$ "),
                            const_cast<char*>("LANG=C"), const_cast<char*>("LC_ALL=C"),
                            const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("HISTFILE=/dev/null"),
                            const_cast<char*>(home.c_str()), nullptr};
      if (chdir(home_.c_str()) != 0) _exit(126);
      execve("/bin/bash", argv, envp);
      _exit(127);
    }
    // Non-blocking, so a read or write on this master can't stall the poll loop that serves all
    // connections.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Keeps shells started later from inheriting this master. An inherited copy would hold the
    // terminal open after end closes it here, and the hang-up would not happen.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    s.fd = fd;
    s.pid = pid;
    ++opened_;
    const uint32_t id = nextId_++;
    log_.info(r.conn, "terminal " + std::to_string(id) + " opened on device " + std::to_string(device) + opened);
    sessions_[id] = s;
    Msg m = Engine::reply(r.msg);
    m.setU32(STD_ID, id);
    return m;
  }
  if (r.cmd != CMD_SIZE && r.cmd != CMD_INPUT && r.cmd != CMD_CLOSE) return Engine::errorReply(r.msg, ERROR_NOTIMP);
  // A request without an id falls back to kNone and is answered as an unknown terminal.
  const uint32_t id = r.msg.getU32(STD_ID, kNone);
  auto it = sessions_.find(id);
  // Counted before the lookup result is checked, so requests for ended or unknown sessions show in
  // the statistics too.
  if (r.cmd == CMD_SIZE) ++sizes_;
  if (r.cmd == CMD_INPUT) ++inputs_;
  if (r.cmd == CMD_CLOSE) ++closes_;
  if (it == sessions_.end()) return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no terminal " + std::to_string(id));
  Session& s = it->second;
  switch (r.cmd) {
    case CMD_SIZE:
      // A count the request leaves out keeps its present value.
      s.cols = r.msg.getU32(T_COLUMNS, s.cols);
      s.rows = r.msg.getU32(T_ROWS, s.rows);
      if (s.fd >= 0) setSize(s.fd, s.cols, s.rows);
      log_.info(r.conn, "terminal " + std::to_string(id) + " size " + std::to_string(s.cols) + "x" +
                            std::to_string(s.rows));
      break;
    case CMD_INPUT: {
      const Value* data = r.msg.find(T_DATA);
      // The session's own console decides here, not shell_, so changing the setting doesn't affect
      // sessions already open.
      if (s.console && data) {
        bool ended = false;
        pushOutput(s, s.console->input(std::string(data->bytes.begin(), data->bytes.end()), ended), out, 0);
        if (ended) {
          // The last output goes out first, then "closed", so the client sees the console's
          // farewell before the error. The erase comes last because s refers into the map.
          pushClosed(s, out, 0);
          end(id, s, "ended: its console was left");
          sessions_.erase(it);
        }
        break;
      }
      // A console session without data also reaches this line; the data check keeps it from
      // writing to fd -1. A failed write is only logged, and the request still gets its normal
      // reply.
      if (data && !data->bytes.empty() && write(s.fd, data->bytes.data(), data->bytes.size()) < 0)
        log_.info(r.conn, "terminal " + std::to_string(id) + " input lost: " + std::strerror(errno));
      break;
    }
    default:
      // Only a close can get here, since other commands were turned away above. The client gets
      // the reply but no "closed" push.
      end(id, s, "closed by the client");
      sessions_.erase(it);
      break;
  }
  return Engine::reply(r.msg);
}

}  // namespace peer
