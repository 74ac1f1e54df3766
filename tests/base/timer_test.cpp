// Timers on a clock the test drives: deadline order, cancellation, 0 ms timers made in a
// callback, the tick wrap-around, the arming of the one system timer, very long delays,
// and the delayed notifier and id-text map.
#include "base/event.h"
#include "base/timer.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using looptest::Globals;

// A timer callback that appends a name to a log.
Timer::Callback note(std::string* log, const char* name) {
  // The lambda keeps the two pointers and no copy of the log, so the log must outlive any timer
  // that can still fire.
  return Timer::Callback([log, name] { *log += name; });
}

// Makes the deletion of a timer visible to a test that holds no reference to it: the destructor
// writes through the pointer, so the bool must outlive the timer.
class Flagged : public Timer {
public:
  Flagged(uint32_t ms, Callback&& cb, bool* gone) : Timer(ms, static_cast<Callback&&>(cb)), gone(gone) {}
  ~Flagged() override { *gone = true; }
  bool* gone;
};

TEST(Timer, RunInDeadlineOrder) {
  Globals g(1000);
  std::string log;
  Ptr<Timer> c = new Timer(30, note(&log, "c"));
  Ptr<Timer> a = new Timer(10, note(&log, "a"));
  Ptr<Timer> b = new Timer(20, note(&log, "b"));
  // The deadlines are 1030, 1010 and 1020. The clock now reads 1015, so a alone is due; the next
  // tick brings 1030, and c runs too because a deadline equal to the present counts as due.
  g.tick(15);
  EXPECT_EQ(log, "a");
  g.tick(15);
  EXPECT_EQ(log, "abc");
  EXPECT_FALSE(a->isPending());
  EXPECT_EQ(g.timers()->size(), 0u);
}

TEST(Timer, EqualDeadlinesRunInInsertionOrder) {
  Globals g(5);
  std::string log;
  // The third timer has deadline 10 and the others 15, so it overtakes two timers made before it,
  // while those four keep their order of creation.
  Ptr<Timer> t[5] = {new Timer(10, note(&log, "1")), new Timer(10, note(&log, "2")), new Timer(5, note(&log, "0")),
                     new Timer(10, note(&log, "3")), new Timer(10, note(&log, "4"))};
  g.tick(10);
  EXPECT_EQ(log, "01234");
}

TEST(Timer, DroppedTimerNeverRuns) {
  Globals g(0);
  std::string log;
  Ptr<Timer> t = new Timer(10, note(&log, "x"));
  Ptr<Timer> u = new Timer(10, note(&log, "y"));
  t = nullptr;
  // The count falls before any tick, so a timer leaves the manager when its last reference goes,
  // not when a pass finds it.
  EXPECT_EQ(g.timers()->size(), 1u);
  g.tick(20);
  EXPECT_EQ(log, "y");
}

TEST(Timer, UnheldTimerRunsOnceAndIsDeleted) {
  Globals g(0);
  std::string log;
  bool gone = false;
  // No reference is taken, so after the tick the test may look only at the log and the bool; a
  // kept pointer would dangle.
  new Flagged(0, note(&log, "x"), &gone);
  EXPECT_FALSE(gone);
  g.tick(0);
  EXPECT_EQ(log, "x");
  EXPECT_TRUE(gone);
  g.tick(10);
  EXPECT_EQ(log, "x");
}

TEST(Timer, ZeroTimerMadeInACallbackRunsInTheSamePassWhenTheClockStands) {
  Globals g(100);
  std::string log;
  Ptr<Timer> outer = new Timer(10, Timer::Callback([&log] {
    log += "outer;";
    // The clock stands at 110 during the pass, so this timer's deadline is 110 too and it is
    // already due.
    new Timer(0, Timer::Callback([&log] { log += "inner;"; }));
  }));
  g.tick(10);
  EXPECT_EQ(log, "outer;inner;");
  EXPECT_EQ(g.timers()->size(), 0u);
}

