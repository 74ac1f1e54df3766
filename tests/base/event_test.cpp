// Events and listeners: Dependee's fire rules as a table of scripted cases, subscriptions,
// the shared null source and member listeners.
#include "base/event.h"
#include "base/event_records.h"
#include "base/globals.h"
#include "base/member_listener.h"
#include "loop_test_util.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A listener that logs its calls and its end, and runs the action of its case on each call.
struct Script;
class Scripted : public EventListener {
public:
  Scripted(Script* s, int i) : script(s), id(i) {}
  ~Scripted() override;
  void onEvent(IEvent* event) override;
  // Not owned. The script must outlive its listeners, since their destructor writes to its log and
  // its map.
  Script* script;
  int id;
  int calls = 0;
};

struct Script {
  Dependee* source = nullptr;
  std::string log;
  // Holds no references: an entry appears in make() and is erased by the listener's own
  // destructor, so a pointer found here is to a living object.
  std::map<int, Scripted*> alive;
  // Action of listener id on its n-th call (1-based).
  std::function<void(Script&, int id, int call)> action;

  void note(const std::string& s) { log += (log.empty() ? "" : ",") + s; }
  // The new listener has no owner yet. The caller must hand it to a source or a Ptr, as the map
  // does not keep it alive.
  Scripted* make(int id) {
    Scripted* l = new Scripted(this, id);
    alive[id] = l;
    return l;
  }
  // Adds listener id; an id already alive adds the same listener again.
  void add(int id) { source->add(alive.count(id) ? alive[id] : make(id)); }
  // at() throws for an id whose listener has already ended, so a case may remove only listeners
  // that are alive.
  void remove(int id) { source->remove(alive.at(id)); }
  void fire() { source->fire(nullptr); }
};

// The "~id" entry puts the moment of deletion into the same log as the calls, which lets a case
// tell a deletion during the fire from one after it.
Scripted::~Scripted() {
  script->note("~" + std::to_string(id));
  script->alive.erase(id);
}

void Scripted::onEvent(IEvent*) {
  // Counted before the action runs, so the action sees 1 on the first call. The nested cases use
  // this to fire again only once.
  ++calls;
  script->note(std::to_string(id));
  if (script->action) script->action(*script, id, calls);
}

struct FireCase {
  const char* name;
  std::vector<int> listeners;  // added before the fire, in this order
  std::function<void(Script&, int, int)> action;
  const char* log;    // calls during the fire and ends after it
  uint32_t remaining;  // listeners left on the source
};

class DependeeFire : public ::testing::TestWithParam<FireCase> {};

TEST_P(DependeeFire, FollowsTheRules) {
  const FireCase& c = GetParam();
  looptest::Globals g;
  // Declared before the source. Locals are destroyed in reverse order, and listeners that end with
  // the source still write to the script.
  Script s;
  Ptr<Dependee> d = new Dependee;
  s.source = d;
  for (int id : c.listeners) s.add(id);
  s.action = c.action;
  s.fire();
  s.action = nullptr;
  // The log must be compared before d is dropped, because the listeners still attached then add
  // their own "~" entries.
  EXPECT_EQ(s.log, c.log) << c.name;
  EXPECT_EQ(d->listenerCount(), c.remaining) << c.name;
  EXPECT_EQ(d->fireDepth(), 0);
  d = nullptr;  // the remaining listeners end with the source
}

