// The host as a test program of the Windows program (MinGW-w64, run under Wine) reaches it. Its
// own files it names through drive Z:, which Wine maps to the root of the Unix file system. A
// program of the host (the shell, gzip, the test server) it starts as Wine starts a Unix program
// that a Windows program names: Wine gives the Windows side no handle of the process, and of the
// handles given as standard input and output only files and sockets reach the program
// (anonymous pipes do not), as descriptors that do not block, which the shell cannot read. So a
// host program runs under a small bash script that connects back to the test over loopback TCP
// (bash's /dev/tcp, a descriptor that blocks): the connection carries the program's standard
// output, a line on it ends the program, and so does its end when the test program ends; the
// script writes the program's exit status and error output into files. The test's helper
// programs are Windows programs and start as such.
#include "tests/host.h"
#include <winsock2.h>
#include <windows.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testhost {

namespace {

namespace fs = std::filesystem;

uint64_t nowMs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// UTF-8 to the system's UTF-16, NUL-terminated.
std::vector<WCHAR> wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::vector<WCHAR> w(n > 0 ? (size_t)n : 1, 0);
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, w.data(), n);
  return w;
}

std::string readFile(const std::string& localPath) {
  std::ifstream f(fs::u8path(localPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One word of a Windows command line, quoted so that the program's parser (the runtime's, or
// Wine's for a Unix program) gives it back as it is.
std::string commandWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) return word;
  std::string q = "\"";
  size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    q.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    q += c;
  }
  q.append(backslashes * 2, '\\');
  return q + "\"";
}

std::string commandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + commandWord(a);
  return line;
}

void startWinsock() {
  static bool started = false;
  if (!started) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    started = true;
  }
}

// A handle that the next child process inherits (or, with inherit false, does not).
void inheritable(HANDLE h, bool inherit) {
  if (h && h != INVALID_HANDLE_VALUE) SetHandleInformation(h, HANDLE_FLAG_INHERIT, inherit ? HANDLE_FLAG_INHERIT : 0);
}

// Starts a program with the handles as its standard input, output and error; false when it did
// not start. A Windows program's process handle goes into *process. Of a Unix program Wine gives
// no handles, and those that CreateProcessW returns then are whatever its stack held (Wine 8):
// pass no process, and they are left alone. (A Unix program receives its standard input and
// output only from a process that shares its console: not with CREATE_NO_WINDOW.)
bool spawn(const std::string& application, const std::vector<std::string>& argv, HANDLE in, HANDLE out, HANDLE err,
           HANDLE* process, DWORD flags = 0) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  // The handles are inheritable while the child starts (the test's own standard handles keep
  // what they were).
  HANDLE handles[3] = {in, out, err};
  DWORD was[3] = {};
  for (int i = 0; i < 3; ++i) {
    GetHandleInformation(handles[i], &was[i]);
    inheritable(handles[i], true);
  }
  PROCESS_INFORMATION pi = {};
  std::vector<WCHAR> app = wide(application), line = wide(commandLine(argv));
  BOOL ok = CreateProcessW(app.data(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi);
  for (int i = 0; i < 3; ++i) inheritable(handles[i], (was[i] & HANDLE_FLAG_INHERIT) != 0);
  if (!ok) return false;
  if (process) {
    CloseHandle(pi.hThread);
    *process = pi.hProcess;
  }
  return true;
}

