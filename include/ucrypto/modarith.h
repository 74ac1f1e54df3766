// Modular arithmetic: contexts of one modulus (ModArith) that keep residues in their own
// form, residues bound to a context (ModValue), and exponentiation.
#pragma once
#include "ucrypto/bigint.h"

class ModArith {
public:
  explicit ModArith(const BigInt& modulus) : m(modulus) {}
  virtual void reduce(BigInt& v) const = 0;
  // The plain product (or square) of the residues, then reduce; out may be a or b.
  virtual void multiply(BigInt& out, const BigInt& a, const BigInt& b) const;
  virtual void multiplySmall(BigInt& v, uint32_t k) const = 0;
  virtual void square(BigInt& out, const BigInt& a) const;
  virtual ~ModArith() {}
  // Plain value (below the modulus) to the context's form, from a copy or in place.
  virtual void toInternal(BigInt& out, const BigInt& plain) const = 0;
  virtual void toInternal(BigInt& v) const = 0;
  virtual void toPlain(BigInt& out, const BigInt& v) const = 0;
  const BigInt& modulus() const { return m; }

protected:
  BigInt m;
};

// Plain residues modulo m where 2^(32 * limbs of m) = c (mod m), e.g. 2^255 - 19 with 38.
class PseudoMersenneArith : public ModArith {
public:
  PseudoMersenneArith(const BigInt& modulus, uint32_t c) : ModArith(modulus), c(c) {}
  void reduce(BigInt& v) const override { v.foldReduce(m, c); }
  void multiplySmall(BigInt& v, uint32_t k) const override;
  void toInternal(BigInt& out, const BigInt& plain) const override;
  void toInternal(BigInt& v) const override { reduce(v); }
  void toPlain(BigInt& out, const BigInt& v) const override { out = v; }

private:
  uint32_t c;
};

// Montgomery residues x * R mod m, R = 2^(32 * limbs of m), for an odd modulus m > 1.
class MontgomeryArith : public ModArith {
public:
  explicit MontgomeryArith(const BigInt& modulus);
  void reduce(BigInt& v) const override;  // REDC
  void multiplySmall(BigInt& v, uint32_t k) const override;
  void toInternal(BigInt& out, const BigInt& plain) const override;
  void toInternal(BigInt& v) const override;
  void toPlain(BigInt& out, const BigInt& v) const override;

private:
  uint32_t nPrime;  // -m^-1 mod 2^32
  BigInt rModM;     // R mod m
};

// A residue bound to its context (not owned).
class ModValue {
public:
  explicit ModValue(const ModArith* ctx) : ctx(ctx) {}
  ModValue(const ModArith* ctx, const BigInt& plain) : ctx(ctx) { ctx->toInternal(v, plain); }
  void add(const ModValue& b);
  void subtract(const ModValue& b);
  void multiply(const ModValue& b) { ctx->multiply(v, v, b.v); }
  void square() { ctx->square(v, v); }
  void multiplySmall(uint32_t k) { ctx->multiplySmall(v, k); }
  void inverse();
  BigInt toPlain() const;
  bool isZero() const { return v.isZero(); }
  bool operator==(const ModValue& b) const { return v == b.v; }
  bool operator!=(const ModValue& b) const { return v != b.v; }

  BigInt v;
  const ModArith* ctx;
};

// base^exponent modulo the context's modulus (left-to-right sliding window).
BigInt powMod(const BigInt& base, const BigInt& exponent, const ModArith& ctx);
// The same under Montgomery residues; the modulus must be odd.
BigInt powModMontgomery(const BigInt& base, const BigInt& exponent, const BigInt& modulus);
