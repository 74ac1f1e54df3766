// The Devices pane over a large list, under wine on a real X display: the test server
// generates the devices (ZELK_BENCH_DEVICES, 10,000 by default: `make bench` prints these
// figures; the test run's smoke run takes 1,000), the session logs in and loads the Device
// mirror, and then are timed:
//   - opening the pane as Contents opens it (the pane registry's pane for the Device list):
//     made, laid out and painted once, every child included;
//   - 1,000 changes pushed by the server with the pane open: from the first notification
//     sent to the mirror having applied the last, and the repaint after it;
//   - one repaint of the open pane.
// Each figure is the median of RUNS runs (ZELK_BENCH_RUNS, 5 by default).
#include "tests/client/panes/pane_peer_fixture.h"
#include "bench/bench_util.h"
#include "client/panes/pane_registry.h"
#include "common/mirror.h"
#include "model/types/types.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace panetest;
using namespace benchutil;

const uint32_t DEVICES = envNumber("ZELK_BENCH_DEVICES", 10000);
const uint32_t RUNS = std::max<uint32_t>(1, envNumber("ZELK_BENCH_RUNS", 5));
const uint32_t CHANGES = 1000;

class DevicesPaneBench : public PanePeerTest {
protected:
  std::vector<std::string> peerArguments() override { return {"--generate-devices", std::to_string(DEVICES)}; }

  // Paints the frame and every child now.
  void paintNow() {
    RedrawWindow(top->getWindow()->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
};

TEST_F(DevicesPaneBench, OpenAndFollowPushedChanges) {
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(devices);
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(pump([&] { return devices->isSynced(); }, 120000)) << "the devices did not load";
  double loadMs = msSince(t0);
  ASSERT_GE(devices->size(), DEVICES);
  // The root list's entry of the Device list, [103, 15].
  BaseObject* list = session->getRootList()->find(15);
  ASSERT_TRUE(list) << "the root list has no Device list";
  Ptr<PaneRegistry> registry = new PaneRegistry;
  registerStandardPanes(registry);

  std::vector<double> open, apply, repaint, paint;
  for (uint32_t run = 0; run < RUNS; ++run) {
    auto t1 = std::chrono::steady_clock::now();
    Ptr<IPane> pane(registry->createPane(session, top->getWindow(), list));
    ASSERT_TRUE(pane) << "no pane for the Device list";
    top->setCenter(pane);
    top->getWindow()->layout();
    paintNow();
    open.push_back(msSince(t1));
    settle(100);

    uint32_t changes = 0;
    Ptr<IBase> sub(devices->subscribe(
        EnumCallback([&changes](uint32_t code, void*) { changes += code == ENUM_CHANGED; })));
    auto t2 = std::chrono::steady_clock::now();
    control("touch 15 " + std::to_string(CHANGES));
    ASSERT_TRUE(pump([&] { return changes >= CHANGES; }, 120000)) << "only " << changes << " changes arrived";
    apply.push_back(msSince(t2));
    auto t3 = std::chrono::steady_clock::now();
    paintNow();
    repaint.push_back(msSince(t3));
    sub = nullptr;

    auto t4 = std::chrono::steady_clock::now();
    paintNow();
    paint.push_back(msSince(t4));

    top->setCenter(nullptr);
    if (IWindow* w = queryAs<IWindow>(pane, IID_WINDOW)) w->destroy();
    pane = nullptr;
    settle(100);
  }
  printf("Devices pane over %u devices (%u runs, medians in ms)\n", (unsigned)devices->size(), (unsigned)RUNS);
  printf("  %-52s %9.1f\n", "mirror loaded after login (once)", loadMs);
  printf("  %-52s %9.1f\n", "pane made, laid out and first painted", median(open));
  printf("  %-52s %9.1f\n", "1,000 pushed changes applied", median(apply));
  printf("  %-52s %9.1f\n", "repaint after them", median(repaint));
  printf("  %-52s %9.1f\n", "one repaint of the open pane", median(paint));
}

}  // namespace
