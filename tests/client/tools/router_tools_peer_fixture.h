// The fixture of the router tools' journeys against the test server (its demo seed and the
// made-up bandwidth test, torch and spectral scan handlers of tests/peer): the session and
// its window services over the live loop, the routers of the seed marked as such, the
// requests the server received at a router tool's path, read from its transcript, and the
// timers' clock, which a test moves on (passTime) to reach a time-out without waiting.
#pragma once
#include "tests/client/panes/pane_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "base/timer.h"
#include "client/session/session.h"
#include "model/types/types.h"
#include <string>
#include <vector>

namespace routertest {

using panetest::Received;
using clienttest::text;

// The demo seed's routers: core-router (10.1.0.1, with ether1, ether2 and wlan1) and
// edge-router (192.168.100.1).
const uint32_t CORE_ROUTER = 2000;
const uint32_t EDGE_ROUTER = 2001;
const uint32_t ETHER1 = 6000;
const uint32_t WLAN1 = 6002;

// The timers' tick count: the real one plus what the tests moved it on by. It only ever
// moves forward: timers already made keep their deadlines on it.
inline uint32_t& clockSkewMs() {
  static uint32_t skew = 0;
  return skew;
}
inline uint32_t skewedTicks() { return GetTickCount() + clockSkewMs(); }

class RouterToolPeerTest : public panetest::PanePeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    return {"--control", "set 15 2000 pallix=yes", "--control", "set 15 2001 pallix=yes user=tester"};
  }
  void SetUp() override {
    // The timers run on the tests' clock from before the first timer of the program is
    // made; the manager stays for the rest of the program (a clock not moved on is the real
    // one).
    static bool installed = false;
    if (!installed) {
      delete base->timerManager;
      base->timerManager = createTimerManager(&skewedTicks);
      installed = true;
    }
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(devices);
    ASSERT_TRUE(pump([&] { return devices->isSynced() && device(CORE_ROUTER) && device(EDGE_ROUTER); }));
    ASSERT_TRUE(device(CORE_ROUTER)->pallix);
  }
  // Moves the timers' clock on and runs what fell due.
  void passTime(uint32_t ms) {
    clockSkewMs() += ms;
    base->timerManager->onTimer(nullptr);
  }
  Device* device(uint32_t id) { return static_cast<Device*>(devices->find(id)); }
  // The requests with the command (a SYS_CMD number) received at the path ("103, 78, 2000,
  // 29") from the index of the transcript on.
  std::vector<Received> at(const std::string& path, uint32_t command, size_t from = 0) {
    std::vector<Received> all = received(), out;
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].to == path && all[i].cmd == std::to_string(command)) out.push_back(all[i]);
    return out;
  }
  // A field of a received message as the transcript writes it ("" when absent).
  static std::string field(const Received& r, const std::string& name) {
    for (const auto& f : r.fields)
      if (f.first == name) return f.second;
    return std::string();
  }
  AMirror* devices = nullptr;
};

}  // namespace routertest
