/*
 * Multiplies, squares and raises to powers modulo m, with the form of the residues left to the
 * ModArith subclass. PseudoMersenneArith keeps plain residues; MontgomeryArith keeps x * R mod m
 * with R = 2^(32 * limbs), so that reduce can divide by R instead of by m. Values enter through
 * toInternal, pass through multiply and square, which both end in reduce, and leave through
 * toPlain. ModValue and powMod use only that interface and so work with either form.
 */
#include "ucrypto/modarith.h"

void ModArith::multiply(BigInt& out, const BigInt& a, const BigInt& b) const {
  // When out is b, copying a into it first would destroy b, so the product is formed the other way
  // round.
  if (&out == &b) {
    out.multiply(a);
  } else {
    if (&out != &a) out = a;
    out.multiply(b);
  }
  reduce(out);
}

void ModArith::square(BigInt& out, const BigInt& a) const {
  if (&out != &a) out = a;
  out.square();
  reduce(out);
}

void PseudoMersenneArith::multiplySmall(BigInt& v, uint32_t k) const {
  v.multiplySmall(k);
  reduce(v);
}

void PseudoMersenneArith::toInternal(BigInt& out, const BigInt& plain) const {
  out = plain;
  reduce(out);
}

// The modulus must be odd, or its low limb has no inverse mod 2^32. For a low limb of 3 the first
// guess 3 gives 9 = 1 mod 8, and one step gives -21, where 3 * -21 = -63 = 1 mod 64.
MontgomeryArith::MontgomeryArith(const BigInt& modulus) : ModArith(modulus), nPrime(0) {
  // Newton steps from the low limb: each doubles the correct low bits (3 -> 48).
  uint32_t m0 = m.limb(0), inv = m0;
  for (int i = 0; i < 4; ++i) inv *= 2 - m0 * inv;
  nPrime = 0u - inv;
  // R mod m: 2^(bitLength - 1), doubled with conditional subtraction up to 32 * limbs bits.
  uint32_t bl = m.bitLength();
  rModM = BigInt();
  if (bl) rModM.setBit(bl - 1);
  for (uint32_t i = bl - 1; i < 32 * m.limbCount(); ++i) {
    rModM.add(rModM);
    if (rModM.compare(m) >= 0) rModM.subtract(m);
  }
}

void MontgomeryArith::reduce(BigInt& t) const {
  uint32_t k = m.limbCount();
  vector<uint32_t>& d = t.d;
  if (d.size() < 2 * k + 1) d.resize(2 * k + 1);
  const uint32_t* md = m.d.data();
  for (uint32_t i = 0; i < k; ++i) {
    // This u makes d[i] + u * md[0] zero mod 2^32, so adding u * m shifted by i limbs clears limb
    // i without changing the value mod m. Once the k low limbs are zero, dropping them divides by
    // R exactly.
    uint32_t u = d[i] * nPrime;
    uint64_t carry = 0;
    for (uint32_t j = 0; j < k; ++j) {
      uint64_t s = (uint64_t)u * md[j] + d[i + j] + carry;
      d[i + j] = (uint32_t)s;
      carry = s >> 32;
    }
    for (uint32_t j = i + k; carry && j < d.size(); ++j) {
      uint64_t s = (uint64_t)d[j] + carry;
      d[j] = (uint32_t)s;
      carry = s >> 32;
    }
    if (carry) d.push_back((uint32_t)carry);
  }
  t.dropLowWords(k);
  t.trim();
  while (t.compare(m) >= 0) t.subtract(m);
}

// k is a plain factor, not in Montgomery form, so only multiples of m are taken off; reduce would
// also divide by R.
void MontgomeryArith::multiplySmall(BigInt& v, uint32_t k) const {
  v.multiplySmall(k);
  while (v.compare(m) >= 0) {
    // A k-fold value needs at most a division's worth of subtractions; divide when large.
    if (v.limbCount() > m.limbCount() + 1) {
      BigInt r;
      v.divide(m, nullptr, &r);
      v = r;
      break;
    }
    v.subtract(m);
  }
}

