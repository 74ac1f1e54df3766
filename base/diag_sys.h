// The system side of the diagnostics, threads and locks: Win32 in the product
// (diag_win32.cpp, thread_win32.cpp), POSIX in native builds (diag_posix.cpp,
// thread_posix.cpp).
#pragma once
#include "base/string.h"
#include <cstdint>

// Milliseconds since boot, 32 bits (GetTickCount; natively the monotonic clock).
uint32_t sysTickCount();
// The calling thread's last system error (GetLastError; natively errno).
uint32_t sysLastError();
// The calling thread's last Winsock error (WSAGetLastError; natively errno).
uint32_t sysLastSocketError();
// The system's message for an error code in UTF-8, as the system gives it; empty when it
// has none.
string sysErrorMessage(uint32_t code);
// The id of the calling thread.
uint32_t sysCurrentThreadId();
// Ends the process after a failed assertion: an explicit access-violation exception in the
// product (so the unhandled-exception filter sees the same crash as before), abort natively.
[[noreturn]] void sysRaiseAssertion();
