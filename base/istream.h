// The input stream: unformatted reads, seeks and put-back, and extraction of words,
// strings, characters and numbers (each extraction skips white space first). Every
// operation does nothing while a state bit is set; end of input sets eof (and fail where
// nothing could be delivered).
//
//   string line;
//   while (!getline(in, line).fail()) ...   // a last line without '\n' arrives with eof|fail
#pragma once
#include "base/ios.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "base/string.h"

class istream : virtual public ios {
public:
  explicit istream(streambuf* buffer) : gcount_(0) { init(buffer); }
  istream(istream&& other) : ios(static_cast<ios&&>(other)), gcount_(other.gcount_) {}
  virtual ~istream() {}

  // Bytes taken by the last unformatted read.
  uint32_t gcount() const { return gcount_; }

  // At most n - 1 bytes, stopping before the delimiter; NUL-terminated.
  istream& get(char* buffer, uint32_t n, char delimiter = '\n');
  istream& get(char& c);
  int get();
  int peek();
  istream& read(char* buffer, uint32_t n);
  // At most n of the bytes available without waiting; returns the count.
  uint32_t readsome(char* buffer, uint32_t n);
  // Like get, but the delimiter is consumed and not stored.
  istream& getline(char* buffer, uint32_t n, char delimiter = '\n');
  // Skips up to n bytes, or through the delimiter (-1: none).
  istream& ignore(uint32_t n = 1, int delimiter = -1);
  istream& putback(char c);
  istream& unget();
  istream& seekg(streamoff position);
  istream& seekg(streamoff offset, unsigned int direction);
  streamoff tellg();
  int sync();

  // Skips white space; false when the stream is not good or the input ended.
  bool skipWhite();
  // Reads a word up to white space (which stays in the input): at most max bytes into
  // buffer (not terminated), or into out (max 0: no limit). End of input sets eof.
  uint32_t readWord(char* buffer, uint32_t max);
  void readWord(string& out, uint32_t max);
  istream& getline(string& line, char delimiter = '\n');

protected:
  istream() : gcount_(0) {}
  uint32_t gcount_;
};

// Reads until the delimiter (consumed, not stored); end of input sets eof and fail, even
// when the string received bytes.
inline istream& getline(istream& s, string& line, char delimiter = '\n') { return s.getline(line, delimiter); }

// A word into a character array: at most width() - 1 bytes when a width is set, and never
// more than the array holds; the width stays as it was.
istream& extractWord(istream& s, char* buffer, uint32_t capacity);
template <uint32_t N>
inline istream& operator>>(istream& s, char (&buffer)[N]) {
  return extractWord(s, buffer, N);
}
// A word into a string: at most width() bytes when a width is set; an empty word sets fail.
istream& operator>>(istream& s, string& word);
istream& operator>>(istream& s, char& c);
// Numbers in the stream's base; a word that is not wholly a number sets fail.
istream& operator>>(istream& s, short& n);
istream& operator>>(istream& s, unsigned short& n);
istream& operator>>(istream& s, int& n);
istream& operator>>(istream& s, unsigned int& n);
istream& operator>>(istream& s, long& n);
istream& operator>>(istream& s, unsigned long& n);
istream& operator>>(istream& s, long long& n);
istream& operator>>(istream& s, unsigned long long& n);
istream& operator>>(istream& s, float& d);
istream& operator>>(istream& s, double& d);
istream& operator>>(istream& s, long double& d);
inline istream& operator>>(istream& s, ios& (*manipulator)(ios&)) {
  manipulator(s);
  return s;
}

// An input and output stream over one buffer that it does not own.
class iostream : public istream, public ostream {
public:
  explicit iostream(streambuf* buffer) { init(buffer); }
  virtual ~iostream() {}
};
