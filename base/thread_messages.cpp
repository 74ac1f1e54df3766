// The registry of thread-message listeners.
#include "base/thread_messages.h"
#include "base/event_records.h"
#include "base/vector.h"

ThreadMessageRegistry::ThreadMessageRegistry() {}

ThreadMessageRegistry::~ThreadMessageRegistry() {}

void ThreadMessageRegistry::add(EventListener* listener, int32_t message) {
  // Declared before the guard, so this reference is dropped after the lock is released.
  Ptr<EventListener> hold(listener);
  MutexGuard g(lock);
  active.push_back(Entry{currentThreadId(), message, hold});
}

template <class Match>
void ThreadMessageRegistry::eraseIf(Match match) {
  // Released after the lock: a listener's destructor may come back here.
  list<Entry> dropped;
  {
    MutexGuard g(lock);
    for (list<Entry>::iterator it = active.begin(); it != active.end();) {
      list<Entry>::iterator next = it;
      ++next;
      // Splicing moves the node itself, so no listener is released under the lock. The successor
      // is taken beforehand because the moved node now links into dropped.
      if (match(*it)) dropped.splice(dropped.end(), it, next);
      it = next;
    }
  }
}

// The thread is not compared, so entries that other threads made for this listener go too.
void ThreadMessageRegistry::remove(EventListener* listener) {
  eraseIf([listener](const Entry& e) { return e.listener.get() == listener; });
}

// Here -1 is no wildcard: it erases just the entries registered with -1.
void ThreadMessageRegistry::remove(int32_t message) {
  eraseIf([message](const Entry& e) { return e.message == message; });
}

void ThreadMessageRegistry::remove(int32_t message, EventListener* listener) {
  eraseIf([message, listener](const Entry& e) { return e.message == message && e.listener.get() == listener; });
}

void ThreadMessageRegistry::dispatch(uint32_t message, uint32_t wParam, uint32_t lParam) {
  // These references keep a listener alive, and still called, when an earlier one removes it
  // during this dispatch. One added meanwhile waits for the next message.
  vector<Ptr<EventListener>> due;
  uint32_t self = currentThreadId();
  {
    MutexGuard g(lock);
    for (const Entry& e : active)
      if (e.threadId == self && (e.message == -1 || (uint32_t)e.message == message)) due.push_back(e.listener);
  }
  for (uint32_t i = 0; i < due.size(); ++i) {
    ThreadMessageEvent event(message, wParam, lParam);
    due[i]->onEvent(&event);
  }
}

// Counts the entries of all threads, not just the caller's.
uint32_t ThreadMessageRegistry::size() {
  MutexGuard g(lock);
  return active.size();
}

ThreadMessageRegistry& getThreadMessageRegistry() {
  static ThreadMessageRegistry registry;
  return registry;
}
