// Point decoding, addition, doubling, negation and multiplication against an OpenSSL EC
// group over the curve's short Weierstrass parameters.
#include "openssl_ref.h"
#include "ucrypto/ec.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// Every operation runs once in the curve code and once in the reference, starting from the same
// point, and the results meet as affine points. mine() does that conversion and expectSame() the
// comparison, so two Jacobian forms of one point count as equal. Scalars and coordinates travel as
// big-endian bytes.
BigInt big(const Bytes& b) { return BigInt::fromBytes(view(b)); }

// A point as the reference sees it.
ref::Pt mine(const Curve25519& c, const CurvePoint& p) {
  ref::Pt r;
  BigInt u, v;
  // toAffine() fails for infinity, and the function then relies on a new ref::Pt being marked as
  // infinity.
  if (!c.toAffine(p, u, v)) return r;
  r.inf = false;
  r.u = toBytes(u.toBytes());
  r.v = toBytes(v.toBytes());
  return r;
}
void expectSame(const ref::Pt& a, const ref::Pt& b, const std::string& what) {
  // A failed ASSERT leaves only this helper, so the caller's loop goes on. That is why each call
  // passes a text naming the case.
  ASSERT_EQ(a.inf, b.inf) << what;
  if (a.inf) return;
  ASSERT_EQ(toHex(a.u), toHex(b.u)) << what;
  ASSERT_EQ(toHex(a.v), toHex(b.v)) << what;
}

// Random points of every order: decoded from random u (half of all u lie on the curve).
CurvePoint randomPoint(const Curve25519& c, TestRng& rng) {
  // Draws until a u decodes, so a caller never gets infinity.
  for (;;) {
    CurvePoint p = c.pointFromU(big(rng.bytes(32)), rng.below(2));
    if (!p.isInfinity()) return p;
  }
}

TEST(CurveOpenssl, DecodeRandomBytes) {
  Curve25519 c;
  TestRng rng(400);
  int onCurve = 0;
  for (int i = 0; i < 400; ++i) {
    Bytes u = rng.bytes(32);
    // The bytes are big-endian, so a first byte of 0xff puts u above 2^255 and tests the reduction
    // modulo p.
    if (i % 10 == 0) u[0] = 0xff;  // u >= p
    // Every third round takes any byte value as parity, not just 0 and 1.
    int parity = i % 3 == 0 ? (int)rng.below(256) : (int)rng.below(2);
    Bytes enc = u;
    enc.push_back((uint8_t)parity);
    CurvePoint p = c.decodePoint(view(enc));
    ref::Pt want = ref::ecFromU(u, parity);
    expectSame(mine(c, p), want, toHex(enc));
    // Validity is compared apart from the coordinates, since a point can lie on the curve and
    // still be refused for its small order.
    EXPECT_EQ(c.isValid(p), ref::ecValid(want));
    if (!p.isInfinity()) {
      ++onCurve;
      EXPECT_EQ(toHex(c.encodePoint(p)), toHex(ref::ecEncode(want)));
    }
  }
  // About 200 of the 400 should decode. The bound catches a run in which infinity on both sides
  // makes nearly every comparison trivial.
  EXPECT_GT(onCurve, 120);
}

TEST(CurveOpenssl, SpecialU) {
  Curve25519 c;
  Bytes p = toBytes(curvePrime().toBytes());
  Bytes pMinus1 = p, pPlus1 = p;
  // p ends in 0xed, so changing the last byte by one needs no borrow or carry.
  pMinus1.back() -= 1;
  pPlus1.back() += 1;
  for (const Bytes& u : {Bytes{0}, Bytes{1}, pMinus1, p, pPlus1, Bytes(32, 0xff)})
    for (int parity : {0, 1, 2, 255}) {
      CurvePoint pt = c.pointFromU(big(u), parity);
      ref::Pt want = ref::ecFromU(u, parity);
      expectSame(mine(c, pt), want, toHex(u));
      EXPECT_EQ(c.isValid(pt), ref::ecValid(want)) << toHex(u);
    }
}

TEST(CurveOpenssl, AddDoubleNegate) {
  Curve25519 c;
  TestRng rng(401);
  for (int i = 0; i < 300; ++i) {
    // Every seventh round adds a point to itself, where the usual addition formula breaks down and
    // doubling must take over.
    CurvePoint a = randomPoint(c, rng), b = i % 7 ? randomPoint(c, rng) : a;
    ref::Pt ra = mine(c, a), rb = mine(c, b);
    CurvePoint s = a;
    c.addPoint(s, b);
    expectSame(mine(c, s), ref::ecAdd(ra, rb), "add");
    CurvePoint d = a;
    c.doublePoint(d);
    expectSame(mine(c, d), ref::ecDouble(ra), "double");
    // Sums of points in Jacobian form (Z != 1).
    CurvePoint s2 = s;
    c.addPoint(s2, d);
    expectSame(mine(c, s2), ref::ecAdd(ref::ecAdd(ra, rb), ref::ecDouble(ra)), "add jacobian");
    CurvePoint n = a;
    c.negate(n);
    expectSame(mine(c, n), ref::ecNeg(ra), "negate");
    CurvePoint z = a;
    c.addPoint(z, n);
    EXPECT_TRUE(z.isInfinity());
  }
}

TEST(CurveOpenssl, Multiply) {
  Curve25519 c;
  TestRng rng(402);
  Bytes l = toBytes(subgroupOrder().toBytes());
  // The curve has 8 times the subgroup order many points, so this multiplier takes every point to
  // infinity, including those outside the subgroup.
  BigInt l8 = subgroupOrder();
  l8.multiplySmall(8);
  BigInt lm1 = subgroupOrder();
  lm1.subtract(BigInt(1));
  std::vector<Bytes> special = {Bytes{0}, Bytes{1}, Bytes{2}, Bytes{7}, Bytes{8}, l, toBytes(lm1.toBytes()),
                                toBytes(l8.toBytes()), Bytes(32, 0xff), Bytes(40, 0xff)};
  for (int i = 0; i < 300; ++i) {
    CurvePoint p = i % 2 ? randomPoint(c, rng) : c.basePoint();
    if (i % 5 == 0) c.doublePoint(p);  // Z != 1 on entry
    // Each special multiplier serves two rounds in a row, first with the base point (even i) and
    // then with a random point (odd i).
    Bytes k = i < (int)special.size() * 2 ? special[i / 2] : rng.bytes(1 + rng.below(64));
    CurvePoint r = c.multiply(big(k), p);
    expectSame(mine(c, r), ref::ecMul(k, mine(c, p)), "k = " + toHex(k));
  }
}

TEST(CurveOpenssl, MultiplyTwo) {
  Curve25519 c;
  TestRng rng(403);
  for (int i = 0; i < 30; ++i) {
    CurvePoint p = randomPoint(c, rng), q = randomPoint(c, rng);
    Bytes k1 = rng.bytes(32), k2 = rng.bytes(32);
    // The expected value is built from two separate multiplications and one addition, to check the
    // joint method independently.
    ref::Pt want = ref::ecAdd(ref::ecMul(k1, mine(c, p)), ref::ecMul(k2, mine(c, q)));
    expectSame(mine(c, c.multiplyTwo(big(k1), p, big(k2), q)), want, "multiplyTwo");
  }
}

TEST(CurveOpenssl, KeyPointsAndHashToPoint) {
  TestRng rng(404);
  for (int i = 0; i < 50; ++i) {
    Bytes k = rng.bytes(32);
    ASSERT_EQ(toHex(keyPointBytes(view(k))), toHex(ref::keyPoint(k)));
  }
}
}  // namespace
