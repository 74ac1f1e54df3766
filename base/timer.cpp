// Timers in deadline order on one system timer, and the two small users of timers.
#include "base/timer.h"
#include "base/diag.h"
#include "base/globals.h"
#include "base/ostream.h"

Timer::Timer(uint32_t ms, Callback& cb) : callback(static_cast<Callback&&>(cb)), deadline(0) {
  base->timerManager->add(ms, this);
}

Timer::Timer(uint32_t ms, Callback&& cb) : callback(static_cast<Callback&&>(cb)), deadline(0) {
  base->timerManager->add(ms, this);
}

Timer::~Timer() {
  // Cancel: the hook leaves whatever manager's set still holds it.
  tree_node::remove(static_cast<TimerHook*>(this));
}

TimerManager::TimerManager() : backend(nullptr), armed(false), lastTime(0), nextTime(0) {}

TimerManager::~TimerManager() {
  timers.detachAll();
  if (backend && armed) backend->disarm();
  delete backend;
}

void TimerManager::setBackend(TimerBackend* b) {
  if (backend && armed) backend->disarm();
  delete backend;
  backend = b;
  armed = false;
  lastTime = b ? b->now() : 0;
}

void TimerManager::add(uint32_t ms, Timer* timer) {
  if (ms > FAR_FUTURE) cout << "TIMER: adding timer very far in future " << ms << endl;
  // Beyond 2^31 - 1 ms a deadline would read as already past.
  if (ms > MAX_DELAY) ms = MAX_DELAY;
  uint32_t now = backend->now();
  // With nothing pending, no deadline depends on lastTime: bring it up to now, so that a
  // long idle time cannot make the wrap-around order misjudge the new deadlines.
  if (timers.empty()) lastTime = now;
  timer->deadline = now + ms;
  timers.insertEqual(timer);
  if (timers.size() > 1) {
    int32_t d = (int32_t)(nextTime - now);
    if (d <= 0 || ms >= (uint32_t)d) return;
  }
  nextTime = timer->deadline;
  if (armed) backend->disarm();
  bool ok = backend->arm(ms);
  ZELK_ASSERT_TEXT(ok, "SetTimer(handle, 0, timeout, NULL)");
  armed = true;
}

Timer* TimerManager::nextDue() const {
  Timer* t = timers.lowerBound(lastTime);
  return t ? t : timers.first();
}

void TimerManager::onTimer(IMsgEvent*) {
  backend->disarm();
  armed = false;
  uint32_t now = backend->now();
  while (Timer* t = nextDue()) {
    if ((int32_t)(now - t->deadline) < 0) {
      nextTime = t->deadline;
      int32_t delta = (int32_t)(t->deadline - backend->now());
      if (delta < 0) delta = 0;
      if (armed) backend->disarm();
      bool ok = backend->arm((uint32_t)delta);
      ZELK_ASSERT_TEXT(ok, "SetTimer(handle, 0, delta, NULL)");
      armed = true;
      return;
    }
    lastTime = t->deadline;
    Ptr<Timer> hold(t);
    timers.unlink(t);
    t->callback();
  }
}

void TimerManager::dump() {
  uint32_t now = backend->now();
  cout << "lastTime: " << (int32_t)(lastTime - now) << endl;
  cout << "nextTime: " << (int32_t)(nextTime - now) << endl;
  for (Timer* t = timers.first(); t; t = timers.next(t)) cout << (int32_t)(t->deadline - now) << endl;
}

DelayedNotifier::DelayedNotifier(Dependee* t, int32_t i) : target(t), interval(i) {}

DelayedNotifier::~DelayedNotifier() {}

void DelayedNotifier::onEvent(IEvent*) {
  if (!target->hasListeners() || pending) return;
  // The callback is bound to this notifier without a reference; dropping the notifier
  // drops the pending timer with it.
  pending = new Timer((uint32_t)interval, Timer::Callback(this, &DelayedNotifier::onTimer));
}

void DelayedNotifier::onTimer() {
  pending = nullptr;  // the next event can arm a new timer
  Ptr<Dependee> t = target;
  t->fire(nullptr);
}

DelayedNotifier* createDelayedNotifier(Dependee* target, int32_t interval) { return new DelayedNotifier(target, interval); }

IdTextMap::IdTextMap() : changed(new Dependee) {}

IdTextMap::~IdTextMap() {
  pendingNotice = nullptr;
  changed = nullptr;
  entries.clear();
}

void IdTextMap::set(uint32_t id, const string& text) {
  string* present = entries.get(id);
  if (present && present->length() == text.length() && present->compare(text) == 0) return;
  entries[id] = text;
  schedule();
}

void IdTextMap::remove(uint32_t id) {
  if (entries.erase(id) == 0) return;
  schedule();
}

string IdTextMap::firstText() const {
  if (entries.empty()) return string();
  return entries.begin()->value;
}

void IdTextMap::schedule() { pendingNotice = new Timer(0, Timer::Callback(this, &IdTextMap::notify)); }

void IdTextMap::notify() {
  pendingNotice = nullptr;
  Ptr<Dependee> c = changed;
  c->fire(nullptr);
}
