// Format and error state shared by every stream: the virtual base of ostream and istream.
// Streams never throw; a failure sets a state bit, after which output and input do nothing
// until the state is cleared.
#pragma once
#include <cstdint>

class streambuf;

// Positions and offsets of the streams are 32-bit; -1 means end of input or failure.
typedef int32_t streamoff;

class ios {
public:
  // Format flags.
  enum : unsigned int {
    boolalpha = 1,
    dec = 2,
    hex = 4,
    oct = 8,
    basefield = 14,
    left = 0x10,
    right = 0x40,
    adjustfield = 0x70,
    showbase = 0x80,
    scientific = 0x200,
  };
  // State bits.
  enum : unsigned int { goodbit = 0, badbit = 1, eofbit = 2, failbit = 4 };
  // Open modes of the concrete streams: binary means untranslated (no text-mode newline
  // translation); trunc is accepted and implied when app is absent.
  enum : unsigned int { app = 1, binary = 4, in = 8, out = 16, trunc = 32 };
  // Seek directions.
  enum : unsigned int { beg = 0, cur = 1, end = 2 };

  explicit ios(streambuf* buffer = nullptr);
  ios(ios&& other);
  virtual ~ios();
  ios(const ios&) = delete;
  ios& operator=(const ios&) = delete;

  unsigned int flags() const { return flags_; }
  unsigned int flags(unsigned int value) {
    unsigned int old = flags_;
    flags_ = value;
    return old;
  }
  // flags = bits & mask | flags & ~mask; returns the old flags.
  unsigned int setf(unsigned int bits, unsigned int mask);
  unsigned int setf(unsigned int bits) {
    unsigned int old = flags_;
    flags_ |= bits;
    return old;
  }
  char fill() const { return fill_; }
  char fill(char c) {
    char old = fill_;
    fill_ = c;
    return old;
  }
  uint32_t precision() const { return precision_; }
  uint32_t precision(uint32_t n) {
    uint32_t old = precision_;
    precision_ = n;
    return old;
  }
  // Minimum width of the next insertion only.
  int32_t width() const { return width_; }
  int32_t width(int32_t n) {
    int32_t old = width_;
    width_ = n;
    return old;
  }
  // 8, 16 or 10 from the base flags (oct wins over hex; the dec bit is not examined).
  unsigned int base() const { return (flags_ & oct) ? 8 : (flags_ & hex) ? 16 : 10; }

  unsigned int rdstate() const { return state_; }
  bool good() const { return state_ == 0; }
  bool bad() const { return (state_ & badbit) != 0; }
  bool eof() const { return (state_ & eofbit) != 0; }
  bool fail() const { return (state_ & (failbit | badbit)) != 0; }
  explicit operator bool() const { return !fail(); }
  bool operator!() const { return fail(); }
  // state = bits, with bad added while there is no buffer.
  void clear(unsigned int bits = 0);
  void setstate(unsigned int bits) { clear(state_ | bits); }

  streambuf* rdbuf() const { return buffer_; }
  // Installs a buffer (not owned) and returns the old one; the state becomes bad for a
  // null buffer, else good.
  streambuf* rdbuf(streambuf* buffer);

  // Per-stream user words: xalloc gives the next index of one process-wide counter, iword
  // grows the stream's array to reach it (new words 0).
  static int xalloc();
  uint32_t& iword(int index);

protected:
  void init(streambuf* buffer);

  unsigned int flags_;
  uint32_t precision_;
  int32_t width_;
  char fill_;
  unsigned int state_;
  streambuf* buffer_;
  uint32_t* words_;
  uint32_t wordCount_;
};

// Manipulators.
ios& dec(ios& s);
ios& hex(ios& s);
