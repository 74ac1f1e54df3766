// A small recursive lock for short sections that threads share (the console output). The
// product uses a CRITICAL_SECTION (syslock_win32.cpp), native builds a pthread mutex
// (syslock_posix.cpp). The thread that holds it may take it again.
#pragma once
#include <cstdint>

class SysLock {
public:
  SysLock();
  ~SysLock();
  SysLock(const SysLock&) = delete;
  SysLock& operator=(const SysLock&) = delete;
  void lock();
  void unlock();

private:
  alignas(16) unsigned char storage[64];
};

// Holds a lock for the lifetime of the guard.
class SysLockGuard {
public:
  explicit SysLockGuard(SysLock& l) : lk(l) { lk.lock(); }
  ~SysLockGuard() { lk.unlock(); }
  SysLockGuard(const SysLockGuard&) = delete;
  SysLockGuard& operator=(const SysLockGuard&) = delete;

private:
  SysLock& lk;
};