TEST(Timer, ZeroTimerMadeInACallbackWaitsForTheNextPassWhenTheClockMoved) {
  Globals g(100);
  std::string log;
  looptest::FakeBackend* clock = g.backend;
  Ptr<Timer> outer = new Timer(10, Timer::Callback([&log, clock] {
    log += "outer;";
    // The clock goes from 110 to 111, so the inner timer's deadline lies one past the time the
    // pass began with. It stays pending, and the later tick(0) is enough to run it.
    clock->ticks += 1;  // the callback took a millisecond
    new Timer(0, Timer::Callback([&log] { log += "inner;"; }));
  }));
  g.tick(10);
  EXPECT_EQ(log, "outer;");
  EXPECT_TRUE(clock->armed);
  EXPECT_EQ(clock->armedMs, 0u);  // the system timer is set with delay 0
  g.tick(0);
  EXPECT_EQ(log, "outer;inner;");
}

// The timer made first has the smaller number as its deadline, 16 against 2^32 - 16, so comparing
// the raw values would run it first. Measured from lastTime the distances are 48 and 16, which
// gives the right order.
TEST(Timer, TickWrapAround) {
  const uint32_t start = 0xFFFFFFFFu - 31;  // lastTime 2^32 - 32
  Globals g(start);
  EXPECT_EQ(g.timers()->getLastTime(), start);
  std::string log;
  Ptr<Timer> late = new Timer(48, note(&log, "16;"));        // deadline 16 after the wrap
  Ptr<Timer> early = new Timer(16, note(&log, "2^32-16;"));  // deadline 2^32 - 16
  EXPECT_EQ(late->getDeadline(), 16u);
  EXPECT_EQ(early->getDeadline(), 0xFFFFFFFFu - 15);
  // WM_TIMER at tick 32.
  g.backend->ticks = 32;
  g.timers()->onTimer(nullptr);
  EXPECT_EQ(log, "2^32-16;16;");
}

TEST(Timer, WrapAroundKeepsLaterTimersPending) {
  Globals g(0xFFFFFFFFu - 9);
  std::string log;
  Ptr<Timer> a = new Timer(5, note(&log, "a"));    // before the wrap
  Ptr<Timer> b = new Timer(20, note(&log, "b"));   // 10 after the wrap
  Ptr<Timer> c = new Timer(100, note(&log, "c"));  // 90 after the wrap
  g.tick(25);                                      // now 15
  EXPECT_EQ(log, "ab");
  EXPECT_TRUE(c->isPending());
  // The deadline of c is 90 and the clock reads 15, so 75 ms remain.
  EXPECT_EQ(g.backend->armedMs, 75u);
  g.tick(75);
  EXPECT_EQ(log, "abc");
}

TEST(Timer, LaterDeadlineLeavesTheSystemTimerEarlierOneRearmsIt) {
  Globals g(0);
  looptest::FakeBackend* b = g.backend;
  Ptr<Timer> t1 = new Timer(100, Timer::Callback());
  EXPECT_EQ(b->arms, 1);
  EXPECT_EQ(b->armedMs, 100u);
  EXPECT_EQ(g.timers()->getNextTime(), 100u);
  // Deadline 200 lies behind the armed 100, so adding this timer costs no call to the backend.
  Ptr<Timer> t2 = new Timer(200, Timer::Callback());
  EXPECT_EQ(b->arms, 1);
  EXPECT_EQ(b->disarms, 0);
  b->ticks = 10;
  Ptr<Timer> t3 = new Timer(50, Timer::Callback());  // deadline 60 comes first
  // The one system timer has to be killed before it is set again: 60 comes before 100, and 60 - 10
  // leaves a delay of 50.
  EXPECT_EQ(b->disarms, 1);
  EXPECT_EQ(b->arms, 2);
  EXPECT_EQ(b->armedMs, 50u);
  EXPECT_EQ(g.timers()->getNextTime(), 60u);
  Ptr<Timer> t4 = new Timer(90, Timer::Callback());  // deadline 100: after the armed 60
  EXPECT_EQ(b->arms, 2);
}

