// The fixture of the SNMP tools' tests against a real agent: net-snmp's snmpd, started by the
// test on 127.0.0.1 with a configuration of its own (a free UDP port, the v2c community
// "zelkwalk", a v3 user with authentication and privacy, the view the test names), reached
// through the test server, which forwards the client's SNMP requests to it ("snmp-forward"),
// with the profiles 1 (v2c) and 2 (v3) for them; the client's session logged in to the test
// server. net-snmp's own tools ask the same agent for comparison (snmp()).
#pragma once
#include "tests/client/frame/frame_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/app/console_app.h"
#include "client/session/server_login.h"
#include "client/session/session.h"
#include "tests/base/test_files.h"
#include "tests/host_tools.h"
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <signal.h>
#include <unistd.h>

namespace snmpagent {

const uint32_t LOOPBACK = 0x0100007Fu;  // 127.0.0.1, first byte first

inline std::string str(const string& t) { return std::string(t.c_str(), t.length()); }

class AgentTest : public frametest::PeerTest {
protected:
  std::string dir;
  uint32_t port = 0;
  Ptr<Session> session;

  // The subtrees the agent shows (snmpd.conf "view" lines of the view "zelkview"; sysName,
  // 1.3.6.1.2.1.1.5, among them: the test waits until the agent answers it).
  virtual std::vector<std::string> agentView() = 0;
  void SetUp() override {
    ZELK_REQUIRE_TOOLS("snmpd", "snmpwalk", "snmptable", "python3");
    PeerTest::SetUp();
    char scratch[] = "/tmp/zelk-snmpd-XXXXXX";
    ASSERT_TRUE(mkdtemp(scratch));
    dir = scratch;
    // A free UDP port of the loopback for the agent.
    port = (uint32_t)std::atoi(
        testfiles::capture("python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); "
                           "s.bind((\"127.0.0.1\", 0)); print(s.getsockname()[1])'")
            .c_str());
    ASSERT_NE(port, 0u);
    std::ofstream conf(dir + "/snmpd.conf");
    conf << "agentAddress udp:127.0.0.1:" << port << "\n";
    for (const std::string& v : agentView()) conf << "view zelkview " << v << "\n";
    conf << "rocommunity zelkwalk 127.0.0.1 -V zelkview\n"
         << "createUser zelkv3 SHA zelkauthpass AES zelkprivpass\n"
         << "rouser zelkv3 priv -V zelkview\n"
         << "sysDescr zelk test agent\nsysContact ops@example.test\nsysLocation rack 7\nsysName walk-agent\n";
    conf.close();
    std::string start = "SNMP_PERSISTENT_DIR=" + dir + " MIBS= /usr/sbin/snmpd -C -c " + dir + "/snmpd.conf -Lf " +
                        dir + "/snmpd.log -p " + dir + "/snmpd.pid -M " + dir;
    ASSERT_EQ(std::system(start.c_str()), 0) << start;
    // Ready once it answers.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
      // sysName, "walk-agent", in hexadecimal: 77 61 6C 6B ...
      up = testfiles::capture(snmp("snmpget") + " .1.3.6.1.2.1.1.5.0").find("77 61 6C 6B") != std::string::npos;
      if (!up) usleep(100000);
    }
    ASSERT_TRUE(up) << testfiles::capture("cat " + dir + "/snmpd.log");
    startPeer();
    ASSERT_EQ(peer.control("58 1 name=\"walk\" version=1 community=\"zelkwalk\" port=161"), "ok");
    ASSERT_EQ(peer.control("58 2 name=\"walk v3\" version=3 community=\"zelkv3\" v3Security=2 v3AuthMethod=1 "
                           "v3AuthPassword=\"zelkauthpass\" v3CryptMethod=1 v3CryptPassword=\"zelkprivpass\""),
              "ok");
    ASSERT_EQ(peer.control("snmp-forward 127.0.0.1 zelkwalk " + std::to_string(port)), "ok");
    ASSERT_EQ(peer.control("snmp-forward 127.0.0.1 zelkv3 " + std::to_string(port)), "ok");
    session = new ConsoleSession;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, [](uint32_t) {});
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; }));
  }
  void TearDown() override {
    session = nullptr;
    if (!dir.empty()) {
      // The agent this test started, by its own pid file.
      std::ifstream pidFile(dir + "/snmpd.pid");
      int pid = 0;
      if (pidFile >> pid && pid > 0) kill(pid, SIGTERM);
      std::system(("rm -rf " + dir).c_str());
    }
    PeerTest::TearDown();
  }
  // A net-snmp tool asking the agent with the v2c community (or the v3 user), without MIBs
  // but those of the options, numeric OIDs, octets in hexadecimal.
  std::string snmp(const std::string& tool, bool v3 = false, const std::string& options = " -m '' -On -Ox") {
    std::string auth = v3 ? " -v3 -l authPriv -u zelkv3 -a SHA -A zelkauthpass -x AES -X zelkprivpass"
                          : " -v2c -c zelkwalk";
    return "SNMP_PERSISTENT_DIR=" + dir + " " + tool + options + auth + " 127.0.0.1:" + std::to_string(port);
  }
};

}  // namespace snmpagent
