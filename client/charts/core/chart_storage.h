// What keeping measured values costs the server: the storage estimate shown beside the
// four keep times of the resolution levels (raw, 10 minutes, 2 hours, 1 day), at 25 bytes
// a stored value, the raw level counted as one value every 10 seconds.
//
//   uint32_t keep[4] = {86400, 2592000, 31536000, 315360000};
//   uint64_t bytes = chartStorageEstimate(keep, nullptr);     // 524750
//
// Computed in 64 bits: ten years of raw values alone pass what 32 bits hold.
#pragma once
#include <cstdint>

// The divisor of each level: 10 for raw values, else the level's step in seconds.
extern const uint32_t CHART_STORAGE_DIVISORS[4];
const uint32_t CHART_BYTES_PER_VALUE = 25;

// 25 * the sum of keep / divisor (integer division per level); a keep time of 0 takes the
// default of its level when defaults are given (the server configuration's keep times).
uint64_t chartStorageEstimate(const uint32_t keep[4], const uint32_t* defaults);
