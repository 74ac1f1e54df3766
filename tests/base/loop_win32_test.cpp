// The GUI thread's real wait loop under wine: timers on the hidden window's WM_TIMER, thread
// messages from a worker Thread, hooks, deferred calls, signalled handles, WM_QUIT, and the
// hidden message windows' handling of their messages.
#include "base/diag.h"
#include "base/event_records.h"
#include "base/globals.h"
#include "base/handle_manager.h"
#include "base/member_listener.h"
#include "base/message_window.h"
#include "base/thread.h"
#include "base/thread_messages.h"
#include "base/timer.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Hooks stay in the loop for the life of the process: each test installs what it needs
// once and switches it through these.
std::function<bool(MSG*)>& testHook() {
  static std::function<bool(MSG*)> h;
  return h;
}
std::function<bool(MSG*)>& secondHook() {
  static std::function<bool(MSG*)> h;
  return h;
}
void installHooks() {
  static bool done = false;
  if (done) return;
  done = true;
  getHandleManager().addHook([](MSG* m) { return testHook() ? testHook()(m) : false; });
  getHandleManager().addHook([](MSG* m) { return secondHook() ? secondHook()(m) : false; });
}

class Loop : public ::testing::Test {
protected:
  void SetUp() override {
    installHooks();
    globals = new BaseGlobals;
    // A thread timer keeps messages coming, so that runUntil can give up in time.
    guard = SetTimer(nullptr, 0, 25, nullptr);
  }
  void TearDown() override {
    KillTimer(nullptr, guard);
    testHook() = nullptr;
    secondHook() = nullptr;
    drain();
    delete globals;
  }
  // Runs the loop until done() holds or ms have passed; false on time-out.
  bool runUntil(const std::function<bool()>& done, uint32_t ms = 5000) {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > ms) return false;
      int32_t r = getHandleManager().runOnce();
      EXPECT_EQ(r, -1);
      if (r != -1) return false;
    }
    return true;
  }
  // Takes whatever is queued without dispatching it.
  void drain() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  BaseGlobals* globals = nullptr;
  UINT_PTR guard = 0;
};

// A clock the test sets, for the timer tests that must know the pass's tick count; the
// system timer under it is real.
uint32_t manualTicks = 0;
uint32_t manualClock() { return manualTicks; }
// A clock shifted so that the wrap-around comes within the test.
// The real clock moved by tickOffset; held at heldTicks while `held` is set, so that the
// deadlines a test sets up do not depend on how long setting them up takes.
uint32_t tickOffset = 0;
bool held = false;
uint32_t heldTicks = 0;
uint32_t shiftedClock() { return held ? heldTicks : GetTickCount() + tickOffset; }

TEST_F(Loop, TimersRunInDeadlineOrder) {
  std::string log;
  Ptr<Timer> c = new Timer(90, Timer::Callback([&] { log += "c"; }));
  Ptr<Timer> a = new Timer(20, Timer::Callback([&] { log += "a"; }));
  Ptr<Timer> b = new Timer(50, Timer::Callback([&] { log += "b"; }));
  EXPECT_TRUE(runUntil([&] { return log.size() == 3; }));
  EXPECT_EQ(log, "abc");
}

TEST_F(Loop, EqualDeadlinesRunInInsertionOrder) {
  std::string log;
  std::vector<Ptr<Timer>> timers;
  for (int attempt = 0; attempt < 20; ++attempt) {
    timers.clear();
    for (int i = 0; i < 5; ++i) timers.push_back(new Timer(30, Timer::Callback([&log, i] { log += (char)('0' + i); })));
    if (timers.front()->getDeadline() == timers.back()->getDeadline()) break;  // the clock stood still
  }
  ASSERT_EQ(timers.front()->getDeadline(), timers.back()->getDeadline());
  EXPECT_TRUE(runUntil([&] { return log.size() == 5; }));
  EXPECT_EQ(log, "01234");
}

TEST_F(Loop, DroppedTimerNeverRuns) {
  std::string log;
  Ptr<Timer> dropped = new Timer(20, Timer::Callback([&] { log += "dropped;"; }));
  Ptr<Timer> kept = new Timer(80, Timer::Callback([&] { log += "kept;"; }));
  new Timer(40, Timer::Callback([&] { log += "unheld;"; }));
  dropped = nullptr;
  EXPECT_TRUE(runUntil([&] { return !kept->isPending(); }));
  EXPECT_EQ(log, "unheld;kept;");
  EXPECT_EQ(base->timerManager->size(), 0u);
}

