// POSIX side of the recursive lock.
#include "base/syslock.h"
#include "base/memory.h"
#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= 64, "the lock's storage holds a pthread mutex");

// The mutex lives inside the lock's raw bytes, so the header needs no pthread types.
static pthread_mutex_t* mutexOf(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }

SysLock::SysLock() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Without the recursive type, a thread taking the lock again could block on itself. Every lock
  // still needs its own unlock.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (pthread_mutex_init(mutexOf(storage), &attr) != 0) abortWith("SysLock: pthread_mutex_init failed");
  pthread_mutexattr_destroy(&attr);
}

SysLock::~SysLock() { pthread_mutex_destroy(mutexOf(storage)); }

void SysLock::lock() { pthread_mutex_lock(mutexOf(storage)); }

void SysLock::unlock() { pthread_mutex_unlock(mutexOf(storage)); }
