// Constant-time arithmetic modulo p = 2^255 - 19 in five 51-bit limbs, and the Montgomery
// ladder of the curve v^2 = u^3 + 486662 u^2 + u. Internal to the crypto library: the
// scalar multiplication of ucrypto/ec.h runs on it so that its time does not depend on the
// scalar.
#pragma once
#include <cstdint>

struct Fe {
  uint64_t v[5];
};

void feFromBytes(Fe& h, const uint8_t* s);  // 32 little-endian bytes; the top bit is ignored
void feToBytes(uint8_t* s, const Fe& h);    // canonical (below p), little-endian
void feZero(Fe& h);
void feOne(Fe& h);
void feSmall(Fe& h, uint32_t k);
void feAdd(Fe& h, const Fe& f, const Fe& g);
void feSub(Fe& h, const Fe& f, const Fe& g);
void feMul(Fe& h, const Fe& f, const Fe& g);
void feSq(Fe& h, const Fe& f);
void feMulSmall(Fe& h, const Fe& f, uint32_t k);
void feInvert(Fe& out, const Fe& z);  // z^(p-2): 0 for 0
bool feIsZero(const Fe& f);
// Swaps f and g when bit is 1, without a branch.
void feCswap(Fe& f, Fe& g, uint64_t bit);

// The ladder over the low `bits` bits of the little-endian scalar (bits a multiple of 8):
// (x2 : z2) = k * P and (x3 : z3) = (k + 1) * P for the point P with u-coordinate u.
void montgomeryLadder(const uint8_t* scalar, uint32_t bits, const Fe& u, Fe& x2, Fe& z2, Fe& x3, Fe& z3);
