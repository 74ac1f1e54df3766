// Curve25519 in the Weierstrass model: encodings, edge cases, RFC 7748.
#include "ucrypto/ec.h"
#include "ucrypto/hash.h"
#include "vectors.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// An RFC 7748 scalar after clamping, as a big-endian number.
BigInt clampedScalar(Bytes k) {
  // The masks use little-endian positions, so they must come before the reversal. They make the
  // scalar a multiple of 8, clear bit 255 and set bit 254.
  k[0] &= 248;
  k[31] &= 127;
  k[31] |= 64;
  std::reverse(k.begin(), k.end());
  return BigInt::fromBytes(view(k));
}
BigInt littleEndianU(Bytes u) {
  // Bit 255 is not part of u and is dropped, as RFC 7748 requires for this curve.
  u[31] &= 127;
  std::reverse(u.begin(), u.end());
  return BigInt::fromBytes(view(u));
}
std::string littleEndianHex(const blob& beBytes) {
  Bytes b = toBytes(beBytes);
  // The big-endian form may lack leading zeros, so it is padded on the left to 32 bytes before the
  // reversal. The input must not be longer than 32 bytes, because the subtraction is unsigned.
  b.insert(b.begin(), 32 - b.size(), 0);
  std::reverse(b.begin(), b.end());
  return toHex(b);
}

