// Native side of hidden message windows: the object without a window, so that the
// dispatch and the number pool run in native tests.
#include "base/message_window.h"

MessageWindow* createHiddenWindow(EventListener* fixedHandler, uint32_t fixedMessage) {
  return new MessageWindow(nullptr, fixedHandler, fixedMessage);
}

void destroyHiddenWindow(void*) {}
