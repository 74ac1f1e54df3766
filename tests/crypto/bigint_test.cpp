// Big integers and modular arithmetic: byte forms, edge cases, and identities on random
// operands (the exact values are checked against OpenSSL in the differential tests).
#include "ucrypto/modarith.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// Numbers enter these tests as hex through num() and leave through hexOf() or a BigInt comparison,
// while randomBig() feeds the loops. Fixed cases pin the edges: zero, carries into a new limb,
// operands that are also the target. The random tests store no expected values. They feed a result
// back through an identity, such as quotient times divisor plus remainder, or compare two
// arithmetic contexts that must agree.
BigInt num(const std::string& hex) { return BigInt::fromBytes(view(fromHex(hex))); }
std::string hexOf(const BigInt& v) { return toHex(v.toBytes()); }

BigInt randomBig(TestRng& rng, uint32_t bits) {
  Bytes b = rng.bytes((bits + 7) / 8);
  // Clears the surplus bits of the top byte so that the value stays below 2^bits: 13 bits need two
  // bytes and the mask (1 << 5) - 1 = 0x1f. A multiple of 8 has no surplus, and the same formula
  // would give mask 0, so it is skipped. The count is an upper limit, so shorter values and zero
  // can come out.
  if (bits % 8 && !b.empty()) b[0] &= (uint8_t)((1 << (bits % 8)) - 1);
  return BigInt::fromBytes(view(b));
}

TEST(BigInt, ByteForms) {
  EXPECT_TRUE(BigInt::fromBytes(blobview()).isZero());
  // Zero still owns one limb although its natural byte form is empty. Padding appears only when a
  // minimum length is asked for.
  EXPECT_EQ(BigInt().limbCount(), 1u);
  EXPECT_TRUE(BigInt().toBytes().empty());
  EXPECT_EQ(toHex(BigInt().toBytes(3)), "000000");
  // Nine bytes would fill three 32-bit limbs, but only five are significant, so leading zeros must
  // be trimmed down to two limbs.
  BigInt v = num("000000000102030405");
  EXPECT_EQ(v.limbCount(), 2u);
  EXPECT_EQ(hexOf(v), "0102030405");
  EXPECT_EQ(toHex(v.toBytes(8)), "0000000102030405");
  EXPECT_EQ(toHex(v.toLittleEndianBytes()), "0504030201");
  EXPECT_EQ(hexOf(BigInt::fromLittleEndianBytes(view(fromHex("0504030201")))), "0102030405");
  // A 256-bit value whose top byte is zero: 31 bytes, or 32 with a minimum of 32.
  Bytes b32 = fromHex("00ff" + std::string(60, '1'));
  BigInt w = BigInt::fromBytes(view(b32));
  EXPECT_EQ(w.toBytes().size(), 31u);
  EXPECT_EQ(toHex(w.toBytes(32)), toHex(b32));
  EXPECT_EQ(BigInt::fromUint64(0x1122334455667788ull).toHex(), "1122334455667788");
  // The constructor takes the lowest limb first, while the text form prints the highest first.
  EXPECT_EQ(BigInt(1, 2, 3).toDottedHex(), "00000003.00000002.00000001");
  EXPECT_EQ(BigInt(0, 0, 0).limbCount(), 1u);
}

TEST(BigInt, BitsAndComparison) {
  BigInt v = num("8000000000000001");
  EXPECT_EQ(v.bitLength(), 64u);
  EXPECT_TRUE(v.testBit(0));
  EXPECT_TRUE(v.testBit(63));
  EXPECT_FALSE(v.testBit(62));
  // A bit beyond the stored limbs reads as clear.
  EXPECT_FALSE(v.testBit(1000));
  EXPECT_EQ(BigInt().bitLength(), 0u);
  EXPECT_EQ(v.lowestSetBit(), 0);
  EXPECT_EQ(BigInt().lowestSetBit(), -1);
  BigInt k = v;
  k.keepLowBits(63);
  EXPECT_EQ(hexOf(k), "01");
  k = v;
  k.keepLowBits(0);
  EXPECT_TRUE(k.isZero());
  // Bit 100 lies in the fourth limb (100 / 32 = 3), so setting it on a zero value has to grow the
  // number.
  k.setBit(100);
  EXPECT_EQ(k.bitLength(), 101u);
  EXPECT_EQ(k.lowestSetBit(), 100);
  EXPECT_TRUE(BigInt(3).lessThan(v));
  EXPECT_FALSE(v.lessThan(v));
  EXPECT_EQ(v.compare(v), 0);
}

