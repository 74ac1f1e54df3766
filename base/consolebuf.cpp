#include "base/consolebuf.h"
#include "base/ostream.h"
#include <cstring>
#include <new>

// The put area that the base class sees stays empty: every byte reaches overflow or xsputn,
// which work on the private area under the lock. Bytes 0..254 take output; byte 255 takes
// the byte that overflows before the flush.
consolebuf::consolebuf(int stdHandleNumber) : used(0), out(sysStdHandle(stdHandleNumber)), writer(&sysWrite) {}

consolebuf::~consolebuf() { sync(); }

consolebuf::Writer consolebuf::setWriter(Writer w) {
  SysLockGuard g(guard);
  Writer old = writer;
  writer = w;
  return old;
}

// One write of the bytes held; on a short write the bytes not yet written stay for the
// next attempt and the step fails.
bool consolebuf::flushStep() {
  if (used == 0) return true;
  int64_t w = writer(out, area, used);
  if (w == (int64_t)used) {
    used = 0;
    return true;
  }
  if (w > 0) {
    memmove(area, area + w, used - (uint32_t)w);
    used -= (uint32_t)w;
  }
  return false;
}

int consolebuf::sync() {
  SysLockGuard g(guard);
  return flushStep() ? 0 : -1;
}

int consolebuf::overflow(int c) {
  SysLockGuard g(guard);
  if (c == -1) return flushStep() ? 0 : -1;
  if (used < SIZE - 1) {
    area[used++] = (char)c;
    return (unsigned char)c;
  }
  if (used >= SIZE) return -1;  // a failed flush left the area full
  area[used++] = (char)c;
  if (flushStep()) return (unsigned char)c;
  --used;  // c is the last byte held, so it was not written: take it back
  return -1;
}

uint32_t consolebuf::xsputn(const char* data, uint32_t n) {
  SysLockGuard g(guard);
  uint32_t done = 0;
  while (done < n) {
    if (used >= SIZE - 1) {
      if (overflow((unsigned char)data[done]) == -1) return done;
      ++done;
      continue;
    }
    uint32_t k = SIZE - 1 - used;
    if (k > n - done) k = n - done;
    memcpy(area + used, data + done, k);
    used += k;
    done += k;
  }
  return done;
}

streamoff consolebuf::seekoff(streamoff offset, unsigned int direction, unsigned int mode) {
  if (offset != 0 || direction != ios::cur) return -1;
  if (mode == ios::in) return 0;
  SysLockGuard g(guard);
  return (streamoff)used;
}

// The console buffers and streams are built before every ordinary static object of the
// program and are never destroyed, so any constructor or destructor may log. Output that
// no endl or flush sent is lost at exit.
alignas(consolebuf) static unsigned char coutStorage[sizeof(consolebuf)];
alignas(consolebuf) static unsigned char cerrStorage[sizeof(consolebuf)];

consolebuf* coutBuffer() { return reinterpret_cast<consolebuf*>(coutStorage); }
consolebuf* cerrBuffer() { return reinterpret_cast<consolebuf*>(cerrStorage); }

__attribute__((init_priority(110))) ostream cout(new (coutStorage) consolebuf(SYS_STDOUT));
__attribute__((init_priority(110))) ostream cerr(new (cerrStorage) consolebuf(SYS_STDERR));
