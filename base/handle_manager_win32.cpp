// The GUI thread's wait loop.
#include "base/handle_manager.h"
#include "base/diag.h"
#include "base/event_records.h"
#include "base/ostream.h"
#include "base/thread_messages.h"

HandleManager::GetMessageFn HandleManager::getMessage = &GetMessageW;

HandleManager::HandleManager() : dirty(false) {}

HandleManager::~HandleManager() {}

void HandleManager::addHook(const Hook& hook) { hooks.push_back(hook); }

// The call is only queued and the wait is not woken, so it runs once a message, a handle or an
// asynchronous procedure call ends that wait.
void HandleManager::post(DeferredCall call, int32_t a, int32_t b, void* data) {
  deferred.push_back(Deferred{call, a, b, data});
}

void HandleManager::add(HANDLE handle, EventListener* listener) {
  // Changes go to the new lists, never to the pair that runOnce is waiting on, so a wait result
  // still indexes the right handle and listener when a hook or listener adds or removes entries.
  newHandles.push_back(handle);
  newListeners.push_back(Ptr<EventListener>(listener));
  dirty = true;
  // MsgWaitForMultipleObjectsEx waits on at most MAXIMUM_WAIT_OBJECTS - 1 handles.
  ZELK_ASSERT(newHandles.size() < MAXIMUM_WAIT_OBJECTS);
}

void HandleManager::remove(EventListener* listener) {
  // Erasing moves the next entry into place i, so i advances only past entries that stay. A
  // listener registered for several handles loses them all.
  for (uint32_t i = 0; i < newListeners.size();) {
    if (newListeners[i].get() == listener) {
      newHandles.erase(newHandles.begin() + i);
      newListeners.erase(newListeners.begin() + i);
    } else {
      ++i;
    }
  }
  dirty = true;
}

void HandleManager::remove(HANDLE handle) {
  for (uint32_t i = 0; i < newHandles.size();) {
    if (newHandles[i] == handle) {
      newHandles.erase(newHandles.begin() + i);
      newListeners.erase(newListeners.begin() + i);
    } else {
      ++i;
    }
  }
  dirty = true;
}

int32_t HandleManager::runOnce() {
  DWORD count = handles.size();
  // MWMO_INPUTAVAILABLE makes the wait return for messages already seen but still queued. As an
  // iteration takes at most one, the rest could otherwise sit there until new input came.
  DWORD r = MsgWaitForMultipleObjectsEx(count, count ? handles.data() : nullptr, INFINITE, QS_ALLINPUT,
                                        MWMO_ALERTABLE | MWMO_INPUTAVAILABLE);
  if (!deferred.empty()) {
    // Calls posted by these calls wait for the next iteration.
    list<Deferred> due;
    due.swap(deferred);
    for (const Deferred& d : due) d.call(d.a, d.b, d.data);
  }
  // With two handles, results 0 and 1 name a handle and 2 means window input. WAIT_FAILED is above
  // all of these and reaches the last branch.
  if (r == WAIT_OBJECT_0 + count) {
    MSG msg;
    BOOL got = getMessage(&msg, nullptr, 0, 0);
    if (got == 0) return (int32_t)(uint32_t)msg.wParam;
    if (got == -1) {
      // An invalid call, not a message: nothing to hand on.
      string e;
      cout << "GetMessageW: " << lastErrorText(e, 0) << endl;
    } else {
      // The registry does not consume the message: hooks and DispatchMessageW still get their
      // turn.
      if (msg.message >= ThreadMessageRegistry::FIRST && msg.message <= ThreadMessageRegistry::LAST)
        getThreadMessageRegistry().dispatch(msg.message, (uint32_t)msg.wParam, (uint32_t)msg.lParam);
      bool consumed = false;
      for (uint32_t i = 0; i < hooks.size() && !consumed; ++i) consumed = hooks[i](&msg);
      if (!consumed) DispatchMessageW(&msg);
    }
  } else if (r == WAIT_IO_COMPLETION) {
    // An asynchronous procedure call ran during the wait.
  } else if (r < WAIT_OBJECT_0 + count) {
    HandleEvent event(handles[r - WAIT_OBJECT_0]);
    // The counted copy keeps the listener alive through onEvent, even if a nested runOnce replaces
    // the lists meanwhile.
    Ptr<EventListener> listener = listeners[r - WAIT_OBJECT_0];
    if (listener) listener->onEvent(&event);
  } else {
    cout << "MsgWaitForMultipleObjectsEx unexpected return: " << (unsigned int)r << endl;
  }
  // Both lists are replaced together so their indexes keep matching. This also drops the loop's
  // reference to removed listeners, which may be the last one.
  if (dirty) {
    handles = newHandles;
    listeners = newListeners;
    dirty = false;
  }
  return -1;
}

HandleManager& getHandleManager() {
  static HandleManager manager;
  return manager;
}
