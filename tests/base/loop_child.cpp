// Helper program of the globals and allocator tests: does one thing that must end the
// process (a failed assertion, a misused allocator) and the test reads what it wrote.
#include "base/allocator.h"
#include "base/event.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "base/thread.h"
#include "base/timer.h"
#include "loop_child.h"
#include <cstdio>
#include <cstring>
#ifndef ZELK_NATIVE
#include "base/handle_manager.h"
#endif

namespace {

class ClearInFire : public EventListener {
public:
  explicit ClearInFire(Dependee* d) : source(d) {}
  void onEvent(IEvent*) override { source->clear(); }
  Dependee* source;
};

// A system timer that the system refuses.
class RefusingBackend : public TimerBackend {
public:
  uint32_t now() override { return 0; }
  bool arm(uint32_t) override { return false; }
  void disarm() override {}
};

#ifndef ZELK_NATIVE
// Stands in for the crash handler: reports the exception it received and ends the process
// with code 3. (A vectored handler: under Wine the frame-based search through the
// program's own frames does not reach the unhandled-exception filter.)
LONG WINAPI reportHandler(EXCEPTION_POINTERS* info) {
  EXCEPTION_RECORD* r = info->ExceptionRecord;
  char line[128];
  snprintf(line, sizeof line, "handler: code %08lx parameters %lu write %lu address %lu", (unsigned long)r->ExceptionCode,
           (unsigned long)r->NumberParameters, (unsigned long)(r->NumberParameters > 0 ? r->ExceptionInformation[0] : 9),
           (unsigned long)(r->NumberParameters > 1 ? r->ExceptionInformation[1] : 9));
  cout << line << endl;
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}
#endif

int run(const char* mode) {
  Allocator a;
  if (!strcmp(mode, "assert")) {
    new BaseGlobals;
    failingCheck(4);
  } else if (!strcmp(mode, "clear-in-fire")) {
    new BaseGlobals;
    Ptr<Dependee> d = new Dependee;
    d->add(new ClearInFire(d));
    d->fire(nullptr);
  } else if (!strcmp(mode, "unlock-free")) {
    Mutex m;
    m.unlock();
  } else if (!strcmp(mode, "settimer-fails")) {
    new BaseGlobals;
    delete base->timerManager;
    base->timerManager = new TimerManager;
    base->timerManager->setBackend(new RefusingBackend);
    new Timer(10, Timer::Callback());
  } else if (!strcmp(mode, "alloc-none-free")) {
    a.init(5, 5);
    a.alloc();
    a.alloc();
  } else if (!strcmp(mode, "free-twice")) {
    a.init(1, 10);
    a.alloc();
    a.free(1);
    a.free(1);
  } else if (!strcmp(mode, "free-out-of-bounds")) {
    a.init(1, 10);
    a.free(11);
  } else if (!strcmp(mode, "init-reversed")) {
    a.init(10, 5);
  } else if (!strcmp(mode, "alloc-taken-below")) {
    a.init(1, 10);
    a.allocId(5);
    a.allocId(5);
  } else if (!strcmp(mode, "alloc-run-past")) {
    a.init(1, 10);
    a.allocId(7);
    a.allocId(3, 5);
  } else if (!strcmp(mode, "alloc-above-all")) {
    a.init(1, 10);
    a.allocId(10);
    a.allocId(10);
#ifndef ZELK_NATIVE
  } else if (!strcmp(mode, "assert-handler")) {
    AddVectoredExceptionHandler(1, &reportHandler);
    new BaseGlobals;
    failingCheck(4);
  } else if (!strcmp(mode, "too-many-handles")) {
    new BaseGlobals;
    for (int i = 1; i <= 64; ++i) {
      getHandleManager().add(CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr);
      cout << "added " << i << endl;
    }
#endif
  } else {
    cout << "unknown mode " << mode << endl;
    return 2;
  }
  cout << "not reached" << endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return argc < 2 ? 2 : run(argv[1]); }
