/*
 * Turns the bytes of a streambuf into lines, words and numbers while keeping the stream's state
 * bits. The unformatted reads set gcount_ to 0, give up if a state bit is set, then pull bytes
 * from buffer_ and count what they took. Extraction is layered: skipWhite finds the start,
 * readWord collects bytes up to white space or a limit, and the number operators convert that word
 * with a strtol- or strtod-like function. Bytes are mostly peeked with sgetc and taken with sbumpc
 * only once accepted, so whatever ends a word stays in the input.
 */
#include "base/istream.h"
#include "base/parse.h"
#include <cstdlib>
#include <cstring>

// Space and the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
static bool isWhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Grows a string by doubling, so that reading a long line byte by byte stays linear.
static void appendBytes(string& s, const char* first, const char* last) {
  uint32_t need = s.length() + (uint32_t)(last - first);
  if (need > s.capacity()) {
    uint32_t twice = s.capacity() * 2;
    // With capacity 20, a need of 21 reserves 40, while a need of 100 reserves exactly 100.
    s.reserve(need > twice ? need : twice);
  }
  s.append(first, last);
}

istream& istream::get(char* buffer, uint32_t n, char delimiter) {
  gcount_ = 0;
  if (state_ != 0) {
    if (n) buffer[0] = 0;
    return *this;
  }
  // Without this exit n - 1 would wrap around below and the loop would write into a buffer that
  // has no room.
  if (n == 0) {
    setstate(failbit);
    return *this;
  }
  while (gcount_ < n - 1) {
    int c = buffer_->sgetc();
    if (c == -1) {
      // Input that ends before the delimiter sets fail even when bytes were stored: "ab" with n =
      // 10 gives "ab", gcount_ 2 and eof|fail.
      setstate(eofbit | failbit);
      break;
    }
    // The cast brings the delimiter into the range 0 to 255; a negative char would otherwise match
    // no byte. The delimiter is only peeked, so the next read meets it again.
    if (c == (unsigned char)delimiter) break;
    buffer_->sbumpc();
    buffer[gcount_++] = (char)c;
  }
  buffer[gcount_] = 0;
  return *this;
}

istream& istream::get(char& c) {
  gcount_ = 0;
  if (state_ != 0) return *this;
  int b = buffer_->sbumpc();
  if (b == -1) {
    setstate(eofbit | failbit);
  } else {
    c = (char)b;
    gcount_ = 1;
  }
  return *this;
}

int istream::get() {
  gcount_ = 0;
  if (state_ != 0) return -1;
  int b = buffer_->sbumpc();
  if (b == -1)
    setstate(eofbit | failbit);
  else
    gcount_ = 1;
  return b;
}

int istream::peek() { return state_ != 0 ? -1 : buffer_->sgetc(); }

istream& istream::read(char* buffer, uint32_t n) {
  gcount_ = 0;
  if (state_ != 0) return *this;
  gcount_ = buffer_->sgetn(buffer, n);
  // A short read still delivers its bytes; gcount_ tells how many of the buffer are valid.
  if (gcount_ < n) setstate(eofbit | failbit);
  return *this;
}

uint32_t istream::readsome(char* buffer, uint32_t n) {
  gcount_ = 0;
  if (state_ != 0) return 0;
  int32_t avail = buffer_->in_avail();
  // Nothing available is not an error here: no state bit is set, so a caller can try again later.
  if (avail <= 0) return 0;
  gcount_ = buffer_->sgetn(buffer, (uint32_t)avail < n ? (uint32_t)avail : n);
  return gcount_;
}

istream& istream::getline(char* buffer, uint32_t n, char delimiter) {
  gcount_ = 0;
  if (state_ != 0) {
    if (n) buffer[0] = 0;
    return *this;
  }
  if (n == 0) {
    setstate(failbit);
    return *this;
  }
  uint32_t stored = 0;
  for (;;) {
    int c = buffer_->sgetc();
    if (c == -1) {
      setstate(eofbit | failbit);
      break;
    }
    // Tested before the full check, so a line that exactly fits succeeds: with n = 4, "abc\n"
    // stores "abc" and gcount_ is 4, whereas "abcd\n" stores "abc", sets fail and leaves "d\n" for
    // the next read.
    if (c == (unsigned char)delimiter) {
      buffer_->sbumpc();
      ++gcount_;
      break;
    }
    if (stored == n - 1) {  // full, and the next byte is not the delimiter: it stays
      setstate(failbit);
      break;
    }
    buffer_->sbumpc();
    buffer[stored++] = (char)c;
    ++gcount_;
  }
  buffer[stored] = 0;
  return *this;
}

