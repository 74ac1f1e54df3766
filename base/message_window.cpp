// The dispatch of hidden message windows: fixed handler, private message numbers from an
// id pool, and the shared window.
#include "base/message_window.h"

Ptr<MessageWindow> messageWindow;

MessageWindow::MessageWindow(void* h, EventListener* handler, uint32_t message)
    : handle(h), fixedHandler(handler), fixedMessage(message) {
  ids.init(FIRST_MESSAGE, LAST_MESSAGE);
}

MessageWindow::~MessageWindow() {
  // The handle is cleared before the window is destroyed; the null object of the native side skips
  // the call.
  void* h = handle;
  handle = nullptr;
  if (h) destroyHiddenWindow(h);
  listeners.clear();
}

uint32_t MessageWindow::addListener(EventListener* listener) {
  // Counts the listener for the length of the call, so that one made with count 0 is released when
  // no number is free.
  Ptr<EventListener> hold(listener);
  if (ids.getFreeCount() == 0) return NONE;
  uint32_t message = ids.alloc();
  listeners[message] = listener;
  return message;
}

uint32_t MessageWindow::setListener(uint32_t message, EventListener* listener) {
  Ptr<EventListener> hold(listener);
  listeners[message] = listener;
  return message;
}

void MessageWindow::removeListener(uint32_t message) {
  map<uint32_t, Ptr<EventListener>>::iterator it = listeners.find(message);
  if (it != listeners.end()) {
    Ptr<EventListener> dropped = it->value;  // released after the map is consistent
    listeners.erase(it);
  }
  // A number bound by setListener may lie outside the pool or never have been taken from it; only
  // numbers the pool has handed out go back.
  if (message >= FIRST_MESSAGE && message <= LAST_MESSAGE && ids.isAllocated(message)) ids.free(message);
}

void* MessageWindow::getWindow() { return handle; }

bool MessageWindow::dispatch(uint32_t message, uint64_t wParam, uint64_t lParam) {
  // False tells the window procedure to give the message its default handling.
  if (fixedMessage != NONE && message != fixedMessage) return false;
  Ptr<MessageWindow> self(this);  // a listener may drop the last outside reference
  event.message = message;
  event.code = 0;
  event.wordParam = wParam;
  event.pointerParam = lParam;
  event.result = 0;
  event.source = this;
  if (fixedHandler) {
    Ptr<EventListener> l = fixedHandler;
    l->onEvent(&event);
  } else if (Ptr<EventListener>* bound = listeners.get(message)) {
    // A counted copy, because the listener may unbind its own number inside onEvent and the map
    // would then drop its reference.
    Ptr<EventListener> l = *bound;
    l->onEvent(&event);
  }
  event.source = nullptr;
  return true;
}

void createMessageWindow() {
  // After a failed creation messageWindow stays null, so a later call tries again.
  if (!messageWindow) messageWindow = createHiddenWindow(nullptr, MessageWindow::NONE);
}
