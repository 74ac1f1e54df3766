// The whole path with the GUI over a large server, under wine on a real X display: the test
// server generates the devices (ZELK_BENCH_DEVICES, 1,000,000 by default) and services at the
// demo seed's ratio (44 services to 32 devices), and each run times, in this process:
//   - the login from connect to the session's status 2 "connected";
//   - the Device mirror loaded after it (and the Service mirror after that);
//   - the flat Devices list pane sorted by name: made, laid out and first painted;
//   - a hundredth and a tenth of the devices' count of pushed changes (10,000 and 100,000
//     for a million): the server makes and seals them with its output held ("send-hold
//     on"; that time is shown apart, as the server's), then they are timed from the
//     control line that lets them go to the mirror having applied the last, then the
//     repaint of what they invalidated, and the two together (the first change sent to
//     the repaint done): the client's figures, not the test server's;
//   - the re-sort by "Addresses" with its paint;
//   - one scroll step (a line down) with its paint.
// Times are medians of RUNS runs (ZELK_BENCH_RUNS, 3 by default); each run logs in anew.
// With ZELK_BENCH_MARKS set, each step prints "mark STEP SECONDS" on CLOCK_MONOTONIC when it
// starts, so that a profile taken with `perf record -k CLOCK_MONOTONIC` can be cut by step
// (`perf report --time START,END`).
//
// Bytes per object: the process's private resident memory (/proc/self/statm: resident minus
// shared pages, so the heap's touched pages whichever heap they come from: Wine's for the
// strings and vectors, the C library's for the objects) before the mirrors load, after they
// have loaded, and after the pane's first paint. Mirror bytes are the growth over the load
// divided by the mirrored objects (devices and services); table row bytes the growth over
// the pane's opening divided by its rows. Only the first run counts: later runs reuse the
// pages that the earlier one freed.
#include "tests/client/panes/pane_peer_fixture.h"
#include "bench/bench_util.h"
#include "client/panes/devices_pane.h"
#include "common/mirror.h"
#include "gui/table.h"
#include "model/types/types.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using namespace panetest;
using namespace benchutil;

const uint32_t DEVICES = envNumber("ZELK_BENCH_DEVICES", 1000000);
const uint32_t SERVICES = (uint32_t)((uint64_t)DEVICES * 44 / 32);
const uint32_t RUNS = std::max<uint32_t>(1, envNumber("ZELK_BENCH_RUNS", 3));
const DWORD WAIT_MS = 600000;

// Resident pages that are not shared with other processes, in bytes.
double privateResident() {
  FILE* f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0, shared = 0;
  int got = fscanf(f, "%lu %lu %lu", &size, &resident, &shared);
  fclose(f);
  return got == 3 ? (double)(resident - shared) * (double)sysconf(_SC_PAGESIZE) : 0;
}

// The process's CPU time, user and system apart, in ms, and its page faults that the kernel
// served without reading a file (fresh or shared pages), from /proc/self/stat: what this
// process spent, apart from the test server's share of a step.
struct Usage {
  double user = 0, system = 0;
  double faults = 0;
};
Usage usageNow() {
  Usage u;
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f) return u;
  char line[1024];
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  // The fields after the command's closing parenthesis: state is field 3, minflt 10,
  // utime 14 and stime 15 (in clock ticks).
  const char* p = strrchr(line, ')');
  if (!p) return u;
  unsigned long long v[13] = {};
  char state;
  if (sscanf(p + 1, " %c %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu", &state, &v[0], &v[1], &v[2],
             &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) != 13)
    return u;
  double tick = 1000.0 / (double)sysconf(_SC_CLK_TCK);
  u.faults = (double)v[6];
  u.user = (double)v[10] * tick;
  u.system = (double)v[11] * tick;
  return u;
}

class WholePathBench : public PanePeerTest {
protected:
  std::vector<std::string> peerArguments() override {
    return {"--generate-devices", std::to_string(DEVICES), "--generate-services", std::to_string(SERVICES), "--quiet"};
  }
  bool recordTranscript() override { return false; }

