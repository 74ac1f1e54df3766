// Small helpers of the benchmarks that run as test programs: the milliseconds since a point
// and the median of the runs' figures (settings come through tests/base/env_number.h),
// and a figure set against its goal.
#pragma once
#include "tests/base/env_number.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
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

// 1000000 as "1,000,000".
inline std::string thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// "WHAT: 180.0 ms (goal < 250 ms): met" (or "missed"): the line `make bench` shows for a figure
// that has a goal. True when the goal is met.
inline bool printGoal(const char* what, double ms, double goalMs) {
  const bool met = ms < goalMs;
  printf("%s: %.1f ms (goal < %g ms): %s\n", what, ms, goalMs, met ? "met" : "missed");
  return met;
}

}  // namespace benchutil
