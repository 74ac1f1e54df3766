// The byte buffer under every stream: a get area and a put area of three pointers each,
// and the virtual operations that concrete buffers override to refill, drain, seek and
// sync. Byte results are 0..255; -1 means end of input or failure.
#pragma once
#include "base/ios.h"
#include <cstdint>

class streambuf {
public:
  streambuf() : gbegin(nullptr), gnext(nullptr), gend(nullptr), pbegin(nullptr), pnext(nullptr), pend(nullptr) {}
  virtual ~streambuf() {}
  streambuf(const streambuf&) = delete;
  streambuf& operator=(const streambuf&) = delete;

  // The virtual operations, with the behaviour of the base buffer.
  virtual streambuf* setbuf(char* buffer, uint32_t n) { return this; }
  // Answers only offset 0 from the current position: the get position for mode ios::in,
  // else the put position.
  virtual streamoff seekoff(streamoff offset, unsigned int direction, unsigned int mode);
  virtual streamoff seekpos(streamoff position, unsigned int mode) { return -1; }
  virtual int sync() { return 0; }
  virtual int32_t showmanyc() { return 0; }
  virtual uint32_t xsgetn(char* buffer, uint32_t n);
  virtual int underflow() { return -1; }
  virtual int uflow();
  virtual int pbackfail(int c) { return -1; }
  virtual uint32_t xsputn(const char* data, uint32_t n);
  virtual int overflow(int c) { return -1; }

  // Reading.
  int sgetc() { return gnext < gend ? (unsigned char)*gnext : underflow(); }
  int sbumpc() { return gnext < gend ? (unsigned char)*gnext++ : uflow(); }
  int snextc() { return sbumpc() == -1 ? -1 : sgetc(); }
  uint32_t sgetn(char* buffer, uint32_t n) { return xsgetn(buffer, n); }
  int sungetc();
  int sputbackc(char c);
  // Bytes left in the get area, else showmanyc.
  int32_t in_avail() { return gnext < gend ? (int32_t)(gend - gnext) : showmanyc(); }

  // Writing.
  int sputc(char c) {
    if (pnext < pend) {
      *pnext++ = c;
      return (unsigned char)c;
    }
    return overflow((unsigned char)c);
  }
  uint32_t sputn(const char* data, uint32_t n) { return xsputn(data, n); }

  // Advances the read position by n bytes of the get area.
  void gbump(int32_t n) { gnext += n; }

  char* eback() const { return gbegin; }
  char* gptr() const { return gnext; }
  char* egptr() const { return gend; }
  char* pbase() const { return pbegin; }
  char* pptr() const { return pnext; }
  char* epptr() const { return pend; }

protected:
  void setg(char* begin, char* next, char* end) {
    gbegin = begin;
    gnext = next;
    gend = end;
  }
  void setp(char* begin, char* end) {
    pbegin = pnext = begin;
    pend = end;
  }

  char* gbegin;
  char* gnext;
  char* gend;
  char* pbegin;
  char* pnext;
  char* pend;
};
