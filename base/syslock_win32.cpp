// Win32 side of the recursive lock: a critical section.
#include "base/syslock.h"
#include <windows.h>

static_assert(sizeof(CRITICAL_SECTION) <= 64, "the lock's storage holds a critical section");

// The section is built in place in the raw storage, which keeps windows.h out of the header.
static CRITICAL_SECTION* sectionOf(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }

SysLock::SysLock() { InitializeCriticalSection(sectionOf(storage)); }

SysLock::~SysLock() { DeleteCriticalSection(sectionOf(storage)); }

// A critical section is recursive by itself; it becomes free once each enter has had its leave.
void SysLock::lock() { EnterCriticalSection(sectionOf(storage)); }

void SysLock::unlock() { LeaveCriticalSection(sectionOf(storage)); }
