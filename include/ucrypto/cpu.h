// Choice between the portable code and the processor's AES and SHA instructions. The
// processor is asked once (CPUID); every AES key and SHA object made afterwards uses the
// chosen path. Tests and benchmarks may pin the portable path to check both paths against
// the same vectors; the program itself never does.
#pragma once

bool cpuHasAesNi();  // AES-NI with SSE4.1
bool cpuHasShaNi();  // SHA extensions with SSSE3 and SSE4.1

enum CryptoPath { CRYPTO_PATH_AUTO, CRYPTO_PATH_PORTABLE };
void setCryptoPath(CryptoPath path);

// What new objects use now.
bool aesUsesHardware();
bool shaUsesHardware();
