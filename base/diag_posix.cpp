// POSIX side of the diagnostics, for native builds of the pure code.
#include "base/diag.h"
#include "base/diag_sys.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

uint32_t sysTickCount() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)((uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000);
}

uint32_t sysLastError() { return (uint32_t)errno; }

uint32_t sysLastSocketError() { return (uint32_t)errno; }

uint32_t sysCurrentThreadId() { return (uint32_t)syscall(SYS_gettid); }

string sysErrorMessage(uint32_t code) {
  // The UTF conversions of the POSIX seam report invalid text with the Win32 code (no errno
  // is that large); it keeps the system's message for it.
  if (code == 1113) return string("No mapping for the Unicode character exists in the target multi-byte code page.");
  // Only the codes the C library knows have a message; others give the empty text.
  char buffer[256];
  const char* text = strerror_r((int)code, buffer, sizeof buffer);
  if (!text || strncmp(text, "Unknown error", 13) == 0) return string();
  return string(text);
}

void sysRaiseAssertion() { abort(); }

__attribute__((noinline)) vector<uintptr_t> captureBacktrace(uint32_t n) {
  vector<uintptr_t> result;
  if (n == 0) return result;
  vector<void*> frames(n);
  int got = backtrace(frames.data(), (int)n);
  if (got < 0) got = 0;
  result.resize((uint32_t)got);
  for (int i = 0; i < got; ++i) result[(uint32_t)i] = reinterpret_cast<uintptr_t>(frames[(uint32_t)i]);
  return result;
}