TEST(Timer, PassThatFindsNothingDueRearmsForTheNext) {
  Globals g(0);
  std::string log;
  Ptr<Timer> t = new Timer(100, note(&log, "x"));
  g.tick(40);  // an early WM_TIMER
  EXPECT_EQ(log, "");
  EXPECT_TRUE(g.backend->armed);
  EXPECT_EQ(g.backend->armedMs, 60u);
  EXPECT_EQ(g.timers()->getNextTime(), 100u);
}

TEST(Timer, PassWithEveryTimerCancelledLeavesTheSystemTimerKilled) {
  Globals g(0);
  Ptr<Timer> t = new Timer(10, Timer::Callback());
  t = nullptr;
  g.tick(10);
  EXPECT_FALSE(g.backend->armed);
  EXPECT_FALSE(g.timers()->isArmed());
}

// Both deadlines are 10 and first was made first, so second is destroyed in the middle of the pass
// that was about to run it. The pass must not rely on a list of due timers gathered beforehand.
TEST(Timer, CallbackMayCancelAnotherDueTimer) {
  Globals g(0);
  std::string log;
  Ptr<Timer> second;
  Ptr<Timer> first = new Timer(10, Timer::Callback([&] {
    log += "first;";
    second = nullptr;
  }));
  second = new Timer(10, note(&log, "second;"));
  g.tick(10);
  EXPECT_EQ(log, "first;");
}

TEST(Timer, CallbackMayDropItsOwnTimer) {
  Globals g(0);
  std::string log;
  Ptr<Timer> self;
  // After the assignment the lambda still uses its captured reference to the log. If the timer
  // died with its last outside reference, that line would read captures that no longer exist.
  self = new Timer(10, Timer::Callback([&] {
    self = nullptr;  // the manager holds it until the callback returns
    log += "ran";
  }));
  g.tick(10);
  EXPECT_EQ(log, "ran");
  EXPECT_FALSE(self);
}

TEST(Timer, VeryLongDelaysAreLoggedAndNeverReadAsPast) {
  Globals g(1000);
  looptest::CoutCapture c;
  std::string log;
  Ptr<Timer> far = new Timer(2000000001u, note(&log, "far;"));
  EXPECT_EQ(c.str(), "TIMER: adding timer very far in future 2000000001\n");
  Ptr<Timer> huge = new Timer(3000000000u, note(&log, "huge;"));
  // A distance above 2^31 - 1 reads as negative in 32 signed bits, that is, as past. The delay of
  // 3000000000 is therefore cut to 2147483647.
  EXPECT_EQ(huge->getDeadline(), 1000u + 0x7FFFFFFFu);
  Ptr<Timer> max = new Timer(0xFFFFFFFFu, note(&log, "max;"));
  g.tick(1);
  EXPECT_EQ(log, "");  // a wrapped deadline would have been due at once
  EXPECT_TRUE(huge->isPending());
  // Together with the tick of 1 this makes 2^31 - 1 ms, the deadline that huge and max share after
  // the cut; the two then run in order of creation.
  g.tick(0x7FFFFFFFu - 1);
  EXPECT_EQ(log, "far;huge;max;");
}

TEST(Timer, LongIdleTimeDoesNotMisorderNewDeadlines) {
  Globals g(1000);
  std::string log;
  // Nothing pending for almost 37 days: lastTime would lag by more than 2^31 ms.
  g.backend->ticks = 1000 + 3200000000u;
  // Measured from a lastTime still at 1000, soon would be 3200000010 away, but later 4700000000 -
  // 2^32 = 405032704, and so would sort first. The manager has to bring lastTime up to date when a
  // timer is added.
  Ptr<Timer> soon = new Timer(10, note(&log, "soon;"));
  Ptr<Timer> later = new Timer(1500000000u, note(&log, "later;"));
  g.tick(10);
  EXPECT_EQ(log, "soon;");
}

TEST(TimerManager, DeletionUnlinksPendingTimersAndLeavesThem) {
  Globals g(0);
  std::string log;
  Ptr<Timer> t = new Timer(10, note(&log, "x"));
  delete base->timerManager;
  // The pointer is cleared by hand because the timer's destruction below must find no manager
  // rather than a deleted one.
  base->timerManager = nullptr;
  EXPECT_FALSE(t->isPending());
  t = nullptr;  // destroying a timer whose manager is gone is harmless
  // A new manager is put back before g is destroyed, so g ends with one in place.
  base->timerManager = createTimerManager();
}

