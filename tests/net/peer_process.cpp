// The test server as a child process, and loopback helpers, on the host's processes and
// sockets as tests/host.h gives them in every configuration.
#include "tests/net/peer_process.h"
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace nettest {

namespace {

// Runs zelk-peer as a child process, learns its ports from the lines it prints, and offers small
// loopback servers that misbehave on purpose. start() has to succeed before port() or control()
// mean anything, and control() opens a new connection for each command. The waits share one
// pattern: a deadline is fixed once from the steady clock and the time left is worked out again
// before each blocking call, so a slow trickle of bytes cannot stretch the wait. The subtraction
// is made signed, so an overrun gives a negative number and not a huge one.
uint64_t nowMs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::string PeerProcess::binary() {
  const char* env = getenv("ZELK_PEER");
  return env ? env : "";
}

PeerProcess::~PeerProcess() { stop(); }

bool PeerProcess::start(const std::vector<std::string>& args) {
  std::string program = binary();
  if (program.empty() || !std::ifstream(testhost::localPath(program)).good()) {
    why = "zelk-peer not found at '" + program +
          "': build the native configuration first (its target zelk-peer) and run the test through ctest, "
          "which names it in ZELK_PEER";
    return false;
  }
  std::vector<std::string> argv = {program};
  bool hasPort = false;
  for (const std::string& a : args) hasPort = hasPort || a == "--port";
  // Port 0 lets the system choose a free port; the real number is parsed from the ready line
  // below.
  if (!hasPort) argv.insert(argv.end(), {"--port", "0"});
  argv.insert(argv.end(), args.begin(), args.end());
  if (!process.start(argv, why)) return false;

  std::string text;
  // A server that generates a world of millions of records before it listens takes half a
  // minute and more on a loaded machine.
  uint64_t deadline = nowMs() + 120000;
  while (text.find("listening on 127.0.0.1:") == std::string::npos || text.back() != '\n') {
    int64_t left = (int64_t)(deadline - nowMs());
    char buffer[256];
    int n = left <= 0 ? -1 : process.read(buffer, sizeof buffer, (int)left);
    if (n < 0) {
      why = "no ready line from zelk-peer; its output: " + text + " " + log();
      stop();
      return false;
    }
    if (n == 0) {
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

int PeerProcess::stop() { return process.stop(); }

std::string PeerProcess::log() const { return process.errors(); }

std::string PeerProcess::control(const std::string& line) {
  testhost::Socket fd = testhost::connectLoopback(controlPortNumber);
  if (fd == testhost::NO_SOCKET) return "";
  std::string answer;
  std::string l = line + "\n";
  if (testhost::sendBytes(fd, l.data(), l.size()) == (int64_t)l.size()) {
    // The server answers every command; under a heavy load the answer can take seconds.
    uint64_t deadline = nowMs() + 30000;
    while (answer.find('\n') == std::string::npos) {
      int64_t left = (int64_t)(deadline - nowMs());
      // Leaves by break, not return, so that the socket is still closed below; an answer without
      // its newline then gives "".
      if (left <= 0 || !testhost::waitReadable(fd, (int)left)) break;
      char buffer[256];
      int64_t n = testhost::receiveBytes(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      answer.append(buffer, (size_t)n);
    }
  }
  testhost::closeSocket(fd);
  size_t end = answer.find('\n');
  return end == std::string::npos ? "" : answer.substr(0, end);
}

uint16_t unusedLoopbackPort() {
  uint16_t port = 0;
  // Nothing holds the port once this returns, so the caller should use it at once.
  testhost::closeSocket(testhost::listenLoopback(1, port));
  return port;
}

FullListener::FullListener() {
  listenFd = testhost::listenLoopback(0, listenPort);
  if (listenFd == testhost::NO_SOCKET) return;
  // The accept queue of a backlog of 0 holds one connection; a few more connects make sure
  // that it is full whatever the kernel counts.
  for (int i = 0; i < 4; ++i) fillers.push_back(testhost::connectLoopback(listenPort, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the handshakes that can complete do so
}

FullListener::~FullListener() {
  for (testhost::Socket fd : fillers) testhost::closeSocket(fd);
  testhost::closeSocket(listenFd);
}

// n is the total size wanted in result, so callers pass an empty string. On false, result may hold
// a part.
bool ScriptedServer::Peer::read(std::string& result, size_t n, int ms) {
  uint64_t deadline = nowMs() + (uint64_t)ms;
  while (result.size() < n) {
    int64_t left = (int64_t)(deadline - nowMs());
    if (left <= 0 || !testhost::waitReadable(fd, (int)left)) return false;
    char buffer[4096];
    // Never asks for more than is missing, so the bytes of the next frame stay in the socket for
    // the next call.
    size_t want = n - result.size() < sizeof buffer ? n - result.size() : sizeof buffer;
    int64_t got = testhost::receiveBytes(fd, buffer, want);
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
    // The first header byte is the payload length. Without the cast a length of 200 could become
    // -56 and then an enormous size_t.
    if (!read(payload, (uint8_t)header[0], ms)) return false;
    challenge += payload;
    // Checked only at the end of a frame, and a zero byte that ends the first 33 bytes or fewer
    // does not count.
    if (challenge.size() > 33 && challenge.back() == '\0') return true;
  }
}

bool ScriptedServer::Peer::write(const std::string& bytes) {
  return testhost::sendBytes(fd, bytes.data(), bytes.size()) == (int64_t)bytes.size();
}

bool ScriptedServer::Peer::frame(uint32_t channel, const std::string& payload) {
  std::string f;
  // The length is a single byte, so a payload may have at most 255 bytes; 300 would be announced
  // as 44.
  f += (char)payload.size();
  f += (char)channel;
  return write(f + payload);
}

// Throws away what the client still sends and keeps the socket open meanwhile, so that the
// client's close reason is its own finding and not the server's hang-up.
void ScriptedServer::Peer::waitClosed(int ms) {
  uint64_t deadline = nowMs() + (uint64_t)ms;
  for (;;) {
    int64_t left = (int64_t)(deadline - nowMs());
    if (left <= 0 || !testhost::waitReadable(fd, (int)left)) return;
    char buffer[4096];
    if (testhost::receiveBytes(fd, buffer, sizeof buffer) <= 0) return;
  }
}

ScriptedServer::ScriptedServer(std::function<void(Peer&)> script) {
  listenFd = testhost::listenLoopback(1, listenPort);
  // The thread gets copies of the socket and the script and so never touches the object's members.
  // Listening has already begun here, so port() is valid as soon as the constructor returns.
  testhost::Socket fd = listenFd;
  thread = std::thread([fd, script] {
    if (fd == testhost::NO_SOCKET || !testhost::waitReadable(fd, 20000)) return;
    testhost::Socket c = testhost::acceptConnection(fd);
    if (c == testhost::NO_SOCKET) return;
    Peer p{c};
    script(p);
    testhost::closeSocket(c);
  });
}

void ScriptedServer::finish() {
  // The joinable check allows a call from the test and another from the destructor.
  if (thread.joinable()) thread.join();
}

ScriptedServer::~ScriptedServer() {
  // Joined before the close, because the thread may still be waiting on the listening socket, for
  // up to 20 s when nobody connects.
  finish();
  testhost::closeSocket(listenFd);
}

}  // namespace nettest
