/*
 * Turns typed bytes into the text a terminal should show, including the echo of accepted
 * characters. input() feeds the bytes through a small state machine, collects a line in line_ and
 * hands it to run(), which builds the answer from facts_ and fixed text. line_ and escape_ persist
 * between calls, so a line or a key sequence may arrive in pieces. Once a byte ends the session,
 * the rest of that input is dropped.
 */
#include "tools/demo_console.h"

#include <sstream>

namespace peer {

namespace {
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// Text that fills the width still gets one space, so columns stay apart: "123" at width 3 becomes
// "123 ".
std::string padded(const std::string& s, size_t width) {
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

// A dotted IPv4 address, each part 0..255.
bool isAddress(const std::string& s) {
  int parts = 0, value = -1;
  // The added dot closes the last part through the same branch as the others. value is -1 until a
  // digit comes, so 10..0.1 fails at the second dot.
  for (char c : s + ".") {
    if (c == '.') {
      if (value < 0 || value > 255) return false;
      ++parts;
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // Checked at each digit, so a long run of digits cannot overflow value.
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 4;
}
}  // namespace

std::string DemoConsole::start() const {
  return "\r\n  " + facts_.name + " console (simulated by the test server)\r\n  type help for the commands\r\n\r\n" +
         prompt();
}

std::string DemoConsole::run(const std::string& line, bool& ended) const {
  const std::vector<std::string> w = words(line);
  std::string out;
  // A blank line gives no output; input() then adds only a new prompt.
  if (w.empty()) return out;
  const std::string& cmd = w[0];
  if (cmd == "help" || cmd == "?") {
    out = "help          this list\r\n"
          "identity      the device's name\r\n"
          "interfaces    the interfaces\r\n"
          "addresses     the addresses\r\n"
          "resources     uptime, version, memory\r\n"
          "ping ADDRESS  four echo requests\r\n"
          "exit          end the session\r\n";
  } else if (cmd == "identity") {
    out = "name: " + facts_.name + "\r\n";
  } else if (cmd == "interfaces") {
    out = " #  NAME          STATE\r\n";
    const std::vector<std::string> names =
        facts_.interfaces.empty() ? std::vector<std::string>{"ether1"} : facts_.interfaces;
    for (size_t i = 0; i < names.size(); ++i)
      out += padded(std::to_string(i), 3) + " " + padded(names[i], 13) + " running\r\n";
  } else if (cmd == "addresses") {
    if (facts_.addresses.empty()) out = "no addresses\r\n";
    for (const std::string& a : facts_.addresses) out += a + "\r\n";
  } else if (cmd == "resources") {
    out = "uptime: 3d4h12m\r\nversion: 6.48\r\nfree-memory: 96.1MiB\r\ntotal-memory: 128.0MiB\r\ncpu-load: 4%\r\n";
  } else if (cmd == "ping") {
    if (w.size() != 2 || !isAddress(w[1])) {
      out = "usage: ping ADDRESS (dotted, such as 10.1.0.1)\r\n";
    } else {
      for (int seq = 0; seq < 4; ++seq)
        out += "seq=" + std::to_string(seq) + " host=" + w[1] + " size=56 ttl=64 time=" + std::to_string(1 + seq % 2) +
               "ms\r\n";
      out += "sent=4 received=4 packet-loss=0%\r\n";
    }
  } else if (cmd == "exit" || cmd == "quit") {
    ended = true;
    out = "bye\r\n";
  } else {
    out = "unknown command: " + cmd + " (type help)\r\n";
  }
  return out;
}

std::string DemoConsole::input(const std::string& bytes, bool& ended) {
  std::string out;
  ended = false;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (escape_ == 1) {
      // In ESC [ 3 ~ the bracket leads to state 2, the 3 is below 0x40 and stays there, and the ~
      // ends it. Any other byte after ESC is swallowed with it.
      escape_ = c == '[' || c == 'O' ? 2 : 0;
      continue;
    }
    if (escape_ == 2) {
      // Cursor and function keys: parameters until the final byte.
      if (c >= 0x40 && c <= 0x7e) escape_ = 0;
      continue;
    }
    if (c == 0x1b) {
      escape_ = 1;
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
      // Copied and cleared before run(), so line_ is empty again on either way out.
      const std::string line = line_;
      line_.clear();
      out += run(line, ended);
      if (ended) return out;
      out += prompt();
    } else if (c == 0x7f || c == 0x08) {
      if (!line_.empty()) {
        line_.pop_back();
        // Steps back, overwrites the character with a space and steps back again, since a plain
        // backspace only moves the cursor.
        out += "\b \b";
      }
    } else if (c == 0x03) {
      line_.clear();
      out += "^C\r\n" + prompt();
    } else if (c == 0x04) {
      // Ctrl-D with text on the line does nothing.
      if (line_.empty()) {
        ended = true;
        out += "\r\nbye\r\n";
        return out;
      }
    } else if (c >= 0x20 && c < 0x7f && line_.size() < 512) {
      // Beyond 512 characters input is neither kept nor echoed, so the screen and line_ agree.
      line_ += ch;
      out += ch;
    }
  }
  return out;
}

}  // namespace peer
