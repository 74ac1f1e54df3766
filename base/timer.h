// One-shot timers. A Timer is pending from its construction; the one TimerManager drives a
// single system timer and runs the due callbacks on the GUI thread:
//
//   Ptr<Timer> timeout = new Timer(5000, function<void()>(this, &Conn::onTimeout));
//   timeout = nullptr;                         // cancelled: dropping the last reference
//   new Timer(0, [] { ... });                  // runs once after the caller's stack has
//                                              // unwound, then deletes itself
//
// The manager holds no reference to a pending timer. There is no re-arm: to run again,
// make a new Timer (assigning it to the Ptr cancels the old one). GUI thread only.
//
// Deadlines are 32-bit tick counts compared with wrap-around. A delay above 2,000,000,000
// ms is logged; delays of 2^31 ms and more are cut to 2^31 - 1 ms, the longest the
// wrapping comparison can tell from the past.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/tree.h"
#include <cstdint>

class IMsgEvent;
class TimerManager;

// The link by which the manager holds a pending timer.
struct TimerHook : tree_node {};

class Timer : public IBase, public TimerHook {
public:
  typedef function<void()> Callback;
  // Takes the callback over (an lvalue source is left empty) and adds the timer to
  // base->timerManager.
  Timer(uint32_t ms, Callback& callback);
  Timer(uint32_t ms, Callback&& callback);
  // Cancels the timer when it is still pending.
  ~Timer() override;

  bool isPending() const { return !static_cast<const tree_node*>(this)->unlinked(); }
  uint32_t getDeadline() const { return deadline; }

private:
  friend class TimerManager;
  Callback callback;
  uint32_t deadline;
};

// The system side of the manager: the tick count and the one system timer. The product's
// is a hidden window with SetTimer/KillTimer and GetTickCount; tests drive their own.
class TimerBackend {
public:
  virtual ~TimerBackend() {}
  // The tick count in milliseconds.
  virtual uint32_t now() = 0;
  // Sets the system timer to fire once in ms (WM_TIMER); false when the system refused.
  virtual bool arm(uint32_t ms) = 0;
  virtual void disarm() = 0;
};

class TimerManager {
public:
  static const uint32_t FAR_FUTURE = 2000000000u;
  static const uint32_t MAX_DELAY = 0x7FFFFFFFu;

  struct DeadlineLess {
    bool operator()(const Timer& a, const Timer& b) const { return a.getDeadline() < b.getDeadline(); }
    bool operator()(const Timer& a, uint32_t t) const { return a.getDeadline() < t; }
    bool operator()(uint32_t t, const Timer& a) const { return t < a.getDeadline(); }
  };
  typedef tree_index<Timer, DeadlineLess, TimerHook> Timers;

  TimerManager();
  // Unlinks the hooks of timers still pending (the timers themselves are left alone), then
  // deletes the backend.
  ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  // Installs the backend (owned) and takes its tick count as lastTime.
  void setBackend(TimerBackend* backend);
  TimerBackend* getBackend() const { return backend; }

  // Called by Timer's constructor: sets the deadline, links the timer after every timer
  // with an equal deadline and arms the system timer when the new deadline comes first.
  void add(uint32_t ms, Timer* timer);
  // The WM_TIMER handler: runs every due timer in deadline order and re-arms for the next.
  void onTimer(IMsgEvent* event);
  // Writes lastTime, nextTime and every pending deadline relative to now to cout.
  void dump();

  uint32_t size() const { return timers.size(); }
  bool isArmed() const { return armed; }
  uint32_t getLastTime() const { return lastTime; }
  uint32_t getNextTime() const { return nextTime; }
  const Timers& pending() const { return timers; }

private:
  // The timer to look at next: the first whose deadline is not below lastTime, else the
  // one with the smallest deadline (after a wrap of the tick count).
  Timer* nextDue() const;

  TimerBackend* backend;
  Timers timers;
  bool armed;
  uint32_t lastTime;
  uint32_t nextTime;
};

// The product's manager: a hidden message window of its own receives WM_TIMER (275) for
// onTimer, and ticks come from the given source (GetTickCount when null). Natively the
// backend is the monotonic clock and a system timer that only records its setting.
TimerManager* createTimerManager(uint32_t (*ticks)() = nullptr);

// Turns a burst of events into one fire of the target, interval ms after the first.
class DelayedNotifier : public EventListener {
public:
  DelayedNotifier(Dependee* target, int32_t interval);
  ~DelayedNotifier() override;
  // Arms a timer unless one is pending or the target has no listeners.
  void onEvent(IEvent* event) override;
  bool isPending() const { return pending; }

private:
  void onTimer();
  Ptr<Dependee> target;
  int32_t interval;
  Ptr<Timer> pending;
};

DelayedNotifier* createDelayedNotifier(Dependee* target, int32_t interval);

// Texts by id whose changes are announced once per iteration of the wait loop, through a
// 0 ms timer that each change replaces.
class IdTextMap : public IBase {
public:
  IdTextMap();
  ~IdTextMap() override;
  void set(uint32_t id, const string& text);
  void remove(uint32_t id);
  bool isEmpty() const { return entries.empty(); }
  // The text of the smallest id, or the empty text.
  string firstText() const;
  Dependee* getChanged() const { return changed; }

private:
  void schedule();
  void notify();
  map<uint32_t, string> entries;
  Ptr<Dependee> changed;
  Ptr<Timer> pendingNotice;
};
