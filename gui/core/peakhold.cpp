/*
 * add() records a spectrum's time and puts its levels into the rings of the bins; update() expires
 * old times and then reads each maximum from the front of its ring. Spectrum numbers link the two:
 * `added - held` tells which candidates have expired. Results change only in update() and clear(),
 * and times must not run backwards, since expiry stops at the first younger entry.
 */
#include "gui/core/peakhold.h"

void PeakHold::clear() {
  times.clear();
  oldest = held = 0;
  added = 0;
  bins.clear();
  result.clear();
}

void PeakHold::growTimes() {
  uint32_t size = times.size();
  vector<uint64_t> grown(size ? size * 2 : 16);
  // Unrolls the ring so that the oldest comes first; doubling keeps the size a power of two for
  // the masks.
  for (uint32_t i = 0; i < held; ++i) grown[i] = times[(oldest + i) & (size - 1)];
  times.swap(grown);
  oldest = 0;
}

void PeakHold::add(const vector<int8_t>& spectrum, uint64_t now) {
  if (spectrum.size() != bins.size()) {
    // Another length: the held spectra go.
    times.clear();
    // `added` runs on; the bins are emptied, so no older number remains.
    oldest = held = 0;
    bins.clear();
    bins.resize(spectrum.size());
  }
  if (held == times.size()) growTimes();
  times[(oldest + held) & (times.size() - 1)] = now;
  ++held;
  uint64_t number = added++;
  for (uint32_t b = 0; b < bins.size(); ++b) {
    int8_t level = spectrum[b];
    if (level == NO_LEVEL) continue;
    // Levels 5, 3, then 4: the 4 removes the 3 and leaves 5, 4.
    Candidates& c = bins[b];
    uint32_t size = c.ring.size(), mask = size - 1;
    // The candidates at or below this level can no longer be the maximum: this one lasts
    // longer.
    uint32_t n = c.count;
    while (n && c.ring[(c.front + n - 1) & mask].level <= level) --n;
    if (n == size) {
      // The levels fall strictly from front to back: at most 255 candidates, 256 slots.
      vector<Candidate> grown(size ? size * 2 : 4);
      for (uint32_t i = 0; i < n; ++i) grown[i] = c.ring[(c.front + i) & mask];
      c.ring.swap(grown);
      c.front = 0;
      mask = c.ring.size() - 1;
    }
    c.ring[(c.front + n) & mask] = Candidate{number, level};
    c.count = n + 1;
  }
}

void PeakHold::update(uint64_t now) {
  // Keeps the unsigned subtraction from wrapping.
  if (now > window) {
    uint64_t cut = now - window;
    while (held && times[oldest] <= cut) {
      oldest = (oldest + 1) & (times.size() - 1);
      --held;
    }
  }
  result.clear();
  uint64_t first = added - held;
  if (held) result.resize(bins.size());
  for (uint32_t b = 0; b < bins.size(); ++b) {
    Candidates& c = bins[b];
    uint32_t mask = c.ring.size() - 1;
    while (c.count && c.ring[c.front].number < first) {
      c.front = (c.front + 1) & mask;
      --c.count;
    }
    if (held) result[b] = c.count ? c.ring[c.front].level : (int8_t)-128;
  }
}
