// Small helpers of the benchmarks that run as test programs: the milliseconds since a point
// and the median of the runs' figures (settings come through tests/base/env_number.h).
#pragma once
#include "tests/base/env_number.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace benchutil {

inline double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The middle figure (the upper one of an even count); 0 without figures.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace benchutil
