// Threads and locks. The client is single-threaded except for the worker threads of the
// common dialogs:
//
//   Ptr<Thread> worker = new Thread([](uint32_t creator) -> int32_t {
//     ... long work ...
//     PostThreadMessageW(creator, WM_APP + 200, request, ok);   // back to the GUI thread
//     return 0;
//   });
//   worker = nullptr;     // joins: waits until the body has returned
//
// Mutex is a non-recursive lock over a semaphore (a thread that locks a Mutex it holds
// waits for ever; any thread may unlock it). Worker threads log through syncLog, which
// takes cout's own buffer lock around each insertion, the same lock every cout writer
// holds, so lines of two threads never tear inside the buffer.
#pragma once
#include "base/consolebuf.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/ostream.h"
#include "base/string.h"
#include <cstdint>

class Mutex {
public:
  // Creates the semaphore (count 1, maximum 1); a failure is logged and leaves no handle.
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Waits for the lock; a failed wait is logged and returns without it.
  void lock();
  // Takes the lock when it is free, else returns false at once.
  bool tryLock();
  // Gives the lock back; a failure is logged and is fatal.
  void unlock();

private:
  void* handle;
};

// Holds a Mutex for the lifetime of the guard.
class MutexGuard {
public:
  explicit MutexGuard(Mutex& m) : mutex(m) { mutex.lock(); }
  ~MutexGuard() { mutex.unlock(); }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

private:
  Mutex& mutex;
};

// The id of the calling thread.
uint32_t currentThreadId();

// Runs a body on a new system thread; destroying the object joins the thread. The body
// receives the id of the thread that made the Thread and returns the thread's exit code.
class Thread : public IBase {
public:
  typedef function<int32_t(uint32_t)> Body;
  explicit Thread(const Body& body);
  ~Thread() override;

  // The system handle (null when creation failed) and the thread's id.
  void* getHandle() const { return handle; }
  uint32_t getId() const { return threadId; }

private:
  void* handle;
  uint32_t threadId;
};

// What the system side hands to the start routine, owned by the new thread.
struct ThreadStartBlock {
  Thread::Body body;
  uint32_t creatorId;
};
// The start routine's work on the new thread: enters the thread in the thread map, runs
// the body, frees the block, erases the thread from the map; returns the body's result.
int32_t runThreadStart(ThreadStartBlock* block);

// The console stream that threads may write to: each insertion holds the lock of cout's
// buffer (the one lock that every writer of cout takes).
class SyncStream {
public:
  // target: the stream written to; buffer: the console buffer whose lock guards it.
  SyncStream(ostream* target, consolebuf* buffer);
  ostream* getTarget() const { return target; }
  void lock();
  void unlock();

private:
  ostream* target;
  consolebuf* buffer;
};

extern SyncStream syncLog;

SyncStream& operator<<(SyncStream& s, const char* text);
SyncStream& operator<<(SyncStream& s, const string& text);
SyncStream& operator<<(SyncStream& s, strview text);
SyncStream& operator<<(SyncStream& s, int32_t n);
SyncStream& operator<<(SyncStream& s, uint32_t n);
SyncStream& operator<<(SyncStream& s, ostream& (*manipulator)(ostream&));
