// The product's timer backend: one Win32 timer (id 0) on a hidden window of the manager's
// own, whose WM_TIMER goes to TimerManager::onTimer.
#include "base/member_listener.h"
#include "base/message_window.h"
#include "base/timer.h"
#include <windows.h>

namespace {
class WindowTimerBackend : public TimerBackend {
public:
  WindowTimerBackend(MessageWindow* w, uint32_t (*t)()) : window(w), ticks(t) {}
  ~WindowTimerBackend() override {
    if (HWND h = handle()) KillTimer(h, 0);
  }
  uint32_t now() override { return ticks ? ticks() : GetTickCount(); }
  bool arm(uint32_t ms) override {
    HWND h = handle();
    return h && SetTimer(h, 0, ms, nullptr) != 0;
  }
  void disarm() override {
    if (HWND h = handle()) KillTimer(h, 0);
  }

private:
  HWND handle() const { return window ? static_cast<HWND>(window->getWindow()) : nullptr; }
  Ptr<MessageWindow> window;
  uint32_t (*ticks)();
};
}  // namespace

TimerManager* createTimerManager(uint32_t (*ticks)()) {
  TimerManager* m = new TimerManager;
  MessageWindow* w = createHiddenWindow(makeMemberListener(m, &TimerManager::onTimer), WM_TIMER);
  m->setBackend(new WindowTimerBackend(w, ticks));
  return m;
}
