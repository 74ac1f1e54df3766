/*
 * Keeps one process-wide generator, created on first use, behind both functions.
 */
#include "base/random15.h"

namespace {

Random15& shared() {
  static Random15 generator(1);
  return generator;
}

}  // namespace

void seedRandom15(uint32_t seed) { shared().seed(seed); }

uint32_t random15() { return shared().next(); }
