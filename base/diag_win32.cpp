// Win32 side of the diagnostics: tick count, error texts, backtrace, the assertion's
// exception.
#include "base/diag.h"
#include "base/diag_sys.h"
#include "base/widestring.h"
#include <winsock2.h>  // before windows.h, which would bring the old winsock.h
#include <windows.h>
#include <cstdlib>

uint32_t sysTickCount() { return GetTickCount(); }

uint32_t sysLastError() { return GetLastError(); }

uint32_t sysLastSocketError() { return (uint32_t)WSAGetLastError(); }

uint32_t sysCurrentThreadId() { return GetCurrentThreadId(); }

string sysErrorMessage(uint32_t code) {
  WCHAR buffer[1024];
  buffer[0] = 0;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer, 1024,
                           nullptr);
  if (n == 0) return string();
  return utf16ToUtf8(reinterpret_cast<const wchar16*>(buffer), (int)n);
}

void sysRaiseAssertion() {
  // The same exception as a write through a null pointer: a write (1) at address 0.
  ULONG_PTR info[2] = {1, 0};
  RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 2, info);
  abort();
}

typedef USHORT(WINAPI* CaptureFn)(ULONG, ULONG, PVOID*, PULONG);

vector<uintptr_t> captureBacktrace(uint32_t n) {
  vector<uintptr_t> result;
  static HMODULE kernel = LoadLibraryW(L"kernel32.dll");
  if (!kernel || n == 0) return result;
  CaptureFn capture = reinterpret_cast<CaptureFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "RtlCaptureStackBackTrace")));
  if (!capture) return result;
  if (n > 0xFFFF) n = 0xFFFF;
  vector<void*> frames(n);
  USHORT got = capture(0, n, frames.data(), nullptr);
  result.resize(got);
  for (USHORT i = 0; i < got; ++i) result[i] = reinterpret_cast<uintptr_t>(frames[i]);
  return result;
}