void MontgomeryArith::toInternal(BigInt& out, const BigInt& plain) const {
  out = plain;
  toInternal(out);
}

void MontgomeryArith::toInternal(BigInt& v) const {
  if (v.isZero()) return;
  if (v == BigInt(1)) {
    v = rModM;
    return;
  }
  BigInt r;
  v.multiply(rModM);
  v.divide(m, nullptr, &r);
  v = r;
}

void MontgomeryArith::toPlain(BigInt& out, const BigInt& v) const {
  out = v;
  reduce(out);
}

void ModValue::add(const ModValue& b) {
  v.add(b.v);
  if (ctx->modulus().compare(v) <= 0) v.subtract(ctx->modulus());
}

void ModValue::subtract(const ModValue& b) {
  // With both values below the modulus, one addition keeps the difference from going below zero:
  // mod 13, 3 - 5 becomes 16 - 5 = 11.
  if (v.compare(b.v) < 0) v.add(ctx->modulus());
  v.subtract(b.v);
}

// Inverting x * R directly would give x^-1 * R^-1 instead of x^-1 * R, hence the way through the
// plain form.
void ModValue::inverse() {
  BigInt plain;
  ctx->toPlain(plain, v);
  BigInt inv = modInverse(plain, ctx->modulus());
  ctx->toInternal(v, inv);
}

BigInt ModValue::toPlain() const {
  BigInt out;
  ctx->toPlain(out, v);
  return out;
}

BigInt powMod(const BigInt& base, const BigInt& exponent, const ModArith& ctx) {
  BigInt b;
  {
    BigInt reduced;
    base.divide(ctx.modulus(), nullptr, &reduced);
    ctx.toInternal(b, reduced);
  }
  BigInt result;
  ctx.toInternal(result, BigInt(1));
  uint32_t bits = exponent.bitLength();
  if (bits == 0) {
    BigInt out;
    ctx.toPlain(out, result);
    if (ctx.modulus() == BigInt(1)) out = BigInt();
    return out;
  }
  uint32_t w = bits < 24 ? 1 : bits < 80 ? 3 : bits < 240 ? 4 : bits < 672 ? 5 : 6;
  // table[i] = base^(2^(w-1) + i) for i < 2^(w-1).
  uint32_t half = 1u << (w - 1);
  vector<BigInt> table(half);
  table[0] = b;
  for (uint32_t i = 1; i < w; ++i) ctx.square(table[0], table[0]);
  for (uint32_t i = 1; i < half; ++i) ctx.multiply(table[i], table[i - 1], b);
  bool started = false;
  int64_t i = (int64_t)bits - 1;
  while (i >= 0) {
    if (!exponent.testBit((uint32_t)i)) {
      if (started) ctx.square(result, result);
      --i;
      continue;
    }
    if (i + 1 < (int64_t)w) {
      // A last partial window at the bottom: bit by bit.
      for (; i >= 0; --i) {
        if (started) ctx.square(result, result);
        if (exponent.testBit((uint32_t)i)) {
          ctx.multiply(result, result, b);
          started = true;
        }
      }
      break;
    }
    // A window starts at a set bit, so its value lies in [half, 2 * half) and the table needs only
    // that upper half. For w = 3 the bits 101 give 5, and table[5 - 4] holds base^5.
    uint32_t value = 0;
    for (uint32_t j = 0; j < w; ++j) value = (value << 1) | (exponent.testBit((uint32_t)(i - j)) ? 1 : 0);
    if (started) {
      for (uint32_t j = 0; j < w; ++j) ctx.square(result, result);
      ctx.multiply(result, result, table[value - half]);
    } else {
      result = table[value - half];
      started = true;
    }
    i -= w;
  }
  BigInt out;
  ctx.toPlain(out, result);
  return out;
}

BigInt powModMontgomery(const BigInt& base, const BigInt& exponent, const BigInt& modulus) {
  MontgomeryArith ctx(modulus);
  return powMod(base, exponent, ctx);
}