TEST(Curve25519, BasePointAndConstants) {
  Curve25519 c;
  EXPECT_EQ(toHex(curvePrime().toBytes()), "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  EXPECT_EQ(toHex(subgroupOrder().toBytes()), "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed");
  blob g = c.encodePoint(c.basePoint());
  // The encoding is 33 bytes: u = 9 as 32 big-endian bytes, then the parity byte of v.
  EXPECT_EQ(toHex(g), std::string(62, '0') + "09" + "00");
  EXPECT_TRUE(c.isValid(c.basePoint()));
  EXPECT_TRUE(c.multiply(BigInt(), c.basePoint()).isInfinity());
  // The base point has this order, so l times it is infinity and l + 1 times it is the base point
  // again.
  EXPECT_TRUE(c.multiply(subgroupOrder(), c.basePoint()).isInfinity());
  BigInt lPlus1 = subgroupOrder();
  lPlus1.addSmall(1);
  EXPECT_EQ(toHex(c.encodePoint(c.multiply(lPlus1, c.basePoint()))), toHex(g));
  EXPECT_EQ(toHex(c.encodePoint(c.multiply(BigInt(1), c.basePoint()))), toHex(g));
  EXPECT_EQ(toHex(keyPointBytes(view(fromHex("01")))), toHex(g));
}

TEST(Curve25519, DecodingRejects) {
  Curve25519 c;
  blob g = c.encodePoint(c.basePoint());
  // Both inputs hold the correct base point encoding, one byte short and one byte long, so nothing
  // but the length can cause the refusal.
  Bytes b32(g.begin(), g.begin() + 32), b34(g.begin(), g.end());
  b34.push_back(0);
  EXPECT_TRUE(c.decodePoint(view(b32)).isInfinity());
  EXPECT_TRUE(c.decodePoint(view(b34)).isInfinity());
  EXPECT_TRUE(c.decodePoint(blobview()).isInfinity());
  EXPECT_FALSE(c.isValid(c.decodePoint(view(b32))));
  // u = 2 is not on the curve (on its twist).
  EXPECT_TRUE(c.pointFromU(BigInt(2), 0).isInfinity());
  // u = 0 is the point of order 2: rhs = 0 gives infinity.
  EXPECT_TRUE(c.pointFromU(BigInt(), 0).isInfinity());
  // u = 1 is on the curve but of order 4: not valid.
  CurvePoint one = c.pointFromU(BigInt(1), 0);
  EXPECT_FALSE(one.isInfinity());
  EXPECT_FALSE(c.isValid(one));
  // The parity byte chooses v; any byte other than 0 and 1 takes p - v (the odd one here).
  CurvePoint odd = c.pointFromU(BigInt(9), 1), other = c.pointFromU(BigInt(9), 7);
  EXPECT_EQ(toHex(c.encodePoint(odd)), std::string(62, '0') + "0901");
  EXPECT_EQ(toHex(c.encodePoint(other)), toHex(c.encodePoint(odd)));
  // u >= p is taken mod p.
  BigInt u = curvePrime();
  u.addSmall(9);
  EXPECT_EQ(toHex(c.encodePoint(c.pointFromU(u, 0))), toHex(g));
}

TEST(Curve25519, SquareRootsAndNegation) {
  Curve25519 c;
  TestRng rng(4);
  int found = 0;
  for (int i = 0; i < 40; ++i) {
    // 31 bytes keep the value below 2^248 and so below p.
    BigInt a = BigInt::fromBytes(view(rng.bytes(31)));
    BigInt sq = a;
    sq.multiply(a);
    sq.foldReduce(curvePrime(), 38);
    // The root may be a or p - a, so it is squared again and not compared with a.
    BigInt r = c.squareRoot(sq), r2 = r;
    r2.multiply(r);
    r2.foldReduce(curvePrime(), 38);
    EXPECT_EQ(r2, sq);
    ++found;
  }
  EXPECT_EQ(found, 40);
  CurvePoint g = c.basePoint(), n = g;
  c.negate(n);
  EXPECT_EQ(toHex(c.encodePoint(n)), std::string(62, '0') + "0901");
  // n is the negative of g: same u, opposite v, so the sum is infinity.
  c.addPoint(n, g);
  EXPECT_TRUE(n.isInfinity());
  CurvePoint two = g;
  c.addPoint(two, g);  // equal points are doubled
  CurvePoint d = g;
  c.doublePoint(d);
  EXPECT_EQ(toHex(c.encodePoint(two)), toHex(c.encodePoint(d)));
  EXPECT_EQ(toHex(c.encodePoint(d)), toHex(c.encodePoint(c.multiply(BigInt(2), g))));
  // A new point is infinity and must act as the neutral element, here as the target and below as
  // the addend.
  CurvePoint inf;
  c.addPoint(inf, g);
  EXPECT_EQ(toHex(c.encodePoint(inf)), toHex(c.encodePoint(g)));
  CurvePoint gg = g;
  c.addPoint(gg, CurvePoint());
  EXPECT_EQ(toHex(c.encodePoint(gg)), toHex(c.encodePoint(g)));
}

TEST(Curve25519, Rfc7748Section52) {
  Curve25519 c;
  int onCurve = 0, onTwist = 0;
  for (const VectorRecord& r : readVectors("x25519/rfc7748.txt")) {
    // The choice of v doesn't matter: negating a point negates its multiples, and their u stays
    // the same.
    CurvePoint pt = c.pointFromU(littleEndianU(r.bytes("INPUT_U")), 0);
    if (r.text("COUNT") == "2") {
      // This u lies on the twist: no point of the curve has it.
      EXPECT_TRUE(pt.isInfinity());
      ++onTwist;
      continue;
    }
    ASSERT_FALSE(pt.isInfinity()) << r.text("COUNT");
    CurvePoint s = c.multiply(clampedScalar(r.bytes("INPUT_SCALAR")), pt);
    EXPECT_EQ(littleEndianHex(c.uBytes(s)), r.text("OUTPUT_U")) << r.text("COUNT");
    ++onCurve;
  }
  // The counts make sure that the file held both kinds of record and that none was left out.
  EXPECT_EQ(onCurve, 2);
  EXPECT_EQ(onTwist, 1);
}

TEST(Curve25519, Rfc7748Section61KeyAgreement) {
  auto r = readVectors("published/rfc-7748-6.1.txt")[0];
  Curve25519 c;
  BigInt a = clampedScalar(r.bytes("ALICEPRIVATE")), b = clampedScalar(r.bytes("BOBPRIVATE"));
  CurvePoint pa = c.multiply(a, c.basePoint()), pb = c.multiply(b, c.basePoint());
  EXPECT_EQ(littleEndianHex(c.uBytes(pa)), r.text("ALICEPUBLIC"));
  EXPECT_EQ(littleEndianHex(c.uBytes(pb)), r.text("BOBPUBLIC"));
  // Both sides must reach the same point, since a * (b * G) = b * (a * G).
  EXPECT_EQ(littleEndianHex(c.uBytes(c.multiply(a, pb))), r.text("SHARED"));
  EXPECT_EQ(littleEndianHex(c.uBytes(c.multiply(b, pa))), r.text("SHARED"));
  // The same through the 33-byte encoding of the public points.
  CurvePoint pb2 = c.decodePoint(c.encodePoint(pb));
  EXPECT_TRUE(c.isValid(pb2));
  EXPECT_EQ(littleEndianHex(c.uBytes(c.multiply(a, pb2))), r.text("SHARED"));
}

TEST(Curve25519, KeyAgreementOnRandomScalars) {
  Curve25519 c;
  TestRng rng(5);
  for (int i = 0; i < 20; ++i) {
    // These scalars are not clamped; the agreement holds for any pair because scalar
    // multiplication commutes.
    Bytes ra = rng.bytes(32), rb = rng.bytes(32);
    BigInt a = BigInt::fromBytes(view(ra)), b = BigInt::fromBytes(view(rb));
    CurvePoint A = c.decodePoint(keyPointBytes(view(ra))), B = c.decodePoint(keyPointBytes(view(rb)));
    EXPECT_EQ(toHex(c.uBytes(c.multiply(a, B))), toHex(c.uBytes(c.multiply(b, A))));
    // The ladder agrees with the variable-time joint multiplication.
    EXPECT_EQ(toHex(c.encodePoint(c.multiply(a, B))), toHex(c.encodePoint(c.multiplyTwo(a, B, BigInt(), A))));
  }
}

TEST(Curve25519, SmallOrderPoints) {
  Curve25519 c;
  // A point of order 4 (u = 1): multiples cycle through (0, 0) and infinity.
  CurvePoint p4 = c.pointFromU(BigInt(1), 0);
  EXPECT_TRUE(c.multiply(BigInt(4), p4).isInfinity());
  // Twice the order 4 point is (0, 0), the point of order 2. It is a real point and must not be
  // confused with infinity.
  CurvePoint p2 = c.multiply(BigInt(2), p4);
  ASSERT_FALSE(p2.isInfinity());
  BigInt u, v;
  ASSERT_TRUE(c.toAffine(p2, u, v));
  EXPECT_TRUE(u.isZero());
  EXPECT_TRUE(v.isZero());
  // u = 0 has no significant bytes, so its byte form is empty.
  EXPECT_TRUE(c.uBytes(p2).empty() || toHex(c.uBytes(p2)) == "");
  // Multipliers count modulo the order: 3 * p2 = p2 for order 2, and 5 * p4 = p4 for order 4.
  EXPECT_EQ(toHex(c.encodePoint(c.multiply(BigInt(3), p2))), toHex(c.encodePoint(p2)));
  EXPECT_TRUE(c.multiply(BigInt(2), p2).isInfinity());
  EXPECT_EQ(toHex(c.encodePoint(c.multiply(BigInt(5), p4))), toHex(c.encodePoint(p4)));
  // 3 * p4 = 4 * p4 - p4, which is the negative of p4.
  CurvePoint m3 = c.multiply(BigInt(3), p4), neg = p4;
  c.negate(neg);
  EXPECT_EQ(toHex(c.encodePoint(m3)), toHex(c.encodePoint(neg)));
}

TEST(Curve25519, HashToPointIsStableAndValid) {
  Curve25519 c;
  Bytes seed = fromHex("0102030405");
  CurvePoint a = hashToPoint(view(seed)), b = hashToPoint(view(seed));
  EXPECT_TRUE(c.isValid(a));
  EXPECT_EQ(toHex(c.encodePoint(a)), toHex(c.encodePoint(b)));
  // The first 64 hex digits are u, and the parity byte follows.
  EXPECT_EQ(toHex(c.encodePoint(a)).substr(64), "00");  // even v
  EXPECT_NE(toHex(c.encodePoint(hashToPoint(view(fromHex("0102030406"))))), toHex(c.encodePoint(a)));
}
}  // namespace

