// A router's console as the demo's terminal shows it: a made-up command line inside the test
// server, with a prompt, line editing (echo, backspace, Ctrl-C, Ctrl-D) and a few commands that
// answer from what the server knows of the device (its name, addresses and interfaces).
// Nothing typed there runs on this machine.
//
//   help            the commands
//   identity        the device's name
//   interfaces      the router's interfaces (its interface table), else "ether1"
//   addresses       the device's addresses
//   resources       uptime, version and memory (made up)
//   ping ADDRESS    four made-up replies (no packet leaves the machine)
//   exit, quit      ends the session
//
// An unknown command answers "unknown command: WORD (type help)".
#pragma once

#include <string>
#include <vector>

namespace peer {

struct ConsoleFacts {
  std::string name;                     // the device's name ("core-router")
  std::vector<std::string> addresses;   // dotted
  std::vector<std::string> interfaces;  // interface names
};

class DemoConsole {
 public:
  explicit DemoConsole(ConsoleFacts facts) : facts_(std::move(facts)) {}

  // The greeting and the first prompt.
  std::string start() const;
  // What the console writes back for the typed bytes; `ended` turns true after "exit" (or
  // Ctrl-D on an empty line): the session is over.
  std::string input(const std::string& bytes, bool& ended);

  std::string prompt() const { return facts_.name + "> "; }

 private:
  std::string run(const std::string& line, bool& ended) const;

  ConsoleFacts facts_;
  std::string line_;
  int escape_ = 0;  // 1 after ESC, 2 inside "ESC [" up to the final byte
};

}  // namespace peer
