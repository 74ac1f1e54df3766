/*
 * Moves bytes between a system handle and small arrays inside the buffer objects, translating line
 * ends in text mode. Reads go from underflow or xsgetn through readSome to the handle; writes
 * gather in the put area and leave through flushStep and writeOut. The streams open and close the
 * handle, while the buffers only borrow it. So closing has a fixed order: flush, close the handle,
 * then detach the buffer, which outlives it until the stream is destroyed or reopened.
 */
#include "base/fstream.h"
#include <cstring>

// ---- input ----

fdinbuf::fdinbuf(SysHandle handle, bool t) : fd(handle), text(t), ended(false), pending(-1) {}

uint32_t fdinbuf::readSome(char* buffer, uint32_t n) {
  if (text) return readText(buffer, n);
  int64_t r = sysRead(fd, buffer, n);
  // A read error and the end of the file both come back as 0, so callers cannot tell them apart.
  return r > 0 ? (uint32_t)r : 0;
}

// Text mode: "\r\n" becomes "\n" and Ctrl-Z ends the input. A '\r' at the end of a read
// looks one byte ahead; a byte that is not '\n' is kept for the next read.
uint32_t fdinbuf::readText(char* buffer, uint32_t n) {
  while (!ended && n) {
    uint32_t raw = 0;
    if (pending != -1) {
      buffer[raw++] = (char)pending;
      pending = -1;
    }
    // With n == 1 a pending byte already fills the buffer, and no read is made.
    if (raw < n) {
      int64_t r = sysRead(fd, buffer + raw, n - raw);
      if (r > 0) raw += (uint32_t)r;
    }
    if (raw == 0) return 0;
    uint32_t out = 0;
    for (uint32_t i = 0; i < raw; ++i) {
      char c = buffer[i];
      if (c == 0x1A) {
        ended = true;
        break;
      }
      if (c == '\r') {
        if (i + 1 < raw) {
          if (buffer[i + 1] == '\n') {
            c = '\n';
            ++i;
          }
        } else {
          char next;
          // Example: a read ends in "a\r". If the next byte is '\n' the result is "a\n"; if it is
          // 'b' the result is "a\r" and 'b' waits in pending.
          if (sysRead(fd, &next, 1) == 1) {
            if (next == '\n')
              c = '\n';
            else
              pending = (unsigned char)next;
          }
        }
      }
      buffer[out++] = c;
    }
    // Nothing is left over only when Ctrl-Z was the first byte; ended then stops the loop.
    if (out) return out;
  }
  return 0;
}

int fdinbuf::underflow() {
  if (gnext < gend) return (unsigned char)*gnext;
  // The last byte of the old get area moves to area[0], so one byte can still be put back after
  // the refill.
  bool keep = gbegin && gend > gbegin;
  if (keep) area[0] = gend[-1];
  uint32_t n = readSome(area + 1, SIZE);
  if (n == 0) return -1;
  setg(keep ? area : area + 1, area + 1, area + 1 + n);
  return (unsigned char)area[1];
}

uint32_t fdinbuf::xsgetn(char* buffer, uint32_t n) {
  // Short reads use the get area. Longer ones first drain it and then read straight into the
  // caller's memory: for 300 bytes with 40 buffered, 40 are copied and up to 260 read directly.
  if (n < 128) return streambuf::xsgetn(buffer, n);
  uint32_t done = 0;
  if (gnext < gend) {
    uint32_t avail = (uint32_t)(gend - gnext);
    done = avail < n ? avail : n;
    memcpy(buffer, gnext, done);
    gnext += done;
  }
  while (done < n) {
    uint32_t r = readSome(buffer + done, n - done);
    if (r == 0) break;
    done += r;
  }
  if (gnext >= gend) {
    if (done) {
      // The direct reads bypassed the area, so the last delivered byte is stored here for put-back
      // and the get area is left empty.
      area[0] = buffer[done - 1];
      setg(area, area + 1, area + 1);
    } else {
      setg(area + 1, area + 1, area + 1);
    }
  }
  return done;
}

streamoff fdinbuf::seekoff(streamoff offset, unsigned int direction, unsigned int mode) {
  int64_t off = offset;
  // The handle is ahead of the reader by the unread and pending bytes. In binary mode, with 240
  // bytes read and 100 consumed, a relative seek by 0 moves the handle by -140.
  if (direction == ios::cur) off -= (gnext < gend ? (int64_t)(gend - gnext) : 0) + (pending != -1 ? 1 : 0);
  int64_t r = sysSeek(fd, off, (int)direction);
  if (r < 0 || r > INT32_MAX) return -1;
  // Empties the get area, so the next read starts at the new position. Clearing ended lets text
  // before a Ctrl-Z be read again.
  setg(area + 1, area + 1, area + 1);
  pending = -1;
  ended = false;
  return (streamoff)r;
}

streamoff fdinbuf::seekpos(streamoff position, unsigned int mode) { return seekoff(position, ios::beg, mode); }

// ---- output ----

fdoutbuf::fdoutbuf(SysHandle handle, bool t) : fd(handle), text(t) { setp(area, area + SIZE - 1); }

fdoutbuf::~fdoutbuf() { sync(); }

