// A stream buffer over a string, and the string streams that own one.
//
//   ostringstream os;
//   os << "id " << hex << 255;
//   string text = os.str();            // "id ff"
//   istringstream is(string("a b"));   // then is >> word, getline(is, line) ...
#pragma once
#include "base/istream.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "base/string.h"

class stringbuf : public streambuf {
public:
  // mode: ios::out makes the text the put area (written from its start, or from its end
  // with ios::app); ios::in makes it the get area.
  stringbuf(const string& text, unsigned int mode);

  void str(const string& text);
  // With ios::out, the bytes written so far; otherwise the text.
  string str() const;
  // The same, moving the text out of the buffer, which is left empty.
  string takeStr();

  int overflow(int c) override;
  int underflow() override;

private:
  string text;
  unsigned int mode;
};

class istringstream : public istream {
public:
  explicit istringstream(const string& text, unsigned int mode = ios::in | ios::out);
  ~istringstream() override;
  stringbuf* rdbuf() const { return buf; }
  string str() const { return buf->str(); }

private:
  stringbuf* buf;
};

class ostringstream : public ostream {
public:
  explicit ostringstream(const string& text = string(), unsigned int mode = ios::out);
  ~ostringstream() override;
  stringbuf* rdbuf() const { return buf; }
  // The text written so far.
  string str() const { return buf->str(); }

private:
  stringbuf* buf;
};
