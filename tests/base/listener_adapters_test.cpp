// Completion barrier, listener tee, slot and validity forwarders, registration token.
#include "base/event_records.h"
#include "base/listener_adapters.h"
#include "base/member_listener.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>

namespace {

class Counter : public EventListener {
public:
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

struct BarrierCase {
  const char* order;  // 'a', 'b': the sources fire; 'r': arm
  int fires;          // fires of the barrier's listeners at the end
};

class Barrier : public ::testing::TestWithParam<BarrierCase> {};

// The barrier fires when it is armed and its last source entry is gone, whichever comes last. In
// "rab" it is armed with two entries, a removes one, and b removes the other and fires it. In "ra"
// the entry of b remains, so nothing happens.
TEST_P(Barrier, FiresOnceAfterBothSourcesAndArm) {
  looptest::Globals g;
  Ptr<Dependee> a = new Dependee, b = new Dependee;
  Ptr<CompletionBarrier> barrier = createCompletionBarrier();
  // The casts select the overload: an EventSource is something to wait for, while an EventListener
  // is something to notify.
  barrier->add(static_cast<EventSource*>(a.get()));
  barrier->add(static_cast<EventSource*>(b.get()));
  Ptr<Counter> done = new Counter;
  Ptr<IBase> sub = subscribe(barrier, done);
  for (const char* p = GetParam().order; *p; ++p) {
    if (*p == 'a') a->fire(nullptr);
    if (*p == 'b') b->fire(nullptr);
    if (*p == 'r') barrier->arm();
  }
  EXPECT_EQ(done->count, GetParam().fires) << GetParam().order;
}

const BarrierCase barrierCases[] = {
    {"abr", 1}, {"bar", 1}, {"rab", 1}, {"arb", 1}, {"ab", 0}, {"ra", 0}, {"r", 0},
    {"aabbr", 1}, {"abrab", 1},  // after firing, the entries are gone: later fires do nothing
    {"abrr", 2},                 // a new arm with no sources left fires at once
};
INSTANTIATE_TEST_SUITE_P(Orders, Barrier, ::testing::ValuesIn(barrierCases));

// A source's entry goes when it fires, and the subscription at the source goes with it. The
// barrier can then be loaded again.
TEST(CompletionBarrier, DropsItsEntriesAndTheirSubscriptions) {
  looptest::Globals g;
  Ptr<Dependee> a = new Dependee;
  Ptr<CompletionBarrier> barrier = createCompletionBarrier();
  barrier->add(static_cast<EventSource*>(a.get()));
  EXPECT_EQ(a->listenerCount(), 1u);
  barrier->arm();
  a->fire(nullptr);
  EXPECT_EQ(barrier->entryCount(), 0u);
  EXPECT_EQ(a->listenerCount(), 0u);
  // Waiting again: new sources and a new arm.
  Ptr<Counter> done = new Counter;
  barrier->add(static_cast<EventListener*>(done.get()));
  barrier->add(static_cast<EventSource*>(a.get()));
  // The first firing used up the earlier arm, so removing the last entry does not notify anyone
  // until arm() is called again, which then fires at once.
  a->fire(nullptr);
  EXPECT_EQ(done->count, 0);
  barrier->arm();
  EXPECT_EQ(done->count, 1);
}

TEST(CompletionBarrier, CancelledSubscriptionLeavesDone) {
  looptest::Globals g;
  Ptr<Dependee> a = new Dependee;
  Ptr<CompletionBarrier> barrier = createCompletionBarrier();
  barrier->add(static_cast<EventSource*>(a.get()));
  Ptr<Counter> done = new Counter;
  Ptr<IBase> sub = subscribe(barrier, done);
  // Releasing the subscription object is what cancels it. The final count of 1 shows that the
  // barrier no longer holds the listener.
  sub = nullptr;
  barrier->arm();
  a->fire(nullptr);
  EXPECT_EQ(done->count, 0);
  EXPECT_EQ(done->refCount(), 1u);
}

// The listener releases the test's reference to the barrier while the barrier is still notifying,
// so the firing must not rely on that reference for its own lifetime. Afterwards only d itself may
// hold the listener.
TEST(CompletionBarrier, ListenerMayDropTheBarrier) {
  looptest::Globals g;
  Ptr<Dependee> a = new Dependee;
  Ptr<CompletionBarrier> barrier = createCompletionBarrier();
  barrier->add(static_cast<EventSource*>(a.get()));
  struct Dropper : EventListener {
    Ptr<CompletionBarrier>* holder;
    void onEvent(IEvent*) override { *holder = nullptr; }
  };
  Ptr<Dropper> d = new Dropper;
  d->holder = &barrier;
  barrier->add(static_cast<EventListener*>(d.get()));
  barrier->arm();
  a->fire(nullptr);
  EXPECT_FALSE(barrier);
  EXPECT_EQ(d->refCount(), 1u);
}

TEST(ListenerTee, AddsToBothFirstFirst) {
  looptest::Globals g;
  Ptr<Dependee> a = new Dependee, b = new Dependee;
  // With one side null the other source is returned as it is, without a wrapper.
  EXPECT_EQ(joinListeners(a, nullptr), a.get());
  EXPECT_EQ(joinListeners(nullptr, b), b.get());
  Ptr<EventSource> tee = joinListeners(a, b);
  std::string log;
  struct Logger : EventListener {
    std::string* log;
    void onEvent(IEvent*) override { *log += "x"; }
  };
  Ptr<Logger> l = new Logger;
  l->log = &log;
  // One subscription adds the listener to both sources, so each source's event reaches it.
  // Releasing the single returned object has to remove it from both.
  Ptr<IBase> sub = subscribe(tee, l);
  EXPECT_EQ(a->listenerCount(), 1u);
  EXPECT_EQ(b->listenerCount(), 1u);
  a->fire(nullptr);
  b->fire(nullptr);
  EXPECT_EQ(log, "xx");
  sub = nullptr;
  EXPECT_EQ(a->listenerCount(), 0u);
  EXPECT_EQ(b->listenerCount(), 0u);
}

TEST(BoundSlotListener, CallsTheTargetWithItsIndex) {
  struct Items : ItemEventTarget {
    int index = -1;
    IEvent* event = nullptr;
    void onItemEvent(int32_t i, IEvent* e) override {
      index = i;
      event = e;
    }
  };
  Ptr<Items> items = new Items;
  // The index is fixed at construction and handed over with each event, so one target can tell
  // several sources apart. The event pointer passes through unchanged.
  Ptr<EventListener> l = new BoundSlotListener(items, 7);
  CodeEvent e(1);
  l->onEvent(&e);
  EXPECT_EQ(items->index, 7);
  EXPECT_EQ(items->event, &e);
}

// The forwarder takes a plain function pointer, which carries no context, so the results go into
// globals. The test resets the call count before it uses it.
uint32_t lastValidity = 0;
int validityCalls = 0;
void onValidity(uint32_t v) {
  lastValidity = v;
  ++validityCalls;
}

TEST(ConditionalForwarder, ForwardsOnlyValidityEvents) {
  looptest::Globals g;
  // Refuses a null event, so the first fire below is filtered out and the second gets through. The
  // value passed on comes from currentValidity() and not from the event.
  struct View : ValidityItem {
    bool isValidityEvent(IEvent* e) override { return e != nullptr; }
    uint32_t currentValidity() override { return 3; }
  };
  Ptr<Dependee> source = new Dependee;
  Ptr<ConditionalForwarder> f = new ConditionalForwarder(new View, &onValidity);
  f->attach(source);
  validityCalls = 0;
  source->fire(nullptr);
  EXPECT_EQ(validityCalls, 0);
  CodeEvent e(1);
  source->fire(&e);
  EXPECT_EQ(validityCalls, 1);
  EXPECT_EQ(lastValidity, 3u);
  // Cancelling must also give up the reference held through the source, which leaves f as the only
  // owner.
  f->cancel();
  EXPECT_EQ(source->listenerCount(), 0u);
  EXPECT_EQ(f->refCount(), 1u);
}

EventListener* cancelled = nullptr;
void onCancel(EventListener* l) { cancelled = l; }

// The token holds a reference to its key, and its destructor passes the key to the hook.
TEST(RegistrationToken, AsksTheRunnerToCancelItsMenu) {
  Ptr<Counter> key = new Counter;
  RegistrationToken::cancelHook = &onCancel;
  {
    Ptr<RegistrationToken> t = new RegistrationToken(key);
    EXPECT_EQ(key->refCount(), 2u);
  }
  // The hook is static, so it must stay set until the token has died in the block above and be
  // reset before other tests run.
  RegistrationToken::cancelHook = nullptr;
  EXPECT_EQ(cancelled, key.get());
  EXPECT_EQ(key->refCount(), 1u);
}

}  // namespace
