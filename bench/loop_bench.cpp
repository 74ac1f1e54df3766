// Timers and events: 10^4 pending timers added and cancelled, a pass that runs them, and a
// fire over 100 listeners.
#include "base/event.h"
#include "base/globals.h"
#include "base/timer.h"
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

// Times timer and event handling against a fresh BaseGlobals whose timer manager reads clockNow,
// so timers come due when a benchmark moves that clock, not as real time passes. Fixed random
// seeds give the same delays on every run.
int ran = 0;
void noop() { ++ran; }

// The native timer backend with a clock the benchmark sets.
uint32_t clockNow = 1000;
uint32_t manualClock() { return clockNow; }

struct Globals {
  Globals() {
    g = new BaseGlobals;
    delete g->timerManager;
    g->timerManager = createTimerManager(&manualClock);
  }
  ~Globals() { delete g; }
  BaseGlobals* g;
};

void BM_TimersAddAndCancel(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the timers that depend on it.
  Globals g;
  const int n = (int)state.range(0);
  std::mt19937 rng(1);
  std::vector<uint32_t> delays(n);
  for (uint32_t& d : delays) d = rng() % 600000;
  std::vector<Ptr<Timer>> timers(n);
  for (auto _ : state) {
    // Every slot is null here, so the assignment releases nothing and this loop times adding
    // alone.
    for (int i = 0; i < n; ++i) timers[i] = new Timer(delays[i], Timer::Callback(&noop));
    for (int i = 0; i < n; ++i) timers[i] = nullptr;  // cancelled
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TimersAddAndCancel)->Arg(10000);

void BM_TimersAddAndRun(benchmark::State& state) {
  Globals g;
  const int n = (int)state.range(0);
  std::mt19937 rng(2);
  std::vector<uint32_t> delays(n);
  for (uint32_t& d : delays) d = rng() % 600000;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) new Timer(delays[i], Timer::Callback(&noop));  // unheld: deleted after running
    // Delays are at most 599999, so this step makes all n timers due in a single onTimer call. The
    // clock is never reset; from 1000 it wraps on the 7,159th step.
    clockNow += 600000;
    base->timerManager->onTimer(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TimersAddAndRun)->Arg(10000);

class Counter : public EventListener {
public:
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

void BM_FireListeners(benchmark::State& state) {
  Globals g;
  Ptr<Dependee> d = new Dependee;
  std::vector<Ptr<Counter>> listeners;
  for (int i = 0; i < state.range(0); ++i) {
    listeners.push_back(new Counter);
    d->add(listeners.back());
  }
  // A null event will do because Counter ignores its argument.
  for (auto _ : state) d->fire(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FireListeners)->Arg(100);

}  // namespace
