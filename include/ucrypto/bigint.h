// Unsigned integers of any size: 32-bit limbs, least significant first, always trimmed (no
// zero limbs at the top; zero is one zero limb). Plain values.
#pragma once
#include "ucrypto/blob.h"

class BigInt {
public:
  BigInt();
  BigInt(uint32_t v);
  BigInt(uint32_t l0, uint32_t l1);
  BigInt(uint32_t l0, uint32_t l1, uint32_t l2);
  static BigInt fromUint64(uint64_t v);
  // Big-endian bytes (empty: zero).
  static BigInt fromBytes(blobview bytes);
  static BigInt fromLittleEndianBytes(blobview bytes);
  // Big-endian bytes without leading zeros, left-padded with zeros up to minLength.
  blob toBytes(uint32_t minLength = 0) const;
  blob toLittleEndianBytes(uint32_t minLength = 0) const;

  uint32_t bitLength() const;
  bool testBit(uint32_t i) const;
  void setBit(uint32_t i);
  void keepLowBits(uint32_t n);  // value mod 2^n
  int64_t lowestSetBit() const;  // -1 for zero
  bool isZero() const { return d.size() == 1 && d[0] == 0; }
  bool isOdd() const { return d[0] & 1; }
  uint32_t limbCount() const { return d.size(); }
  uint32_t limb(uint32_t i) const { return i < d.size() ? d[i] : 0; }

  int compare(const BigInt& b) const;
  bool lessThan(const BigInt& b) const { return compare(b) < 0; }
  bool operator==(const BigInt& b) const { return d == b.d; }
  bool operator!=(const BigInt& b) const { return !(d == b.d); }

  void add(const BigInt& b);        // this += b (b may be this)
  void addSmall(uint32_t k);        // this += k
  void addAt(const BigInt& b, uint32_t words);  // this += b * 2^(32 words)
  void subtract(const BigInt& b);   // this -= b; 0 when b > this
  void multiply(const BigInt& b);   // this *= b
  void multiplySmall(uint32_t k);   // this *= k
  void square();                    // this *= this
  void shiftRight(uint32_t n);
  void shiftLeft(uint32_t n);
  void dropLowWords(uint32_t k);    // this >>= 32k (zero when k >= limbs)
  void shiftLeftWords(uint32_t k);
  void trim();

  // Long division; quotient and remainder may be null. False (and zeros) for divisor 0.
  bool divide(const BigInt& divisor, BigInt* quotient, BigInt* remainder) const;
  // Reduces modulo m, where 2^(32 * limbs of m) = c (mod m).
  void foldReduce(const BigInt& m, uint32_t c);

  static BigInt gcd(const BigInt& a, const BigInt& b);
  static BigInt lcm(const BigInt& a, const BigInt& b);

  string toHex() const;        // each limb as 8 hex digits, most significant first
  string toDecimal() const;
  string toDottedHex() const;  // limbs as "%.8x" joined by "."

  // Raw product of limb arrays into out (la + lb limbs, not aliasing the inputs).
  static void mulLimbs(uint32_t* out, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb);

private:
  vector<uint32_t> d;
  friend class MontgomeryArith;
};

// A signed value for the extended Euclid.
struct SignedBigInt {
  BigInt magnitude;
  bool negative = false;
};

// Binary extended Euclid (common factors of two removed first): a x + b y = gcd. x, y > 0.
void extendedGcd(const BigInt& x, const BigInt& y, SignedBigInt& a, SignedBigInt& b, BigInt& gcd);
// The inverse of a mod m in [0, m); 0 when none exists (or m < 2).
BigInt modInverse(const BigInt& a, const BigInt& m);
