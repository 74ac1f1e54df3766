// The host as a test program reaches it natively and under winelib: in both the C runtime is
// glibc, so the test calls POSIX itself. The programs of a winelib build run under wine.
#include "tests/host.h"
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

namespace testhost {

namespace {

// The clock is steady, so a change of the system time can't shorten or stretch a deadline in reap.
// The value has no meaning of its own; only differences count.
uint64_t nowMs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A file that can't be opened gives the same empty string as an empty file, since a failed stream
// yields no bytes.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A word of a shell command line.
std::string quoted(const std::string& word) {
  // Inside single quotes the shell takes each byte literally except the quote itself, which closes
  // the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word
  // becomes '' and so stays an argument.
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Death by a signal is reported the way shells do it: SIGKILL (9) gives 137. The -1 is for
// system() itself failing.
int statusOf(int s) { return s == -1 ? -1 : WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s); }

}  // namespace

std::string localPath(const std::string& unixPath) { return unixPath; }
std::string unixPath(const std::string& localPath) { return localPath; }

std::string productPath(const std::string& localPath) {
#ifdef ZELK_NATIVE
  return localPath;
#else
  // Wine shows the root folder as drive Z:, so /tmp/a becomes Z:\tmp\a. A relative path gets no
  // drive, only its slashes turned.
  std::string p = localPath[0] == '/' ? "Z:" + localPath : localPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
#endif
}

std::string makeTempDir(const std::string& prefix) {
  // mkdtemp writes the chosen name over the six X's, so it needs this writable string, which then
  // holds the path of the new folder. A failure gives an empty string.
  std::string name = "/tmp/" + prefix + "-XXXXXX";
  return mkdtemp(&name[0]) ? name : std::string();
}

void removeTree(const std::string& localPath) {
  // An empty path, which is what makeTempDir gives on failure, runs no command at all.
  if (!localPath.empty()) std::system(("rm -rf " + quoted(localPath)).c_str());
}

int shell(const std::string& command) {
  int r = std::system(command.c_str());
  // A shell ended by a signal gives -1 here, not 128 plus the signal as in statusOf.
  return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// Collects standard output only; the error output goes where the test's own goes, and the exit
// status is dropped. An empty result may also mean that popen failed.
std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string programFile(const std::string& program) {
#ifdef ZELK_NATIVE
  return program;
#else
  return program + ".so";
#endif
}

Result runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds) {
  // This is what the caller gets when no temporary folder can be made: status -1 and no output.
  Result r{-1, "", ""};
  std::string d = makeTempDir("zelk-loop");
  if (d.empty()) return r;
#ifdef ZELK_NATIVE
  std::string command = quoted(program);
#else
  std::string command = "wine " + quoted(programFile(program));
#endif
  for (const std::string& a : args) command += " " + quoted(a);
  // The streams go to two files, so neither can fill a pipe and block the program while the other
  // is being read. The redirections cover timeout and what it starts. When the time is up, timeout
  // ends the program and the status is 124.
  command = "timeout " + std::to_string(timeoutSeconds) + " " + command + " >" + d + "/out 2>" + d + "/err";
  r.status = statusOf(std::system(command.c_str()));
  r.out = readFile(d + "/out");
  r.err = readFile(d + "/err");
  removeTree(d);
  return r;
}

// ---- a host program as a child process ------------------------------------------------------

struct HostProcess::State {
  // -1 means that there is no child to collect. A positive value stays until reap has collected
  // the child, even if it has already exited.
  int pid = -1;
  // The read end of the pipe on the child's standard output, or -1 when closed.
  int out = -1;
  std::string errPath;
};

HostProcess::HostProcess() : state(new State) {}

// The error output outlives the process: it is read after stop() (a run starts the test server
// thousands of times, each with a file of its own).
HostProcess::~HostProcess() {
  // The child is ended and collected first, while state still holds its pid and pipe; state is
  // deleted last.
  stop();
  if (!state->errPath.empty()) unlink(state->errPath.c_str());
  delete state;
}

// A child that has exited by itself still counts as running until stop() or wait() collects it.
bool HostProcess::running() const { return state->pid > 0; }

std::string HostProcess::errors() const { return readFile(state->errPath); }

// True means only that the fork worked. A program that can't be executed shows up later, as exit
// status 127 from wait() or stop().
bool HostProcess::start(const std::vector<std::string>& argv, std::string& why) {
  stop();
  if (!state->errPath.empty()) unlink(state->errPath.c_str());
  state->errPath.clear();
  char errName[] = "/tmp/zelk-host-log-XXXXXX";
  int errFd = mkostemp(errName, O_CLOEXEC);
  if (errFd < 0) return why = "mkstemp failed", false;
  state->errPath = errName;
  int pipeFds[2];
  // Close-on-exec drops both pipe ends and errFd at exec, while the dup2 copies on 1 and 2 don't
  // carry the flag and stay open. The program therefore holds no read end of its own pipe.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    close(errFd);
    return why = "pipe failed", false;
  }
  // The argument array is built before the fork because allocating memory in the child isn't
  // async-signal-safe. The pointers lead into words, which must stay unchanged until exec.
  std::vector<std::string> words = argv;
  std::vector<char*> cargv;
  for (std::string& a : words) cargv.push_back(&a[0]);
  cargv.push_back(nullptr);