// In the expected logs a number is a call and "~" with a number is the deletion of that listener.
// The last field counts the nodes left on the source, so a listener added twice counts as two.
const FireCase fireCases[] = {
    {"plain order", {1, 2, 3}, nullptr, "1,2,3", 3},
    {"first removes the second", {1, 2}, [](Script& s, int id, int) { if (id == 1) s.remove(2); }, "1,~2", 1},
    {"removal by itself is deleted after the fire", {1, 2},
     [](Script& s, int id, int) { if (id == 1) s.remove(1); }, "1,2,~1", 1},
    {"added during the fire is called in the same walk", {1, 2},
     [](Script& s, int id, int) { if (id == 1) s.add(3); }, "1,2,3", 3},
    {"nested fire, self-removal in the inner fire", {1, 2},
     [](Script& s, int id, int call) {
       // The first call of 1 starts an inner walk, which calls 1 again, where it removes itself,
       // and then 2. The outer walk goes on with 2. "~1" comes last, so a removed node is let go
       // only when the outermost fire ends, not the inner one.
       if (id == 1 && call == 1) s.fire();
       if (id == 1 && call == 2) s.remove(1);
     },
     "1,1,2,2,~1", 1},
    {"nested fire reaches a listener added before it", {1, 2},
     [](Script& s, int id, int call) {
       // The inner walk calls 1, 2 and 3, then the outer walk resumes after 1 and also reaches 2
       // and the new 3. Testing call == 1 stops the second call of 1 from adding and firing
       // without end.
       if (id == 1 && call == 1) {
         s.add(3);
         s.fire();
       }
     },
     "1,1,2,3,2,3", 3},
    {"a listener added twice is called twice; removal takes both nodes", {1, 2, 1},
     [](Script& s, int id, int call) { if (id == 2) s.remove(1); }, "1,2,~1", 1},
    {"removed and added again: only the new node is called", {1, 2},
     [](Script& s, int id, int) {
       if (id == 1) {
         // Keeps listener 2 alive between remove and add, whatever the source does with its own
         // reference. The old node is skipped and the new one is reached later in the same walk,
         // so 2 is logged once and no "~2" appears.
         Ptr<EventListener> keep(s.alive.at(2));
         s.remove(2);
         s.source->add(keep);
       }
     },
     "1,2", 2},
    {"a later listener removes an earlier one", {1, 2, 3},
     [](Script& s, int id, int) { if (id == 3) s.remove(1); }, "1,2,3,~1", 2},
    {"removing a listener not on the source changes nothing", {1, 2},
     [](Script& s, int id, int) {
       if (id == 1) {
         // This Ptr is the stranger's only owner, so "~9" is logged when the block ends, before
         // the walk gets to 2.
         Ptr<EventListener> stranger(s.make(9));
         s.source->remove(stranger);
       }
     },
     "1,~9,2", 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, DependeeFire, ::testing::ValuesIn(fireCases));

TEST(Dependee, ListenerMayDropTheLastReferenceToTheSource) {
  looptest::Globals g;
  Script s;
  Ptr<Dependee> d = new Dependee;
  s.source = d;
  s.add(1);
  s.add(2);
  Ptr<Dependee>* holder = &d;
  s.action = [holder](Script&, int id, int) {
    if (id == 1) *holder = nullptr;  // the fire's own reference keeps it until the end
  };
  // The call goes through a plain pointer because the first listener empties d in the middle of
  // the fire. After fire returns the source is gone, and raw must not be used again.
  Dependee* raw = d;
  raw->fire(nullptr);
  // Listener 2 is still called after the last outside reference is dropped. Only then does the
  // source end, and it takes both listeners with it.
  EXPECT_EQ(s.log, "1,2,~1,~2");
  EXPECT_FALSE(d);
}

TEST(Dependee, ClearAndAddUnique) {
  looptest::Globals g;
  Script s;
  Ptr<Dependee> d = new Dependee;
  s.source = d;
  s.add(1);
  Scripted* one = s.alive.at(1);
  d->addUnique(one);
  EXPECT_EQ(d->listenerCount(), 1u);
  // A node marked removed during a fire still counts as present.
  s.action = [one](Script& sc, int id, int) {
    sc.source->remove(one);
    // addUnique finds the node just marked as removed and adds nothing, while listenerCount leaves
    // such nodes out. The listener is therefore off the source once the fire is over.
    sc.source->addUnique(one);
    EXPECT_EQ(sc.source->listenerCount(), 0u);
  };
  // The source lets go of the listener when the fire ends. This reference keeps it usable for the
  // add() that follows.
  Ptr<EventListener> keep(one);
  s.fire();
  s.action = nullptr;
  EXPECT_EQ(d->listenerCount(), 0u);
  d->add(one);
  s.add(2);
  d->clear();
  EXPECT_EQ(d->listenerCount(), 0u);
  // There is no "~1" because keep still holds that listener, while clear() dropped the only
  // reference to 2.
  EXPECT_EQ(s.log, "1,~2");
}

TEST(Dependee, EventReachesListeners) {
  looptest::Globals g;
  struct Reader : EventListener {
    uint32_t seen = 0;
    // The cast is unchecked: it holds only because this source is fired with a CodeEvent.
    void onEvent(IEvent* e) override { seen = static_cast<CodeEvent*>(e)->code(); }
  };
  Ptr<Dependee> d = new Dependee;
  Ptr<Reader> r = new Reader;
  d->add(r);
  CodeEvent e(42);
  d->fire(&e);
  EXPECT_EQ(r->seen, 42u);
}

// An event source that counts its calls.
class CountingSource : public EventSource {
public:
  void add(EventListener*) override { ++adds; }
  void remove(EventListener*) override { ++removes; }
  int adds = 0;
  int removes = 0;
};

class Noop : public EventListener {
public:
  explicit Noop(bool* gone = nullptr) : gone(gone) {}
  ~Noop() override {
    if (gone) *gone = true;
  }
  void onEvent(IEvent*) override {}
  // May be null. Otherwise the flag must outlive the listener, whose destructor sets it.
  bool* gone;
};

TEST(Subscription, DroppingTheLastReferenceRemovesOnce) {
  looptest::Globals g;
  Ptr<CountingSource> src = new CountingSource;
  Ptr<IBase> sub = subscribe(src, new Noop);
  EXPECT_EQ(src->adds, 1);
  EXPECT_EQ(src->removes, 0);
  Ptr<IBase> second = sub;
  sub = nullptr;
  EXPECT_EQ(src->removes, 0);
  second = nullptr;
  EXPECT_EQ(src->removes, 1);
}

TEST(Subscription, CancelTwiceRemovesOnce) {
  looptest::Globals g;
  Ptr<CountingSource> src = new CountingSource;
  Ptr<Subscription> sub = static_cast<Subscription*>(subscribe(src, new Noop));
  sub->cancel();
  sub->cancel();
  // Destroying a cancelled subscription must not remove the listener again: two cancels and the
  // release together make one remove.
  sub = nullptr;
  EXPECT_EQ(src->removes, 1);
}

TEST(Subscription, OnADependeeDetachesTheListener) {
  looptest::Globals g;
  Ptr<Dependee> d = new Dependee;
  bool gone = false;
  Ptr<IBase> sub = subscribe(d, new Noop(&gone));
  EXPECT_EQ(d->listenerCount(), 1u);
  sub = nullptr;
  EXPECT_EQ(d->listenerCount(), 0u);
  // The listener had no owner outside the subscription and the source, so it is deleted as soon as
  // both have let go.
  EXPECT_TRUE(gone);
}

TEST(SubscriptionList, DestroyingTheListUnsubscribesAll) {
  looptest::Globals g;
  Ptr<Dependee> a = new Dependee, b = new Dependee;
  Ptr<SubscriptionList> subs = createSubscriptionList();
  subs->add(a, new Noop);
  subs->add(b, new Noop);
  subs->add(a, new Noop);
  EXPECT_EQ(subs->size(), 3u);
  EXPECT_EQ(a->listenerCount(), 2u);
  subs = nullptr;
  EXPECT_EQ(a->listenerCount(), 0u);
  EXPECT_EQ(b->listenerCount(), 0u);
}

TEST(NullDependee, SharedAndKeepsNothing) {
  looptest::Globals g;
  NullDependee* n = nullDependee();
  EXPECT_EQ(n, nullDependee());
  bool gone = false;
  n->add(new Noop(&gone));
  EXPECT_TRUE(gone);  // held by nobody else: deleted at once
  bool kept = false;
  Ptr<Noop> held = new Noop(&kept);
  Ptr<IBase> sub = subscribe(n, held);
  sub = nullptr;
  EXPECT_FALSE(kept);
  // The null source kept no reference and the subscription is gone, so held is the sole owner
  // again.
  EXPECT_EQ(held->refCount(), 1u);
}

class ValueControl : public Observable {
public:
  void setEnabled(bool) override {}
  // The value travels as an untyped pointer: it must point to an int here, and getValue needs room
  // for one. It is stored before the fire, so a listener that reads the control sees the new
  // value.
  void setValue(const void* v) override {
    value = *static_cast<const int*>(v);
    getDependee()->fire(nullptr);
  }
  void getValue(void* out) override { *static_cast<int*>(out) = value; }
  int value = 0;
};

TEST(Observable, FiresItsDependee) {
  looptest::Globals g;
  Ptr<ValueControl> c = new ValueControl;
  EXPECT_TRUE(c->isValid());
  EXPECT_EQ(c->getText().length(), 0u);
  int fired = 0;
  struct Count : EventListener {
    int* n;
    explicit Count(int* p) : n(p) {}
    void onEvent(IEvent*) override { ++*n; }
  };
  // The subscription has to stay in scope: dropping it would take the listener off before setValue
  // fires.
  Ptr<IBase> sub = subscribe(c->getDependee(), new Count(&fired));
  int v = 5;
  c->setValue(&v);
  EXPECT_EQ(fired, 1);
}

// Member listeners.
class Target : public IBase {
public:
  virtual void onThing(IEvent*) { log += "base;"; }
  std::string log;
};
class Derived : public Target {
public:
  void onThing(IEvent*) override { log += "derived;"; }
};
class Other {
public:
  virtual ~Other() {}
  // Shows whether onOther got the right object: called with the address of the whole Both, it
  // would read part of Target instead of 77.
  int marker = 77;
  int seen = 0;
  void onOther(IEvent*) { seen = marker; }
};
// Other is the second base, so its part does not start at the address of Both, and a call to one
// of its methods needs a shifted pointer.
class Both : public Target, public Other {};

TEST(MemberListener, VirtualMethodReachesTheOverride) {
  Derived d;
  d.addRef();  // lives on the stack: never deleted through its count
  Ptr<EventListener> l = makeMemberListener(static_cast<Target*>(&d), &Target::onThing);
  l->onEvent(nullptr);
  EXPECT_EQ(d.log, "derived;");
}

TEST(MemberListener, MethodOfASecondBaseGetsTheAdjustedThis) {
  Both b;
  b.addRef();
  Ptr<EventListener> l = makeMemberListener(&b, &Other::onOther);
  l->onEvent(nullptr);
  EXPECT_EQ(b.seen, 77);
}

TEST(MemberListener, ReleasingLeavesTheTargetAlone) {
  Ptr<Target> t = new Target;
  uint32_t before = t->refCount();
  {
    Ptr<EventListener> l = makeMemberListener(t.get(), &Target::onThing);
    l->onEvent(nullptr);
  }
  // Compared only after the listener has ended: whatever it does with the target's count must be
  // balanced by then.
  EXPECT_EQ(t->refCount(), before);
  EXPECT_EQ(t->log, "base;");
}

TEST(MemberListener, MethodTakingARecordAndReturningAValue) {
  struct Reader : IBase {
    uint32_t got = 0;
    // Differs from onEvent in both parameter and result, so the listener has to convert the event
    // pointer to IMsgEvent and discard the returned int.
    int onMessage(IMsgEvent* e) {
      got = e->message;
      return 1;
    }
  };
  Ptr<Reader> r = new Reader;
  Ptr<EventListener> l = makeMemberListener(r.get(), &Reader::onMessage);
  IMsgEvent e(nullptr, 275, 0, 0, 0);
  l->onEvent(&e);
  EXPECT_EQ(r->got, 275u);
}

TEST(EventRecords, CountedMembersAreReleased) {
  Ptr<Target> a = new Target, b = new Target;
  {
    ObjectPairEvent e(a, 3, b);
    ObjectIndexEvent i(a, 4);
    SectionEvent s(b);
    ObjectEvent<Target> o(a);
    // Four owners of a at this point: its Ptr, e, i and o. The references to b are held by its own
    // Ptr, e and s. When the block ends the records give theirs back, and both counts return to 1.
    EXPECT_EQ(a->refCount(), 4u);
    EXPECT_EQ(i.index(), 4);
    EXPECT_EQ(i.object(), a.get());
    EXPECT_EQ(s.object(), b.get());
  }
  EXPECT_EQ(a->refCount(), 1u);
  EXPECT_EQ(b->refCount(), 1u);
  MenuChoiceEvent m(1, 2, 3);
  EXPECT_EQ(m.itemId() + m.commandId() + m.flags(), 6u);
  FlagEvent f(true);
  EXPECT_TRUE(f.flag());
}

}  // namespace
