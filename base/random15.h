// The program's own 15-bit random numbers: the linear congruential generator of the
// Windows C runtime (x = x * 214013 + 2531011, answering bits 16 to 30), so that what the
// program draws from them (random chart colours) is the same on any machine and runtime
// for the same seed, whatever RAND_MAX the C library has.
//
//   seedRandom15((uint32_t)time(nullptr));   // once, at start-up
//   uint32_t r = random15();                 // 0 .. 32767
//
// One process-wide state, GUI thread only; Random15 is the same generator as a value.
#pragma once
#include <cstdint>

class Random15 {
public:
  explicit Random15(uint32_t seed = 1) : state(seed) {}
  void seed(uint32_t s) { state = s; }
  // 0 .. 32767.
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  }

private:
  uint32_t state;
};

// The process-wide generator (seed 1 until seeded, as the C runtime's).
void seedRandom15(uint32_t seed);
uint32_t random15();