// The line is emptied even when the state forbids reading. Each round copies what the get area
// holds in one piece, then lets sbumpc fetch a byte beyond it.
istream& istream::getline(string& line, char delimiter) {
  line.clear();
  gcount_ = 0;
  if (state_ != 0) return *this;
  for (;;) {
    char* g = buffer_->gptr();
    char* e = buffer_->egptr();
    if (g < e) {
      char* hit = (char*)memchr(g, delimiter, (size_t)(e - g));
      char* stop = hit ? hit : e;
      appendBytes(line, g, stop);
      // The delimiter is taken and counted in gcount_ but was not appended, since stop points at
      // it.
      int32_t taken = (int32_t)(stop - g) + (hit ? 1 : 0);
      buffer_->gbump(taken);
      gcount_ += (uint32_t)taken;
      if (hit) return *this;
    }
    // Reached when the get area held no delimiter. The byte returned here is already consumed, so
    // it must be tested and appended by hand before the loop scans the area again.
    int c = buffer_->sbumpc();
    if (c == -1) {
      setstate(eofbit | failbit);
      return *this;
    }
    ++gcount_;
    if (c == (unsigned char)delimiter) return *this;
    char b = (char)c;
    appendBytes(line, &b, &b + 1);
  }
}

istream& istream::ignore(uint32_t n, int delimiter) {
  gcount_ = 0;
  if (state_ != 0) return *this;
  while (gcount_ < n) {
    int c = buffer_->sbumpc();
    if (c == -1) {
      // Only eof is set, without fail, because skipping fewer than n bytes is a normal outcome.
      setstate(eofbit);
      break;
    }
    ++gcount_;
    // The mask lets a sign-extended char match its byte (-23 matches 233), while -1 itself is
    // reserved for no delimiter.
    if (delimiter != -1 && c == (delimiter & 0xFF)) break;
  }
  return *this;
}

// A stream that has reached eof refuses too: fail is added and the buffer is not asked. A refusal
// by the buffer itself sets bad instead.
istream& istream::putback(char c) {
  gcount_ = 0;
  if (state_ != 0)
    setstate(failbit);
  else if (buffer_->sputbackc(c) == -1)
    setstate(badbit);
  return *this;
}

istream& istream::unget() {
  gcount_ = 0;
  if (state_ != 0)
    setstate(failbit);
  else if (buffer_->sungetc() == -1)
    setstate(badbit);
  return *this;
}

// The position does not move while any bit is set, so after reading to the end the state has to be
// cleared before seeking back.
istream& istream::seekg(streamoff position) {
  if (state_ == 0 && buffer_->seekpos(position, in) == -1) setstate(failbit);
  return *this;
}

istream& istream::seekg(streamoff offset, unsigned int direction) {
  if (state_ == 0 && buffer_->seekoff(offset, direction, in) == -1) setstate(failbit);
  return *this;
}

streamoff istream::tellg() { return state_ != 0 ? -1 : buffer_->seekoff(0, cur, in); }

int istream::sync() {
  if (state_ != 0) return -1;
  int r = buffer_->sync();
  if (r != 0) setstate(badbit);
  return r;
}

// The first other byte is only peeked and stays for the caller. At the end of input just eof is
// set; the extraction operators add fail themselves.
bool istream::skipWhite() {
  if (state_ != 0) {
    setstate(failbit);
    return false;
  }
  for (;;) {
    int c = buffer_->sgetc();
    if (c == -1) {
      setstate(eofbit);
      return false;
    }
    if (!isWhite(c)) return true;
    buffer_->sbumpc();
  }
}

// Returns without looking further once max bytes are stored, so eof is set only if the end is met
// before that. A last word that ends the input therefore arrives with eof but without fail.
uint32_t istream::readWord(char* buffer, uint32_t max) {
  uint32_t n = 0;
  while (n < max) {
    int c = buffer_->sgetc();
    if (c == -1) {
      setstate(eofbit);
      break;
    }
    if (isWhite(c)) break;
    buffer_->sbumpc();
    buffer[n++] = (char)c;
  }
  return n;
}

void istream::readWord(string& out, uint32_t max) {
  out.clear();
  char chunk[64];
  for (;;) {
    uint32_t want = sizeof chunk;
    // out never exceeds max, so the subtraction cannot wrap. With max = 100 the rounds ask for 64,
    // then 36, then 0, which ends the loop.
    if (max && max - out.length() < want) want = max - out.length();
    if (want == 0) return;
    uint32_t n = readWord(chunk, want);
    appendBytes(out, chunk, chunk + n);
    if (n < want) return;
  }
}

