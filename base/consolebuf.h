// The buffer under cout and cerr: 255 bytes of output for a standard handle, written with
// one system write when full (together with the byte that overflowed, so 256 bytes) and at
// every flush. The buffer is shared by all threads: one recursive lock guards every access
// to it, and lock()/unlock() let a writer keep a whole line together.
#pragma once
#include "base/fileio.h"
#include "base/streambuf.h"
#include "base/syslock.h"

class consolebuf : public streambuf {
public:
  // The write function of the flush step: the count written, or -1.
  typedef int64_t (*Writer)(SysHandle handle, const void* data, uint32_t n);

  // Over the standard handle of the given number (SYS_STDOUT, SYS_STDERR).
  explicit consolebuf(int stdHandleNumber);
  ~consolebuf() override;

  int sync() override;
  int overflow(int c) override;
  uint32_t xsputn(const char* data, uint32_t n) override;
  streamoff seekoff(streamoff offset, unsigned int direction, unsigned int mode) override;

  void lock() { guard.lock(); }
  void unlock() { guard.unlock(); }
  // Replaces the write function (tests watch the writes this way); returns the old one.
  Writer setWriter(Writer w);
  SysHandle handle() const { return out; }

  static const uint32_t SIZE = 256;

private:
  bool flushStep();
  char area[SIZE];
  uint32_t used;
  SysHandle out;
  Writer writer;
  SysLock guard;
};

// The buffers of cout and cerr.
consolebuf* coutBuffer();
consolebuf* cerrBuffer();
