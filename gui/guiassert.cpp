/*
 * Turns a failed assertion into one line of text, cut at 1023 characters, logs it and then hands
 * it to sysAbort.
 */
#include "gui/guiassert.h"
#include "base/log.h"
#include "base/sys.h"
#include <cstdio>

#ifndef ZELK_VERSION
#define ZELK_VERSION "0.1"
#endif

void guiAssertFailed(const char* expression, const char* function, const char* file, int line) {
  char text[1024];
  snprintf(text, sizeof text, "BUG in zelk version %s: ASSERT %s failed in %s at %s:%d", ZELK_VERSION, expression,
           function, file, line);
  logLine(text);
  sysAbort(text);
}
