// A terminal session on a router's terminal handler (76), without a window: the open,
// close, input and size messages, the caption of the window, and the session's state as
// replies and pushed messages arrive. TerminalWindow (client/tools/terminal_window.h) drives
// one TerminalSession:
//
//   TerminalSession t(deviceId, handlerId, TERMINAL_SSH, "10.0.0.2", "admin", "");
//   nv::message open = t.openRequest();            ... reply: t.onOpenReply(reply, error)
//   nv::message* size = ...; if (t.resize(80, 24, m)) send m;   // one message per change
//   if (t.input(bytes, m) == TerminalSession::SEND) send m;     // Ctrl-D: CLOSE
//   t.onPushed(msg, screenBytes)                    // false: the session ended
//
// No Win32 here.
#pragma once
#include "base/string.h"
#include "message/message.h"
#include <cstdint>

const uint32_t TERMINAL_HANDLER = 76;
enum TerminalCommand : uint32_t {
  TERMINAL_OPEN = 0xA0065,
  TERMINAL_CLOSE = 0xA0066,
  TERMINAL_INPUT = 0xA0067,
  TERMINAL_SIZE = 0xA0068,
};
enum TerminalKey : uint32_t {
  TERMINAL_PASSWORD = 1,
  TERMINAL_DATA = 2,  // raw: typed bytes or screen bytes
  TERMINAL_COLUMNS = 5,
  TERMINAL_ROWS = 6,
  TERMINAL_TYPE = 7,
  TERMINAL_KIND = 8,
  TERMINAL_ADDRESS = 9,
  TERMINAL_USER = 10,
};
enum TerminalKind : uint32_t { TERMINAL_CONSOLE = 0, TERMINAL_TELNET = 1, TERMINAL_SSH = 2, TERMINAL_MAC = 3 };

// "Terminal", "Telnet", "SSH", "MAC Console"; "" for another number.
const char* terminalKindName(uint32_t kind);
// "<device> Terminal", "<device> SSH to user@address", "<device> Telnet to address".
string terminalCaption(const string& deviceName, uint32_t kind, const string& address, const string& user);

class TerminalSession {
public:
  enum InputResult { DROP = 0, SEND = 1, CLOSE = 2 };
  static const uint32_t NONE = 0xFFFFFFFFu;

  TerminalSession(uint32_t deviceId, uint32_t handlerId, uint32_t kind, const string& address, const string& user,
                  const string& password);

  nv::message openRequest() const;
  // A good reply opens the session (then the size is due); an error gives its text.
  bool onOpenReply(const nv::message& reply, string& error);
  // When columns or rows differ from the last pair sent and a session is open: the size
  // message, and true.
  bool resize(uint32_t columns, uint32_t rows, nv::message& out);
  // The single byte 0x04 closes; other bytes are sent while a session is open.
  InputResult input(const nv::bytes& typed, nv::message& out);
  // The close message when a session is open (the session is then closed); false else.
  bool close(nv::message& out);
  // A message pushed to the window's handler: screen bytes into out (true), or the end of
  // the session (false, error set to its text).
  bool onPushed(const nv::message& msg, nv::bytes& out, string& error);

  bool isOpen() const { return sessionId != NONE; }
  uint32_t getSessionId() const { return sessionId; }
  uint32_t getKind() const { return kind; }

private:
  nv::message toRouter(uint32_t command) const;
  uint32_t deviceId, handlerId, kind;
  string address, user, password;
  uint32_t sessionId;
  uint32_t sentColumns, sentRows;
};
