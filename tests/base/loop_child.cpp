// Helper program of the globals and allocator tests: does one thing that must end the
// process (a failed assertion, a misused allocator) and the test reads what it wrote.
#include "base/allocator.h"
#include "base/event.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "loop_child.h"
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
