// Win32 side of threads and locks: a semaphore under Mutex, CreateThread under Thread.
#include "base/diag.h"
#include "base/thread.h"
#include <windows.h>

// Mutex wraps a semaphore with an initial and maximum count of 1, and Thread wraps a thread handle
// that its destructor waits on and then closes. The semaphore has no owning thread, so locking
// twice from one thread blocks. A Thread whose creation failed keeps a null handle, and its
// destructor returns at once.
Mutex::Mutex() : handle(nullptr) {
  handle = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  if (!handle) {
    string e;
    cout << "CreateSemaphore: " << lastErrorText(e, 0) << endl;
  }
}

Mutex::~Mutex() {
  if (handle) CloseHandle(handle);
}

void Mutex::lock() {
  if (WaitForSingleObject(handle, INFINITE) == WAIT_FAILED) {
    string e;
    cout << "Mutex::lock WaitForSingleObject: " << lastErrorText(e, 0) << endl;
  }
}

bool Mutex::tryLock() {
  // The zero timeout makes this a poll: a held semaphore gives WAIT_TIMEOUT, which returns false
  // without logging.
  DWORD r = WaitForSingleObject(handle, 0);
  if (r == WAIT_FAILED) {
    string e;
    cout << "Mutex::tryLock WaitForSingleObject: " << lastErrorText(e, 0) << endl;
    return false;
  }
  return r == WAIT_OBJECT_0;
}

void Mutex::unlock() {
  // Releasing a free semaphore would raise the count to 2, past the maximum, so the call fails and
  // the assertion reports it.
  if (!ReleaseSemaphore(handle, 1, nullptr)) {
    string e;
    cout << "Mutex::unlock ReleaseSemaphore: " << lastErrorText(e, 0) << endl;
    ZELK_ASSERT_TEXT(false, "0");
  }
}

static DWORD WINAPI threadStart(LPVOID parameter) {
  return (DWORD)runThreadStart(static_cast<ThreadStartBlock*>(parameter));
}

Thread::Thread(const Body& body) : handle(nullptr), threadId(0) {
  ThreadStartBlock* block = new ThreadStartBlock{body, GetCurrentThreadId()};
  DWORD id = 0;
  handle = CreateThread(nullptr, 4096, &threadStart, block, 0, &id);
  if (!handle) {
    // No thread started, so the block is still this constructor's to free.
    delete block;
    string e;
    lastErrorText(e, 0);
    syncLog << "CreateThread: " << e << endl;
    return;
  }
  threadId = id;
}

Thread::~Thread() {
  if (!handle) return;
  if (WaitForSingleObject(handle, INFINITE) == WAIT_FAILED) {
    string e;
    lastErrorText(e, 0);
    syncLog << "Thread::~Thread WaitForSingleObject: " << e << endl;
  }
  CloseHandle(handle);
}
