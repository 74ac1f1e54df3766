// Hidden message windows: a window of class "zelk_null" that turns the window messages it
// receives into events for listeners that need a window handle to be notified through
// (sockets with WSAAsyncSelect, name look-ups, the timer service, MCI playback, the
// clipboard viewer).
//
//   uint32_t msg = messageWindow->addListener(makeMemberListener(this, &Medium::onSelect));
//   if (msg == 0xFFFFFFFF) ... no window or no number free ...
//   WSAAsyncSelect(s, (HWND)messageWindow->getWindow(), msg, FD_READ | FD_CLOSE);
//   ...
//   messageWindow->removeListener(msg);          // the number returns to the pool
//
// Listeners receive an IMsgEvent {source = the window object, message, wordParam = wParam,
// pointerParam = lParam}. GUI thread only: a hidden window belongs to the thread that
// created it, so its listeners run in that thread's wait loop.
#pragma once
#include "base/allocator.h"
#include "base/event.h"
#include "base/event_records.h"
#include "base/map.h"
#include <cstdint>

class MessageWindow : public IBase {
public:
  static const uint32_t FIRST_MESSAGE = 0x8014;
  static const uint32_t LAST_MESSAGE = 0xBFFF;
  static const uint32_t NONE = 0xFFFFFFFFu;

  // Binds the listener (counted) to a free private message number of 0x8014..0xBFFF and
  // returns it; 0xFFFFFFFF (-1) when no number is free.
  virtual uint32_t addListener(EventListener* listener);
  // Binds the listener to a number the caller chose, replacing an earlier binding; the
  // pool is not consulted. Returns the number.
  virtual uint32_t setListener(uint32_t message, EventListener* listener);
  // Unbinds the number (releasing its listener) and returns it to the pool when it lies in
  // the pool's range and is taken there; -1 and unknown numbers do nothing.
  virtual void removeListener(uint32_t message);
  // The HWND of the hidden window (null natively and when creation failed).
  virtual void* getWindow();

  // Hands a message to the fixed handler, or to the listener bound to its number. True
  // when handled: a window with a fixed message handles only that message; the shared
  // window (no fixed message) handles every message that reaches it.
  bool dispatch(uint32_t message, uint64_t wParam, uint64_t lParam);

  uint32_t boundCount() const { return listeners.size(); }
  const Allocator& numbers() const { return ids; }

  // Use createHiddenWindow.
  MessageWindow(void* handle, EventListener* fixedHandler, uint32_t fixedMessage);
  ~MessageWindow() override;

private:
  IMsgEvent event;
  void* handle;
  Ptr<EventListener> fixedHandler;
  uint32_t fixedMessage;
  Allocator ids;
  map<uint32_t, Ptr<EventListener>> listeners;
};

// Registers the class "zelk_null" and creates a hidden window of it whose given message
// (every message with fixedMessage -1) goes to the fixed handler or the bound listeners.
// A failed CreateWindowExW writes "ERROR: createWindow failed error=" and the code to
// cout and gives null. Natively the object has no window.
MessageWindow* createHiddenWindow(EventListener* fixedHandler, uint32_t fixedMessage);

// The shared hidden window (no fixed handler); made while BaseGlobals is built, after
// the timer service, and released by its destructor.
extern Ptr<MessageWindow> messageWindow;
// Creates messageWindow when it does not exist yet.
void createMessageWindow();

// The system side: destroys the native window of an object going away (Win32 only).
void destroyHiddenWindow(void* handle);
