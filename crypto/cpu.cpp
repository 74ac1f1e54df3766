/*
 * Detects AES and SHA instructions with CPUID once, on first use, and combines the cached result
 * with the selected path. Hardware is reported only under CRYPTO_PATH_AUTO, and other
 * architectures report none.
 */
#include "ucrypto/cpu.h"
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
struct CpuFeatures {
  bool aes = false;
  bool sha = false;
  CpuFeatures() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19), aesni = c & (1u << 25);
    aes = aesni && sse41;
    // Leaf 7 may be read only if the CPU reports it as supported.
    if (__get_cpuid_max(0, nullptr) >= 7) {
      __cpuid_count(7, 0, a, b, c, d);
      sha = (b & (1u << 29)) && ssse3 && sse41;
    }
#endif
  }
};

const CpuFeatures& features() {
  static const CpuFeatures f;
  return f;
}

CryptoPath chosenPath = CRYPTO_PATH_AUTO;
}  // namespace

bool cpuHasAesNi() { return features().aes; }
bool cpuHasShaNi() { return features().sha; }
void setCryptoPath(CryptoPath path) { chosenPath = path; }
bool aesUsesHardware() { return chosenPath == CRYPTO_PATH_AUTO && cpuHasAesNi(); }
bool shaUsesHardware() { return chosenPath == CRYPTO_PATH_AUTO && cpuHasShaNi(); }
