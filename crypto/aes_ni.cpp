/*
 * Runs AES blocks and CBC chains on the processor's AES instructions on x86, and supplies aborting
 * stubs with the same signatures elsewhere. Encryption takes the expanded round keys as they are;
 * decryption takes the schedule that aesniDecryptionKeys derives from them, so that call has to
 * come first. The CBC functions read iv at the start and write the last ciphertext block back to
 * it, which lets calls be chained. No state is kept between calls.
 */
#include "crypto/aes_ni.h"
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// The small helpers carry the attribute as well, because the intrinsics can be inlined only into
// functions compiled for the same instruction set.
#define AESNI __attribute__((target("aes,sse2")))

namespace {
// Round keys sit in the AES object, wherever its owner put it: unaligned loads.
AESNI inline __m128i key(const uint8_t* k, uint32_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + 16 * i)); }

AESNI inline __m128i encrypt1(const uint8_t* k, uint32_t nr, __m128i x) {
  x = _mm_xor_si128(x, key(k, 0));
  for (uint32_t i = 1; i < nr; ++i) x = _mm_aesenc_si128(x, key(k, i));
  return _mm_aesenclast_si128(x, key(k, nr));
}

AESNI inline __m128i decrypt1(const uint8_t* k, uint32_t nr, __m128i x) {
  x = _mm_xor_si128(x, key(k, 0));
  for (uint32_t i = 1; i < nr; ++i) x = _mm_aesdec_si128(x, key(k, i));
  return _mm_aesdeclast_si128(x, key(k, nr));
}
}  // namespace

// Reverses the key order for aesdec, which applies InvMixColumns before adding the key, so the
// middle keys must be transformed likewise. With nr = 10, dec key 1 is the transformed enc key 9,
// while keys 0 and 10 are plain copies of enc keys 10 and 0. The buffers must not overlap, since
// enc key 0 is read last.
AESNI void aesniDecryptionKeys(const uint8_t* enc, uint32_t nr, uint8_t* dec) {
  __m128i* d = reinterpret_cast<__m128i*>(dec);
  _mm_storeu_si128(d, key(enc, nr));
  for (uint32_t i = 1; i < nr; ++i) _mm_storeu_si128(d + i, _mm_aesimc_si128(key(enc, nr - i)));
  _mm_storeu_si128(d + nr, key(enc, 0));
}

AESNI void aesniEncryptBlock(const uint8_t* enc, uint32_t nr, const uint8_t* in, uint8_t* out) {
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), encrypt1(enc, nr, x));
}

AESNI void aesniDecryptBlock(const uint8_t* dec, uint32_t nr, const uint8_t* in, uint8_t* out) {
  __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), decrypt1(dec, nr, x));
}

AESNI void aesniCbcEncrypt(const uint8_t* enc, uint32_t nr, const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) {
  __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
  __m128i k[15];
  // Keys are loaded once for the whole run; 15 slots suffice for nr up to 14. The blocks
  // themselves must go one by one, as each input is mixed with the previous ciphertext.
  for (uint32_t i = 0; i <= nr; ++i) k[i] = key(enc, i);
  for (size_t b = 0; b < blocks; ++b) {
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * b)), r);
    x = _mm_xor_si128(x, k[0]);
    for (uint32_t i = 1; i < nr; ++i) x = _mm_aesenc_si128(x, k[i]);
    r = _mm_aesenclast_si128(x, k[nr]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * b), r);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), r);
}

// Decryption has no chain dependency: eight blocks go through the rounds side by side.
AESNI void aesniCbcDecrypt(const uint8_t* dec, uint32_t nr, const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) {
  __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
  const __m128i* src = reinterpret_cast<const __m128i*>(in);
  __m128i* dst = reinterpret_cast<__m128i*>(out);
  size_t b = 0;
  // Nineteen blocks make two batches of eight here, and the loop below takes the other three.
  for (; b + 8 <= blocks; b += 8) {
    __m128i c[8], x[8];
    __m128i k0 = key(dec, 0);
    for (int j = 0; j < 8; ++j) {
      // All eight ciphertexts are held in c before anything is stored, so decrypting in place
      // doesn't lose the values needed for chaining.
      c[j] = _mm_loadu_si128(src + b + j);
      x[j] = _mm_xor_si128(c[j], k0);
    }
    for (uint32_t i = 1; i < nr; ++i) {
      __m128i k = key(dec, i);
      for (int j = 0; j < 8; ++j) x[j] = _mm_aesdec_si128(x[j], k);
    }
    __m128i kl = key(dec, nr);
    for (int j = 0; j < 8; ++j) x[j] = _mm_aesdeclast_si128(x[j], kl);
    _mm_storeu_si128(dst + b, _mm_xor_si128(x[0], prev));
    for (int j = 1; j < 8; ++j) _mm_storeu_si128(dst + b + j, _mm_xor_si128(x[j], c[j - 1]));
    prev = c[7];
  }
  for (; b < blocks; ++b) {
    __m128i c = _mm_loadu_si128(src + b);
    _mm_storeu_si128(dst + b, _mm_xor_si128(decrypt1(dec, nr, c), prev));
    prev = c;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), prev);
}

#else
// Other processors never select the hardware path.
void aesniDecryptionKeys(const uint8_t*, uint32_t, uint8_t*) { abort(); }
void aesniEncryptBlock(const uint8_t*, uint32_t, const uint8_t*, uint8_t*) { abort(); }
void aesniDecryptBlock(const uint8_t*, uint32_t, const uint8_t*, uint8_t*) { abort(); }
void aesniCbcEncrypt(const uint8_t*, uint32_t, const uint8_t*, uint8_t*, size_t, uint8_t*) { abort(); }
void aesniCbcDecrypt(const uint8_t*, uint32_t, const uint8_t*, uint8_t*, size_t, uint8_t*) { abort(); }
#endif
