// The peak hold of the spectral scan: the per-bin maximum of the spectra of the last
// `window` microseconds. A level of 127 means "no level at this bin".
//
//   PeakHold hold;                       // a plain member of its window
//   hold.setWindow(3000000);             // 3 s
//   hold.add(levels, nowMicros);         // vector<int8_t>, one level per frequency bin
//   hold.update(nowMicros);              // getResult(): the maxima, -128 where none came
//
// The times are the caller's 64-bit microsecond clock (one that never wraps).
#pragma once
#include "base/vector.h"
#include <cstdint>

// Each bin keeps only the spectra that can still become its maximum: those whose level at
// the bin is larger than that of every later one (a strictly falling run of levels, so at
// most 255 of them). A new spectrum drops from the back the ones it outlives at no lower
// level; expiry drops from the front. Adding and updating thus cost a constant amount per
// bin on average, however many spectra the window holds.
class PeakHold {
public:
  static const int8_t NO_LEVEL = 127;

  void setWindow(uint64_t micros) { window = micros; }
  void clear();
  // A spectrum of another length than the held ones empties the list first.
  void add(const vector<int8_t>& levels, uint64_t now);
  // Drops the entries at or before now - window, oldest first, up to the first younger
  // one; the result: as long as the newest entry, each bin the largest level other than
  // 127 of any entry (-128 when none).
  void update(uint64_t now);
  const vector<int8_t>& getResult() const { return result; }
  uint32_t size() const { return held; }

private:
  // The spectra that may still give a bin its maximum: a ring, the oldest (and largest)
  // at `front`.
  struct Candidate {
    uint64_t number;  // the spectrum's, counted from the last clear
    int8_t level;
  };
  struct Candidates {
    vector<Candidate> ring;  // a power-of-two size
    uint16_t front = 0, count = 0;
  };

  void growTimes();

  uint64_t window = 10000000;
  // The times of the held spectra, oldest first, in a ring of a power-of-two size that
  // starts at `oldest`.
  vector<uint64_t> times;
  uint32_t oldest = 0;
  uint32_t held = 0;
  // Spectra added since the last clear; the oldest held one is number `added - held`.
  uint64_t added = 0;
  vector<Candidates> bins;  // as many as the held spectra have levels
  vector<int8_t> result;
};
