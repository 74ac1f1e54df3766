// The process-wide state of the base library and its build and tear-down order.
#include "base/globals.h"
#include "base/event.h"
#include "base/message_window.h"
#include "base/timer.h"
#include <cstdio>
#include <cstring>

BaseGlobals* base = nullptr;

void (*BaseGlobals::typeRegistryCleanup)(BaseGlobals& globals) = nullptr;

BaseGlobals::BaseGlobals() : timerManager(nullptr), traceDepth(0), mainStackMarker(nullptr), mainThreadId(0) {
  nameBuffer[0] = 0;
  base = this;
  timerManager = createTimerManager();
  createMessageWindow();
}

BaseGlobals::~BaseGlobals() {
  messageWindow = nullptr;
  delete timerManager;
  timerManager = nullptr;
  if (typeRegistryCleanup) typeRegistryCleanup(*this);
  if (base == this) base = nullptr;
}

const char* nameNumber(const char* name, uint32_t n) {
  char* buffer = base->nameBuffer;
  // "-", at most ten digits and the NUL always fit: the name gives way.
  const size_t room = BaseGlobals::NAME_BUFFER_SIZE - 12;
  size_t length = strnlen(name ? name : "", room);
  memcpy(buffer, name ? name : "", length);
  snprintf(buffer + length, BaseGlobals::NAME_BUFFER_SIZE - length, "-%u", n);
  return buffer;
}
