// Threads and locks: Mutex over a semaphore, Thread with the thread map, the thread-message
// registry across threads, and syncLog sharing cout's lock.
#include "base/event_records.h"
#include "base/globals.h"
#include "base/thread.h"
#include "base/thread_messages.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(Mutex, TryLockOnAHeldMutexFailsAtOnce) {
  Mutex m;
  std::atomic<int> phase{0};
  bool otherGot = true;
  Ptr<Thread> holder = new Thread([&](uint32_t) -> int32_t {
    m.lock();
    phase = 1;
    while (phase != 2) std::this_thread::sleep_for(1ms);
    m.unlock();
    return 0;
  });
  while (phase != 1) std::this_thread::sleep_for(1ms);
  otherGot = m.tryLock();
  phase = 2;
  holder = nullptr;
  EXPECT_FALSE(otherGot);
  EXPECT_TRUE(m.tryLock());  // free now: taken
  EXPECT_FALSE(m.tryLock());  // not recursive
  m.unlock();
}

TEST(Mutex, UnlockedByAnotherThread) {
  Mutex m;
  m.lock();
  Ptr<Thread> t = new Thread([&](uint32_t) -> int32_t {
    m.unlock();
    return 0;
  });
  t = nullptr;
  EXPECT_TRUE(m.tryLock());
  m.unlock();
}

// Four threads, let go together, each add to a plain counter 2000 times under the lock: a
// read, a yield to the other threads, a write back. Two threads inside at once would lose
// additions, and each thread that enters while another is inside counts an overlap.
TEST(Mutex, GuardsACounter) {
  Mutex m;
  int counter = 0;
  std::atomic<int> ready{0}, inside{0}, overlaps{0};
  std::atomic<bool> go{false};
  std::vector<Ptr<Thread>> threads;
  for (int i = 0; i < 4; ++i)
    threads.push_back(new Thread([&](uint32_t) -> int32_t {
      ++ready;
      while (!go) std::this_thread::yield();
      for (int k = 0; k < 2000; ++k) {
        MutexGuard g(m);
        if (inside.fetch_add(1) != 0) ++overlaps;
        const int seen = counter;
        std::this_thread::yield();
        counter = seen + 1;
        --inside;
      }
      return 0;
    }));
  bool made = true;
  for (const Ptr<Thread>& t : threads) made = made && t->getHandle();
  while (made && ready != 4) std::this_thread::yield();
  go = true;
  threads.clear();
  ASSERT_TRUE(made) << "a thread could not be made";
  EXPECT_EQ(overlaps, 0) << "threads were inside the lock together";
  EXPECT_EQ(counter, 8000);
}

TEST(Thread, BodyGetsTheCreatorAndTheMapHoldsTheRunningThread) {
  looptest::Globals g;
  std::atomic<int> phase{0};
  uint32_t creator = 0;
  uint32_t inside = 0;
  void* marker = nullptr;
  Ptr<Thread> t = new Thread([&](uint32_t c) -> int32_t {
    creator = c;
    inside = currentThreadId();
    base->threadLock.lock();
    void** m = base->threadMap.get(inside);
    marker = m ? *m : nullptr;
    base->threadLock.unlock();
    phase = 1;
    while (phase != 2) std::this_thread::sleep_for(1ms);
    return 7;
  });
  while (phase != 1) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(creator, currentThreadId());
  EXPECT_EQ(inside, t->getId());
  EXPECT_NE(inside, currentThreadId());
  EXPECT_NE(marker, nullptr);
  phase = 2;
  uint32_t id = t->getId();
  t = nullptr;  // joins
  base->threadLock.lock();
  EXPECT_FALSE(base->threadMap.contains(id));
  EXPECT_TRUE(base->threadMap.empty());
  base->threadLock.unlock();
}

TEST(Thread, DestroyingARunningThreadWaitsForItsBody) {
  looptest::Globals g;
  std::atomic<bool> finished{false};
  Ptr<Thread> t = new Thread([&](uint32_t) -> int32_t {
    std::this_thread::sleep_for(50ms);
    finished = true;
    return 0;
  });
  t = nullptr;
  EXPECT_TRUE(finished);
}

TEST(Thread, BodyIsCopiedWithItsCaptures) {
  looptest::Globals g;
  std::atomic<int> seen{0};
  Ptr<Thread> t;
  {
    int value = 41;
    Thread::Body body([value, &seen](uint32_t) -> int32_t {
      seen = value + 1;
      return 0;
    });
    t = new Thread(body);
  }  // the caller's body is gone; the thread runs its own copy
  t = nullptr;
  EXPECT_EQ(seen, 42);
}