istream& extractWord(istream& s, char* buffer, uint32_t capacity) {
  if (capacity == 0) {
    s.setstate(ios::failbit);
    return s;
  }
  buffer[0] = 0;
  if (!s.skipWhite()) {
    if (s.eof()) s.setstate(ios::failbit);
    return s;
  }
  uint32_t max = capacity - 1;
  int32_t w = s.width();
  // One byte is kept for the terminator: capacity 16 with width 5 reads at most 4 bytes, and width
  // 1 reads none, which sets fail.
  if (w > 0 && (uint32_t)w - 1 < max) max = (uint32_t)w - 1;
  uint32_t n = s.readWord(buffer, max);
  buffer[n] = 0;
  if (n == 0) s.setstate(ios::failbit);
  return s;
}

istream& operator>>(istream& s, string& word) {
  word.clear();
  if (!s.skipWhite()) {
    if (s.eof()) s.setstate(ios::failbit);
    return s;
  }
  int32_t w = s.width();
  // A string needs no terminator, so the full width counts here, unlike in extractWord.
  s.readWord(word, w > 0 ? (uint32_t)w : 0);
  if (word.empty()) s.setstate(ios::failbit);
  return s;
}

istream& operator>>(istream& s, char& c) {
  if (!s.skipWhite()) {
    if (s.eof()) s.setstate(ios::failbit);
    return s;
  }
  s.get(c);
  return s;
}

// Reads the word of a number (at most limit bytes, or width() when that is 1..limit) into
// word; false when the stream was not good, so that nothing is stored.
static bool numberWord(istream& s, char (&word)[64], uint32_t limit) {
  word[0] = 0;
  if (!s.good()) {
    s.setstate(ios::failbit);
    return false;
  }
  int32_t w = s.width();
  // With limit 15, width 4 reads at most 4 bytes, while widths 0 and 20 both read up to 15.
  uint32_t max = w >= 1 && (uint32_t)w <= limit ? (uint32_t)w : limit;
  if (!s.skipWhite()) {
    s.setstate(ios::failbit);
    // True with an empty word, so at the end of input the caller's number becomes 0 and fail is
    // set; a stream that was already not good leaves the number untouched.
    return true;
  }
  uint32_t n = s.readWord(word, max);
  word[n] = 0;
  if (n == 0) s.setstate(ios::failbit);
  return true;
}

// end is where the conversion stopped. In base 10 "12ab" stores 12 and sets fail, and the whole
// word has left the input, not just its digits.
static void checkRest(istream& s, const char* end) {
  if (*end) s.setstate(ios::failbit);
}

// Each limit must stay at or below 63, as numberWord writes the terminator at word[n] in an array
// of 64. Bytes beyond a limit stay in the input.
static const uint32_t INTEGER_WORD = 15, DOUBLE_WORD = 63, FLOAT_WORD = 31;

// Reads the word of a number (at most limit bytes) and stores convert(word, &end); the
// stream fails when the word holds more than the number.
template <class T, class Convert>
static istream& readNumber(istream& s, T& n, uint32_t limit, Convert convert) {
  char word[64];
  if (numberWord(s, word, limit)) {
    char* end;
    n = (T)convert(word, &end);
    checkRest(s, end);
  }
  return s;
}

// An integer word converted in the stream's base by convert (strtol's signature).
template <class T, class R>
static istream& readInteger(istream& s, T& n, R (*convert)(const char*, char**, int)) {
  int base = (int)s.base();
  // The lambda binds the base so that integer conversions take the same two arguments as strtof
  // and strtod.
  return readNumber(s, n, INTEGER_WORD, [convert, base](const char* w, char** e) { return convert(w, e, base); });
}

// int and unsigned read as the program's runtime reads them (its long has 32 bits).
istream& operator>>(istream& s, int& n) { return readInteger(s, n, strtol32); }
istream& operator>>(istream& s, short& n) { return readInteger(s, n, strtol32); }
istream& operator>>(istream& s, unsigned int& n) { return readInteger(s, n, strtoul32); }
istream& operator>>(istream& s, unsigned short& n) { return readInteger(s, n, strtol32); }
istream& operator>>(istream& s, long& n) { return readInteger(s, n, strtol); }
istream& operator>>(istream& s, unsigned long& n) { return readInteger(s, n, strtoul); }
istream& operator>>(istream& s, long long& n) { return readInteger(s, n, strtoll); }
istream& operator>>(istream& s, unsigned long long& n) { return readInteger(s, n, strtoull); }
istream& operator>>(istream& s, float& d) { return readNumber(s, d, FLOAT_WORD, strtof); }
istream& operator>>(istream& s, double& d) { return readNumber(s, d, DOUBLE_WORD, strtod); }
istream& operator>>(istream& s, long double& d) { return readNumber(s, d, DOUBLE_WORD, strtold); }
