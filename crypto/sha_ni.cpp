/*
 * Runs the SHA-1 and SHA-256 compression on the x86 SHA instructions. Each function puts the state
 * words into the lane order these instructions expect, keeps them in registers across all blocks
 * and writes them back in plain order at the end, so calls can be chained. The last sixteen
 * message words live in a ring of four vectors indexed by g % 4, in which each new vector replaces
 * the oldest.
 */
#include "crypto/sha_ni.h"
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Enables the instructions for the marked functions alone, so the rest of the program can still be
// built for processors without them.
#define SHANI __attribute__((target("sha,sse4.1,ssse3")))

// Four SHA-1 rounds per step. Message words of step g (g >= 4) follow from the four before:
// W[g] = msg2(msg1(W[g-4], W[g-3]) ^ W[g-2], W[g-1]).
SHANI void shaniSha1Compress(uint32_t* state, const uint8_t* data, size_t blocks) {
  // Reverses all sixteen bytes: each word is turned from big-endian and the first word lands in
  // the top lane, where the SHA-1 instructions look for it. The 0x1B shuffle below does the same
  // for the state, putting a on top.
  const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32((int)state[4], 0, 0, 0);
  for (; blocks; --blocks, data += 64) {
    const __m128i* p = reinterpret_cast<const __m128i*>(data);
    __m128i abcdSave = abcd, eSave = e0;
    __m128i w[4];
    for (int i = 0; i < 4; ++i) w[i] = _mm_shuffle_epi8(_mm_loadu_si128(p + i), mask);
    __m128i prev = abcd;
    // The first four rounds stand outside the macro because e is used as it is here. In later
    // steps _mm_sha1nexte_epu32 derives it by rotating the a of four rounds earlier by 30 bits,
    // which would be wrong for the value loaded from the state.
    __m128i e = _mm_add_epi32(e0, w[0]);
    abcd = _mm_sha1rnds4_epu32(abcd, e, 0);
// A macro because the round function f has to be a compile-time constant in _mm_sha1rnds4_epu32.
// prev holds abcd from before the last four rounds, the source of the next e, so it must be used
// before it is replaced. Step 0 above and steps 1 to 19 make the 80 rounds, five steps for each f.
#define SHA1_STEP(g, f)                                                                            \
  {                                                                                                \
    __m128i m;                                                                                     \
    if (g < 4) {                                                                                   \
      m = w[g];                                                                                    \
    } else {                                                                                       \
      m = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w[g % 4], w[(g + 1) % 4]), w[(g + 2) % 4]), \
                             w[(g + 3) % 4]);                                                      \
      w[g % 4] = m;                                                                                \
    }                                                                                              \
    e = _mm_sha1nexte_epu32(prev, m);                                                              \
    prev = abcd;                                                                                   \
    abcd = _mm_sha1rnds4_epu32(abcd, e, f);                                                        \
  }
    SHA1_STEP(1, 0) SHA1_STEP(2, 0) SHA1_STEP(3, 0) SHA1_STEP(4, 0)
    SHA1_STEP(5, 1) SHA1_STEP(6, 1) SHA1_STEP(7, 1) SHA1_STEP(8, 1) SHA1_STEP(9, 1)
    SHA1_STEP(10, 2) SHA1_STEP(11, 2) SHA1_STEP(12, 2) SHA1_STEP(13, 2) SHA1_STEP(14, 2)
    SHA1_STEP(15, 3) SHA1_STEP(16, 3) SHA1_STEP(17, 3) SHA1_STEP(18, 3) SHA1_STEP(19, 3)
#undef SHA1_STEP
    e0 = _mm_sha1nexte_epu32(prev, eSave);
    abcd = _mm_add_epi32(abcd, abcdSave);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}

// Four SHA-256 rounds per step; the state is kept as ABEF and CDGH.
SHANI void shaniSha256Compress(uint32_t* state, const uint8_t* data, size_t blocks) {
  // Turns the bytes within each word but leaves the words in place: unlike SHA-1, these
  // instructions want the first word in the lowest lane.
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);  // CDAB
  __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);  // EFGH
  __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);  // ABEF
  s1 = _mm_blend_epi16(s1, tmp, 0xF0);       // CDGH
  for (; blocks; --blocks, data += 64) {
    const __m128i* p = reinterpret_cast<const __m128i*>(data);
    __m128i save0 = s0, save1 = s1;
    __m128i w[4];
// Each _mm_sha256rnds2_epu32 does two rounds with the two low words of k, so the 0x0E shuffle
// brings the upper two down for the second call. The result is the new ABEF, and the old ABEF
// serves as the new CDGH; that is why s1 and s0 swap roles and are back in place after the pair.
// In the schedule, _mm_alignr_epi8 picks the words seven back: for g = 4 these are words 9 to 12.
#define SHA256_STEP(g)                                                                          \
  {                                                                                             \
    __m128i m;                                                                                  \
    if (g < 4) {                                                                                \
      m = _mm_shuffle_epi8(_mm_loadu_si128(p + g), mask);                                       \
    } else {                                                                                    \
      m = _mm_add_epi32(_mm_sha256msg1_epu32(w[g % 4], w[(g + 1) % 4]),                         \
                        _mm_alignr_epi8(w[(g + 3) % 4], w[(g + 2) % 4], 4));                    \
      m = _mm_sha256msg2_epu32(m, w[(g + 3) % 4]);                                              \
    }                                                                                           \
    w[g % 4] = m;                                                                               \
    __m128i k = _mm_add_epi32(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(SHA256_K + 4 * g))); \
    s1 = _mm_sha256rnds2_epu32(s1, s0, k);                                                      \
    s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(k, 0x0E));                             \
  }
    SHA256_STEP(0) SHA256_STEP(1) SHA256_STEP(2) SHA256_STEP(3) SHA256_STEP(4) SHA256_STEP(5)
    SHA256_STEP(6) SHA256_STEP(7) SHA256_STEP(8) SHA256_STEP(9) SHA256_STEP(10) SHA256_STEP(11)
    SHA256_STEP(12) SHA256_STEP(13) SHA256_STEP(14) SHA256_STEP(15)
#undef SHA256_STEP
    s0 = _mm_add_epi32(s0, save0);
    s1 = _mm_add_epi32(s1, save1);
  }
  // Undoes the ABEF and CDGH split, so that a and e end up in the lowest lanes and the stores
  // write a to h in ascending order.
  tmp = _mm_shuffle_epi32(s0, 0x1B);   // FEBA
  s1 = _mm_shuffle_epi32(s1, 0xB1);    // DCHG
  s0 = _mm_blend_epi16(tmp, s1, 0xF0); // DCBA
  s1 = _mm_alignr_epi8(s1, tmp, 8);    // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), s0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), s1);
}

#else
// These let the program link on other architectures. Reaching one means the hardware path was
// chosen where it does not exist, and stopping is better than returning an unchanged state as a
// digest.
void shaniSha1Compress(uint32_t*, const uint8_t*, size_t) { abort(); }
void shaniSha256Compress(uint32_t*, const uint8_t*, size_t) { abort(); }
#endif
