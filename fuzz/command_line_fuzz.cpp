// The command line on any text: the modes are decided without touching memory outside
// the text, and a login read from "--connect" has a port of 1-65535, operands of at most
// 127 bytes and log lines that are exactly the server word and user@address:port (the
// password never among them).
#include "base/ostream.h"
#include "base/stringstream.h"
#include "client/frame/core/command_line.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  string text((const char*)data, (uint32_t)size);
  CommandLine line(text);
  chooseStartMode(line);
  isServerOnlyStart(line);
  line.has("--finish-update");
  string server, user, password;
  bool operands = line.connectOperands(server, user, password);
  Ptr<ServerLogin> login(new ServerLogin("", 0, "", ""));
  stringbuf log(string(), ios::out);
  streambuf* old = cout.rdbuf(&log);
  bool ok = parseConnectWords(line, *login);
  cout.rdbuf(old);
  if (!operands && ok) abort();
  if (ok) {
    if (login->port < 1 || login->port > 65535) abort();
    if (login->address.length() > 127 || login->user.length() > 127 || login->password.length() > 127) abort();
    if (!(login->user == user) || !(login->password == password)) abort();
    ostringstream expected;
    expected << "addr: " << server << "\n"
             << "prefer: " << user << "@" << login->address << ":" << login->port << "\n";
    if (!(log.str() == expected.str())) abort();
  }
  return 0;
}
