// The terminal handler of a router ([103,78,d,76]). By default every session is a simulated
// console (demo_console.h), made up inside the server: the router's own for a "console"
// session, and for a Telnet, SSH or MAC-Console session the console of the device that has
// the address asked for; an address no device has is refused as a real connection would be
// (ERROR_FAILED "connection refused" in the open's reply). With the control line
// `terminal-program shell` (tests that compare a screen with a real program's) a session is
// bridged to `bash --norc --noprofile` on a local pseudo-terminal with a fixed environment
// (TERM=vt102, PS1="zelk$ ", LANG=C, PATH=/usr/bin:/bin, no history file, HOME the data
// directory), whatever kind of connection it asks for (console, Telnet, SSH, MAC). Either way:
//
//   0xA0065 open    SYS_FROM [h] the window's handler, u32 8 kind, strings 9/10 address and
//                   user, string 1 password, string 7 type, u32 5/6 columns and rows (0: 80 x
//                   24): answers STD_ID, the session id (1, 2, ... over the server)
//   0xA0068 size    STD_ID, u32 5/6: the pseudo-terminal's size (TIOCSWINSZ)
//   0xA0067 input   STD_ID, raw 2: written to the program
//   0xA0066 close   STD_ID: the program is hung up (status when asked)
//
// What the program (or the console) writes is pushed to [h] as raw 2 (SYS_TYPE 1); when it
// ends, an error push ERROR_FAILED "closed" follows. Every byte pushed is also kept per session for the
// tests (`terminal-output N` gives them in hex). A session ends with its connection too.
// The server's poll loop watches the sessions' descriptors (pollFds, onReadable).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lists/engine.h"
#include "tools/demo_console.h"
#include "wire/log.h"

namespace peer {

class TerminalService {
 public:
  explicit TerminalService(Log& log) : log_(log) {}
  ~TerminalService();
  TerminalService(const TerminalService&) = delete;
  TerminalService& operator=(const TerminalService&) = delete;

  // The console of a connection (kind 0 console, 1 Telnet, 2 SSH, 3 MAC console; the address
  // text as the open gives it): what it tells of its device, or nothing when no device
  // answers there.
  using ConsoleOf = std::function<std::optional<ConsoleFacts>(uint32_t kind, const std::string& address)>;

  static bool isTerminal(const std::vector<uint32_t>& rest);
  std::optional<Msg> handle(const Request& r, uint32_t device, const ConsoleOf& consoleOf, Outbox& out);
  void onClosed(uint64_t conn);
  void setHome(const std::string& dir) { home_ = dir; }
  // true: later sessions run the local shell; false (the default): the simulated console.
  void setShell(bool shell) { shell_ = shell; }

  // The descriptors to watch for reading, and what to do when one is readable (or hung up).
  std::vector<int> pollFds() const;
  void onReadable(int fd, Outbox& out);

  // "opened=N sizes=N inputs=N closes=N running=N"
  std::string stats() const;
  // The bytes a session's program wrote so far, in hex; false for an unknown session.
  bool output(uint32_t id, std::string& hex) const;
  // "COLSxROWS" of the last size of a session.
  std::string size(uint32_t id) const;

 private:
  struct Session {
    uint64_t conn = 0;
    std::vector<uint32_t> handler;
    int fd = -1;
    pid_t pid = -1;
    uint32_t cols = 80, rows = 24;
    std::string written;
    std::shared_ptr<DemoConsole> console;  // the simulated console (no fd, no program)
  };
  void end(uint32_t id, Session& s, const std::string& why);
  // Pushes bytes of a session's output (and keeps them for `terminal-output`).
  static void pushOutput(Session& s, const std::string& bytes, Outbox& out, uint32_t delayMs);
  static void pushClosed(const Session& s, Outbox& out, uint32_t delayMs);

  Log& log_;
  std::string home_ = "/tmp";
  bool shell_ = false;
  uint32_t nextId_ = 1;
  std::map<uint32_t, Session> sessions_;
  std::map<uint32_t, std::string> ended_;  // the output of sessions that ended
  std::map<uint32_t, std::string> endedSizes_;
  uint64_t opened_ = 0, sizes_ = 0, inputs_ = 0, closes_ = 0;
};

}  // namespace peer
