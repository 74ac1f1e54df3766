// The test server as a child process, and loopback helpers on BSD sockets (glibc's, in both
// configurations).
#include "tests/net/peer_process.h"
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nettest {

namespace {

// The socket calls go to the kernel directly: in the product configuration the names socket,
// bind, send and so on resolve to Winsock's functions, not to the C library's.
namespace raw {
int socket(int domain, int type, int protocol) { return (int)syscall(SYS_socket, domain, type, protocol); }
int bind(int fd, const sockaddr* a, socklen_t n) { return (int)syscall(SYS_bind, fd, a, n); }
int listen(int fd, int backlog) { return (int)syscall(SYS_listen, fd, backlog); }
int connect(int fd, const sockaddr* a, socklen_t n) { return (int)syscall(SYS_connect, fd, a, n); }
int accept4(int fd, int flags) { return (int)syscall(SYS_accept4, fd, nullptr, nullptr, flags); }
int getsockname(int fd, sockaddr* a, socklen_t* n) { return (int)syscall(SYS_getsockname, fd, a, n); }
int setsockopt(int fd, int level, int name, const void* v, socklen_t n) {
  return (int)syscall(SYS_setsockopt, fd, level, name, v, n);
}
ssize_t send(int fd, const void* p, size_t n, int flags) { return syscall(SYS_sendto, fd, p, n, flags, nullptr, 0); }
ssize_t recv(int fd, void* p, size_t n, int flags) { return syscall(SYS_recvfrom, fd, p, n, flags, nullptr, nullptr); }
uint16_t swap16(uint16_t v) { return (uint16_t)((v >> 8) | (v << 8)); }  // host <-> network order
}  // namespace raw

uint64_t nowMs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = 0x0100007F;
  a.sin_port = raw::swap16(port);
  return a;
}

uint16_t boundPort(int fd) {
  sockaddr_in a = {};
  socklen_t n = sizeof a;
  raw::getsockname(fd, (sockaddr*)&a, &n);
  return raw::swap16(a.sin_port);
}

int listenOn(int backlog, uint16_t& port) {
  int fd = raw::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  raw::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = loopback(0);
  if (raw::bind(fd, (sockaddr*)&a, sizeof a) != 0 || raw::listen(fd, backlog) != 0) {
    close(fd);
    return -1;
  }
  port = boundPort(fd);
  return fd;
}

// Waits for fd to become readable; false on time-out.
bool waitReadable(int fd, int ms) {
  pollfd p = {fd, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

}  // namespace

std::string PeerProcess::binary() {
  const char* env = getenv("ZELK_PEER");
  return env ? env : "";
}

// The server's error output lives as long as the process that started it: a run starts
// the server thousands of times.
PeerProcess::~PeerProcess() {
  stop();
  if (!errPath.empty()) unlink(errPath.c_str());
}

bool PeerProcess::start(const std::vector<std::string>& args) {
  std::string program = binary();
  if (program.empty() || access(program.c_str(), X_OK) != 0) {
    why = "zelk-peer not found at '" + program +
          "': build the native configuration first (its target zelk-peer) and run the test through ctest, "
          "which names it in ZELK_PEER";
    return false;
  }
  std::vector<std::string> argv = {program};
  bool hasPort = false;
  for (const std::string& a : args) hasPort = hasPort || a == "--port";
  if (!hasPort) argv.insert(argv.end(), {"--port", "0"});
  argv.insert(argv.end(), args.begin(), args.end());

  if (!errPath.empty()) unlink(errPath.c_str());
  errPath.clear();
  char errName[] = "/tmp/zelk-peer-log-XXXXXX";
  int errFd = mkstemp(errName);
  if (errFd < 0) return why = "mkstemp failed", false;
  errPath = errName;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    close(errFd);
    return why = "pipe failed", false;
  }
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(&a[0]);
  cargv.push_back(nullptr);

  int child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec. The server goes when this process goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(pipeFds[1], 1);
    dup2(errFd, 2);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  close(errFd);
  if (child < 0) {
    close(pipeFds[0]);
    return why = "fork failed", false;
  }
  pid = child;
  out = pipeFds[0];

  std::string text;
  // A server that generates a world of millions of records before it listens takes half a
  // minute and more on a loaded machine.
  uint64_t deadline = nowMs() + 120000;
  while (text.find("listening on 127.0.0.1:") == std::string::npos || text.back() != '\n') {
    int64_t left = (int64_t)(deadline - nowMs());
    if (left <= 0 || !waitReadable(out, (int)left)) {
      why = "no ready line from zelk-peer; its output: " + text + " " + log();
      stop();
      return false;
    }
    char buffer[256];
    ssize_t n = read(out, buffer, sizeof buffer);
    if (n <= 0) {
      why = "zelk-peer ended before its ready line: " + text + " " + log();
      stop();
      return false;
    }
    text.append(buffer, (size_t)n);
  }
  size_t at = text.find("control on 127.0.0.1:");
  if (at != std::string::npos) controlPortNumber = (uint16_t)atoi(text.c_str() + at + 21);
  listenPort = (uint16_t)atoi(text.c_str() + text.find("listening on 127.0.0.1:") + 23);
  return true;
}

int PeerProcess::stop() {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  int result = -1;
  uint64_t deadline = nowMs() + 10000;
  for (;;) {
    int r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) break;
    if (nowMs() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(5000);
  }
  if (WIFEXITED(status)) result = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
  pid = -1;
  if (out >= 0) close(out);
  out = -1;
  return result;
}

std::string PeerProcess::log() const {
  std::ifstream f(errPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string PeerProcess::control(const std::string& line) {
  int fd = raw::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "";
  sockaddr_in a = loopback(controlPortNumber);
  std::string answer;
  if (raw::connect(fd, (sockaddr*)&a, sizeof a) == 0) {
    std::string l = line + "\n";
    if (raw::send(fd, l.data(), l.size(), MSG_NOSIGNAL) == (ssize_t)l.size()) {
      // The server answers every command; under a heavy load the answer can take seconds.
      uint64_t deadline = nowMs() + 30000;
      while (answer.find('\n') == std::string::npos) {
        int64_t left = (int64_t)(deadline - nowMs());
        if (left <= 0 || !waitReadable(fd, (int)left)) break;
        char buffer[256];
        ssize_t n = raw::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, (size_t)n);
      }
    }
  }
  close(fd);
  size_t end = answer.find('\n');
  return end == std::string::npos ? "" : answer.substr(0, end);
}

uint16_t unusedLoopbackPort() {
  uint16_t port = 0;
  int fd = listenOn(1, port);
  if (fd >= 0) close(fd);
  return port;
}

FullListener::FullListener() {
  listenFd = listenOn(0, listenPort);
  if (listenFd < 0) return;
  // The accept queue of a backlog of 0 holds one connection; a few more connects make sure
  // that it is full whatever the kernel counts.
  for (int i = 0; i < 4; ++i) {
    int fd = raw::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(listenPort);
    raw::connect(fd, (sockaddr*)&a, sizeof a);
    fillers.push_back(fd);
  }
  usleep(100000);  // let the handshakes that can complete do so
}

FullListener::~FullListener() {
  for (int fd : fillers) close(fd);
  if (listenFd >= 0) close(listenFd);
}

bool ScriptedServer::Peer::read(std::string& result, size_t n, int ms) {
  uint64_t deadline = nowMs() + (uint64_t)ms;
  while (result.size() < n) {
    int64_t left = (int64_t)(deadline - nowMs());
    if (left <= 0 || !waitReadable(fd, (int)left)) return false;
    char buffer[4096];
    size_t want = n - result.size() < sizeof buffer ? n - result.size() : sizeof buffer;
    ssize_t got = raw::recv(fd, buffer, want, 0);
    if (got <= 0) return false;
    result.append(buffer, (size_t)got);
  }
  return true;
}

bool ScriptedServer::Peer::readFirstChallenge(std::string& challenge, int ms) {
  challenge.clear();
  for (;;) {
    std::string header;
    if (!read(header, 2, ms)) return false;
    std::string payload;
    if (!read(payload, (uint8_t)header[0], ms)) return false;
    challenge += payload;
    if (challenge.size() > 33 && challenge.back() == '\0') return true;
  }
}

bool ScriptedServer::Peer::write(const std::string& bytes) {
  return raw::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t)bytes.size();
}

bool ScriptedServer::Peer::frame(uint32_t channel, const std::string& payload) {
  std::string f;
  f += (char)payload.size();
  f += (char)channel;
  return write(f + payload);
}

void ScriptedServer::Peer::waitClosed(int ms) {
  uint64_t deadline = nowMs() + (uint64_t)ms;
  for (;;) {
    int64_t left = (int64_t)(deadline - nowMs());
    if (left <= 0 || !waitReadable(fd, (int)left)) return;
    char buffer[4096];
    if (raw::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
  }
}

ScriptedServer::ScriptedServer(std::function<void(Peer&)> script) {
  listenFd = listenOn(1, listenPort);
  int fd = listenFd;
  thread = std::thread([fd, script] {
    if (fd < 0 || !waitReadable(fd, 20000)) return;
    int c = raw::accept4(fd, SOCK_CLOEXEC);
    if (c < 0) return;
    Peer p{c};
    script(p);
    close(c);
  });
}

void ScriptedServer::finish() {
  if (thread.joinable()) thread.join();
}

ScriptedServer::~ScriptedServer() {
  finish();
  if (listenFd >= 0) close(listenFd);
}

}  // namespace nettest
