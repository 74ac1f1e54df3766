/*
 * Turns four keep times into an estimate of stored bytes.
 */
#include "client/charts/core/chart_storage.h"

const uint32_t CHART_STORAGE_DIVISORS[4] = {10, 600, 7200, 86400};

uint64_t chartStorageEstimate(const uint32_t keep[4], const uint32_t* defaults) {
  uint64_t values = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t k = keep[i];
    // Without defaults, a zero keep time adds nothing.
    if (k == 0 && defaults) k = defaults[i];
    values += k / CHART_STORAGE_DIVISORS[i];
  }
  return values * CHART_BYTES_PER_VALUE;
}
