// Where a Window hands the events of its messages: WM_DESTROY, WM_SETFOCUS, WM_KILLFOCUS
// and the WM_COMMAND, WM_NOTIFY and WM_DRAWITEM that controls send to their parents. The
// window event registry installs itself here when it is first reached, also through a
// window's getDestroyEvent and the like; another sink may replace it (tests do).
#pragma once
#include <cstdint>

class IWindow;
class Dependee;

class IWindowEventSink {
public:
  virtual ~IWindowEventSink() {}
  // Tells the subscribers of (window, message, code); answers the result a listener set
  // (0 when none did).
  virtual int32_t fire(IWindow* window, uint32_t message, int32_t code, uint64_t wordParam, uint64_t pointerParam) = 0;
  // Forgets every subscription of the window.
  virtual void removeWindow(IWindow* window) = 0;
  // The event source of (window, message, code), made on first use.
  virtual Dependee* getEvent(IWindow* window, uint32_t message, int32_t code) = 0;
};

// Installs the sink (null removes it) and answers the previous one.
IWindowEventSink* setWindowEventSink(IWindowEventSink* sink);
IWindowEventSink* getWindowEventSink();
