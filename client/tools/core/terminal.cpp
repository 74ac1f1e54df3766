/*
 * Keeps the state of one terminal session and writes its messages, while the caller does the
 * sending and receiving. The session id is the whole open or closed state: onOpenReply sets it,
 * and close or a pushed error puts it back to NONE. Methods that fill a message tell by their
 * result whether it is to be sent.
 */
#include "client/tools/core/terminal.h"
#include "message/vocabulary.h"

const char* terminalKindName(uint32_t kind) {
  static const char* const NAMES[] = {"Terminal", "Telnet", "SSH", "MAC Console"};
  // The table is indexed by TerminalKind, so its order must follow the enum; the test keeps other
  // numbers out of it.
  return kind < 4 ? NAMES[kind] : "";
}

string terminalCaption(const string& deviceName, uint32_t kind, const string& address, const string& user) {
  string text = deviceName + " " + terminalKindName(kind);
  if (kind == TERMINAL_SSH) return text + " to " + user + "@" + address;
  if (kind == TERMINAL_TELNET || kind == TERMINAL_MAC) return text + " to " + address;
  return text;
}

TerminalSession::TerminalSession(uint32_t d, uint32_t h, uint32_t k, const string& a, const string& u,
                                 const string& p)
    : deviceId(d), handlerId(h), kind(k), address(a), user(u), password(p), sessionId(NONE), sentColumns(0),
      sentRows(0) {}

nv::message TerminalSession::toRouter(uint32_t command) const {
  nv::message m;
  m.setU32Array(nv::SYS_TO, makeDevicePath(deviceId, TERMINAL_HANDLER, 0xFFFFFFFFu));
  m.setU32Array1(nv::SYS_FROM, handlerId);
  m.setU32(nv::SYS_CMD, command);
  return m;
}

nv::message TerminalSession::openRequest() const {
  nv::message m = toRouter(TERMINAL_OPEN);
  if (address.size()) m.setString(TERMINAL_ADDRESS, address);
  if (user.size()) m.setString(TERMINAL_USER, user);
  if (password.size()) m.setString(TERMINAL_PASSWORD, password);
  m.setString(TERMINAL_TYPE, "vt102");
  // The 0 by 0 size matches the initial sentColumns and sentRows, so the first real size counts as
  // a change and resize reports it once the session is open.
  m.setU32(TERMINAL_COLUMNS, 0);
  m.setU32(TERMINAL_ROWS, 0);
  m.setU32(TERMINAL_KIND, kind);
  return m;
}

bool TerminalSession::onOpenReply(const nv::message& reply, string& error) {
  if (reply.isError()) {
    error = nv::errorText(reply);
    return false;
  }
  // A reply without an id yields NONE, which isOpen reads as closed.
  sessionId = reply.getU32(nv::STD_ID, NONE);
  return true;
}

bool TerminalSession::resize(uint32_t columns, uint32_t rows, nv::message& out) {
  if (!isOpen() || (columns == sentColumns && rows == sentRows)) return false;
  // The pair is recorded here, before anything is sent, so the caller must send the message when
  // the result is true; asking again with the same size returns false.
  sentColumns = columns;
  sentRows = rows;
  out = toRouter(TERMINAL_SIZE);
  out.setU32(nv::STD_ID, sessionId);
  out.setU32(TERMINAL_COLUMNS, columns);
  out.setU32(TERMINAL_ROWS, rows);
  return true;
}

TerminalSession::InputResult TerminalSession::input(const nv::bytes& typed, nv::message& out) {
  // Tested before isOpen, so Ctrl-D gives CLOSE even without a session. Only a lone 0x04 counts;
  // inside a longer paste it is sent as data.
  if (typed.size() == 1 && typed[0] == 0x04) return CLOSE;
  if (!isOpen() || typed.empty()) return DROP;
  out = toRouter(TERMINAL_INPUT);
  out.setU32(nv::STD_ID, sessionId);
  out.setRaw(TERMINAL_DATA, typed);
  return SEND;
}

bool TerminalSession::close(nv::message& out) {
  if (!isOpen()) return false;
  out = toRouter(TERMINAL_CLOSE);
  out.setU32(nv::STD_ID, sessionId);
  // Cleared only after the id has gone into the message. A second call then returns false, so one
  // session gets one close message.
  sessionId = NONE;
  return true;
}

bool TerminalSession::onPushed(const nv::message& msg, nv::bytes& out, string& error) {
  if (msg.isError()) {
    error = nv::errorText(msg);
    // The session has ended at the router's side, so a later close produces no message.
    sessionId = NONE;
    return false;
  }
  out = msg.getRaw(TERMINAL_DATA);
  return true;
}
