/*
 * Implements arithmetic modulo 2^255 - 19 on five 51-bit limbs, and the Montgomery ladder on top
 * of it. Between operations limbs may slightly exceed 51 bits and a value need not be below p;
 * feToBytes alone gives the unique reduced form, which is why feIsZero goes through it. Overflow
 * past 2^255 returns to limb 0 times 19. feInvert and the ladder follow a fixed sequence of
 * operations, and the ladder swaps by mask instead of branching on scalar bits.
 */
#include "crypto/fe25519.h"
#include <cstring>

typedef unsigned __int128 u128;
static const uint64_t MASK51 = (1ull << 51) - 1;

static inline uint64_t loadLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

static inline void carry(Fe& h) {
  uint64_t c;
  c = h.v[0] >> 51; h.v[0] &= MASK51; h.v[1] += c;
  c = h.v[1] >> 51; h.v[1] &= MASK51; h.v[2] += c;
  c = h.v[2] >> 51; h.v[2] &= MASK51; h.v[3] += c;
  c = h.v[3] >> 51; h.v[3] &= MASK51; h.v[4] += c;
  // Limb 4 overflows at 2^255, which equals 19 mod p. Limb 0 may end a little above 51 bits.
  c = h.v[4] >> 51; h.v[4] &= MASK51; h.v[0] += 19 * c;
}

void feFromBytes(Fe& h, const uint8_t* s) {
  uint8_t buf[40] = {0};
  memcpy(buf, s, 32);
  h.v[0] = loadLE64(buf) & MASK51;
  // Limb i starts at bit 51i, so limb 1 is at byte 6, bit 3, and limb 4 (bit 204) at byte 24, bit
  // 12. Bit 255 is dropped.
  h.v[1] = (loadLE64(buf + 6) >> 3) & MASK51;
  h.v[2] = (loadLE64(buf + 12) >> 6) & MASK51;
  h.v[3] = (loadLE64(buf + 19) >> 1) & MASK51;
  h.v[4] = (loadLE64(buf + 24) >> 12) & MASK51;
}

void feToBytes(uint8_t* s, const Fe& f) {
  Fe h = f;
  carry(h);
  carry(h);
  // h < 2^255 + small now; add 19 to learn whether h >= p, then subtract p by adding 19 and
  // dropping bit 255.
  uint64_t q = (h.v[0] + 19) >> 51;
  q = (h.v[1] + q) >> 51;
  q = (h.v[2] + q) >> 51;
  q = (h.v[3] + q) >> 51;
  // q ends as 1 if h >= p and 0 otherwise, so the next line subtracts p without a branch.
  q = (h.v[4] + q) >> 51;
  h.v[0] += 19 * q;
  uint64_t c;
  c = h.v[0] >> 51; h.v[0] &= MASK51; h.v[1] += c;
  c = h.v[1] >> 51; h.v[1] &= MASK51; h.v[2] += c;
  c = h.v[2] >> 51; h.v[2] &= MASK51; h.v[3] += c;
  c = h.v[3] >> 51; h.v[3] &= MASK51; h.v[4] += c;
  h.v[4] &= MASK51;
  uint64_t w[4];
  // Repacks 51-bit limbs into 64-bit words: w[0] is limb 0 plus the low 13 bits of limb 1, and
  // w[1] starts with the remaining 38.
  w[0] = h.v[0] | h.v[1] << 51;
  w[1] = h.v[1] >> 13 | h.v[2] << 38;
  w[2] = h.v[2] >> 26 | h.v[3] << 25;
  w[3] = h.v[3] >> 39 | h.v[4] << 12;
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 8; ++b) s[8 * i + b] = (uint8_t)(w[i] >> (8 * b));
}

void feZero(Fe& h) { memset(h.v, 0, sizeof h.v); }
void feOne(Fe& h) { feSmall(h, 1); }
void feSmall(Fe& h, uint32_t k) {
  feZero(h);
  h.v[0] = k;
}

void feAdd(Fe& h, const Fe& f, const Fe& g) {
  for (int i = 0; i < 5; ++i) h.v[i] = f.v[i] + g.v[i];
  carry(h);
}

void feSub(Fe& h, const Fe& f, const Fe& g) {
  // f + 4p - g keeps every limb positive for limbs below 2^53.
  h.v[0] = f.v[0] + 0x1fffffffffffb4ull - g.v[0];
  for (int i = 1; i < 5; ++i) h.v[i] = f.v[i] + 0x1ffffffffffffcull - g.v[i];
  carry(h);
}

void feMul(Fe& h, const Fe& f, const Fe& g) {
  const uint64_t *a = f.v, *b = g.v;
  // A product such as a[1] * b[4] has weight 2^255, so it wraps to limb 0 times 19. h is written
  // only after the products are formed, so it may be f or g.
  uint64_t b1 = 19 * b[1], b2 = 19 * b[2], b3 = 19 * b[3], b4 = 19 * b[4];
  u128 r0 = (u128)a[0] * b[0] + (u128)a[1] * b4 + (u128)a[2] * b3 + (u128)a[3] * b2 + (u128)a[4] * b1;
  u128 r1 = (u128)a[0] * b[1] + (u128)a[1] * b[0] + (u128)a[2] * b4 + (u128)a[3] * b3 + (u128)a[4] * b2;
  u128 r2 = (u128)a[0] * b[2] + (u128)a[1] * b[1] + (u128)a[2] * b[0] + (u128)a[3] * b4 + (u128)a[4] * b3;
  u128 r3 = (u128)a[0] * b[3] + (u128)a[1] * b[2] + (u128)a[2] * b[1] + (u128)a[3] * b[0] + (u128)a[4] * b4;
  u128 r4 = (u128)a[0] * b[4] + (u128)a[1] * b[3] + (u128)a[2] * b[2] + (u128)a[3] * b[1] + (u128)a[4] * b[0];
  r1 += (uint64_t)(r0 >> 51);
  r2 += (uint64_t)(r1 >> 51);
  r3 += (uint64_t)(r2 >> 51);
  r4 += (uint64_t)(r3 >> 51);
  uint64_t c = (uint64_t)(r4 >> 51);
  h.v[0] = ((uint64_t)r0 & MASK51) + 19 * c;
  h.v[1] = (uint64_t)r1 & MASK51;
  h.v[2] = (uint64_t)r2 & MASK51;
  h.v[3] = (uint64_t)r3 & MASK51;
  h.v[4] = (uint64_t)r4 & MASK51;
  // Adding 19c can push limb 0 past 51 bits, so one more carry follows.
  c = h.v[0] >> 51;
  h.v[0] &= MASK51;
  h.v[1] += c;
}