TEST(BigInt, AdditionSubtractionAndShifts) {
  // The carry out of 2^64 - 1 runs through both limbs and needs a third.
  BigInt a = num("ffffffffffffffff");
  a.addSmall(1);
  EXPECT_EQ(hexOf(a), "010000000000000000");
  // The operand is the target itself, so each limb must be read before it is overwritten.
  a.add(a);
  EXPECT_EQ(hexOf(a), "020000000000000000");
  BigInt s = BigInt(5);
  s.subtract(BigInt(7));  // larger subtrahend: 0
  EXPECT_TRUE(s.isZero());
  s = a;
  s.subtract(BigInt(1));
  EXPECT_EQ(hexOf(s), "01ffffffffffffffff");
  s.subtract(s);
  EXPECT_TRUE(s.isZero());
  EXPECT_EQ(s.limbCount(), 1u);
  // A shift by 68 is two whole limbs plus 4 bits, so both the word move and the bit move are
  // exercised: 17 zero digits appear at the end.
  BigInt sh = num("0123456789abcdef");
  sh.shiftLeft(68);
  EXPECT_EQ(hexOf(sh), "123456789abcdef00000000000000000");
  sh.shiftRight(68);
  EXPECT_EQ(hexOf(sh), "0123456789abcdef");
  sh.dropLowWords(1);
  EXPECT_EQ(hexOf(sh), "01234567");
  // Dropping more words than the number holds gives zero.
  sh.dropLowWords(5);
  EXPECT_TRUE(sh.isZero());
  BigInt at = BigInt(1);
  // The addend goes in at word 3, so the result is 2 * 2^96 + 1 and the words between are filled
  // with zeros.
  at.addAt(BigInt(2), 3);
  EXPECT_EQ(at.toHex(), "00000002000000000000000000000001");
}

TEST(BigInt, DivisionIdentityOnRandomOperands) {
  TestRng rng(21);
  for (int i = 0; i < 3000; ++i) {
    // The two sizes are drawn independently, so divisors larger than the dividend (quotient 0)
    // occur too.
    BigInt n = randomBig(rng, 1 + rng.below(600)), d = randomBig(rng, 1 + rng.below(600));
    if (d.isZero()) d = BigInt(1);
    BigInt q, r;
    ASSERT_TRUE(n.divide(d, &q, &r));
    // A remainder below d together with q * d + r = n leaves only one possible pair, so these two
    // checks pin the division fully.
    EXPECT_TRUE(r.lessThan(d));
    BigInt back = q;
    back.multiply(d);
    back.add(r);
    ASSERT_EQ(back, n) << n.toHex().c_str() << " / " << d.toHex().c_str();
  }
  BigInt q, r;
  EXPECT_FALSE(BigInt(5).divide(BigInt(), &q, &r));
  EXPECT_TRUE(q.isZero());
  EXPECT_TRUE(r.isZero());
}

TEST(BigInt, TextForms) {
  EXPECT_EQ(std::string(BigInt().toDecimal().c_str()), "0");
  EXPECT_EQ(std::string(num("0de0b6b3a7640000").toDecimal().c_str()), "1000000000000000000");
  EXPECT_EQ(std::string(num("0100000000000000000000000000000000").toDecimal().c_str()),
            "340282366920938463463374607431768211456");
  // toHex() prints whole limbs of eight digits, unlike toBytes(), which trims leading zeros.
  EXPECT_EQ(std::string(BigInt(255).toHex().c_str()), "000000ff");
  EXPECT_EQ(hexOf(BigInt::gcd(BigInt(84), BigInt(36))), "0c");
  EXPECT_EQ(hexOf(BigInt::lcm(BigInt(4), BigInt(6))), "0c");
}

