// The update download over loopback TCP from Python's own HTTP server: the request it
// answers, the progress texts, and the archive that arrives byte for byte.
// Winsock's header must come before windows.h (which local_paths.h brings).
#include "tests/net/live_loop.h"
#include "client/system/core/update_download.h"
#include "tests/client/local_paths.h"
#include <gtest/gtest.h>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using clienttest::ScratchDirectory;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Python's http.server over a directory on a free port of 127.0.0.1.
struct HttpServer {
  int port = 0, pid = 0;
  explicit HttpServer(const ScratchDirectory& dir) {
    portFile = dir / "port";
    std::system(("python3 '" + std::string(ZELK_SOURCE_DIR) + "/tests/client/data/http_server.py' '" + (dir / "www") + "' '" +
                 portFile + "' </dev/null >/dev/null 2>&1 &")
                    .c_str());
    for (int i = 0; i < 1200 && !port; ++i) {  // up to 30 s on a loaded machine
      std::ifstream f(portFile);
      if (f >> port >> pid) break;
      port = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~HttpServer() {
    if (!pid) {  // a server that came up after the wait: its pid is in the file by now
      std::ifstream f(portFile);
      f >> port >> pid;
    }
    if (pid) kill(pid, SIGTERM);
  }
  std::string portFile;
};

}  // namespace

TEST(UpdateDownloadLive, ArchiveArrivesWhole) {
  ScratchDirectory dir;
  std::system(("mkdir -p '" + (dir / "www/pallix/6.49") + "' && head -c 300000 /dev/urandom > '" +
               (dir / "www/pallix/6.49/zelk-6.49.tgz") + "'")
                  .c_str());
  HttpServer server(dir);
  ASSERT_GT(server.port, 0);
  nettest::LiveLoop loop;
  std::vector<std::string> statuses;
  std::string received;
  bool done = false;
  {
    Ptr<UpdateDownloader> d = new UpdateDownloader(
        [&](const string& t) { statuses.push_back(t.c_str()); },
        [&](const string& body) {
          received.assign(body.c_str(), body.length());
          done = true;
        });
    ASSERT_TRUE(d->start("127.0.0.1", (uint16_t)server.port, "6.49"));
    ASSERT_TRUE(loop.run([&] { return done; }, 20000)) << (statuses.empty() ? "" : statuses.back());
  }
  EXPECT_EQ(received, readAll(dir / "www/pallix/6.49/zelk-6.49.tgz"));
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses[0], "resolving 127.0.0.1");
  EXPECT_EQ(statuses[1], "connecting to 127.0.0.1");
  EXPECT_EQ(statuses.back(), "downloading 100% complete");
}

TEST(UpdateDownloadLive, MissingVersionIsABadResponse) {
  ScratchDirectory dir;
  std::system(("mkdir -p '" + (dir / "www") + "'").c_str());
  HttpServer server(dir);
  ASSERT_GT(server.port, 0);
  nettest::LiveLoop loop;
  std::vector<std::string> statuses;
  bool done = false;
  Ptr<UpdateDownloader> d = new UpdateDownloader([&](const string& t) { statuses.push_back(t.c_str()); },
                                                 [&](const string&) { done = true; });
  ASSERT_TRUE(d->start("127.0.0.1", (uint16_t)server.port, "9.99"));
  loop.run([&] { return !statuses.empty() && statuses.back() == "bad http response from cloud"; }, 10000);
  EXPECT_EQ(statuses.back(), "bad http response from cloud");
  EXPECT_FALSE(done);
  d = nullptr;
}
