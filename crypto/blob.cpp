#include "ucrypto/blob.h"
#include "base/log.h"
#include "base/memory.h"
#include <cstdio>
#include <cstring>

// memset reached through a pointer held in a data word: the compiler cannot prove the call
// has no effect and so cannot drop the wipe of a buffer that dies right after.
static void* (*volatile wipeFn)(void*, int, size_t) = memset;

void secureZero(void* p, size_t n) {
  if (n) wipeFn(p, 0, n);
}

bool constantTimeEqual(blobview a, blobview b) {
  if (a.size != b.size) return false;
  uint8_t diff = 0;
  for (uint32_t i = 0; i < a.size; ++i) diff |= (uint8_t)(a.data[i] ^ b.data[i]);
  return diff == 0;
}

void cryptoAssertFailed(const char* expression, const char* function, const char* source, int line) {
  // The line goes to the log and, as the abort message, to the system's error output.
  static char buf[512];
  snprintf(buf, sizeof buf, "ASSERT %s failed in %s at %s:%d", expression, function, source, line);
  logLine(buf);
  abortWith(buf);
}
