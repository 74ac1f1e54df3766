// The GUI thread's wait loop. One iteration waits until a window message, a signalled
// handle or an asynchronous procedure call is there, runs the deferred calls, takes at
// most one message, offers it to the hooks and dispatches it:
//
//   HandleManager& loop = getHandleManager();
//   loop.addHook([](MSG* m) { return handleKeyboardNavigation(m); });   // true: consumed
//   int32_t code;
//   while ((code = loop.runOnce()) == -1) {
//   }
//   return code;                                     // the wParam of WM_QUIT
//
// Messages WM_APP+200..WM_APP+300 also go to the ThreadMessageRegistry first. The loop
// never calls TranslateMessage (a hook does). Win32 only; GUI thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/list.h"
#include "base/vector.h"
#include <windows.h>

class HandleManager {
public:
  typedef function<bool(MSG*)> Hook;
  typedef void (*DeferredCall)(int32_t a, int32_t b, void* data);

  HandleManager();
  ~HandleManager();
  HandleManager(const HandleManager&) = delete;
  HandleManager& operator=(const HandleManager&) = delete;

  // One iteration: the wParam of WM_QUIT when the loop is to end, else -1.
  int32_t runOnce();
  // Hooks are asked in the order they were added; the first that returns true consumes
  // the message.
  void addHook(const Hook& hook);
  // Runs call(a, b, data) at the start of the next iteration, after its wait.
  void post(DeferredCall call, int32_t a, int32_t b, void* data);
  // Waits on the handle too; a signalled handle calls the listener's onEvent with a
  // HandleEvent. At most 63 handles. Changes take effect at the end of an iteration.
  void add(HANDLE handle, EventListener* listener);
  void remove(EventListener* listener);
  void remove(HANDLE handle);

  uint32_t handleCount() const { return handles.size(); }

  // The call that takes the message (GetMessageW); tests put a failing one in its place.
  typedef BOOL(WINAPI* GetMessageFn)(LPMSG, HWND, UINT, UINT);
  static GetMessageFn getMessage;

private:
  struct Deferred {
    DeferredCall call;
    int32_t a;
    int32_t b;
    void* data;
  };
  vector<HANDLE> handles;
  vector<Ptr<EventListener>> listeners;
  vector<HANDLE> newHandles;
  vector<Ptr<EventListener>> newListeners;
  vector<Hook> hooks;
  bool dirty;
  list<Deferred> deferred;
};

HandleManager& getHandleManager();
