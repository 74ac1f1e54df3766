/*
 * Splits the system's real time into seconds and milliseconds, and gives monotonic time as one
 * count.
 */
#include "lists/clock.h"

#include <time.h>

namespace peer {

void Clock::now(uint32_t& seconds, uint32_t& milliseconds) const {
  if (fixedSeconds) {
    seconds = *fixedSeconds;
    milliseconds = 0;
    return;
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  seconds = static_cast<uint32_t>(ts.tv_sec);
  // Rounds down, so 1,999,999 ns gives 1 and the result stays within 0 to 999.
  milliseconds = static_cast<uint32_t>(ts.tv_nsec / 1000000);
}

uint64_t monotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

}  // namespace peer
