// The test server as a child process, for client tests of every configuration (the native
// zelk-peer program, started as a program of the host: tests/host.h), and a few loopback
// helpers for what the test server cannot play (a refused port, a listener whose backlog is
// full, a scripted server).
//
//   nettest::PeerProcess peer;
//   ASSERT_TRUE(peer.start({"--user", "admin:secret", "--fault", "bad-mac"})) << peer.error();
//   ... connect a Medium to 127.0.0.1:peer.port() ...
//   EXPECT_EQ(peer.stop(), 0);                       // SIGTERM; 0 is a clean exit
//
// The program is named by the environment variable ZELK_PEER, which ctest sets for every test
// (zelk_test in cmake/zelk.cmake).
#pragma once
#include "tests/host.h"
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class PeerProcess {
public:
  PeerProcess() = default;
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Starts the program with the arguments ("--port 0" is added when no --port is given)
  // and waits up to 20 s for its ready line. False with a reason in error().
  bool start(const std::vector<std::string>& args);
  // SIGTERM, then waits (SIGKILL after 10 s). The exit status: 0 for a clean exit, 128 +
  // the signal for a killed one, -1 when it was not running.
  int stop();
  bool running() const { return process.running(); }

  uint16_t port() const { return listenPort; }
  uint16_t controlPort() const { return controlPortNumber; }
  // Sends one line to the control port (started with --control-port 0) and returns the
  // answer line ("ok", "ok 3", "error: ..."), or "" when the exchange failed.
  std::string control(const std::string& line);

  const std::string& error() const { return why; }
  // What the program wrote to its standard error so far.
  std::string log() const;

  // The path of the zelk-peer program.
  static std::string binary();

private:
  testhost::HostProcess process;
  std::string why;
  uint16_t listenPort = 0;
  uint16_t controlPortNumber = 0;
};

// A loopback port with nothing listening on it (bound once, then closed).
uint16_t unusedLoopbackPort();

// A listener on 127.0.0.1 that never accepts, with its accept queue filled, so that a
// further connect gets no answer.
class FullListener {
public:
  FullListener();
  ~FullListener();
  uint16_t port() const { return listenPort; }
  bool ok() const { return listenFd != testhost::NO_SOCKET; }

private:
  testhost::Socket listenFd = testhost::NO_SOCKET;
  std::vector<testhost::Socket> fillers;
  uint16_t listenPort = 0;
};

// A one-connection loopback server run by a script on its own thread: the script reads
// and writes the accepted socket with the helpers below and returns to close it.
class ScriptedServer {
public:
  struct Peer {
    testhost::Socket fd;
    // Reads exactly n bytes (within ms); false on close, error or time-out.
    bool read(std::string& out, size_t n, int ms = 5000);
    // Reads frames until the first channel-6 block that ends in a NUL (the first challenge).
    bool readFirstChallenge(std::string& challenge, int ms = 5000);
    bool write(const std::string& bytes);
    // Writes one frame.
    bool frame(uint32_t channel, const std::string& payload);
    // Waits until the client closes (or ms pass).
    void waitClosed(int ms = 5000);
  };
  explicit ScriptedServer(std::function<void(Peer&)> script);
  ~ScriptedServer();
  uint16_t port() const { return listenPort; }
  // Joins the script's thread.
  void finish();

private:
  testhost::Socket listenFd = testhost::NO_SOCKET;
  uint16_t listenPort = 0;
  std::thread thread;
};

}  // namespace nettest
