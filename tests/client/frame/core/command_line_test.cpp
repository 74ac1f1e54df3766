// The command line: mode words matched as whole words outside the login's operands, the
// "--connect" splitter as a table of cases (addresses, ports, empty words, dropped words,
// the nine-word limit, cut operands) and its log lines, which never hold the password.
#include "client/frame/core/command_line.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

struct ModeCase {
  const char* line;
  StartMode mode;
  bool serverOnly;
  bool finishUpdate;
};

const ModeCase MODES[] = {
    {"", START_NORMAL, false, false},
    {"--crashed", START_CRASH_REPORT, false, false},
    {"--crashed --do-update", START_CRASH_REPORT, false, false},
    {"--do-update --crashed", START_CRASH_REPORT, false, false},
    {"--do-update", START_DO_UPDATE, false, false},
    {"\t--do-update\t", START_DO_UPDATE, false, false},
    {"--finish-update", START_NORMAL, false, true},
    {"--server", START_NORMAL, true, false},
    {"--stop-server", START_NORMAL, true, false},
    {"--server --connect 10.0.0.1 admin x", START_NORMAL, false, false},
    // Parts of words are no mode words.
    {"x--crashed", START_NORMAL, false, false},
    {"--crashed2 --do-updates --servers", START_NORMAL, false, false},
    {"--server=1", START_NORMAL, false, false},
    // The password (and the other operands of "--connect") never switch a mode.
    {"--connect 10.0.0.1 admin --crashed", START_NORMAL, false, false},
    {"--connect 10.0.0.1 admin pw--crashed", START_NORMAL, false, false},
    {"--connect 10.0.0.1 --do-update secret", START_NORMAL, false, false},
    {"--connect --server admin secret", START_NORMAL, false, false},
    {"--connect 10.0.0.1 admin --finish-update", START_NORMAL, false, false},
    // A mode word after the three operands counts.
    {"--connect 10.0.0.1 admin secret --crashed", START_CRASH_REPORT, false, false},
    {"--connect 10.0.0.1 admin secret --finish-update", START_NORMAL, false, true},
    // Dropped words do not take an operand's place.
    {"--connect --zelk 10.0.0.1 --secure admin --crashed", START_NORMAL, false, false},
    // Matching is case-sensitive.
    {"--CRASHED", START_NORMAL, false, false},
};

TEST(CommandLine, ModesAreWholeWordsOutsideTheLogin) {
  for (const ModeCase& c : MODES) {
    CommandLine line{string(c.line)};
    EXPECT_EQ(chooseStartMode(line), c.mode) << c.line;
    EXPECT_EQ(isServerOnlyStart(line), c.serverOnly) << c.line;
    EXPECT_EQ(line.has("--finish-update"), c.finishUpdate) << c.line;
  }
}

struct ConnectCase {
  const char* line;
  bool ok;
  const char* address;
  uint32_t port;
  const char* user;
  const char* password;
  const char* log;
};