// Thread messages: entries of other threads are skipped, -1 takes every message, order is
// the registration order, and listeners may use the registry while they run.
class Recorder : public EventListener {
public:
  Recorder(std::string* log, const char* name) : log(log), name(name) {}
  void onEvent(IEvent* e) override {
    ThreadMessageEvent* m = static_cast<ThreadMessageEvent*>(e);
    *log += std::string(name) + ":" + std::to_string(m->message - ThreadMessageRegistry::FIRST) + "," +
            std::to_string(m->wParam) + "," + std::to_string(m->lParam) + ";";
  }
  std::string* log;
  const char* name;
};

TEST(ThreadMessageRegistry, DeliversToTheRegisteringThreadInOrder) {
  ThreadMessageRegistry r;
  std::string log;
  Ptr<Recorder> a = new Recorder(&log, "a"), all = new Recorder(&log, "all"), other = new Recorder(&log, "other");
  r.add(a, ThreadMessageRegistry::FIRST);
  r.add(all, -1);
  // An entry made on another thread.
  Ptr<Thread> t = new Thread([&](uint32_t) -> int32_t {
    r.add(other, -1);
    return 0;
  });
  t = nullptr;
  EXPECT_EQ(r.size(), 3u);
  r.dispatch(ThreadMessageRegistry::FIRST, 1, 2);
  r.dispatch(ThreadMessageRegistry::FIRST + 5, 3, 4);
  EXPECT_EQ(log, "a:0,1,2;all:0,1,2;all:5,3,4;");
  r.remove(ThreadMessageRegistry::FIRST);
  log.clear();
  r.dispatch(ThreadMessageRegistry::FIRST, 1, 2);
  EXPECT_EQ(log, "all:0,1,2;");
  r.remove(all.get());
  r.remove(-1, other.get());
  EXPECT_EQ(r.size(), 0u);
  EXPECT_EQ(a->refCount(), 1u);
}

TEST(ThreadMessageRegistry, ListenerMayUseTheRegistry) {
  ThreadMessageRegistry r;
  std::string log;
  struct SelfRemover : EventListener {
    ThreadMessageRegistry* registry;
    std::string* log;
    Ptr<EventListener> extra;
    void onEvent(IEvent*) override {
      *log += "remover;";
      registry->remove(this);          // would deadlock if the lock were held here
      registry->add(extra, -1);        // added now: not called in this dispatch
    }
  };
  Ptr<SelfRemover> s = new SelfRemover;
  s->registry = &r;
  s->log = &log;
  s->extra = new Recorder(&log, "extra");
  r.add(s, -1);
  r.dispatch(ThreadMessageRegistry::FIRST, 0, 0);
  EXPECT_EQ(log, "remover;");
  r.dispatch(ThreadMessageRegistry::FIRST, 0, 0);
  EXPECT_EQ(log, "remover;extra:0,0,0;");
  EXPECT_EQ(s->refCount(), 1u);
}

// syncLog: worker insertions and plain cout insertions of the GUI thread never tear the
// buffer; every byte arrives and each piece stays whole.
TEST(SyncLog, WorkerAndGuiThreadWritesDoNotTear) {
  looptest::Globals g;
  std::string out;
  {
    looptest::CoutCapture c;
    std::vector<Ptr<Thread>> workers;
    for (int w = 0; w < 3; ++w)
      workers.push_back(new Thread([w](uint32_t) -> int32_t {
        std::string piece = "[worker" + std::to_string(w) + std::string(40, (char)('a' + w)) + "]";
        for (int i = 0; i < 300; ++i) syncLog << piece.c_str();
        return 0;
      }));
    std::string mine = "[gui" + std::string(40, 'z') + "]";
    for (int i = 0; i < 300; ++i) cout << mine.c_str();
    workers.clear();
    out = c.str();
  }
  std::map<std::string, int> pieces;
  size_t pos = 0;
  while (pos < out.size()) {
    ASSERT_EQ(out[pos], '[') << "a piece was torn at " << pos;
    size_t end = out.find(']', pos);
    ASSERT_NE(end, std::string::npos);
    pieces[out.substr(pos, end - pos + 1)]++;
    pos = end + 1;
  }
  ASSERT_EQ(pieces.size(), 4u);
  for (auto& p : pieces) EXPECT_EQ(p.second, 300) << p.first;
}

}  // namespace