// The zero-delay timer made in a callback: the same pass when the clock stands still,
// the next WM_TIMER when it moved. Passes are counted by the WM_TIMER messages that reach
// the hooks.
TEST_F(Loop, ZeroTimerMadeInACallback) {
  delete base->timerManager;
  base->timerManager = createTimerManager(&manualClock);
  for (int moved = 0; moved < 2; ++moved) {
    manualTicks = 1000;
    int passes = 0;
    testHook() = [&](MSG* m) {
      if (m->message == WM_TIMER && m->hwnd) ++passes;
      return false;
    };
    int outerPass = -1, innerPass = -1;
    Ptr<Timer> outer = new Timer(10, Timer::Callback([&] {
      outerPass = passes;
      if (moved) manualTicks += 1;
      new Timer(0, Timer::Callback([&] { innerPass = passes; }));
    }));
    manualTicks = 1010;  // due when the system timer fires
    EXPECT_TRUE(runUntil([&] { return innerPass >= 0; }));
    EXPECT_EQ(innerPass - outerPass, moved) << (moved ? "clock moved" : "clock stood");
  }
}

TEST_F(Loop, TickWrapAround) {
  // The clock stands at 2^32 - 1032 while the manager and the timers are made, so the
  // deadlines are 2^32 - 16 and 16 however loaded the machine; then it runs on from there.
  held = true;
  heldTicks = 0xFFFFFFFFu - 1031;
  delete base->timerManager;
  base->timerManager = createTimerManager(&shiftedClock);
  std::string log;
  Ptr<Timer> after = new Timer(1048, Timer::Callback([&] { log += "after;"; }));
  Ptr<Timer> before = new Timer(1016, Timer::Callback([&] { log += "before;"; }));
  EXPECT_EQ(base->timerManager->getLastTime(), 0xFFFFFFFFu - 1031);
  EXPECT_EQ(before->getDeadline(), 0xFFFFFFFFu - 15);
  EXPECT_EQ(after->getDeadline(), 16u) << "deadline wrapped";
  tickOffset = heldTicks - GetTickCount();
  held = false;
  EXPECT_TRUE(runUntil([&] { return log.size() == std::string("before;after;").size(); }));
  EXPECT_EQ(log, "before;after;");
}

// A worker thread posts WM_APP+200 to the thread that made it; the registry's listener runs
// on that thread, before the hooks see the message.
class ResultListener : public EventListener {
public:
  void onEvent(IEvent* e) override {
    ThreadMessageEvent* m = static_cast<ThreadMessageEvent*>(e);
    thread = currentThreadId();
    message = m->message;
    wParam = m->wParam;
    lParam = m->lParam;
    ++calls;
  }
  uint32_t thread = 0, message = 0, wParam = 0, lParam = 0;
  int calls = 0;
};

TEST_F(Loop, WorkerThreadResultReachesTheGuiThread) {
  Ptr<ResultListener> l = new ResultListener;
  getThreadMessageRegistry().add(l, WM_APP + 200);
  bool hookSawItAfter = false;
  testHook() = [&](MSG* m) {
    if (m->message == WM_APP + 200) hookSawItAfter = l->calls == 1;
    return false;
  };
  uint32_t worker = 0;
  Ptr<Thread> t = new Thread([&worker](uint32_t creator) -> int32_t {
    worker = currentThreadId();
    Sleep(20);
    return PostThreadMessageW(creator, WM_APP + 200, 7, 0xFFFFFFFF) ? 0 : 1;
  });
  EXPECT_TRUE(runUntil([&] { return l->calls > 0 && hookSawItAfter; }));
  t = nullptr;
  getThreadMessageRegistry().remove(l.get());
  EXPECT_EQ(l->thread, currentThreadId());
  EXPECT_NE(l->thread, worker);
  EXPECT_EQ(l->message, (uint32_t)WM_APP + 200);
  EXPECT_EQ(l->wParam, 7u);
  EXPECT_EQ(l->lParam, 0xFFFFFFFFu);
}

