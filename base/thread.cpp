// The portable part of threads: the start routine's bookkeeping in the thread map, and the
// console stream that threads share.
#include "base/thread.h"
#include "base/diag_sys.h"
#include "base/globals.h"

uint32_t currentThreadId() { return sysCurrentThreadId(); }

int32_t runThreadStart(ThreadStartBlock* block) {
  // A marker near the top of this thread's stack, for the crash report.
  volatile int marker = 0;
  uint32_t id = currentThreadId();
  if (BaseGlobals* g = base) {
    g->threadLock.lock();
    g->threadMap[id] = (void*)&marker;
    g->threadLock.unlock();
  }
  int32_t result = block->body(block->creatorId);
  delete block;
  if (BaseGlobals* g = base) {
    g->threadLock.lock();
    g->threadMap.erase(id);
    g->threadLock.unlock();
  }
  return result;
}

SyncStream::SyncStream(ostream* t, consolebuf* b) : target(t), buffer(b) {}

void SyncStream::lock() {
  if (buffer) buffer->lock();
}

void SyncStream::unlock() {
  if (buffer) buffer->unlock();
}

// Worker threads write here; cout itself takes the same buffer lock inside, so the lock is
// taken again recursively by the insertion.
SyncStream syncLog(&cout, coutBuffer());

template <class T>
static SyncStream& insert(SyncStream& s, const T& value) {
  s.lock();
  if (ostream* o = s.getTarget()) *o << value;
  s.unlock();
  return s;
}

SyncStream& operator<<(SyncStream& s, const char* text) { return insert(s, text); }
SyncStream& operator<<(SyncStream& s, const string& text) { return insert(s, text); }
SyncStream& operator<<(SyncStream& s, strview text) { return insert(s, text); }
SyncStream& operator<<(SyncStream& s, int32_t n) { return insert(s, (int)n); }
SyncStream& operator<<(SyncStream& s, uint32_t n) { return insert(s, (unsigned int)n); }
SyncStream& operator<<(SyncStream& s, ostream& (*manipulator)(ostream&)) {
  s.lock();
  if (ostream* o = s.getTarget()) manipulator(*o);
  s.unlock();
  return s;
}
