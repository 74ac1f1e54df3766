// BigInt products, division, inverses and powers against OpenSSL BN on random operands of
// 1 to 600 bits.
#include "openssl_ref.h"
#include "ucrypto/modarith.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// Gives the same random operands to BigInt and to OpenSSL and compares the resulting bytes, so
// both sides must agree in length as well as value. big() and bytesOf() convert between byte
// strings and BigInt. Each test has its own fixed seed, so a failing round can be repeated.
Bytes randomOperand(TestRng& rng, uint32_t bits) {
  Bytes b = rng.bytes((bits + 7) / 8);
  // For 10 bits there are two bytes: the mask 3 keeps two bits of the first, and the next line
  // sets the higher of them, giving 512 to 1023.
  if (bits % 8) b[0] &= (uint8_t)((1 << (bits % 8)) - 1);
  b[0] |= (uint8_t)(1 << ((bits - 1) % 8));  // exactly `bits` bits
  return b;
}
Bytes bytesOf(const BigInt& v) { return toBytes(v.toBytes()); }
BigInt big(const Bytes& b) { return BigInt::fromBytes(view(b)); }

TEST(BigIntOpenssl, MultiplyAndSquare) {
  TestRng rng(300);
  for (int i = 0; i < 3000; ++i) {
    Bytes a = randomOperand(rng, 1 + rng.below(600)), b = randomOperand(rng, 1 + rng.below(600));
    // 225 to 256 bits, so the highest of eight 32-bit limbs is in use.
    if (i % 5 == 0) b = randomOperand(rng, 256 - rng.below(32));  // the 8-limb path
    if (i % 5 == 0) a = randomOperand(rng, 256 - rng.below(32));
    BigInt x = big(a);
    x.multiply(big(b));
    ASSERT_EQ(bytesOf(x), ref::bnMul(a, b));
    BigInt s = big(a);
    s.square();
    ASSERT_EQ(bytesOf(s), ref::bnMul(a, a));
    BigInt k = big(a);
    uint32_t small = (uint32_t)rng.next();
    k.multiplySmall(small);
    Bytes sb = {(uint8_t)(small >> 24), (uint8_t)(small >> 16), (uint8_t)(small >> 8), (uint8_t)small};
    ASSERT_EQ(bytesOf(k), ref::bnMul(a, sb));
  }
}

TEST(BigIntOpenssl, Divide) {
  TestRng rng(301);
  for (int i = 0; i < 3000; ++i) {
    // The top bit of an operand is set, so the divisor is never zero. The dividend may be the
    // smaller one, which gives quotient 0.
    Bytes a = randomOperand(rng, 1 + rng.below(600)), b = randomOperand(rng, 1 + rng.below(600));
    BigInt q, r;
    ASSERT_TRUE(big(a).divide(big(b), &q, &r));
    Bytes rq, rr;
    ref::bnDivMod(a, b, rq, rr);
    ASSERT_EQ(bytesOf(q), rq);
    ASSERT_EQ(bytesOf(r), rr);
  }
}

TEST(BigIntOpenssl, ModInverse) {
  TestRng rng(302);
  int found = 0;
  for (int i = 0; i < 1500; ++i) {
    // At least 2 bits keep the modulus at 2 or more, where an inverse is never 0. Zero can
    // therefore mean that there is none.
    Bytes m = randomOperand(rng, 2 + rng.below(599)), a = randomOperand(rng, 1 + rng.below(600));
    Bytes want;
    bool exists = ref::bnModInverse(a, m, want);
    BigInt inv = modInverse(big(a), big(m));
    if (exists) {
      ASSERT_EQ(bytesOf(inv), want);
      ++found;
    } else {
      ASSERT_TRUE(inv.isZero());
    }
  }
  EXPECT_GT(found, 500);
}

TEST(BigIntOpenssl, PowMod) {
  TestRng rng(303);
  for (int i = 0; i < 300; ++i) {
    // Odd moduli under Montgomery residues.
    Bytes m = randomOperand(rng, 2 + rng.below(599)), b = randomOperand(rng, 1 + rng.below(600)),
          e = randomOperand(rng, 1 + rng.below(600));
    // Montgomery arithmetic needs an odd modulus; setting the lowest bit leaves the bit length as
    // it was.
    m.back() |= 1;
    ASSERT_EQ(bytesOf(powModMontgomery(big(b), big(e), big(m))), ref::bnModExp(b, e, m));
  }
  Bytes pb = fromHex("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  // The modulus is 2^255 - 19, so 2^256 leaves 2 * 19 = 38, the factor that folds the high half
  // back.
  PseudoMersenneArith pm(big(pb), 38);
  for (int i = 0; i < 300; ++i) {
    Bytes b = randomOperand(rng, 1 + rng.below(600)), e = randomOperand(rng, 1 + rng.below(600));
    ASSERT_EQ(bytesOf(powMod(big(b), big(e), pm)), ref::bnModExp(b, e, pb));
  }
}
}  // namespace
