/*
 * Turns values into text and passes it to the stream's buffer. Text, numbers and truth values go
 * through writePadded, which applies width, fill and adjustment and then resets width and
 * adjustment. From there write hands the bytes to the buffer and sets badbit when it accepts none;
 * once a state bit is set, put and write drop their output. Single characters sent by put, and
 * bytes copied from another streambuf, get no padding.
 */
#include "base/ostream.h"
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

ostream& ostream::put(char c) {
  if (state_ == 0 && buffer_->sputc(c) == -1) setstate(badbit);
  return *this;
}

ostream& ostream::write(const char* data, unsigned int n) {
  if (state_ != 0) return *this;
  while (n) {
    // The buffer may take only part of the text, so the loop goes on with the rest; zero accepted
    // bytes count as failure, which also keeps the loop from spinning.
    uint32_t k = buffer_->sputn(data, n);
    if (k == 0) {
      setstate(badbit);
      break;
    }
    data += k;
    n -= k;
  }
  return *this;
}

ostream& ostream::flush() {
  if (state_ == 0 && buffer_ && buffer_->sync() == -1) setstate(badbit);
  return *this;
}

ostream& ostream::seekp(unsigned int position) {
  // Only badbit and failbit block a seek, whereas put and write stop at any state bit.
  if (state_ & (badbit | failbit)) return *this;
  if (buffer_->seekpos((streamoff)position, out) == -1) setstate(failbit);
  return *this;
}

ostream& ostream::seekp(unsigned int offset, unsigned int direction) {
  if (state_ & (badbit | failbit)) return *this;
  if (buffer_->seekoff((streamoff)offset, direction, out) == -1) setstate(failbit);
  return *this;
}

streamoff ostream::tellp() {
  if (state_ & (badbit | failbit)) return -1;
  return buffer_->seekoff(0, cur, out);
}

// Pads text to the pending width. The flags are copied to f first, because the member is set back
// to right before the padding side is chosen.
ostream& ostream::writePadded(const char* text, uint32_t length) {
  int32_t w = width_;
  unsigned int f = flags_;
  // The format state is only written when it changes, so that threads that share the
  // console stream with its default format only read it.
  if ((f & adjustfield) != right) flags_ = (f & ~adjustfield) | right;
  if (w != 0) width_ = 0;
  // Width 8 and length 5 give 3 fill characters; a width that is zero, negative or no larger than
  // the text gives none, so text is never cut.
  uint32_t pad = w > 0 && (uint32_t)w > length ? (uint32_t)w - length : 0;
  if (pad == 0) return write(text, length);
  char fills[64];
  memset(fills, fill_, sizeof fills);
  if (f & left) write(text, length);
  while (pad) {
    // Long padding goes out in pieces: 150 characters as 64, 64 and 22.
    uint32_t k = pad < sizeof fills ? pad : (uint32_t)sizeof fills;
    write(fills, k);
    pad -= k;
  }
  if (!(f & left)) write(text, length);
  return *this;
}

ostream& endl(ostream& s) {
  // Since put skips writePadded, a width set before endl still waits for the next padded value.
  s.put('\n');
  return s.flush();
}

ostream& operator<<(ostream& s, streambuf* source) {
  if (!s.good()) return s;
  if (!source) {
    s.setstate(ios::failbit);
    return s;
  }
  char chunk[512];
  for (;;) {
    // Buffered input is copied in chunks, 1300 bytes as 512, 512 and 276. With nothing reported as
    // available, sbumpc fetches a single character, and its -1 ends the copy.
    int32_t n = source->in_avail();
    if (n > 0) {
      uint32_t want = (uint32_t)n < sizeof chunk ? (uint32_t)n : (uint32_t)sizeof chunk;
      uint32_t got = source->sgetn(chunk, want);
      s.write(chunk, got);
      if (got < want || !s.good()) break;
    } else {
      int c = source->sbumpc();
      if (c == -1) break;
      s.put((char)c);
      if (!s.good()) break;
    }
  }
  return s;
}

ostream& operator<<(ostream& s, const char* text) {
  if (!text) text = "(null)";
  return s.writePadded(text, (uint32_t)strlen(text));
}

