/*
 * Changes the format and error state of a stream and manages its user words. The constructor and
 * rdbuf both go through init, and clear follows the same rule: without a buffer, badbit stays set.
 * The word array belongs to the stream, while the buffer is merely pointed to.
 */
#include "base/ios.h"
#include "base/memory.h"
#include <cstdlib>
#include <cstring>

ios::ios(streambuf* buffer)
    : flags_(dec), precision_(6), width_(0), fill_(' '), state_(0), buffer_(nullptr), words_(nullptr), wordCount_(0) {
  init(buffer);
}

ios::ios(ios&& other)
    : flags_(other.flags_),
      precision_(other.precision_),
      width_(other.width_),
      fill_(other.fill_),
      state_(other.state_),
      buffer_(other.buffer_),
      words_(other.words_),
      wordCount_(other.wordCount_) {
  // The source gives up the word array so that it is freed once, and turns bad because it has no
  // buffer left.
  other.buffer_ = nullptr;
  other.words_ = nullptr;
  other.wordCount_ = 0;
  other.state_ |= badbit;
}

ios::~ios() { free(words_); }

void ios::init(streambuf* buffer) {
  buffer_ = buffer;
  state_ = buffer ? (unsigned int)goodbit : (unsigned int)badbit;
}

unsigned int ios::setf(unsigned int bits, unsigned int mask) {
  unsigned int old = flags_;
  // Only bits inside mask change: hex with basefield turns flags 2 into (4 & 14) | (2 & ~14) = 4.
  flags_ = (bits & mask) | (flags_ & ~mask);
  return old;
}

void ios::clear(unsigned int bits) { state_ = buffer_ ? bits : bits | badbit; }

streambuf* ios::rdbuf(streambuf* buffer) {
  streambuf* old = buffer_;
  init(buffer);
  return old;
}

static int wordIndexCounter = 0;

int ios::xalloc() { return wordIndexCounter++; }

uint32_t& ios::iword(int index) {
  uint32_t need = (uint32_t)index + 1;
  if (need > wordCount_) {
    // Growing may move the array, so references from earlier calls end here. Index 2 on a fresh
    // stream makes three zeroed words.
    uint32_t* grown = (uint32_t*)realloc(words_, need * sizeof(uint32_t));
    if (!grown) abortWith("ios::iword out of memory");
    memset(grown + wordCount_, 0, (need - wordCount_) * sizeof(uint32_t));
    words_ = grown;
    wordCount_ = need;
  }
  return words_[index];
}

ios& dec(ios& s) {
  s.setf(ios::dec, ios::basefield);
  return s;
}

ios& hex(ios& s) {
  s.setf(ios::hex, ios::basefield);
  return s;
}
