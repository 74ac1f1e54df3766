// The process-wide registry of window events: any object can subscribe to one message
// (and one notification code) of one Window. Window fires into it for WM_DESTROY,
// WM_SETFOCUS, WM_KILLFOCUS and for the WM_COMMAND, WM_NOTIFY and WM_DRAWITEM that a
// control sends to its parent:
//
//   Dependee* clicks = getWindowEventRegistry()->getEvent(button, WM_COMMAND, 0);
//   Ptr<IBase> sub = subscribe(clicks, makeMemberListener(this, &Dialog::onClick));
//   // Dialog::onClick(IMsgEvent* e): e->source is the button's Window, e->code the
//   // notification code, e->wordParam the control id; e->result is returned where the
//   // window says so.
//
// Message 0 with code 0 stands for every message of the window; code 0 for every code of
// the message. The window is only a key: the registry never calls it. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/map.h"
#include "gui/windowevents.h"
#include <cstdint>

class IWindow;

class WindowEventRegistry : public IBase, public IWindowEventSink {
public:
  struct Key {
    IWindow* window;
    uint32_t message;
    int32_t code;
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const {
      if (a.window != b.window) return (uintptr_t)a.window < (uintptr_t)b.window;
      if (a.message != b.message) return a.message < b.message;
      return a.code < b.code;
    }
  };

  WindowEventRegistry();
  ~WindowEventRegistry() override;

  // The source of (window, message, code), made empty and kept on first use; no reference
  // is added for the caller.
  Dependee* getEvent(IWindow* window, uint32_t message, int32_t code) override;
  // Fires the sources of (window, 0, 0), (window, message, 0) and, when code is not 0,
  // (window, message, code), each with the event; keys without a source are skipped.
  void fire(IWindow* window, uint32_t message, int32_t code, IMsgEvent* event);
  // The same with an event made here {source window, message, code, parameters}; answers
  // the result a listener set (0 when none did).
  int32_t fire(IWindow* window, uint32_t message, int32_t code, uint64_t wordParam, uint64_t pointerParam) override;
  // Forgets every source of the window (Window calls it at WM_DESTROY).
  void removeWindow(IWindow* window) override;

  uint32_t size() const { return sources.size(); }

private:
  void fireKey(const Key& key, IMsgEvent* event);
  map<Key, Ptr<Dependee>, KeyLess> sources;
};

// The one registry, made on first use; installed as the windows' event sink whenever no
// sink is installed at the call.
WindowEventRegistry* getWindowEventRegistry();