// Writes n bytes to the handle, in text mode with "\n" as "\r\n"; returns how many of the
// n bytes went out completely.
uint32_t fdoutbuf::writeOut(const char* data, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    const char* chunk = data + done;
    uint32_t count = n - done;
    char translated[512];
    if (text) {
      uint32_t in = 0, out = 0;
      // Each round needs room for two bytes, since a '\n' expands to a pair. A chunk of newlines
      // alone therefore takes 256 source bytes.
      while (in < count && out + 2 <= sizeof translated) {
        if (chunk[in] == '\n') translated[out++] = '\r';
        translated[out++] = chunk[in++];
      }
      count = in;
      uint32_t written = 0;
      while (written < out) {
        int64_t w = sysWrite(fd, translated + written, out - written);
        if (w <= 0) {
          // Count the source bytes whose translation went out completely.
          uint32_t src = 0, pos = 0;
          while (src < count) {
            uint32_t len = chunk[src] == '\n' ? 2 : 1;
            if (pos + len > written) break;
            pos += len;
            ++src;
          }
          return done + src;
        }
        written += (uint32_t)w;
      }
      done += count;
    } else {
      int64_t w = sysWrite(fd, chunk, count);
      if (w <= 0) return done;
      done += (uint32_t)w;
    }
  }
  return done;
}

// Writes the put area; on a short write the bytes not written stay and the step fails.
bool fdoutbuf::flushStep() {
  uint32_t n = (uint32_t)(pnext - pbegin);
  if (n == 0) return true;
  uint32_t w = writeOut(pbegin, n);
  if (w == n) {
    pnext = pbegin;
    return true;
  }
  // The ranges may overlap, hence memmove. If 100 of 255 bytes went out, the other 155 move to the
  // front and stay first in line.
  memmove(pbegin, pbegin + w, n - w);
  pnext = pbegin + (n - w);
  return false;
}

int fdoutbuf::sync() { return flushStep() ? 0 : -1; }

int fdoutbuf::overflow(int c) {
  if (c == -1) return flushStep() ? 0 : -1;
  if (pnext >= area + SIZE) return -1;  // a failed flush left the area full
  *pnext++ = (char)c;                    // the last byte of the area takes it
  // The cast returns byte 0xFF as 255, distinct from the failure value -1.
  if (flushStep()) return (unsigned char)c;
  --pnext;  // c is the last byte of the area, so it was not written: take it back
  return -1;
}

uint32_t fdoutbuf::xsputn(const char* data, uint32_t n) {
  if (n < 128) return streambuf::xsputn(data, n);
  // Earlier bytes must reach the handle before this block, or the output would be out of order.
  if (!flushStep()) return 0;
  return writeOut(data, n);
}

streamoff fdoutbuf::seekoff(streamoff offset, unsigned int direction, unsigned int mode) {
  // Buffered bytes belong at the old position, so they go out before the move. The handle then
  // stands at the logical position and ios::cur needs no correction.
  if (!flushStep()) return -1;
  int64_t r = sysSeek(fd, offset, (int)direction);
  return r < 0 || r > INT32_MAX ? -1 : (streamoff)r;
}

streamoff fdoutbuf::seekpos(streamoff position, unsigned int mode) { return seekoff(position, ios::beg, mode); }

// ---- streams ----

ifstream::ifstream(const char* path, unsigned int mode) : istream(), fd(SYS_NO_HANDLE), buf(nullptr) {
  fd = sysOpenFile(path, SYS_OPEN_READ);
  if (fd == SYS_NO_HANDLE) {
    setstate(badbit);
    return;
  }
  buf = new fdinbuf(fd, !(mode & ios::binary));
  init(buf);
}

ifstream::ifstream(ifstream&& other) : ios(static_cast<ios&&>(other)), istream(), fd(other.fd), buf(other.buf) {
  // The buffer is on the heap, so its address survives the move. Emptying both members keeps the
  // source's destructor from closing or deleting what now belongs here.
  other.fd = SYS_NO_HANDLE;
  other.buf = nullptr;
}

ifstream::~ifstream() {
  close();
  delete buf;
}

void ifstream::close() {
  if (fd == SYS_NO_HANDLE) return;
  sysCloseFile(fd);
  fd = SYS_NO_HANDLE;
  if (buf) buf->detach();
}

ofstream::ofstream() : ostream(), fd(SYS_NO_HANDLE), buf(nullptr) {}

ofstream::ofstream(const char* path, unsigned int mode) : ostream(), fd(SYS_NO_HANDLE), buf(nullptr) { open(path, mode); }

ofstream::ofstream(ofstream&& other) : ios(static_cast<ios&&>(other)), ostream(), fd(other.fd), buf(other.buf) {
  other.fd = SYS_NO_HANDLE;
  other.buf = nullptr;
}

ofstream::~ofstream() {
  close();
  delete buf;
}

void ofstream::open(const char* path, unsigned int mode) {
  if (is_open()) close();
  fd = sysOpenFile(path, (mode & ios::app) ? SYS_OPEN_APPEND : SYS_OPEN_TRUNCATE);
  if (fd == SYS_NO_HANDLE) {
    setstate(badbit);
    return;
  }
  fdoutbuf* old = buf;
  buf = new fdoutbuf(fd, !(mode & ios::binary));
  init(buf);
  // Deleted only after init has installed the new buffer, so the stream never points at a freed
  // one.
  delete old;
}

void ofstream::close() {
  if (fd == SYS_NO_HANDLE) return;
  // Must precede the close, while the buffer still has a usable handle.
  flush();
  if (!sysCloseFile(fd)) setstate(badbit);
  fd = SYS_NO_HANDLE;
  if (buf) buf->detach();
}