TEST_F(Loop, OnlyTheThreadMessageRangeGoesToTheRegistry) {
  Ptr<ResultListener> l = new ResultListener;
  getThreadMessageRegistry().add(l, -1);
  std::vector<UINT> seen;
  testHook() = [&](MSG* m) {
    if (m->message >= WM_APP + 199 && m->message <= WM_APP + 301) seen.push_back(m->message);
    return false;
  };
  for (UINT msg : {WM_APP + 199, WM_APP + 200, WM_APP + 300, WM_APP + 301})
    PostThreadMessageW(GetCurrentThreadId(), msg, 0, 0);
  EXPECT_TRUE(runUntil([&] { return seen.size() == 4; }));
  getThreadMessageRegistry().remove(l.get());
  EXPECT_EQ(l->calls, 2);
  EXPECT_EQ(l->message, (uint32_t)WM_APP + 300);
}

class Recorder : public EventListener {
public:
  void onEvent(IEvent* e) override {
    IMsgEvent* m = static_cast<IMsgEvent*>(e);
    messages.push_back(m->message);
    w = m->wordParam;
    l = m->pointerParam;
  }
  std::vector<uint32_t> messages;
  uint64_t w = 0, l = 0;
};

TEST_F(Loop, ConsumingHookStopsLaterHooksAndTheDispatch) {
  Ptr<Recorder> window = new Recorder;
  messageWindow->setListener(WM_APP + 10, window);
  messageWindow->setListener(WM_APP + 11, window);
  std::vector<UINT> second;
  testHook() = [](MSG* m) { return m->message == WM_APP + 10; };
  secondHook() = [&](MSG* m) {
    if (m->message == WM_APP + 10 || m->message == WM_APP + 11) second.push_back(m->message);
    return false;
  };
  HWND hwnd = static_cast<HWND>(messageWindow->getWindow());
  PostMessageW(hwnd, WM_APP + 10, 0, 0);
  PostMessageW(hwnd, WM_APP + 11, 0, 0);
  EXPECT_TRUE(runUntil([&] { return !window->messages.empty(); }));
  EXPECT_EQ(second, std::vector<UINT>{WM_APP + 11});
  EXPECT_EQ(window->messages, std::vector<uint32_t>{WM_APP + 11});
  messageWindow->removeListener(WM_APP + 10);
  messageWindow->removeListener(WM_APP + 11);
}

TEST_F(Loop, QuitReturnsItsCode) {
  PostQuitMessage(3);
  int32_t r = -1;
  for (int i = 0; i < 100 && r == -1; ++i) r = getHandleManager().runOnce();
  EXPECT_EQ(r, 3);
}

int deferredLog[4];
int deferredCount = 0;
void secondCall(int32_t a, int32_t b, void* data) { deferredLog[deferredCount++] = a + b; }
void firstCall(int32_t a, int32_t b, void* data) {
  deferredLog[deferredCount++] = a + b;
  getHandleManager().post(&secondCall, 10, 20, data);
}

TEST_F(Loop, DeferredCallPostedByADeferredCallWaitsAnIteration) {
  deferredCount = 0;
  getHandleManager().post(&firstCall, 1, 2, nullptr);
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  EXPECT_EQ(getHandleManager().runOnce(), -1);
  EXPECT_EQ(deferredCount, 1);
  EXPECT_EQ(deferredLog[0], 3);
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  EXPECT_EQ(getHandleManager().runOnce(), -1);
  EXPECT_EQ(deferredCount, 2);
  EXPECT_EQ(deferredLog[1], 30);
}

TEST_F(Loop, SignalledHandleCallsItsListener) {
  struct HandleListener : EventListener {
    void onEvent(IEvent* e) override {
      handle = static_cast<HandleEvent*>(e)->handle;
      ResetEvent(handle);
      ++calls;
    }
    void* handle = nullptr;
    int calls = 0;
  };
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Ptr<HandleListener> l = new HandleListener;
  HandleManager& loop = getHandleManager();
  loop.add(ev, l);
  EXPECT_EQ(loop.handleCount(), 0u);  // takes effect at the end of an iteration
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  loop.runOnce();
  EXPECT_EQ(loop.handleCount(), 1u);
  SetEvent(ev);
  EXPECT_TRUE(runUntil([&] { return l->calls == 1; }));
  EXPECT_EQ(l->handle, ev);
  loop.remove(ev);
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  loop.runOnce();
  EXPECT_EQ(loop.handleCount(), 0u);
  EXPECT_EQ(l->refCount(), 1u);
  CloseHandle(ev);
}

int failingCalls = 0;
BOOL WINAPI failingGetMessage(LPMSG m, HWND, UINT, UINT) {
  ++failingCalls;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return -1;
}

