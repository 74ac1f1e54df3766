// A timer backend the test drives and a cache clock it sets, for one test.
#pragma once
#include "base/globals.h"
#include "base/timer.h"
#include "model/cache.h"

class DrivenBackend : public TimerBackend {
public:
  uint32_t now() override { return ticks; }
  bool arm(uint32_t ms) override { return true; }
  void disarm() override {}
  uint32_t ticks = 1000;
};

inline int64_t& drivenClock() {
  static int64_t t = 0;
  return t;
}
inline int64_t readDrivenClock() { return drivenClock(); }

class DrivenTime {
public:
  DrivenTime() {
    backend = new DrivenBackend;
    base->timerManager->setBackend(backend);
    saved = CacheBase::now;
    CacheBase::now = &readDrivenClock;
    drivenClock() = 10;
  }
  ~DrivenTime() {
    CacheBase::now = saved;
    base->timerManager->setBackend(new DrivenBackend);
  }
  // Moves both clocks on and runs what is due.
  void advance(uint32_t seconds) { advanceMs(seconds * 1000); }
  void advanceMs(uint32_t ms) {
    drivenClock() += ms / 1000;
    backend->ticks += ms;
    base->timerManager->onTimer(nullptr);
  }

private:
  DrivenBackend* backend;
  int64_t (*saved)();
};
