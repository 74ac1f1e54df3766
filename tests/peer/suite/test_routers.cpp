// The routers' part of the server: folders made in a router's file store (never outside
// it, never through a file), the router commands that are only recorded (reconnect, the
// package commands), and the router seed on top of the demo: every table of the core
// router and its file tree on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "lists/routers.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

bool isDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Msg mkdirRequest(const std::vector<uint32_t>& path, const std::string& name) {
  Msg m = request(path, FT_MAKE_DIRECTORY);
  m.setString(FT_NAME, name);
  return m;
}

TEST(PeerRouters, FoldersAreMadeInTheRoutersStoreOnly) {
  World w("list 15\n15 700 name=router\n");
  const std::vector<uint32_t> store{103, 78, 700, 72, 1};
  EXPECT_FALSE(isError(w.ask(mkdirRequest(store, "backup/2026/dec"))));
  EXPECT_TRUE(isDir(w.services.dataDir() + "/routers/700/backup/2026/dec"));
  // Again: a folder that exists is made.
  EXPECT_FALSE(isError(w.ask(mkdirRequest(store, "backup"))));
  for (const char* bad : {"../701/x", "/etc/x", "a/../../b", "a\\b", ""})
    EXPECT_EQ(w.ask(mkdirRequest(store, bad)).getU32(SYS_ERRNO), ERROR_NOTALLOWED) << bad;
  EXPECT_FALSE(isDir(w.services.dataDir() + "/routers/701"));
  // A file where the folder would go.
  ASSERT_FALSE(isError(w.ask(mkdirRequest(store, "f"))));
  ASSERT_EQ(w.control("file routers/700/plain 3"), "ok");
  EXPECT_EQ(w.ask(mkdirRequest(store, "plain/sub")).getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(w.ask(request(store, FT_MAKE_DIRECTORY)).getU32(SYS_ERRNO), ERROR_MISSING);
}

TEST(PeerRouters, ReconnectAndPackageCommandsAreRecorded) {
  World w("@demo");
  ASSERT_EQ(w.control("seed @routers"), "ok");
  Msg reconnect = request({103, 15}, CMD_RECONNECT);
  reconnect.setU32(STD_ID, 2000);
  EXPECT_FALSE(isError(w.ask(reconnect)));
  EXPECT_EQ(w.control("command-count 10"), "ok 1");
  EXPECT_NE(w.control("last-command 10").find("STD_ID=2000"), std::string::npos);
  for (uint32_t cmd = 1; cmd <= 4; ++cmd) {
    Msg m = request({103, 78, 2000, 24, 23}, cmd);
    m.setU32(STD_ID, 6601);
    EXPECT_FALSE(isError(w.ask(m))) << cmd;
  }
  EXPECT_EQ(w.control("command-count 3"), "ok 1");
  EXPECT_NE(w.control("last-command 4").find("[103,78,2000,24,23]"), std::string::npos) << w.control("last-command 4");
  // Not on other tables.
  Msg other = request({103, 78, 2000, 20, 0}, 4);
  EXPECT_EQ(w.ask(other).getU32(SYS_ERRNO), ERROR_NOTIMP);
}

TEST(PeerRouters, TheRouterSeedHasEveryTableAndItsFiles) {
  World w("@demo");
  ASSERT_EQ(w.control("seed @routers"), "ok");
  const std::vector<std::vector<uint32_t>> tables = {
      {103, 78, 2000, 20, 0}, {103, 78, 2000, 20, 1}, {103, 78, 2000, 44, 21}, {103, 78, 2000, 20, 8},
      {103, 78, 2000, 24, 23}, {103, 78, 2000, 72}, {103, 78, 2000, 10, 1}, {103, 78, 2000, 88, 1},
      {103, 78, 2000, 20, 9}, {103, 78, 2000, 23, 1}, {103, 79, 88, 1}, {103, 79, 20, 9}};
  for (const auto& t : tables) EXPECT_FALSE(w.readAll(t).empty()) << t.size();
  EXPECT_TRUE(isDir(w.services.dataDir() + "/routers/2000/flash/skins"));
}

}  // namespace
