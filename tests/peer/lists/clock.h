// The server's clocks: the time of its records (the real time, or a fixed one) and the
// monotonic clock of its loop and timers.
#pragma once

#include <cstdint>
#include <optional>

namespace peer {

// The server's clock: seconds and milliseconds (fixed when set, else the real time).
struct Clock {
  std::optional<uint32_t> fixedSeconds;
  void now(uint32_t& seconds, uint32_t& milliseconds) const;
  uint32_t seconds() const {
    uint32_t s, ms;
    now(s, ms);
    return s;
  }
};

// Microseconds on the monotonic clock: the server's loop, delayed replies and the steps of its
// timed work.
uint64_t monotonicUs();

}  // namespace peer