// A file for a child to write into (spawn lets the child inherit it).
HANDLE createFile(const std::string& localPath) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, FALSE};
  return CreateFileW(wide(productPath(localPath)).data(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE nullInput() {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, FALSE};
  return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
}

// Runs the child, started with DEBUG_ONLY_THIS_PROCESS, to its end as its debugger, within ms
// (then it is ended as timeout(1) ends a program, with 124): its exit status. An exception that
// the child does not handle ends it with the exception's code, as a system without a debugger
// ends a program; left alone, Wine would start its own debugger, which writes its report into
// the child's output (and, on a display, waits in a dialog).
int debugToEnd(HANDLE process, uint64_t ms) {
  uint64_t deadline = nowMs() + ms;
  bool started = false;  // the breakpoint that the system raises as a debugged process starts
  for (;;) {
    DEBUG_EVENT e;
    uint64_t now = nowMs();
    if (!WaitForDebugEvent(&e, now >= deadline ? 0 : (DWORD)(deadline - now))) {
      TerminateProcess(process, 124);
      deadline = UINT64_MAX;
      continue;
    }
    DWORD answer = DBG_CONTINUE;
    switch (e.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (e.u.CreateProcessInfo.hFile) CloseHandle(e.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (e.u.LoadDll.hFile) CloseHandle(e.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        DWORD code = e.u.Exception.ExceptionRecord.ExceptionCode;
        if (!e.u.Exception.dwFirstChance) TerminateProcess(process, code);
        else if (code != EXCEPTION_BREAKPOINT || started) answer = DBG_EXCEPTION_NOT_HANDLED;
        if (code == EXCEPTION_BREAKPOINT) started = true;
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT: {
        ContinueDebugEvent(e.dwProcessId, e.dwThreadId, DBG_CONTINUE);
        return (int)e.u.ExitProcess.dwExitCode;
      }
      default:
        break;
    }
    ContinueDebugEvent(e.dwProcessId, e.dwThreadId, answer);
  }
}

}  // namespace

std::string localPath(const std::string& unixPath) { return unixPath[0] == '/' ? "Z:" + unixPath : unixPath; }

std::string unixPath(const std::string& localPath) {
  if (localPath.size() < 2 || (localPath[0] != 'Z' && localPath[0] != 'z') || localPath[1] != ':') return localPath;
  std::string p = localPath.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p.empty() ? "/" : p;
}

std::string productPath(const std::string& localPath) {
  std::string p = localPath[0] == '/' ? "Z:" + localPath : localPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

std::string makeTempDir(const std::string& prefix) {
  static std::atomic<uint32_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, "%lx%x%x", (unsigned long)GetCurrentProcessId(), (unsigned)GetTickCount(),
             (unsigned)++counter);
    std::string dir = "Z:/tmp/" + prefix + "-" + suffix;
    if (CreateDirectoryW(wide(productPath(dir)).data(), nullptr)) return dir;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

// What the Windows side cannot remove (a Unix link to a directory that holds files: Wine refuses
// it as it would the directory) the host's rm removes.
void removeTree(const std::string& localPath) {
  if (localPath.empty()) return;
  std::error_code ignored;
  fs::remove_all(fs::u8path(localPath), ignored);
  if (fs::exists(fs::u8path(localPath), ignored)) shell("rm -rf '" + unixPath(localPath) + "'");
}

// Runs the command with the host's shell to its end: its exit status (-1 when it did not run),
// its standard output in out; its error output goes to the test's.
static int runShell(const std::string& command, std::string& out) {
  HostProcess p;
  std::string why;
  if (!p.start({"/bin/sh", "-c", command}, why)) {
    fprintf(stderr, "host shell: %s\n", why.c_str());
    return -1;
  }
  char buffer[4096];
  for (int n; (n = p.read(buffer, sizeof buffer, -1)) > 0;) out.append(buffer, (size_t)n);
  int status = p.wait(-1);
  std::string errors = p.errors();
  fwrite(errors.data(), 1, errors.size(), stderr);
  return status;
}

int shell(const std::string& command) {
  std::string out;
  int status = runShell(command, out);
  fwrite(out.data(), 1, out.size(), stdout);
  return status;
}

std::string capture(const std::string& command) {
  std::string out;
  runShell(command, out);
  return out;
}

std::string programFile(const std::string& program) { return program; }

Result runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds) {
  Result r{-1, "", ""};
  std::string d = makeTempDir("zelk-loop");
  if (d.empty()) return r;
  HANDLE out = createFile(d + "/out"), err = createFile(d + "/err"), in = nullInput();
  std::vector<std::string> argv = {productPath(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  HANDLE p = nullptr;
  bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                 spawn(productPath(program), argv, in, out, err, &p, DEBUG_ONLY_THIS_PROCESS);
  for (HANDLE h : {in, out, err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (started) {
    r.status = debugToEnd(p, (uint64_t)timeoutSeconds * 1000);
    CloseHandle(p);
  }
  r.out = readFile(d + "/out");
  r.err = readFile(d + "/err");
  removeTree(d);
  return r;
}

// ---- a program as a child process ------------------------------------------------------------

// The script that runs a host program: bash -c SCRIPT FOLDER PORT PROGRAM ARGS..., FOLDER that
// of its status and error output, PORT the test's listener.
static const char* const HOST_PROCESS =
    "exec 3<>\"/dev/tcp/127.0.0.1/$1\" || exit\n"
    "shift\n"
    "\"$@\" </dev/null >&3 2>\"$0/stderr\" 3>&- &\n"
    "pid=$!\n"
    "( read -r line <&3; kill -TERM $pid; sleep 10 </dev/null 3>&-; kill -KILL $pid ) >/dev/null 2>&1 &\n"
    "watch=$!\n"
    "wait $pid\n"
    "status=$?\n"
    "kill $watch 2>/dev/null\n"
    "echo $status >\"$0/status\"\n";

// The host's bash, as Wine names it to a Windows program.
static const char* const BASH = "Z:\\bin\\bash";

struct HostProcess::State {
  std::string dir;                 // the error output and the status of a host program
  Socket channel = NO_SOCKET;      // a host program: its output, and the way to end it
  HANDLE process = nullptr;        // a program of this build
  HANDLE output = nullptr;         // its standard output (a pipe)
  bool ended = false;              // its standard output ended
};

HostProcess::HostProcess() : state(new State) {}

HostProcess::~HostProcess() {
  stop();
  removeTree(state->dir);
  delete state;
}

bool HostProcess::running() const { return state->channel != NO_SOCKET || state->process; }

std::string HostProcess::errors() const { return state->dir.empty() ? std::string() : readFile(state->dir + "/stderr"); }

bool HostProcess::start(const std::vector<std::string>& argv, std::string& why) {
  stop();
  removeTree(state->dir);
  state->dir = makeTempDir("zelk-host-log");
  if (state->dir.empty()) return why = "cannot make a temporary folder", false;
  uint16_t port = 0;
  Socket listener = listenLoopback(1, port);
  if (listener == NO_SOCKET) return why = "no loopback listener for the program's output", false;
  std::vector<std::string> words = {"bash", "-c", HOST_PROCESS, unixPath(state->dir), std::to_string(port)};
  words.insert(words.end(), argv.begin(), argv.end());
  HANDLE in = nullInput();
  bool started = spawn(BASH, words, in, GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), nullptr);
  CloseHandle(in);
  if (!started) why = "cannot start " + argv[0] + " through " + BASH;
  else if (!waitReadable(listener, 60000))
    why = "the host's bash did not connect back to start " + argv[0] + " (" + std::to_string(WSAGetLastError()) + ")";
  else if ((state->channel = acceptConnection(listener)) == NO_SOCKET) why = "no connection from the host's bash";
  closeSocket(listener);
  if (state->channel == NO_SOCKET) return false;
  state->ended = false;
  return true;
}

bool HostProcess::startProgram(const std::string& program, const std::vector<std::string>& args, std::string& why) {
  stop();
  removeTree(state->dir);
  state->dir = makeTempDir("zelk-host-log");
  if (state->dir.empty()) return why = "cannot make a temporary folder", false;
  HANDLE err = createFile(state->dir + "/stderr");
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (err == INVALID_HANDLE_VALUE || !CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return why = "cannot make the program's output", false;
  }
  HANDLE in = nullInput();
  std::vector<std::string> argv = {productPath(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  HANDLE p = nullptr;
  bool started = spawn(productPath(program), argv, in, writeEnd, err, &p);
  CloseHandle(in);
  CloseHandle(writeEnd);
  CloseHandle(err);
  if (!started) {
    CloseHandle(readEnd);
    return why = "cannot start " + program, false;
  }
  state->process = p;
  state->output = readEnd;
  state->ended = false;
  return true;
}

int HostProcess::read(char* buffer, int size, int ms) {
  if (state->ended) return 0;
  if (state->channel != NO_SOCKET) {
    if (!waitReadable(state->channel, ms)) return -1;
    int64_t n = receiveBytes(state->channel, buffer, (size_t)size);
    if (n <= 0) state->ended = true;
    return n < 0 ? 0 : (int)n;
  }
  if (!state->output) return 0;
  // An anonymous pipe cannot be waited on: it is looked at until it holds bytes or ends.
  uint64_t deadline = ms < 0 ? UINT64_MAX : nowMs() + (uint64_t)ms;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(state->output, nullptr, 0, nullptr, &available, nullptr)) {
      state->ended = true;
      return 0;
    }
    if (available > 0) {
      DWORD got = 0;
      if (!ReadFile(state->output, buffer, available < (DWORD)size ? available : (DWORD)size, &got, nullptr) || !got) {
        state->ended = true;
        return 0;
      }
      return (int)got;
    }
    if (nowMs() >= deadline) return -1;
    Sleep(5);
  }
}

// Ends the child: at once (ask), or when it ends by itself within ms (ms < 0: however long it
// runs), else as asked. Its exit status.
static int finish(Socket& channel, HANDLE& process, HANDLE& output, const std::string& dir, bool ask, int ms) {
  int status = -1;
  if (channel != NO_SOCKET) {
    // A line asks the script to end the program; the connection ends when the script does,
    // after it wrote the status.
    if (ask) sendBytes(channel, "stop\n", 5);
    bool forever = !ask && ms < 0;
    uint64_t deadline = nowMs() + (uint64_t)(ask ? 30000 : ms);
    char buffer[4096];
    for (;;) {
      int64_t left = (int64_t)(deadline - nowMs());
      if (!forever && left <= 0) left = 0;
      if ((!forever && left == 0) || !waitReadable(channel, forever ? -1 : (int)left)) {
        if (ask) break;
        return finish(channel, process, output, dir, true, 0);
      }
      if (receiveBytes(channel, buffer, sizeof buffer) <= 0) break;
    }
    closeSocket(channel);
    channel = NO_SOCKET;
    std::string text = readFile(dir + "/status");
    if (!text.empty()) status = atoi(text.c_str());
  } else if (process) {
    if (ask || WaitForSingleObject(process, ms < 0 ? INFINITE : (DWORD)ms) != WAIT_OBJECT_0) {
      TerminateProcess(process, 128 + 15);  // as the signal SIGTERM would report it
      WaitForSingleObject(process, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    status = (int)code;
    CloseHandle(process);
    CloseHandle(output);
    process = nullptr;
    output = nullptr;
  }
  return status;
}

int HostProcess::stop() {
  state->ended = true;
  return finish(state->channel, state->process, state->output, state->dir, true, 0);
}

int HostProcess::wait(int ms) {
  state->ended = true;
  return finish(state->channel, state->process, state->output, state->dir, false, ms);
}

// ---- loopback sockets -----------------------------------------------------------------------

Socket listenLoopback(int backlog, uint16_t& port) {
  startWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return NO_SOCKET;
  inheritable((HANDLE)s, false);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int n = sizeof a;
  if (bind(s, (sockaddr*)&a, sizeof a) != 0 || listen(s, backlog) != 0 || getsockname(s, (sockaddr*)&a, &n) != 0) {
    closesocket(s);
    return NO_SOCKET;
  }
  port = ntohs(a.sin_port);
  return (Socket)s;
}

Socket connectLoopback(uint16_t port, bool wait) {
  startWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return NO_SOCKET;
  inheritable((HANDLE)s, false);
  if (!wait) {
    u_long nonblocking = 1;
    ioctlsocket(s, FIONBIO, &nonblocking);
  }
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(s, (sockaddr*)&a, sizeof a) != 0 && wait) {
    closesocket(s);
    return NO_SOCKET;
  }
  return (Socket)s;
}

Socket acceptConnection(Socket listener) {
  SOCKET c = accept((SOCKET)listener, nullptr, nullptr);
  if (c == INVALID_SOCKET) return NO_SOCKET;
  inheritable((HANDLE)c, false);
  return (Socket)c;
}

bool waitReadable(Socket s, int ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET((SOCKET)s, &readable);
  timeval t = {ms / 1000, (ms % 1000) * 1000};
  return select(0, &readable, nullptr, nullptr, ms < 0 ? nullptr : &t) > 0;
}

int64_t sendBytes(Socket s, const void* data, size_t n) { return send((SOCKET)s, (const char*)data, (int)n, 0); }
int64_t receiveBytes(Socket s, void* data, size_t n) { return recv((SOCKET)s, (char*)data, (int)n, 0); }

void closeSocket(Socket s) {
  if (s != NO_SOCKET) closesocket((SOCKET)s);
}

}  // namespace testhost
