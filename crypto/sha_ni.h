// The SHA-NI compression functions, compiled with per-function target attributes; used
// only when cpuHasShaNi() is true.
#pragma once
#include <cstddef>
#include <cstdint>

void shaniSha1Compress(uint32_t* state, const uint8_t* data, size_t blocks);
void shaniSha256Compress(uint32_t* state, const uint8_t* data, size_t blocks);

// The SHA-256 round constants (FIPS 180-4), shared by the portable and the SHA-NI paths.
extern const uint32_t SHA256_K[64];