const ConnectCase CONNECTS[] = {
    {"--connect 10.0.0.1 admin secret", true, "10.0.0.1", 8291, "admin", "secret",
     "addr: 10.0.0.1\nprefer: admin@10.0.0.1:8291\n"},
    {"--connect 10.0.0.1:8300 ops pw", true, "10.0.0.1", 8300, "ops", "pw",
     "addr: 10.0.0.1:8300\nprefer: ops@10.0.0.1:8300\n"},
    {"--connect 10.0.0.1:1 a b", true, "10.0.0.1", 1, "a", "b", "addr: 10.0.0.1:1\nprefer: a@10.0.0.1:1\n"},
    {"--connect 10.0.0.1:65535 a b", true, "10.0.0.1", 65535, "a", "b",
     "addr: 10.0.0.1:65535\nprefer: a@10.0.0.1:65535\n"},
    // A port outside 1-65535, or not a plain decimal number, gives no login.
    {"--connect 10.0.0.1:0 admin", false, "", 0, "", "", "addr: 10.0.0.1:0\ninvalid port: 0\n"},
    {"--connect 10.0.0.1:65536 admin", false, "", 0, "", "", "addr: 10.0.0.1:65536\ninvalid port: 65536\n"},
    {"--connect 10.0.0.1: admin", false, "", 0, "", "", "addr: 10.0.0.1:\ninvalid port: \n"},
    {"--connect 10.0.0.1:80x admin", false, "", 0, "", "", "addr: 10.0.0.1:80x\ninvalid port: 80x\n"},
    {"--connect 10.0.0.1:+80 admin", false, "", 0, "", "", "addr: 10.0.0.1:+80\ninvalid port: +80\n"},
    {"--connect 10.0.0.1:000080 admin", false, "", 0, "", "", "addr: 10.0.0.1:000080\ninvalid port: 000080\n"},
    {"--connect a:1:2 admin", false, "", 0, "", "", "addr: a:1:2\ninvalid port: 1:2\n"},
    // Missing words are empty: no password.
    {"--connect 10.0.0.1 admin", true, "10.0.0.1", 8291, "admin", "", "addr: 10.0.0.1\nprefer: admin@10.0.0.1:8291\n"},
    {"--connect", true, "", 8291, "", "", "addr: \nprefer: @:8291\n"},
    // "--secure" and "--zelk" are dropped, "" is an empty word.
    {"--connect --secure 10.0.0.2:8300 \"\" fourth", true, "10.0.0.2", 8300, "", "fourth",
     "addr: 10.0.0.2:8300\nprefer: @10.0.0.2:8300\n"},
    {"--zelk --connect\t10.0.0.3  admin \t \"\"", true, "10.0.0.3", 8291, "admin", "",
     "addr: 10.0.0.3\nprefer: admin@10.0.0.3:8291\n"},
    // A host name is kept for the session's resolver, not turned into 255.255.255.255.
    {"--connect server.example:9000 admin pw", true, "server.example", 9000, "admin", "pw",
     "addr: server.example:9000\nprefer: admin@server.example:9000\n"},
    {"--connect localhost admin pw", true, "localhost", 8291, "admin", "pw", "addr: localhost\nprefer: admin@localhost:8291\n"},
    // The operands follow "--connect" wherever it stands.
    {"--finish-update --connect 10.0.0.4 admin pw", true, "10.0.0.4", 8291, "admin", "pw",
     "addr: 10.0.0.4\nprefer: admin@10.0.0.4:8291\n"},
    // Only the first nine words count for the login.
    {"1 2 3 4 5 6 7 --connect 10.0.0.5 admin pw", true, "10.0.0.5", 8291, "", "", "addr: 10.0.0.5\nprefer: @10.0.0.5:8291\n"},
    {"1 2 3 4 5 6 7 8 --connect 10.0.0.5 admin pw", true, "", 8291, "", "", "addr: \nprefer: @:8291\n"},
    {"1 2 3 4 5 6 7 8 9 --connect 10.0.0.5 admin pw", false, "", 0, "", "", ""},
    {"1 2 3 4 5 6 --connect 10.0.0.5 admin pw", true, "10.0.0.5", 8291, "admin", "", "addr: 10.0.0.5\nprefer: admin@10.0.0.5:8291\n"},
    // No "--connect": nothing to read, nothing logged.
    {"--connected 10.0.0.1 admin pw", false, "", 0, "", "", ""},
};

TEST(CommandLine, ConnectWords) {
  for (const ConnectCase& c : CONNECTS) {
    Ptr<ServerLogin> login(new ServerLogin("", 0, "", ""));
    StreamCapture log(cout);
    bool ok = parseConnectWords(CommandLine(string(c.line)), *login);
    EXPECT_EQ(ok, c.ok) << c.line;
    EXPECT_EQ(log.text(), c.log) << c.line;
    if (!ok) {
      EXPECT_EQ(s(login->address), "") << c.line << ": the login is left alone";
      continue;
    }
    EXPECT_EQ(s(login->address), c.address) << c.line;
    EXPECT_EQ(login->port, c.port) << c.line;
    EXPECT_EQ(s(login->user), c.user) << c.line;
    EXPECT_EQ(s(login->password), c.password) << c.line;
  }
}

TEST(CommandLine, ThePasswordNeverReachesTheLog) {
  Ptr<ServerLogin> login(new ServerLogin);
  StreamCapture log(cout);
  ASSERT_TRUE(parseConnectWords(CommandLine(string("--connect 10.0.0.1 admin Sw0rdf1sh")), *login));
  EXPECT_EQ(s(login->password), "Sw0rdf1sh");
  EXPECT_EQ(log.text().find("Sw0rdf1sh"), std::string::npos) << log.text();
}

TEST(CommandLine, OperandsAreCutTo127Bytes) {
  std::string longAddress(200, 'a'), longUser(200, 'u'), longPassword(300, 'p');
  Ptr<ServerLogin> login(new ServerLogin);
  StreamCapture log(cout);
  std::string text = "--connect " + longAddress + " " + longUser + " " + longPassword;
  ASSERT_TRUE(parseConnectWords(CommandLine(string(text.c_str())), *login));
  EXPECT_EQ(s(login->address), std::string(127, 'a'));
  EXPECT_EQ(s(login->user), std::string(127, 'u'));
  EXPECT_EQ(s(login->password), std::string(127, 'p'));
}

TEST(CommandLine, OtherFieldsOfTheLoginStay) {
  Ptr<ServerLogin> login(new ServerLogin);
  login->comment = "office";
  login->rememberPassword = false;
  StreamCapture log(cout);
  ASSERT_TRUE(parseConnectWords(CommandLine(string("--connect 10.0.0.1 admin pw")), *login));
  EXPECT_EQ(s(login->comment), "office");
  EXPECT_FALSE(login->rememberPassword);
}

}  // namespace
