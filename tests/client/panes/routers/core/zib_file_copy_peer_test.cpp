// The router file copy job against the test server's router file store (core router 2000
// of the demo with the router seed), over loopback TCP: a folder tree down and up again,
// each checked with diff -r between the local tree and what the server holds, and a hostile
// listing (names with "..", absolute names, drive letters) that writes nothing outside the
// target folder.
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "client/panes/routers/core/zib_file_copy.h"
#include "client/session/session.h"
#include "model/types/registry.h"
#include "message/vocabulary.h"
#include "tests/client/client_test_util.h"
#include "tests/client/local_paths.h"
#include "tests/net/peer_process.h"
#include "tests/test_paths.h"
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

std::string seed(const char* name) { return std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/" + name; }

struct Report {
  std::string text;
  int32_t code;
};

class ZibFileCopyPeerTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  ScratchDirectory data;   // the server's data directory
  ScratchDirectory local;  // the client's side
  PrivateTempDirectory temp;
  Ptr<Session> session;

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    registerObjectTypes();
    ASSERT_TRUE(peer.start({"--control-port", "0", "--seed-file", seed("demo.seed"), "--seed-file", seed("routers.seed"),
                            "--data-dir", data.path()}))
        << peer.error();
    session = new Session;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
  }
  void TearDown() override {
    if (session) session->disconnect();
    session = nullptr;
    endLiveLoop(loop);
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer;
  }
  // One job to its end: the reports it made.
  std::vector<Report> copy(const std::string& localUnix, const char* remote, bool download) {
    std::vector<Report> reports;
    Ptr<ZibFileCopy> job(new ZibFileCopy(session->getMessenger(), clientPathOf(localUnix), string(remote), download,
                                         ZibFileCopy::Listener([&](const string& s, int32_t code) {
                                           reports.push_back({text(s), code});
                                         }),
                                         nv::makePath(103, 78, 2000, 0xFFFFFFFFu)));
    EXPECT_TRUE(loop->run([&] { return !reports.empty() && reports.back().code < 0; }, 60000)) << remote;
    return reports;
  }
  std::string store(const std::string& rest) const { return data / ("routers/2000/" + rest); }
};

TEST_F(ZibFileCopyPeerTest, AFolderTreeComesDownAsTheRouterHoldsIt) {
  std::string target = local / "flash";
  std::vector<Report> reports = copy(target, "flash", true);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, ZibFileCopy::DONE) << reports.back().text;
  EXPECT_EQ(shellOutput("diff -r '" + store("flash") + "' '" + target + "' && echo same"), "same\n");
  EXPECT_EQ(shellOutput("cd '" + target + "' && find . | sort"), ".\n./readme.txt\n./skins\n./skins/default.skin\n");
}

TEST_F(ZibFileCopyPeerTest, AFolderTreeGoesUpWithItsFolders) {
  std::string src = local / "backup";
  std::system(("mkdir -p '" + src + "/logs/old' '" + src + "/empty'").c_str());
  writeFile(src + "/config.rsc", patternBytes(9000, 5));
  writeFile(src + "/logs/today.txt", "boot ok\n");
  writeFile(src + "/logs/old/zero", "");
  std::vector<Report> reports = copy(src, "backup", false);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, ZibFileCopy::DONE) << reports.back().text;
  EXPECT_EQ(shellOutput("diff -r '" + src + "' '" + store("backup") + "' && echo same"), "same\n");
  EXPECT_EQ(control("handles"), "ok 0");
}

TEST_F(ZibFileCopyPeerTest, AHostileListingWritesNothingOutsideTheTarget) {
  // The router lists names that try to leave the folder: ".." folders, a file in one,
  // absolute names, drive letters and backslashes; and one honest file.
  for (const char* line : {
           "add 103,78,2000,72 id=8801 name=.. 0x20000001=s:.. 0x08000003=u:5 0x08000005=u:6110",
           "add 103,78,2000,72 id=8802 name=escaped.txt 0x20000001=s:escaped.txt 0x08000005=u:8801",
           "add 103,78,2000,72 id=8803 name=/etc/passwd 0x20000001=s:/etc/passwd",
           "add 103,78,2000,72 id=8804 name=C:\\evil.txt 0x20000001=s:C:\\evil.txt 0x08000005=u:6110",
           "add 103,78,2000,72 id=8805 name=..\\..\\evil 0x20000001=s:..\\..\\evil 0x08000005=u:6110",
           "add 103,78,2000,72 id=8806 name=d:evil 0x20000001=s:d:evil 0x08000005=u:6110",
       })
    control(line);
  std::string sandbox = local / "sandbox";
  std::string target = sandbox + "/flash";
  std::system(("mkdir -p '" + target + "'").c_str());
  std::vector<Report> reports = copy(target, "flash", true);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().code, ZibFileCopy::DONE) << reports.back().text;
  // Only the honest tree, and nothing beside the target.
  EXPECT_EQ(shellOutput("cd '" + sandbox + "' && find . | sort"),
            ".\n./flash\n./flash/readme.txt\n./flash/skins\n./flash/skins/default.skin\n");
  EXPECT_EQ(shellOutput("cd '" + local.path() + "' && find . -name '*evil*' -o -name 'escaped*' -o -name passwd"), "");
}

}  // namespace
