// A private PulseAudio server for the sound tests: its own runtime directory and socket, a
// null sink named "zelk_test" whose monitor records what was played, started by the test
// and stopped when the object goes. The test process's environment points PulseAudio
// clients at it (Wine's audio driver connects on the first use of sound), so tests that
// run in parallel never share a server. Set-up installs PulseAudio and sox: a server that
// does not start or answer is a failure of the test, never a skip.
//
//   PulseServer pulse;
//   ASSERT_TRUE(pulse.start()) << pulse.error();
//   PulseRecorder rec(pulse);            // parec on the sink's monitor
//   ... play ...
//   rec.levelReaches(0.1, 5000)          // the recording's peak level, awaited
#pragma once
#include "tests/host.h"
#include "tests/host_tools.h"
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pulsetest {

inline std::string run(const std::string& command) { return testhost::capture(command); }

// A unix file's name for the Win32 side (Wine's drive Z: is the root).
inline std::string windowsPath(const std::string& unixPath) { return testhost::productPath(unixPath); }

class PulseServer {
public:
  ~PulseServer() { stop(); }

  // Starts the server and waits until it answers; false (with error(), which names the
  // Debian package of a missing tool) when a tool is missing or it does not come up.
  bool start() {
    std::string missing = hosttools::missing({"pulseaudio", "pactl", "parec", "sox"});
    if (!missing.empty()) return fail(missing);
    char dirTemplate[] = "/tmp/zelk-pulse.XXXXXX";
    if (!mkdtemp(dirTemplate)) return fail("no temporary directory");
    dir = dirTemplate;
    std::string socket = dir + "/native";
    // The client side of this process (and of the tools it runs) finds this server only.
    setenv("PULSE_RUNTIME_PATH", dir.c_str(), 1);
    setenv("PULSE_STATE_PATH", dir.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    std::string command = "pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no"
                          " -L 'module-native-protocol-unix socket=" + socket + " auth-anonymous=1'"
                          " -L 'module-null-sink sink_name=zelk_test' >" + dir + "/log 2>&1 & echo $!";
    pid = atoi(run(command).c_str());
    if (pid <= 0) return fail("pulseaudio did not start");
    for (int i = 0; i < 100; ++i) {
      if (run("pactl info 2>/dev/null").find("Default Sink: zelk_test") != std::string::npos) return true;
      Sleep(50);
    }
    return fail("pulseaudio did not answer: " + run("cat " + dir + "/log"));
  }
  void stop() {
    if (pid > 0) {
      run("kill " + std::to_string(pid) + " 2>/dev/null; while kill -0 " + std::to_string(pid) +
          " 2>/dev/null; do sleep 0.05; done");
      pid = 0;
    }
    if (!dir.empty()) run("rm -rf '" + dir + "'");
    dir.clear();
  }
  const std::string& directory() const { return dir; }
  const std::string& error() const { return problem; }
  // Clients connected now (the player's streams among them).
  int sinkInputs() {
    std::string out = run("pactl list short sink-inputs 2>/dev/null");
    int n = 0;
    for (char c : out) n += c == '\n';
    return n;
  }

private:
  bool fail(const std::string& why) {
    problem = why;
    return false;
  }
  std::string dir, problem;
  int pid = 0;
};

// Records the null sink's monitor into a raw file (s16le, 44100 Hz, mono) while it lives.
class PulseRecorder {
public:
  explicit PulseRecorder(PulseServer& server) {
    file = server.directory() + "/monitor.raw";
    pid = atoi(run("parec -d zelk_test.monitor --raw --format=s16le --rate=44100 --channels=1 >" + file +
                   " 2>/dev/null & echo $!")
                   .c_str());
    // Recording starts once parec's stream stands at the server.
    for (int i = 0; i < 100 && !connected(); ++i) Sleep(50);
  }
  ~PulseRecorder() { stop(); }
  // parec's stream stands at the server (the only source output of this private server).
  bool connected() { return !run("pactl list short source-outputs 2>/dev/null").empty(); }
  void stop() {
    if (pid > 0) run("kill " + std::to_string(pid) + " 2>/dev/null");
    pid = 0;
  }
  // One figure of sox's statistics of the recording so far ("Maximum amplitude" ...).
  double stat(const std::string& name) {
    std::string out = run("sox -t raw -r 44100 -e signed -b 16 -c 1 " + file + " -n stat 2>&1");
    size_t at = out.find(name);
    if (at == std::string::npos) return -1;
    at = out.find(':', at);
    return at == std::string::npos ? -1 : atof(out.c_str() + at + 1);
  }
  // Waits until the recording's peak amplitude reaches the level (1.0 = full scale).
  bool levelReaches(double level, int ms) {
    DWORD end = GetTickCount() + ms;
    for (;;) {
      if (stat("Maximum amplitude") >= level) return true;
      if ((int)(end - GetTickCount()) <= 0) return false;
      Sleep(50);
    }
  }
  const std::string& path() const { return file; }

private:
  std::string file;
  int pid = 0;
};

}  // namespace pulsetest