ostream& operator<<(ostream& s, strview text) { return s.writePadded(text.data, text.length); }

ostream& operator<<(ostream& s, const string& text) { return s.writePadded(text.data(), text.length()); }

ostream& operator<<(ostream& s, const void* p) {
  // The caller's flags are put back afterwards, so hex and showbase apply to this address only.
  unsigned int saved = s.flags();
  s.flags((saved & ~ios::basefield) | ios::hex | ios::showbase);
  s << (unsigned long long)(uintptr_t)p;
  s.flags(saved);
  return s;
}

ostream& operator<<(ostream& s, bool b) {
  if (s.flags() & ios::boolalpha) return b ? s.writePadded("true", 4) : s.writePadded("false", 5);
  return s.writePadded(b ? "1" : "0", 1);
}

ostream& operator<<(ostream& s, char c) { return s.writePadded(&c, 1); }

// The attribute lets the compiler check each format against its argument.
static ostream& insertFormatted(ostream& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

static ostream& insertFormatted(ostream& s, const char* format, ...) {
  // The longest text is a 64-bit value in octal, 22 digits, so the result always fits and n is its
  // full length.
  char text[32];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return s;
  return s.writePadded(text, (uint32_t)n);
}

ostream& operator<<(ostream& s, int n) {
  if (s.base() == 10) return insertFormatted(s, "%d", n);
  // In base 8 or 16 a negative number shows its two's complement bits: -1 in hex is ffffffff.
  return s << (unsigned int)n;
}

ostream& operator<<(ostream& s, unsigned int n) {
  unsigned int base = s.base();
  if (base == 8) {
    if (s.flags() & ios::showbase) s.writePadded("0", 1);
    return insertFormatted(s, "%o", n);
  }
  if (base == 16) {
    if (s.flags() & ios::showbase) s.writePadded("0x", 2);
    return insertFormatted(s, "%x", n);
  }
  return insertFormatted(s, "%u", n);
}

ostream& operator<<(ostream& s, long long n) {
  // The casts match the argument to the PRI macros, whose underlying type may be long on some
  // platforms.
  if (s.base() == 10) return insertFormatted(s, "%" PRId64, (int64_t)n);
  return s << (unsigned long long)n;
}

ostream& operator<<(ostream& s, unsigned long long n) {
  unsigned int base = s.base();
  if (base == 8) {
    if (s.flags() & ios::showbase) s.writePadded("0", 1);
    return insertFormatted(s, "%" PRIo64, (uint64_t)n);
  }
  if (base == 16) {
    if (s.flags() & ios::showbase) s.writePadded("0x", 2);
    return insertFormatted(s, "%" PRIx64, (uint64_t)n);
  }
  return insertFormatted(s, "%" PRIu64, (uint64_t)n);
}

// Precisions beyond this add nothing but zeros; the bound keeps the text's size sane.
static const uint32_t MAX_PRECISION = 4096;

ostream& operator<<(ostream& s, double d) {
  int precision = (int)(s.precision() < MAX_PRECISION ? s.precision() : MAX_PRECISION);
  // Without the scientific flag the notation is always fixed: 1e20 with precision 2 prints 21
  // digits, the point and two zeros.
  const char* format = (s.flags() & ios::scientific) ? "%.*e" : "%.*f";
  // The largest double has 309 digits before the point; the stack buffer holds it with the
  // default precision, longer texts get a heap block of their exact size.
  char text[400];
  int n = snprintf(text, sizeof text, format, precision, d);
  if (n < 0) return s;
  // snprintf returns the length the whole text needs, without the terminator, so 399 still fits
  // and 400 does not. For example, 1e308 with precision 100 needs 309 + 1 + 100 = 410 characters
  // and is formatted again into a block of 411.
  if ((size_t)n < sizeof text) return s.writePadded(text, (uint32_t)n);
  char* big = (char*)malloc((size_t)n + 1);
  if (!big) abortWith("ostream: out of memory formatting a number");
  snprintf(big, (size_t)n + 1, format, precision, d);
  s.writePadded(big, (uint32_t)n);
  free(big);
  return s;
}
