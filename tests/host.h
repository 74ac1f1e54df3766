// The machine that runs the tests, as a test program reaches it: paths for its own file calls,
// private temporary folders, the host's shell and programs, and the helper programs of this build
// run to their end. The test programs of the three builds differ here and only here:
// tests/host_posix.cpp natively and under winelib (whose C runtime is glibc in both),
// tests/host_mingw.cpp in the Windows program (Microsoft's runtime; it reaches the host's
// programs through Wine, which starts a Unix program that a Windows program names).
//
// A path takes one of three forms:
//  - the Unix path, which the host's programs take (the shell, gzip, python3, the test server);
//  - the local path, which this program's own C and C++ runtime opens: the Unix path natively
//    and under winelib, Z:/... in the Windows program (Wine shows the Unix root as drive Z:);
//  - the product path, which the product's file calls take: the Unix path natively, Z:\... in
//    both Win32 builds.
//
//   std::string dir = testhost::makeTempDir("zelk-streams");    // a local path
//   testhost::shell("gzip -k '" + testhost::unixPath(dir + "/data") + "'");
//   testhost::Result r = testhost::runProgram(LOOP_CHILD, {"assert"});
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

// The local path of a Unix path, and back (a local path that names no Unix file stays as it is).
std::string localPath(const std::string& unixPath);
std::string unixPath(const std::string& localPath);
// The product's path of a local path.
std::string productPath(const std::string& localPath);

// A new private folder under /tmp whose name starts with prefix ("" when it could not be made),
// and the removal of a folder with all it holds; local paths.
std::string makeTempDir(const std::string& prefix);
void removeTree(const std::string& localPath);

// Runs a command line of the host's shell (/bin/sh, with the test run's environment): its exit
// status (-1 when it did not run), or what it wrote to its standard output. Its standard error
// is the test program's.
int shell(const std::string& command);
std::string capture(const std::string& command);

// The file that holds a program of this build (a test's helper program, named by its local path
// as the test run's environment gives it): the program itself, or under winelib the .so that its
// launcher script starts.
std::string programFile(const std::string& program);

// A program of this build run with the arguments to its end, within timeoutSeconds (then ended).
struct Result {
  int status;  // the exit status; not 0 for a program that failed, crashed or was ended
  std::string out;
  std::string err;
};
Result runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds = 120);

// A program as a child process of the test, beside it: its standard output comes to read(), its
// standard error into a file of its own. It ends when stop() asks it to, and at the latest when
// the test program ends.
class HostProcess {
public:
  HostProcess();
  ~HostProcess();  // stops it
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Starts a program of the host: argv[0] is its Unix path. False with the reason in why.
  bool start(const std::vector<std::string>& argv, std::string& why);
  // Starts a program of this build (named as for runProgram) with the arguments.
  bool startProgram(const std::string& program, const std::vector<std::string>& args, std::string& why);
  // What the program wrote to its standard error so far (kept after it ended, until the next
  // start).
  std::string errors() const;
  // Reads what the program wrote to its standard output, waiting up to ms (ms < 0: as long as it
  // takes): the bytes read, 0 at its end, -1 when ms passed first.
  int read(char* buffer, int size, int ms);
  // Asks the program to end (SIGTERM) and waits for it (SIGKILL after 10 s): its exit status, 0
  // for a clean exit, 128 + the signal for one that a signal ended; -1 when none was running.
  int stop();
  // Waits up to ms (ms < 0: as long as it runs) for the program to end by itself, then stops
  // it: its exit status.
  int wait(int ms);
  bool running() const;

private:
  struct State;
  State* state;
};

// Loopback TCP sockets of the test's own, beside the product's socket layer (natively and under
// winelib the kernel's, called directly: there the names socket, send and so on are Winsock's),
// for what the test server cannot play: a refused port, a full listener, a scripted server.
typedef intptr_t Socket;
const Socket NO_SOCKET = -1;
// A listener on 127.0.0.1 (any free port), and its port.
Socket listenLoopback(int backlog, uint16_t& port);
// A connection to 127.0.0.1:port; with wait false it is only begun (a socket that does not block).
Socket connectLoopback(uint16_t port, bool wait = true);
Socket acceptConnection(Socket listener);
// Whether the socket turned readable within ms.
bool waitReadable(Socket s, int ms);
// What send and recv returned: the bytes, 0 at the end (recv), -1 on an error.
int64_t sendBytes(Socket s, const void* data, size_t n);
int64_t receiveBytes(Socket s, void* data, size_t n);
void closeSocket(Socket s);

}  // namespace testhost