  // Paints what is invalid in the frame and every child now.
  void updateNow() { RedrawWindow(top->getWindow()->getHandle(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW); }
  void paintNow() {
    RedrawWindow(top->getWindow()->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
};

struct Figures {
  std::vector<double> connected, devices, services, loadUser, loadSystem, loadFaults, firstPaint, resort, scroll, scrollPaint, repaintAll;
  std::vector<double> made[2], apply[2], repaint[2];
  std::vector<double> followed[2];  // applied and repainted: from the control line to the paint done
};

TEST_F(WholePathBench, LoadOpenFollowSortScroll) {
  const uint32_t changes[2] = {std::max<uint32_t>(1, DEVICES / 100), std::max<uint32_t>(1, DEVICES / 10)};
  Figures f;
  double mirrorBytes = 0, rowBytes = 0;
  uint32_t objects = 0, rowCount = 0;
  Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
  for (uint32_t run = 0; run < RUNS; ++run) {
    // A fresh login: the fixture's one, then each run's own.
    session->disconnect();
    settle(50);
    double before = privateResident();
    mark("login");
    Usage u0 = usageNow();
    auto t0 = std::chrono::steady_clock::now();
    session->connect(login, Session::StatusCallback());
    ASSERT_TRUE(pump([&] { return session->getStatus() == 2; }, WAIT_MS)) << text(session->getStatusText());
    f.connected.push_back(msSince(t0));
    mark("load");
    AMirror* devices = session->mirrorOf<Device>();
    AMirror* services = session->mirrorOf<Service>();
    ASSERT_TRUE(devices && services);
    ASSERT_TRUE(pump([&] { return devices->isSynced(); }, WAIT_MS)) << "the devices did not load";
    f.devices.push_back(msSince(t0));
    Usage u1 = usageNow();
    f.loadUser.push_back(u1.user - u0.user);
    f.loadSystem.push_back(u1.system - u0.system);
    f.loadFaults.push_back(u1.faults - u0.faults);
    mark("services");
    ASSERT_TRUE(pump([&] { return services->isSynced(); }, WAIT_MS)) << "the services did not load";
    f.services.push_back(msSince(t0));
    ASSERT_GE(devices->size(), DEVICES);
    ASSERT_GE(services->size(), SERVICES);
    double loaded = privateResident();

    mark("open");
    auto t1 = std::chrono::steady_clock::now();
    Ptr<DevicesPane> pane(new DevicesPane(session, top->getWindow(), nullptr, false));
    Table* table = pane->getTable();
    ASSERT_TRUE(table);
    table->setSortOrder({1, 1});  // "Name" ascending
    top->setCenter(pane);
    top->getWindow()->layout();
    paintNow();
    f.firstPaint.push_back(msSince(t1));
    if (run == 0) {
      objects = devices->size() + services->size();
      rowCount = table->rows->shownCount();
      mirrorBytes = (loaded - before) / objects;
      rowBytes = rowCount ? (privateResident() - loaded) / rowCount : 0;
    }
    settle(100);

    for (int k = 0; k < 2; ++k) {
      uint32_t seen = 0;
      Ptr<IBase> sub(devices->subscribe(EnumCallback([&seen](uint32_t code, void*) { seen += code == ENUM_CHANGED; })));
      // The server makes the burst first and sends it when let go.
      control("send-hold on");
      auto tm = std::chrono::steady_clock::now();
      control("touch 15 " + std::to_string(changes[k]));
      f.made[k].push_back(msSince(tm));
      mark(k ? "changes-b" : "changes-a");
      auto t2 = std::chrono::steady_clock::now();
      control("send-hold off");
      ASSERT_TRUE(pump([&] { return seen >= changes[k]; }, WAIT_MS)) << "only " << seen << " changes arrived";
      f.apply[k].push_back(msSince(t2));
      mark(k ? "repaint-b" : "repaint-a");
      auto t3 = std::chrono::steady_clock::now();
      updateNow();
      f.repaint[k].push_back(msSince(t3));
      f.followed[k].push_back(msSince(t2));
      mark(k ? "settle-b" : "settle-a");
      sub = nullptr;
      settle(50);
    }

    mark("resort");
    auto t4 = std::chrono::steady_clock::now();
    table->setSortOrder({2, 1});  // "Addresses" ascending
    updateNow();
    f.resort.push_back(msSince(t4));
    settle(50);

    HWND body = table->getWindow()->getHandle();
    mark("scroll");
    auto t5 = std::chrono::steady_clock::now();
    table->onVScroll(SB_LINEDOWN);
    auto t5b = std::chrono::steady_clock::now();
    UpdateWindow(body);
    f.scroll.push_back(msSince(t5));
    f.scrollPaint.push_back(msSince(t5b));

    mark("repaint");
    auto t6 = std::chrono::steady_clock::now();
    paintNow();
    f.repaintAll.push_back(msSince(t6));

    mark("close");
    top->setCenter(nullptr);
    if (IWindow* w = queryAs<IWindow>(pane.get(), IID_WINDOW)) w->destroy();
    pane = nullptr;
    settle(50);
  }
  printf("Whole path over %u devices and %u services (%u runs, medians in ms)\n", (unsigned)DEVICES, (unsigned)SERVICES,
         (unsigned)RUNS);
  printf("  %-58s %9.1f\n", "login to \"connected\"", median(f.connected));
  printf("  %-58s %9.1f\n", "login to the Device mirror loaded", median(f.devices));
  printf("   (each run:");
  for (double v : f.devices) printf(" %.1f", v);
  printf("; the first touches fresh pages, later ones reuse the freed heap)\n");
  printf("   (client CPU of it, user + system ms, each run:");
  for (size_t i = 0; i < f.loadUser.size(); ++i) printf(" %.0f+%.0f", f.loadUser[i], f.loadSystem[i]);
  printf(")\n   (page faults of it, each run:");
  for (double v : f.loadFaults) printf(" %.0f", v);
  printf(")\n");
  printf("  %-58s %9.1f\n", "login to the Service mirror loaded", median(f.services));
  printf("  %-58s %9.1f\n", "Devices pane by name: made, laid out, first painted", median(f.firstPaint));
  for (int k = 0; k < 2; ++k) {
    char what[80];
    snprintf(what, sizeof what, "%u pushed changes made by the test server", (unsigned)changes[k]);
    printf("  %-58s %9.1f\n", what, median(f.made[k]));
    snprintf(what, sizeof what, "%u pushed changes applied", (unsigned)changes[k]);
    printf("  %-58s %9.1f\n", what, median(f.apply[k]));
    printf("  %-58s %9.1f\n", "  and the repaint after them", median(f.repaint[k]));
    printf("  %-58s %9.1f\n", "  applied and repainted (from the control line)", median(f.followed[k]));
  }
  printf("  %-58s %9.1f\n", "re-sort by \"Addresses\" with its paint", median(f.resort));
  printf("  %-58s %9.1f\n", "one scroll step (a line) with its paint", median(f.scroll));
  printf("  %-58s %9.1f\n", "  of which the paint", median(f.scrollPaint));
  printf("  %-58s %9.1f\n", "one full repaint of the open pane", median(f.repaintAll));
  printf("  %-58s %9.0f\n", "bytes per mirrored object (first run)", mirrorBytes);
  printf("  %-58s %9.0f\n", "bytes per table row (first run)", rowBytes);
  printf("  (%u mirrored objects, %u rows)\n", (unsigned)objects, (unsigned)rowCount);
  char what[80];
  for (int k = 0; k < 2; ++k) {
    snprintf(what, sizeof what, "%s pushed changes applied and repainted", thousands(changes[k]).c_str());
    printGoal(what, median(f.followed[k]), k ? 300 : 30);
  }
  snprintf(what, sizeof what, "re-sort %s rows", thousands(rowCount).c_str());
  printGoal(what, median(f.resort), 250);
  printGoal("one scroll step", median(f.scroll), 8);
}

}  // namespace
