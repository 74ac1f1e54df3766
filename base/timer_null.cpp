// Native timer backend: the monotonic clock, and a system timer that only records its
// setting (nothing delivers WM_TIMER natively; tests call onTimer themselves).
#include "base/diag.h"
#include "base/timer.h"

namespace {
class ClockTimerBackend : public TimerBackend {
public:
  explicit ClockTimerBackend(uint32_t (*t)()) : ticks(t) {}
  uint32_t now() override { return ticks ? ticks() : tickCount(); }
  bool arm(uint32_t) override { return true; }
  void disarm() override {}

private:
  uint32_t (*ticks)();
};
}  // namespace

TimerManager* createTimerManager(uint32_t (*ticks)()) {
  TimerManager* m = new TimerManager;
  m->setBackend(new ClockTimerBackend(ticks));
  return m;
}