TEST(TimerManager, Dump) {
  Globals g(500);
  Ptr<Timer> a = new Timer(10, Timer::Callback());
  Ptr<Timer> b = new Timer(30, Timer::Callback());
  looptest::CoutCapture c;
  g.timers()->dump();
  // The times are printed relative to lastTime, which is 500: the deadlines 510 and 530 appear as
  // 10 and 30.
  EXPECT_EQ(c.str(), "lastTime: 0\nnextTime: 10\n10\n30\n");
}

class Count : public EventListener {
public:
  void onEvent(IEvent*) override { ++n; }
  int n = 0;
};

TEST(DelayedNotifier, BurstGivesOneFire) {
  Globals g(0);
  Ptr<Dependee> target = new Dependee;
  Ptr<Count> count = new Count;
  target->add(count);
  Ptr<DelayedNotifier> n = createDelayedNotifier(target, 100);
  // The events come at 0, 5 and so on up to 45, and the clock ends at 50. The tick then brings
  // 150, which is past 100 ms from the first event and from the last, so the test does not settle
  // which of them the delay counts from.
  for (int i = 0; i < 10; ++i) {
    n->onEvent(nullptr);
    g.backend->ticks += 5;
  }
  EXPECT_EQ(g.timers()->size(), 1u);
  g.tick(100);
  EXPECT_EQ(count->n, 1);
  EXPECT_FALSE(n->isPending());
  n->onEvent(nullptr);  // the next event arms again
  g.tick(100);
  EXPECT_EQ(count->n, 2);
}

TEST(DelayedNotifier, NoListenersArmsNothing) {
  Globals g(0);
  Ptr<Dependee> target = new Dependee;
  Ptr<DelayedNotifier> n = createDelayedNotifier(target, 100);
  n->onEvent(nullptr);
  EXPECT_EQ(g.timers()->size(), 0u);
  EXPECT_FALSE(n->isPending());
}

TEST(DelayedNotifier, DroppingTheNotifierCancelsItsTimer) {
  Globals g(0);
  Ptr<Dependee> target = new Dependee;
  Ptr<Count> count = new Count;
  target->add(count);
  Ptr<DelayedNotifier> n = createDelayedNotifier(target, 100);
  n->onEvent(nullptr);
  n = nullptr;
  EXPECT_EQ(g.timers()->size(), 0u);
  // The target and its listener are still alive here, so a count of 0 shows that the timer itself
  // was cancelled.
  g.tick(100);
  EXPECT_EQ(count->n, 0);
}

TEST(IdTextMap, ChangesInOneIterationGiveOneNotice) {
  Globals g(0);
  Ptr<IdTextMap> m = new IdTextMap;
  Ptr<Count> count = new Count;
  m->getChanged()->add(count);
  EXPECT_TRUE(m->isEmpty());
  EXPECT_EQ(m->firstText().length(), 0u);
  m->set(7, "seven");
  m->set(3, "three");
  m->remove(7);
  EXPECT_EQ(g.timers()->size(), 1u);
  // A tick of 0 ms is enough: the notice is due at once but waits for the next pass, which is how
  // the three changes come to share it.
  g.tick(0);
  EXPECT_EQ(count->n, 1);
  EXPECT_EQ(m->firstText(), string("three"));
  EXPECT_FALSE(m->isEmpty());
}

TEST(IdTextMap, SameTextOrAbsentIdSchedulesNothing) {
  Globals g(0);
  Ptr<IdTextMap> m = new IdTextMap;
  m->set(1, "a");
  // Runs the notice of the first set, so that the count of 0 below speaks only for the repeated
  // text and the absent id.
  g.tick(0);
  m->set(1, "a");
  m->remove(2);
  EXPECT_EQ(g.timers()->size(), 0u);
  m->set(1, "b");
  EXPECT_EQ(g.timers()->size(), 1u);
  m = nullptr;  // the pending notice goes with the map
  EXPECT_EQ(g.timers()->size(), 0u);
}

}  // namespace
