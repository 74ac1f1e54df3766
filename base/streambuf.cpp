/*
 * Moves bytes between callers and the get and put areas, falling back on the virtual underflow,
 * uflow, overflow and pbackfail when an area cannot serve the request by itself.
 */
#include "base/streambuf.h"
#include <cstring>

streamoff streambuf::seekoff(streamoff offset, unsigned int direction, unsigned int mode) {
  if (offset != 0 || direction != ios::cur) return -1;
  if (mode == ios::in) return (streamoff)(gnext - gbegin);
  return (streamoff)(pnext - pbegin);
}

int streambuf::uflow() {
  // underflow leaves its byte unread, so the byte is taken from the get area here; an underflow
  // that sets up no get area still ends in -1.
  if (underflow() == -1) return -1;
  return gnext < gend ? (unsigned char)*gnext++ : -1;
}

int streambuf::sungetc() {
  if (gbegin < gnext) return (unsigned char)*--gnext;
  return pbackfail(-1);
}

int streambuf::sputbackc(char c) {
  if (gbegin < gnext && gnext[-1] == c) return (unsigned char)*--gnext;
  return pbackfail((unsigned char)c);
}

uint32_t streambuf::xsgetn(char* buffer, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    if (gnext >= gend) {
      // uflow refills the area and takes one byte; the copy below then takes what it needs of the
      // rest in one piece.
      int c = uflow();
      if (c == -1) return done;
      buffer[done++] = (char)c;
    }
    uint32_t avail = gnext < gend ? (uint32_t)(gend - gnext) : 0;
    uint32_t k = n - done < avail ? n - done : avail;
    if (k) {
      memcpy(buffer + done, gnext, k);
      gnext += k;
      done += k;
    }
  }
  return done;
}

uint32_t streambuf::xsputn(const char* data, uint32_t n) {
  uint32_t done = 0;
  while (done < n) {
    if (pnext >= pend) {
      if (overflow((unsigned char)data[done]) == -1) return done;
      ++done;
    }
    uint32_t room = pnext < pend ? (uint32_t)(pend - pnext) : 0;
    uint32_t k = n - done < room ? n - done : room;
    if (k) {
      memcpy(pnext, data + done, k);
      pnext += k;
      done += k;
    }
  }
  return done;
}