namespace {
BigInt hexNum(const char* hex) { return BigInt::fromBytes(view(fromHex(hex))); }

// SEC1 encodings on P-256 (SEC 2 / FIPS 186 parameters; p = 3 mod 4).
TEST(PointEncodings, Sec1OnP256) {
  WeierstrassCurve p256;
  p256.p = hexNum("ffffffff00000001000000000000000000000000ffffffffffffffffffffffff");
  // a equals p - 3.
  p256.a = hexNum("ffffffff00000001000000000000000000000000fffffffffffffffffffffffc");
  p256.b = hexNum("5ac635d8aa3a93e7b3ebbd55769886bc651d06b0cc53b0f63bce3c3e27d2604b");
  BigInt gx = hexNum("6b17d1f2e12c4247f8bce6e563a440f277037d812deb33a0f4a13945d898c296");
  BigInt gy = hexNum("4fe342e2fe1a7f9b8ee7eb4a7c0f9e162bce33576b315ececbb6406837bf51f5");
  EXPECT_TRUE(isOnCurveAffine(p256, gx, gy));
  BigInt y1 = gy;
  // For one x the curve has only y and p - y, so y + 1 must be refused.
  y1.addSmall(1);
  EXPECT_FALSE(isOnCurveAffine(p256, gx, y1));
  // The compressed form is a prefix and x (1 + 32 bytes), the other a prefix, x and y (1 + 64
  // bytes).
  blob c = encodeSec1Point(gx, gy, 32, true), u = encodeSec1Point(gx, gy, 32, false);
  EXPECT_EQ(c.size(), 33u);
  EXPECT_EQ(c[0], 3);  // gy is odd
  EXPECT_EQ(u.size(), 65u);
  BigInt x, y;
  ASSERT_TRUE(decodeSec1Point(p256, c, x, y));
  EXPECT_EQ(x, gx);
  EXPECT_EQ(y, gy);
  ASSERT_TRUE(decodeSec1Point(p256, u, x, y));
  EXPECT_EQ(y, gy);
  blob even = c;
  // Prefix 2 asks for the even root. gy and p are both odd, so p - gy is even and must be the
  // answer.
  even[0] = 2;
  ASSERT_TRUE(decodeSec1Point(p256, even, x, y));
  BigInt negY = p256.p;
  negY.subtract(gy);
  EXPECT_EQ(y, negY);
  blob bad = c;
  bad[0] = 5;
  EXPECT_FALSE(decodeSec1Point(p256, bad, x, y));
  // The prefix is still valid here, so the refusal has to come from the length.
  EXPECT_FALSE(decodeSec1Point(p256, blobview(c.data(), 20), x, y));
  decodeUncompressedPoint(u, x, y);
  EXPECT_EQ(x, gx);
  EXPECT_EQ(y, gy);
  // This decoder returns no status and answers the compressed form with zeros. x and y still hold
  // the base point from the call before, so the zeros prove that both were overwritten.
  decodeUncompressedPoint(c, x, y);
  EXPECT_TRUE(x.isZero());
  EXPECT_TRUE(y.isZero());
}

TEST(PointEncodings, LittleEndian) {
  Curve25519 c;
  CurvePoint g = c.basePoint(), n = g;
  c.negate(n);
  blob eg = encodeLittleEndianPoint(c, g), en = encodeLittleEndianPoint(c, n);
  // u comes first with its lowest byte in front. It needs only 255 bits, so the top bit of the
  // last byte is free for the parity of v: 0x80 for the odd one.
  EXPECT_EQ(toHex(eg), "09" + std::string(62, '0'));
  EXPECT_EQ(toHex(en), "09" + std::string(60, '0') + "80");
  EXPECT_EQ(toHex(c.encodePoint(decodeLittleEndianPoint(c, en))), toHex(c.encodePoint(n)));
  Bytes big(32, 0xff);
  big[31] = 0x7f;  // u = 2^255 - 1 >= p
  // An unreduced u is refused here, while pointFromU() takes it modulo p.
  EXPECT_TRUE(decodeLittleEndianPoint(c, view(big)).isInfinity());
  // Infinity has no encoding in this format and gives an empty result.
  EXPECT_TRUE(encodeLittleEndianPoint(c, CurvePoint()).empty());
}

#if ZELK_NATIVE
TEST(PointEncodingsDeathTest, FixedLengthEncoderAsserts) {
  // The x value needs three bytes but the length allows two, so the encoder must stop the process
  // instead of returning a point of the wrong size. The pattern is a regular expression, hence the
  // escaped parentheses.
  EXPECT_DEATH(encodeSec1Point(hexNum("010203"), BigInt(1), 2, true), "tmp.size\\(\\) == len");
}
#endif
}  // namespace
