// Helpers of the tests that hold the spectral scan's pictures to the pixels they have always
// had: reproducible numbers and spectra, a hash of the pixels, and a colour table whose
// entries all differ.
#pragma once
#include "base/vector.h"
#include <cstdint>

namespace scantest {

// A reproducible stream of numbers (the same on every machine and library).
struct Lcg {
  uint32_t state;
  explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int32_t between(int32_t lo, int32_t hi) { return lo + (int32_t)(next() % (uint32_t)(hi - lo + 1)); }
};

// FNV-1a over 32-bit values, byte by byte from the lowest.
struct PixelHash {
  uint64_t h = 1469598103934665603ull;
  void add(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
};

// The levels of one spectrum of n bins: unmeasured (127) at the rate asked, else anywhere
// in -128 .. 126 (fullRange) or a noise floor about -90 dBm with a band about -45 dBm in
// the seventh tenth of the bins.
inline vector<int8_t> scanLevels(Lcg& rng, uint32_t n, uint32_t unmeasuredPercent, bool fullRange) {
  vector<int8_t> v;
  for (uint32_t b = 0; b < n; ++b) {
    int32_t level;
    if (rng.next() % 100 < unmeasuredPercent)
      level = 127;
    else if (fullRange)
      level = rng.between(-128, 126);
    else
      level = (b * 10 / n == 6 ? -45 : -90) + rng.between(0, 6);
    v.push_back((int8_t)level);
  }
  return v;
}

// 256 colours 0xAARRGGBB, every one another.
struct GradedTable {
  uint32_t entries[256];
  GradedTable() {
    for (uint32_t i = 0; i < 256; ++i) entries[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | (i * 7 & 0xFF);
  }
};

}  // namespace scantest
