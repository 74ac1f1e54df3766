// A test's or benchmark's setting from the environment: the variable as a decimal number,
// or the fallback when it is unset or empty.
#pragma once
#include <cstdint>
#include <cstdlib>

inline uint32_t envNumber(const char* name, uint32_t fallback) {
  const char* v = getenv(name);
  return v && *v ? (uint32_t)strtoul(v, nullptr, 10) : fallback;
}
