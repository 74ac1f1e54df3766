// File streams: buffers over a file handle (a Win32 handle in the product, a descriptor in
// native builds) and the input and output file streams that open a path and own one.
// Without ios::binary a file is in text mode: "\n" is written as "\r\n", and on reading
// "\r\n" becomes "\n" and a Ctrl-Z byte ends the input.
//
//   ofstream f(path, ios::binary);          // created or truncated; ios::app appends
//   f << "a line" << endl;
//   f.close();
//   if (f.bad()) ...                          // open, write or close failed
#pragma once
#include "base/fileio.h"
#include "base/istream.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "base/string.h"

// Reads through a 240-byte buffer with one put-back byte before it. The handle is not
// owned.
class fdinbuf : public streambuf {
public:
  fdinbuf(SysHandle handle, bool text);
  int underflow() override;
  uint32_t xsgetn(char* buffer, uint32_t n) override;
  streamoff seekoff(streamoff offset, unsigned int direction, unsigned int mode) override;
  streamoff seekpos(streamoff position, unsigned int mode) override;
  // Forgets the handle (after it was closed); later reads find the end.
  void detach() { fd = SYS_NO_HANDLE; }

  static const uint32_t SIZE = 240;

private:
  uint32_t readSome(char* buffer, uint32_t n);
  uint32_t readText(char* buffer, uint32_t n);
  char area[1 + SIZE];
  SysHandle fd;
  bool text;
  bool ended;   // text mode met Ctrl-Z
  int pending;  // text mode: a byte read ahead after '\r', or -1
};

// Writes through a 255-byte put area; when it is full, the byte that overflows joins it
// and the 256 bytes go out. Writes of 128 bytes or more go straight to the handle after
// the area was flushed. The handle is not owned.
class fdoutbuf : public streambuf {
public:
  fdoutbuf(SysHandle handle, bool text);
  ~fdoutbuf() override;
  int sync() override;
  int overflow(int c) override;
  uint32_t xsputn(const char* data, uint32_t n) override;
  streamoff seekoff(streamoff offset, unsigned int direction, unsigned int mode) override;
  streamoff seekpos(streamoff position, unsigned int mode) override;
  void detach() { fd = SYS_NO_HANDLE; }

  static const uint32_t SIZE = 256;

private:
  bool flushStep();
  uint32_t writeOut(const char* data, uint32_t n);
  char area[SIZE];
  SysHandle fd;
  bool text;
};

class ifstream : public istream {
public:
  // A failed open leaves the stream bad and without a buffer.
  explicit ifstream(const char* path, unsigned int mode = ios::in);
  explicit ifstream(const string& path, unsigned int mode = ios::in) : ifstream(path.c_str(), mode) {}
  ifstream(ifstream&& other);
  ~ifstream() override;
  bool is_open() const { return fd != SYS_NO_HANDLE; }
  void close();

private:
  SysHandle fd;
  fdinbuf* buf;
};

class ofstream : public ostream {
public:
  // Not open; the state is bad until open succeeds.
  ofstream();
  explicit ofstream(const char* path, unsigned int mode = ios::out);
  explicit ofstream(const string& path, unsigned int mode = ios::out) : ofstream(path.c_str(), mode) {}
  ofstream(ofstream&& other);
  ~ofstream() override;
  // Creates the file or opens it for appending (ios::app), else truncates it; failure sets
  // bad. An open stream is closed first.
  void open(const char* path, unsigned int mode = ios::out);
  void open(const string& path, unsigned int mode = ios::out) { open(path.c_str(), mode); }
  bool is_open() const { return fd != SYS_NO_HANDLE; }
  // Flushes and closes; a failed flush or close sets bad.
  void close();

private:
  SysHandle fd;
  fdoutbuf* buf;
};
