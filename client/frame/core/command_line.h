// The program's command line: the mode words and the login that "--connect" asks for.
//
//   CommandLine line(text);                  // the arguments, without the program's name
//   if (line.has("--crashed")) ...           // a whole word, never part of a login
//   Ptr<ServerLogin> login = new ServerLogin;
//   if (line.has("--connect") && parseConnectWords(line, *login)) ... connect with it
//
// The text is split into words at blanks and tabs; "--zelk" and "--secure" are dropped
// wherever they stand and the word "" (two double quotation marks) stands for an empty
// word. "--connect" takes the three words after it as its
// operands (server[:port], user name, password): they are never mode words, so a password
// such as "--crashed" switches nothing. Only the first nine words count for the login.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "client/session/server_login.h"
#include <cstdint>

class CommandLine {
public:
  // The login is read from the first nine words.
  static const uint32_t MAX_WORDS = 9;
  // Operands of "--connect" are cut to this many bytes.
  static const uint32_t MAX_OPERAND = 127;

  explicit CommandLine(const string& text);

  // True when the word stands as a word of its own outside the operands of "--connect".
  bool has(const char* word) const;
  // The operands of "--connect" (empty texts for missing words); false without "--connect"
  // among the first nine words.
  bool connectOperands(string& server, string& user, string& password) const;

  const vector<string>& getWords() const { return words; }

private:
  vector<string> words;
  int32_t connectAt;  // index of "--connect", -1 without
};

// The three modes of the program, by the first of "--crashed" and "--do-update" present.
enum StartMode { START_CRASH_REPORT, START_DO_UPDATE, START_NORMAL };
StartMode chooseStartMode(const CommandLine& line);
// True when the program is to end at once with 0 and no window: "--server" or
// "--stop-server" without "--connect".
bool isServerOnlyStart(const CommandLine& line);

// Fills the login's address, port, user name and password from the operands of
// "--connect"; its other fields stay. The server is "address[:port]": a port must be a
// decimal number 1-65535 with nothing after it (default 8291); the address is kept as
// written (a host name goes to the session's resolver). Logs "addr: " and the server
// word, then either "invalid port: " and the port text (false: no login) or "prefer: "
// user "@" address ":" port. The password never reaches the log.
bool parseConnectWords(const CommandLine& line, ServerLogin& login);
