// Thread messages WM_APP+200 .. WM_APP+300 delivered to the listeners that a thread
// registered for them. Worker threads pass results back this way: they post the message to
// the thread that asked, whose wait loop hands it to dispatch.
//
//   getThreadMessageRegistry().add(makeMemberListener(this, &FileDialogs::onResult), WM_APP + 200);
//   ... on a worker: PostThreadMessageW(creator, WM_APP + 200, request, ok);
//   ... FileDialogs::onResult(ThreadMessageEvent* e) runs on the registering thread.
//
// Entries are per thread: an entry is served only by the wait loop of the thread that made
// it. The registry's lock is not held while listeners run, so a listener may add and
// remove entries.
#pragma once
#include "base/event.h"
#include "base/list.h"
#include "base/thread.h"
#include <cstdint>

class ThreadMessageRegistry {
public:
  static const uint32_t FIRST = 0x80C8;  // WM_APP + 200
  static const uint32_t LAST = 0x812C;   // WM_APP + 300

  ThreadMessageRegistry();
  ~ThreadMessageRegistry();
  ThreadMessageRegistry(const ThreadMessageRegistry&) = delete;
  ThreadMessageRegistry& operator=(const ThreadMessageRegistry&) = delete;

  // Registers the listener for the message (-1: every message of the range) on the
  // calling thread.
  void add(EventListener* listener, int32_t message);
  // Erase every entry of the listener / of the message / of both.
  void remove(EventListener* listener);
  void remove(int32_t message);
  void remove(int32_t message, EventListener* listener);
  // Calls, in registration order, every listener that the calling thread registered for
  // this message (or for every message), with a ThreadMessageEvent. The due listeners are
  // collected under the lock and called after it is released.
  void dispatch(uint32_t message, uint32_t wParam, uint32_t lParam);

  uint32_t size();

private:
  struct Entry {
    uint32_t threadId;
    int32_t message;
    Ptr<EventListener> listener;
  };
  template <class Match>
  void eraseIf(Match match);

  Mutex lock;
  list<Entry> active;
};

// The one registry, made on first use.
ThreadMessageRegistry& getThreadMessageRegistry();
