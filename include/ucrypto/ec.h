// Curve25519 in the short Weierstrass model y^2 = x^3 + a x + b of the Montgomery curve
// v^2 = u^3 + 486662 u^2 + u (RFC 7748), with Jacobian coordinates: a Montgomery point
// (u, v) is the Weierstrass point (u + A/3, v). The base point has u = 9 and the even v.
//
// Point encoding (33 bytes): the u-coordinate as 32 big-endian bytes, then v mod 2. The
// point at infinity encodes as an empty byte string.
#pragma once
#include "ucrypto/modarith.h"

// A point (X / Z^2, Y / Z^3); Z = 0 is the point at infinity. The coordinates belong to the
// process-wide arithmetic context of p = 2^255 - 19, so points outlive any Curve25519.
struct CurvePoint {
  ModValue X, Y, Z;
  CurvePoint();  // the point at infinity
  bool isInfinity() const { return Z.isZero(); }
};

const BigInt& curvePrime();     // 2^255 - 19
const BigInt& subgroupOrder();  // l, the prime order of the base point

class Curve25519 {
public:
  Curve25519();
  CurvePoint basePoint() const;
  const BigInt& prime() const { return p; }

  // The point with this u (taken mod p) and v of parity `parity` (any parity byte other
  // than 0 and 1 takes p - v); the point at infinity when u is not on the curve or u = 0.
  CurvePoint pointFromU(const BigInt& u, uint32_t parity) const;
  // A square root of a mod p (Atkin's method; p = 5 mod 8); only a root when one exists.
  BigInt squareRoot(const BigInt& a) const;
  // Exactly 33 bytes: pointFromU(bytes 0-31, byte 32); any other length: infinity.
  CurvePoint decodePoint(blobview bytes) const;
  blob encodePoint(const CurvePoint& pt) const;
  // u in big-endian bytes without leading zeros (empty for infinity).
  blob uBytes(const CurvePoint& pt) const;
  // Montgomery (u, v) of a point; false for infinity.
  bool toAffine(const CurvePoint& pt, BigInt& u, BigInt& v) const;
  // False for infinity and for points whose multiple by 8 is infinity.
  bool isValid(const CurvePoint& pt) const;

  void doublePoint(CurvePoint& pt) const;
  void addPoint(CurvePoint& pt, const CurvePoint& q) const;  // pt += q
  void negate(CurvePoint& pt) const;                         // leaves Z = 1
  // scalar * pt by a Montgomery ladder over at least 256 scalar bits: the running time does
  // not depend on the scalar's value. The result has Z = 1.
  CurvePoint multiply(const BigInt& scalar, const CurvePoint& pt) const;
  // k1 * P + k2 * Q in one pass (variable time).
  CurvePoint multiplyTwo(const BigInt& k1, const CurvePoint& P, const BigInt& k2, const CurvePoint& Q) const;

private:
  BigInt p;
  const ModArith* arith;
};

// The 33-byte encoding of scalar * base point, the scalar read as a big-endian number.
blob keyPointBytes(blobview scalarBytes);
// A valid point derived from the bytes: h = SHA-256(bytes); the first valid
// pointFromU(SHA-256(h), 0) for h, h + 1, ...
CurvePoint hashToPoint(blobview bytes);

// ---- Encodings that nothing in the client uses --------------------------------------------

// A short Weierstrass curve y^2 = x^3 + a x + b over p, for the SEC1 encodings.
struct WeierstrassCurve {
  BigInt p, a, b;
};
// y^2 = x^3 + a x + b for p = 3 mod 4: y = rhs^((p + 1) / 4) with the given parity (odd or
// even); false when x has no point.
bool yFromX(const WeierstrassCurve& curve, const BigInt& x, bool odd, BigInt& y);
bool isOnCurveAffine(const WeierstrassCurve& curve, const BigInt& x, const BigInt& y);
// 4, then two big-endian halves X and Y; anything else gives two zeros.
void decodeUncompressedPoint(blobview bytes, BigInt& x, BigInt& y);
// 2 or 3 and x ((bitLength(p) + 7) / 8 bytes; y from yFromX with the parity of the first
// byte), or 4, x and y. False when x has no point or the first byte is another.
bool decodeSec1Point(const WeierstrassCurve& curve, blobview bytes, BigInt& x, BigInt& y);
// 2 or 3 followed by x, or 4 followed by x and y, each exactly len bytes.
blob encodeSec1Point(const BigInt& x, const BigInt& y, uint32_t len, bool compressed);
// 32 little-endian bytes of u with the parity of v in the top bit of the last byte; the
// decoder rejects u not below p (infinity).
blob encodeLittleEndianPoint(const Curve25519& curve, const CurvePoint& pt);
CurvePoint decodeLittleEndianPoint(const Curve25519& curve, blobview bytes);