void feSq(Fe& h, const Fe& f) { feMul(h, f, f); }

void feMulSmall(Fe& h, const Fe& f, uint32_t k) {
  u128 c = 0;
  for (int i = 0; i < 5; ++i) {
    u128 t = (u128)f.v[i] * k + c;
    h.v[i] = (uint64_t)t & MASK51;
    c = t >> 51;
  }
  h.v[0] += 19 * (uint64_t)c;
  carry(h);
}

// Squares n times, raising f to the power 2^n; n must be at least 1.
static void sqTimes(Fe& h, const Fe& f, int n) {
  feSq(h, f);
  for (int i = 1; i < n; ++i) feSq(h, h);
}

// Raises z to p - 2, which is 1/z by Fermat's little theorem, and 0 for z = 0. The notes on the
// right give the exponent reached.
void feInvert(Fe& out, const Fe& z) {
  Fe z2, z9, z11, t, z5, z10, z20, z50, z100;
  feSq(z2, z);                // 2
  sqTimes(t, z2, 2);          // 8
  feMul(z9, t, z);            // 9
  feMul(z11, z9, z2);         // 11
  feSq(t, z11);               // 22
  feMul(z5, t, z9);           // 2^5 - 1
  sqTimes(t, z5, 5);
  feMul(z10, t, z5);          // 2^10 - 1
  sqTimes(t, z10, 10);
  feMul(z20, t, z10);         // 2^20 - 1
  sqTimes(t, z20, 20);
  feMul(t, t, z20);           // 2^40 - 1
  sqTimes(t, t, 10);
  feMul(z50, t, z10);         // 2^50 - 1
  sqTimes(t, z50, 50);
  feMul(z100, t, z50);        // 2^100 - 1
  sqTimes(t, z100, 100);
  feMul(t, t, z100);          // 2^200 - 1
  sqTimes(t, t, 50);
  feMul(t, t, z50);           // 2^250 - 1
  sqTimes(t, t, 5);           // 2^255 - 32
  feMul(out, t, z11);         // 2^255 - 21 = p - 2
}

bool feIsZero(const Fe& f) {
  uint8_t s[32];
  feToBytes(s, f);
  uint8_t acc = 0;
  for (int i = 0; i < 32; ++i) acc |= s[i];
  return acc == 0;
}

void feCswap(Fe& f, Fe& g, uint64_t bit) {
  // bit must be 0 or 1: the mask is then all zeros, which changes nothing, or all ones, which
  // swaps.
  uint64_t mask = 0 - bit;
  for (int i = 0; i < 5; ++i) {
    uint64_t t = mask & (f.v[i] ^ g.v[i]);
    f.v[i] ^= t;
    g.v[i] ^= t;
  }
}

// Reads the little-endian scalar k from its top bit down. x2/z2 ends as the u of k P and x3/z3 as
// that of (k + 1) P. The two differ by P throughout, which is why u enters each step, so u must
// not be one of the outputs.
void montgomeryLadder(const uint8_t* scalar, uint32_t bits, const Fe& u, Fe& x2, Fe& z2, Fe& x3, Fe& z3) {
  feOne(x2);
  feZero(z2);
  x3 = u;
  feOne(z3);
  uint64_t swap = 0;
  for (uint32_t t = bits; t-- > 0;) {
    uint64_t bit = (scalar[t / 8] >> (t % 8)) & 1;
    // The swap back is put off and merged with the next one, so a swap happens only where
    // neighbouring bits differ: bits 1, 1, 0 give 1, 0, 1.
    swap ^= bit;
    feCswap(x2, x3, swap);
    feCswap(z2, z3, swap);
    swap = bit;
    Fe a, aa, b, bb, e, c, d, da, cb, s;
    feAdd(a, x2, z2);
    feSq(aa, a);
    feSub(b, x2, z2);
    feSq(bb, b);
    feSub(e, aa, bb);
    feAdd(c, x3, z3);
    feSub(d, x3, z3);
    feMul(da, d, a);
    feMul(cb, c, b);
    feAdd(s, da, cb);
    feSq(x3, s);
    feSub(s, da, cb);
    feSq(s, s);
    feMul(z3, s, u);
    feMul(x2, aa, bb);
    // 121665 is (486662 - 2) / 4, the curve constant in the doubling formula.
    feMulSmall(s, e, 121665);
    feAdd(s, s, aa);
    feMul(z2, e, s);
  }
  // Carries out the swap still pending from the lowest bit; without it an odd scalar would return
  // the two results exchanged.
  feCswap(x2, x3, swap);
  feCswap(z2, z3, swap);
}