TEST(BigInt, ModInverseOnRandomOperands) {
  TestRng rng(22);
  for (int i = 0; i < 500; ++i) {
    BigInt m = randomBig(rng, 2 + rng.below(600)), a = randomBig(rng, 1 + rng.below(600));
    // A draw of two or more bits can still be 0 or 1, and neither has a nonzero inverse to look
    // for.
    if (m.lessThan(BigInt(2))) continue;
    BigInt inv = modInverse(a, m);
    EXPECT_TRUE(inv.lessThan(m));
    BigInt g = BigInt::gcd(a, m);
    if (g == BigInt(1)) {
      BigInt t = a, r;
      t.multiply(inv);
      t.divide(m, nullptr, &r);
      EXPECT_EQ(r, BigInt(1)) << a.toHex().c_str() << " mod " << m.toHex().c_str();
    } else {
      // Zero means that no inverse exists. It can't be mistaken for one, since 0 * a is never 1
      // for a modulus of at least 2.
      EXPECT_TRUE(inv.isZero());
    }
  }
  EXPECT_TRUE(modInverse(BigInt(3), BigInt(1)).isZero());
  EXPECT_TRUE(modInverse(BigInt(6), BigInt(3)).isZero());
}

TEST(ModArith, PowModAgreesAcrossContextsAndWithRepeatedMultiplication) {
  TestRng rng(23);
  const BigInt p = num("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  // p is 2^255 - 19, so 2^256 = 2p + 38 and the high half folds back with factor 38, not 19.
  PseudoMersenneArith pm(p, 38);
  MontgomeryArith mont(p);
  for (int i = 0; i < 40; ++i) {
    BigInt b = randomBig(rng, 255), e = randomBig(rng, 1 + rng.below(300));
    EXPECT_EQ(powMod(b, e, pm), powMod(b, e, mont));
  }
  // Small exponents against plain multiplication.
  for (uint32_t e = 0; e < 40; ++e) {
    BigInt b = randomBig(rng, 200), want(1);
    // With e = 0 the loop doesn't run and want stays 1, which covers b^0.
    for (uint32_t k = 0; k < e; ++k) {
      want.multiply(b);
      want.foldReduce(p, 38);
    }
    EXPECT_EQ(powMod(b, BigInt(e), pm), want) << e;
  }
  // Fermat: a^(p-1) = 1.
  BigInt e = p;
  e.subtract(BigInt(1));
  EXPECT_EQ(powMod(BigInt(12345), e, pm), BigInt(1));
  EXPECT_EQ(powModMontgomery(BigInt(4), BigInt(13), BigInt(497)), BigInt(445));
}

TEST(ModArith, ModValueOperations) {
  const BigInt m = num("fffffffb");  // a prime
  MontgomeryArith ctx(m);
  // b is m - 1, that is -1, so the sum is 5 - 1 = 4 and the difference 5 + 1 = 6.
  ModValue a(&ctx, BigInt(5)), b(&ctx, num("fffffffa"));
  ModValue s = a;
  s.add(b);
  EXPECT_EQ(s.toPlain(), BigInt(4));
  ModValue d = a;
  d.subtract(b);
  EXPECT_EQ(d.toPlain(), BigInt(6));
  ModValue p = a;
  p.multiply(b);
  EXPECT_EQ(p.toPlain(), num("fffffff6"));  // 5 * (-1) = -5
  p.square();
  EXPECT_EQ(p.toPlain(), BigInt(25));
  p.multiplySmall(3);
  EXPECT_EQ(p.toPlain(), BigInt(75));
  ModValue inv = a;
  inv.inverse();
  inv.multiply(a);
  EXPECT_EQ(inv.toPlain(), BigInt(1));
  BigInt folded = num("01" + std::string(64, '0'));  // 2^256
  folded.foldReduce(num("7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed"), 38);
  EXPECT_EQ(folded, BigInt(38));
}
}  // namespace