  int child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec. The program goes when this process goes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(pipeFds[1], 1);
    dup2(errFd, 2);
    // A program named without a folder ("wine") is looked for on the PATH.
    if (strchr(cargv[0], '/')) execv(cargv[0], cargv.data());
    else execvp(cargv[0], cargv.data());
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the test, whose
    // pending output would otherwise appear twice.
    _exit(127);
  }
  // The parent must give up its write end, or read() would never see the end of the output after
  // the child exits.
  close(pipeFds[1]);
  close(errFd);
  if (child < 0) {
    close(pipeFds[0]);
    return why = "fork failed", false;
  }
  state->pid = child;
  state->out = pipeFds[0];
  return true;
}

// Returns -1 when nothing came within ms, 0 at the end of the output, on a read error or without a
// child, and otherwise the number of bytes, which may be less than size.
int HostProcess::read(char* buffer, int size, int ms) {
  if (state->out < 0) return 0;
  if (!waitReadable(state->out, ms)) return -1;
  ssize_t n = ::read(state->out, buffer, (size_t)size);
  return n < 0 ? 0 : (int)n;
}

bool HostProcess::startProgram(const std::string& program, const std::vector<std::string>& args, std::string& why) {
#ifdef ZELK_NATIVE
  std::vector<std::string> argv = {program};
#else
  std::vector<std::string> argv = {"wine", programFile(program)};
#endif
  // No shell is involved, so the arguments go in as they are, without the quoting that runProgram
  // needs.
  argv.insert(argv.end(), args.begin(), args.end());
  return start(argv, why);
}

// Ends the child: at once (ask: SIGTERM, then SIGKILL after 10 s), or when it ends by itself
// within ms (ms < 0: however long it runs), else as asked. Its exit status.
static int reap(int& pid, int& out, bool ask, int ms) {
  // pid and out refer to the fields of State and are reset to -1 below, so a second stop() or
  // wait() ends here with -1.
  if (pid <= 0) return -1;
  int status = 0;
  int result = -1;
  if (ask) {
    kill(pid, SIGTERM);
    ms = 10000;
  }
  uint64_t deadline = nowMs() + (uint64_t)(ms < 0 ? 0 : ms);
  for (;;) {
    // A negative ms blocks until the child ends; otherwise the child is polled every 5 ms so that
    // the deadline can be checked.
    int r = waitpid(pid, &status, ms < 0 ? 0 : WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) break;
    if (ms >= 0 && nowMs() > deadline) {
      // The first expiry of a wait sends SIGTERM and grants 10 s more; the second falls through to
      // SIGKILL. So wait(500) may take about 10.5 s.
      if (!ask) {
        kill(pid, SIGTERM);
        ask = true;
        deadline = nowMs() + 10000;
        continue;
      }
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(5000);
  }
  if (WIFEXITED(status)) result = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
  pid = -1;
  // Output that hasn't been read by now is lost, so read() has to come before stop() or wait().
  if (out >= 0) close(out);
  out = -1;
  return result;
}

int HostProcess::stop() { return reap(state->pid, state->out, true, 0); }
int HostProcess::wait(int ms) { return reap(state->pid, state->out, false, ms); }

// ---- loopback sockets -----------------------------------------------------------------------
// The socket calls go to the kernel directly: under winelib the names socket, bind, send and so
// on resolve to Winsock's functions, not to the C library's.

namespace {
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

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = 0x0100007F;
  a.sin_port = raw::swap16(port);
  return a;
}
}  // namespace

Socket listenLoopback(int backlog, uint16_t& port) {
  int fd = raw::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return NO_SOCKET;
  int one = 1;
  raw::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below. The caller's port
  // is set only on success.
  sockaddr_in a = loopback(0);
  if (raw::bind(fd, (sockaddr*)&a, sizeof a) != 0 || raw::listen(fd, backlog) != 0) {
    close(fd);
    return NO_SOCKET;
  }
  socklen_t n = sizeof a;
  raw::getsockname(fd, (sockaddr*)&a, &n);
  port = raw::swap16(a.sin_port);
  return fd;
}

Socket connectLoopback(uint16_t port, bool wait) {
  int fd = raw::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
  if (fd < 0) return NO_SOCKET;
  sockaddr_in a = loopback(port);
  // Without wait the connect is normally still in progress here, so its result is ignored and the
  // socket, which stays non-blocking, is returned anyway.
  if (raw::connect(fd, (sockaddr*)&a, sizeof a) != 0 && wait) {
    close(fd);
    return NO_SOCKET;
  }
  return fd;
}

Socket acceptConnection(Socket listener) {
  int c = raw::accept4((int)listener, SOCK_CLOEXEC);
  return c < 0 ? NO_SOCKET : c;
}

bool waitReadable(Socket s, int ms) {
  pollfd p = {(int)s, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    // A hang-up or socket error also counts as readable, so the read that follows returns at once
    // instead of blocking.
    return r > 0;
  }
}

// With MSG_NOSIGNAL, sending to a closed peer returns -1 instead of ending the test with SIGPIPE.
// Fewer than n bytes may be sent.
int64_t sendBytes(Socket s, const void* data, size_t n) { return raw::send((int)s, data, n, MSG_NOSIGNAL); }
int64_t receiveBytes(Socket s, void* data, size_t n) { return raw::recv((int)s, data, n, 0); }

void closeSocket(Socket s) {
  if (s >= 0) close((int)s);
}

}  // namespace testhost
