// Small helpers of the benchmarks that run as test programs: the milliseconds since a point
// and the median of the runs' figures (settings come through tests/base/env_number.h),
// a thread's CPU time, a figure set against its goal, and the marks that cut a profile by
// step.
#pragma once
#include "tests/base/env_number.h"
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <vector>

namespace benchutil {

inline double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The CPU time this thread has spent, in ms: on a machine shared with other work the wall
// time of a step waits for the cores too, its thread's CPU time does not.
inline double threadCpuMs() {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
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

// With ZELK_BENCH_MARKS set, "mark STEP SECONDS" on CLOCK_MONOTONIC as a step starts, so
// that a profile taken with `perf record -k CLOCK_MONOTONIC` can be cut by step (`perf
// report --time START,END`).
inline void mark(const char* step) {
  static const bool on = getenv("ZELK_BENCH_MARKS") != nullptr;
  if (!on) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  printf("mark %s %ld.%06ld\n", step, (long)t.tv_sec, (long)(t.tv_nsec / 1000));
  fflush(stdout);
}

}  // namespace benchutil
