// The peak hold of the spectral scan: the per-index maximum of the readings of the last
// hold time. A byte of 127 in a reading means "no reading at this index".
//
//   PeakHold hold;                     // a plain member of its window
//   hold.holdTime = 3000000;           // 3 s in microseconds
//   hold.add(reading);                 // vector<int8_t>, one byte per frequency bin
//   hold.update();                     // hold.result: the maxima, -128 where nothing came
#pragma once
#include "base/vector.h"
#include <cstdint>

class PeakHold {
public:
  struct Reading {
    uint64_t time;  // tickMicros when added
    vector<int8_t> bytes;
  };

  PeakHold();
  // Appends the reading with the current time; a reading of another length than the last
  // one (the scan range changed) drops the history first.
  void add(const vector<int8_t>& reading);
  // Drops the readings older than the hold time and recomputes result.
  void update();

  uint64_t holdTime;  // microseconds
  vector<Reading> history;  // oldest first
  vector<int8_t> result;
  // The clock (tickMicros); tests set their own.
  uint64_t (*clock)();
};
