// The outages pane over a large outage table, under wine on a real X display: the test
// server generates the outages (ZELK_BENCH_OUTAGES, 1,000,000 by default: `make bench`
// prints these figures; the test run's smoke run takes 10,000), the session logs in, and
// then are timed, each the median of ZELK_BENCH_RUNS runs (3 by default):
//   - the pane of all outages opened as the Contents' Services tab holds it: from its
//     making to the first rows painted, and to every row loaded and painted;
//   - one scroll step (a page down, as the scroll bar gives it) and its repaint (what the
//     step invalidated, as the whole-path benchmark paints a step);
//   - 10,000 outages pushed by the server with the pane open: the server makes and seals
//     them with its output held ("send-hold on"; that time is shown apart, as the
//     server's), then they are timed from the control line that lets them go to the last
//     applied, with the repaint of what they invalidated; and per outage;
//   - the same push over a table of 10,000 outages, beside it: the cost of a change
//     must not grow with the table.
// Each run ends with the burst dropped by the server, so that every run opens the table of
// the size named (before, the "10,000" table held 20,000 outages in the second run).
// With ZELK_BENCH_MARKS set, each step prints "mark STEP SECONDS" (bench/bench_util.h).
#include "tests/client/panes/pane_peer_fixture.h"
#include "bench/bench_util.h"
#include "client/panes/services/outages_pane.h"
#include "client/session/db_mirror.h"
#include "common/dbindex.h"
#include "gui/table.h"
#include <chrono>
#include <cstdio>

namespace {

using namespace panetest;
using namespace benchutil;

const uint32_t OUTAGES = envNumber("ZELK_BENCH_OUTAGES", 1000000);
const uint32_t SMALL = 10000;
const uint32_t RUNS = std::max<uint32_t>(1, envNumber("ZELK_BENCH_RUNS", 3));
const uint32_t PUSHED = envNumber("ZELK_BENCH_PUSHED", 10000);
const uint32_t NONE = 0xFFFFFFFFu;

struct Figures {
  std::vector<double> firstPaint, loaded, scroll, made, pushed;
  // The client's CPU time (its GUI thread's) over the same steps.
  std::vector<double> loadedCpu, scrollCpu, pushedCpu;
};

class OutagesPaneBench : public PanePeerTest {
protected:
  virtual uint32_t tableSize() { return OUTAGES; }
  std::vector<std::string> peerArguments() override {
    return {"--generate-outages", std::to_string(tableSize()), "--quiet"};
  }
  bool recordTranscript() override { return false; }
  // Paints what is invalid in the frame and every child now.
  void updateNow() { RedrawWindow(top->getWindow()->getHandle(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW); }
  void paintNow() {
    RedrawWindow(top->getWindow()->getHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  // One run: open, load, scroll, take a burst, close.
  void runOnce(Figures& f, uint32_t size) {
    mark("open");
    auto t0 = std::chrono::steady_clock::now();
    double c0 = threadCpuMs();
    Ptr<OutagesPane> pane(new OutagesPane(session, top->getWindow(), nullptr, OUTAGES_ALL, NONE));
    top->setCenter(pane);
    top->getWindow()->layout();
    Table* table = pane->getTable();
    OutageCollection* rows = pane->getRows();
    ASSERT_TRUE(pump([&] { return rows->size() > 0; }, 120000)) << "no rows arrived";
    table->rows->rebuildIfPending();
    paintNow();
    f.firstPaint.push_back(msSince(t0));
    mark("load");
    ASSERT_TRUE(pump([&] { return rows->size() >= size && !pane->getStream()->isFetching(); }, 600000))
        << "only " << rows->size() << " outages loaded";
    table->rows->rebuildIfPending();
    paintNow();
    f.loaded.push_back(msSince(t0));
    f.loadedCpu.push_back(threadCpuMs() - c0);
    settle(200);

    mark("scroll");
    auto t1 = std::chrono::steady_clock::now();
    double c1 = threadCpuMs();
    table->onVScroll(SB_PAGEDOWN);
    updateNow();
    f.scroll.push_back(msSince(t1));
    f.scrollCpu.push_back(threadCpuMs() - c1);
    mark("scrolled");

    size_t before = rows->size();
    // The server makes the burst first and sends it when let go.
    control("send-hold on");
    auto tm = std::chrono::steady_clock::now();
    control("db-burst 18 " + std::to_string(PUSHED));
    f.made.push_back(msSince(tm));
    mark("pushed");
    auto t2 = std::chrono::steady_clock::now();
    double c2 = threadCpuMs();
    control("send-hold off");
    ASSERT_TRUE(pump([&] { return rows->size() >= before + PUSHED; }, 120000))
        << "only " << rows->size() - before << " pushed outages arrived";
    updateNow();
    f.pushed.push_back(msSince(t2));
    f.pushedCpu.push_back(threadCpuMs() - c2);
    mark("close");

    top->setCenter(nullptr);
    if (IWindow* w = queryAs<IWindow>(pane, IID_WINDOW)) w->destroy();
    pane = nullptr;
    // The server drops the burst again, so that every run opens the table of the size named.
    ASSERT_EQ(control("db-drop-newest 18 " + std::to_string(PUSHED)), std::to_string(PUSHED));
    settle(200);
  }
  void print(const char* title, const Figures& f, uint32_t size) {
    printf("%s (%u outages, %u runs, medians in ms; the client's CPU time in brackets)\n", title, (unsigned)size,
           (unsigned)RUNS);
    auto line = [](const std::string& what, double ms, double cpu) {
      if (cpu < 0)
        printf("  %-56s %9.1f\n", what.c_str(), ms);
      else
        printf("  %-56s %9.1f  (%.1f)\n", what.c_str(), ms, cpu);
    };
    line("pane made to its first rows painted", median(f.firstPaint), -1);
    line("pane made to every outage loaded and painted", median(f.loaded), median(f.loadedCpu));
    line("one scroll step (a page down) and its repaint", median(f.scroll), median(f.scrollCpu));
    line(std::to_string(PUSHED) + " pushed outages made by the server (held)", median(f.made), -1);
    line(std::to_string(PUSHED) + " pushed outages applied and painted", median(f.pushed), median(f.pushedCpu));
    printf("  %-56s %9.4f\n", "per pushed outage", median(f.pushed) / PUSHED);
  }
};

class SmallOutagesPaneBench : public OutagesPaneBench {
protected:
  uint32_t tableSize() override { return SMALL; }
};

TEST_F(OutagesPaneBench, OpenScrollAndFollowPushedOutages) {
  for (AMirror* m : {session->mirrorOf<Device>(), session->mirrorOf<Service>(), session->mirrorOf<Probe>()})
    ASSERT_TRUE(m && pump([&] { return m->isSynced(); }, 60000));
  Figures f;
  for (uint32_t run = 0; run < RUNS && !HasFatalFailure(); ++run) runOnce(f, OUTAGES);
  print("Outages pane", f, OUTAGES);
}

TEST_F(SmallOutagesPaneBench, TheSamePushOverASmallTable) {
  for (AMirror* m : {session->mirrorOf<Device>(), session->mirrorOf<Service>(), session->mirrorOf<Probe>()})
    ASSERT_TRUE(m && pump([&] { return m->isSynced(); }, 60000));
  Figures f;
  for (uint32_t run = 0; run < RUNS && !HasFatalFailure(); ++run) runOnce(f, SMALL);
  print("Outages pane, small table", f, SMALL);
}

}  // namespace
