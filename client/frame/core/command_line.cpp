// The command line's words, modes and the "--connect" login.
#include "client/frame/core/command_line.h"
#include "base/ostream.h"

// Splits the argument text into words once and then answers questions about them. The constructor
// notes where the first "--connect" lands, and the later lookups use that index to keep its three
// operands apart from the mode words. The start mode and the login are both derived from these
// lookups. Dropped words never enter the list, so they shift no index and use up none of the nine
// places.
CommandLine::CommandLine(const string& text) : connectAt(-1) {
  uint32_t i = 0, n = text.length();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    uint32_t start = i;
    while (i < n && text[i] != ' ' && text[i] != '\t') ++i;
    string word = text.substr(start, i - start);
    if (word == "--zelk" || word == "--secure") continue;
    // Replaced only after the split, so an empty user name or password still holds its place among
    // the operands.
    if (word == "\"\"") word = string();
    // Taken before the push, when the size equals the index this word is about to get. A second
    // "--connect" is an ordinary word.
    if (connectAt < 0 && word == "--connect") connectAt = (int32_t)words.size();
    words.push_back(word);
  }
}

bool CommandLine::has(const char* word) const {
  for (uint32_t i = 0; i < words.size(); ++i) {
    // With "--connect" at index 2, indexes 3 to 5 are operands, while 2 itself and 6 onwards can
    // still match.
    bool operand = connectAt >= 0 && i > (uint32_t)connectAt && i <= (uint32_t)connectAt + 3;
    if (!operand && words[i] == word) return true;
  }
  return false;
}

bool CommandLine::connectOperands(string& server, string& user, string& password) const {
  if (connectAt < 0 || (uint32_t)connectAt >= MAX_WORDS) return false;
  string* out[3] = {&server, &user, &password};
  for (uint32_t k = 0; k < 3; ++k) {
    // With "--connect" at index 6, the server is word 7, the user word 8, and the password at
    // index 9 comes out empty.
    uint32_t at = (uint32_t)connectAt + 1 + k;
    // Only the first nine words count for the login.
    *out[k] = at < words.size() && at < MAX_WORDS ? words[at].substr(0, MAX_OPERAND) : string();
  }
  return true;
}

StartMode chooseStartMode(const CommandLine& line) {
  if (line.has("--crashed")) return START_CRASH_REPORT;
  if (line.has("--do-update")) return START_DO_UPDATE;
  return START_NORMAL;
}

bool isServerOnlyStart(const CommandLine& line) {
  return !line.has("--connect") && (line.has("--server") || line.has("--stop-server"));
}

namespace {

// A decimal number 1-65535 and nothing else.
bool parsePort(const string& text, uint32_t& port) {
  // Five digits give at most 99999, so the sum below cannot overflow.
  if (text.empty() || text.length() > 5) return false;
  uint32_t value = 0;
  for (uint32_t k = 0; k < text.length(); ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    value = value * 10 + (uint32_t)(text[k] - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

}  // namespace

bool parseConnectWords(const CommandLine& line, ServerLogin& login) {
  string server, user, password;
  if (!line.connectOperands(server, user, password)) return false;
  cout << "addr: " << server << endl;
  string address = server;
  uint32_t port = ServerLogin::DEFAULT_PORT;
  int64_t colon = server.find(':');
  // The first colon divides the word: "host:80:1" has the port text "80:1" and is refused, as is
  // "host:" with its empty text.
  if (colon >= 0) {
    string text = server.substr((uint32_t)colon + 1);
    if (!parsePort(text, port)) {
      cout << "invalid port: " << text << endl;
      return false;
    }
    address = server.substr(0, (uint32_t)colon);
  }
  // The login is written only after the port has passed, so a refused one leaves it untouched.
  login.address = address;
  login.port = port;
  login.user = user;
  login.password = password;
  cout << "prefer: " << user << "@" << address << ":" << port << endl;
  return true;
}