TEST_F(Loop, FailedGetMessageIsLoggedAndNotDispatched) {
  failingCalls = 0;
  int hooked = 0;
  testHook() = [&](MSG*) {
    ++hooked;
    return false;
  };
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  HandleManager::getMessage = &failingGetMessage;
  std::string out;
  {
    looptest::CoutCapture c;
    EXPECT_EQ(getHandleManager().runOnce(), -1);
    out = c.str();
  }
  HandleManager::getMessage = &GetMessageW;
  EXPECT_EQ(failingCalls, 1);
  EXPECT_EQ(hooked, 0);
  EXPECT_EQ(out.rfind("GetMessageW: 1400:", 0), 0u) << out;
}

TEST_F(Loop, MessageWindowDeliversItsPrivateNumbers) {
  Ptr<Recorder> r = new Recorder;
  uint32_t n = messageWindow->addListener(r);
  ASSERT_GE(n, 0x8014u);
  PostMessageW(static_cast<HWND>(messageWindow->getWindow()), n, 5, 6);
  EXPECT_TRUE(runUntil([&] { return !r->messages.empty(); }));
  EXPECT_EQ(r->messages, std::vector<uint32_t>{n});
  EXPECT_EQ(r->w, 5u);
  EXPECT_EQ(r->l, 6u);
  messageWindow->removeListener(n);
}

TEST_F(Loop, FixedMessageWindowLeavesOtherMessagesToTheDefaultProcedure) {
  Ptr<Recorder> handler = new Recorder;
  Ptr<MessageWindow> timerLike = createHiddenWindow(handler, WM_TIMER);
  ASSERT_TRUE(timerLike);
  HWND h = static_cast<HWND>(timerLike->getWindow());
  SendMessageW(h, WM_SETTEXT, 0, (LPARAM)L"abc");
  EXPECT_EQ(GetWindowTextLengthW(h), 3);  // DefWindowProcW stored it
  SendMessageW(h, WM_TIMER, 0, 0);
  EXPECT_EQ(handler->messages, std::vector<uint32_t>{WM_TIMER});
  // The shared window answers every message itself.
  HWND shared = static_cast<HWND>(messageWindow->getWindow());
  SendMessageW(shared, WM_SETTEXT, 0, (LPARAM)L"abc");
  EXPECT_EQ(GetWindowTextLengthW(shared), 0);
  WCHAR cls[32] = {};
  GetClassNameW(shared, cls, 32);
  EXPECT_EQ(lstrcmpW(cls, L"zelk_null"), 0);  // (libstdc++'s wide strings do not fit winelib)
  EXPECT_FALSE(IsWindowVisible(shared));
  timerLike = nullptr;
  EXPECT_FALSE(IsWindow(h));
}

TEST(Thread, ExitCodeIsTheBodysResult) {
  Ptr<Thread> t = new Thread([](uint32_t) -> int32_t { return 7; });
  ASSERT_NE(t->getHandle(), nullptr);
  WaitForSingleObject(t->getHandle(), INFINITE);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t->getHandle(), &code));
  EXPECT_EQ(code, 7u);
}

// The crash handler still receives a failed assertion: an access violation, a write at
// address 0, as from the write through a null pointer it replaces.
TEST(Assertion, ReachesTheCrashHandler) {
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "assert-handler");
  std::vector<std::string> out = looptest::lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out << r.err;
  EXPECT_EQ(out[0].rfind("BUG in zelk version ", 0), 0u);
  EXPECT_EQ(out[1], "handler: code c0000005 parameters 2 write 1 address 0");
  EXPECT_EQ(r.status, 3);
}

TEST(HandleManager, TheSixtyFourthHandleFailsTheAssertion) {
  looptest::ChildResult r = looptest::runChild(LOOP_CHILD, "too-many-handles");
  std::vector<std::string> out = looptest::lines(r.out);
  ASSERT_FALSE(out.empty()) << r.err;
  EXPECT_NE(out.back().find("ASSERT newHandles.size() < MAXIMUM_WAIT_OBJECTS failed in void "
                            "HandleManager::add("),
            std::string::npos)
      << out.back();
  EXPECT_NE(out.back().find(" at base/handle_manager_win32.cpp:"), std::string::npos) << out.back();
  EXPECT_EQ(out.size(), 64u) << "63 handles were accepted";
  EXPECT_NE(r.status, 0);
}

}  // namespace
