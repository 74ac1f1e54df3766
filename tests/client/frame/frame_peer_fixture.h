// The fixture of the frame's tests against the test server: the real wait loop with its
// sockets and timers, every object type, the program's pictures, and the test server
// started with a seed of tests/peer/seeds; at the end the process-wide caches go, then the
// loop, then the server (its log is shown when the test failed).
#pragma once
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "gui/resource.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace frametest {

inline std::string seed(const char* name) { return std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/" + name; }

class PeerTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    registerObjectTypes();
    createResourceImages(GetModuleHandleW(nullptr));
  }
  // Subclasses let their own objects go first.
  void TearDown() override {
    endLiveLoop(loop);
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }
  void startPeer(std::vector<std::string> extra = {}, const char* seedFile = "minimal.seed") {
    std::vector<std::string> args = {"--control-port", "0", "--seed-file", seed(seedFile)};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(peer.start(args)) << peer.error();
  }
};

}  // namespace frametest
