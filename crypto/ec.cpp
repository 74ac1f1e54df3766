// Curve25519 arithmetic in the short Weierstrass model.
#include "ucrypto/ec.h"
#include "crypto/fe25519.h"
#include "ucrypto/hash.h"

namespace {
// Coefficient of the Montgomery form v^2 = u^3 + A u^2 + u, whose u and v are what callers see.
// The Weierstrass x is u + A/3, and y equals v.
const uint32_t A = 486662;

const uint8_t PRIME_BYTES[32] = {0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xed};
// l = 2^252 + 27742317777372353535851937790883648493
const uint8_t ORDER_BYTES[32] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0xde, 0xf9, 0xde, 0xa2, 0xf7,
                                 0x9c, 0xd6, 0x58, 0x12, 0x63, 0x1a, 0x5c, 0xf5, 0xd3, 0xed};

// 38 is 2^256 mod p, since 2^256 = 2p + 38. ModValues are built with a pointer to this one
// context.
const PseudoMersenneArith& arithP() {
  static const PseudoMersenneArith ctx(curvePrime(), 38);
  return ctx;
}

// Constants of the model: -a = (A^2 - 3) / 3 and A/3, and the base point's coordinates.
struct CurveConstants {
  BigInt minusA, aThird, baseU, baseV;
  CurveConstants() {
    const BigInt& p = curvePrime();
    // Division by 3 is multiplication by its inverse mod p.
    BigInt inv3 = modInverse(BigInt(3), p);
    ModValue t(&arithP(), BigInt(A));
    t.square();
    ModValue three(&arithP(), BigInt(3));
    t.subtract(three);
    t.multiply(ModValue(&arithP(), inv3));
    minusA = t.toPlain();
    ModValue at(&arithP(), BigInt(A));
    at.multiply(ModValue(&arithP(), inv3));
    aThird = at.toPlain();
  }
};
const CurveConstants& constants() {
  static const CurveConstants c;
  return c;
}

// v must be below 2^255, as feFromBytes drops the top bit of the 32 bytes.
Fe toFe(const BigInt& v) {
  blob b = v.toLittleEndianBytes(32);
  Fe f;
  feFromBytes(f, b.data());
  return f;
}

BigInt fromFe(const Fe& f) {
  uint8_t b[32];
  feToBytes(b, f);
  return BigInt::fromLittleEndianBytes(blobview(b, 32));
}

ModValue mv(const BigInt& plain) { return ModValue(&arithP(), plain); }
}  // namespace

const BigInt& curvePrime() {
  static const BigInt p = BigInt::fromBytes(blobview(PRIME_BYTES, 32));
  return p;
}

const BigInt& subgroupOrder() {
  static const BigInt l = BigInt::fromBytes(blobview(ORDER_BYTES, 32));
  return l;
}

// The default point stands for infinity. Functions here also return it when no usable point
// exists, so callers test isInfinity().
CurvePoint::CurvePoint() : X(&arithP()), Y(&arithP()), Z(&arithP()) {}

Curve25519::Curve25519() : p(curvePrime()), arith(&arithP()) { constants(); }

CurvePoint Curve25519::basePoint() const {
  // Takes u = 9 with the even v; the point is computed once and then shared.
  static const CurvePoint g = pointFromU(BigInt(9), 0);
  return g;
}

// Works because p mod 8 is 5, which makes the exponent 2^252 - 3. For a non-square it still
// returns a number, so the caller must square the result and compare, as pointFromU does.
BigInt Curve25519::squareRoot(const BigInt& a) const {
  // s = (2a)^((p - 5) / 8); i = 2a s^2; root = a s (i - 1).
  BigInt e(p);
  e.subtract(BigInt(5));
  e.shiftRight(3);
  ModValue a2 = mv(a);
  a2.add(a2);
  ModValue s = mv(powMod(a2.toPlain(), e, *arith));
  ModValue i = a2;
  ModValue s2 = s;
  s2.square();
  i.multiply(s2);
  i.subtract(mv(BigInt(1)));
  ModValue root = mv(a);
  root.multiply(s);
  root.multiply(i);
  return root.toPlain();
}

// Lifts u to a point whose v has the low bit parity. Infinity comes back if u is not on the curve.
CurvePoint Curve25519::pointFromU(const BigInt& u, uint32_t parity) const {
  CurvePoint pt;
  ModValue uu = mv(u);
  // rhs = u (u (u + A) + 1)
  ModValue rhs = uu;
  rhs.add(mv(BigInt(A)));
  rhs.multiply(uu);
  rhs.add(mv(BigInt(1)));
  rhs.multiply(uu);
  // A zero rhs, as at u = 0, means v = 0, a point of order 2, which is reported as infinity.
  if (rhs.isZero()) return pt;
  ModValue v = mv(squareRoot(rhs.toPlain()));
  ModValue check = v;
  check.square();
  if (check != rhs) return pt;
  // p is odd, so v and p - v differ in parity and negating gives the other root.
  if ((uint32_t)v.v.isOdd() != parity) {
    ModValue neg(arith);
    neg.subtract(v);
    v = neg;
  }
  pt.X = uu;
  pt.X.add(mv(constants().aThird));
  pt.Y = v;
  pt.Z = mv(BigInt(1));
  return pt;
}

// Expects 32 big-endian bytes of u and then the parity of v, as written by encodePoint. Another
// length gives infinity.
CurvePoint Curve25519::decodePoint(blobview bytes) const {
  if (bytes.size != 33) return CurvePoint();
  return pointFromU(BigInt::fromBytes(bytes.sub(0, 32)), bytes[32]);
}

// Points are Jacobian: x = X / Z^2 and y = Y / Z^3. Infinity has no affine form, so it returns
// false and leaves u and v as they were.
bool Curve25519::toAffine(const CurvePoint& pt, BigInt& u, BigInt& v) const {
  if (pt.isInfinity()) return false;
  // 1/Z by Fermat's little theorem in the fixed-size field: constant time, unlike the
  // extended Euclid, since encoded points may be secret (the salted login's verifier).
  ModValue zi = pt.Z;
  if (zi.v != BigInt(1)) {
    Fe z, inv;
    z = toFe(pt.Z.toPlain());
    feInvert(inv, z);
    zi = mv(fromFe(inv));
  }
  ModValue zi2 = zi;
  zi2.square();
  ModValue x = pt.X;
  x.multiply(zi2);
  x.subtract(mv(constants().aThird));
  ModValue y = pt.Y;
  y.multiply(zi2);
  y.multiply(zi);
  u = x.toPlain();
  v = y.toPlain();
  return true;
}

blob Curve25519::encodePoint(const CurvePoint& pt) const {
  BigInt u, v;
  if (!toAffine(pt, u, v)) return blob();
  blob out = u.toBytes(32);
  out.push_back(v.isOdd() ? 1 : 0);
  return out;
}

blob Curve25519::uBytes(const CurvePoint& pt) const {
  BigInt u, v;
  if (!toAffine(pt, u, v)) return blob();
  return u.toBytes();
}

// The curve has cofactor 8, so three doublings turn a point of order 1, 2, 4 or 8 into infinity.
// Whether the coordinates satisfy the curve equation is not tested.
bool Curve25519::isValid(const CurvePoint& pt) const {
  if (pt.isInfinity()) return false;
  CurvePoint q = pt;
  doublePoint(q);
  doublePoint(q);
  doublePoint(q);
  return !q.isInfinity();
}

void Curve25519::doublePoint(CurvePoint& pt) const {
  if (pt.isInfinity()) return;
  // S = 4 X Y^2, M = 3 X^2 + a Z^4, X' = M^2 - 2S, Y' = M (S - X') - 8 Y^4, Z' = 2 Y Z.
  ModValue yy = pt.Y;
  yy.square();
  ModValue s = pt.X;
  s.multiply(yy);
  s.multiplySmall(4);
  ModValue m = pt.X;
  m.square();
  m.multiplySmall(3);
  ModValue z4 = pt.Z;
  z4.square();
  z4.square();
  // The constant is -a, so a Z^4 is added by subtracting this product.
  z4.multiply(mv(constants().minusA));
  m.subtract(z4);
  ModValue x3 = m;
  x3.square();
  ModValue s2 = s;
  s2.add(s);
  x3.subtract(s2);
  ModValue y4 = yy;
  y4.square();
  y4.multiplySmall(8);
  ModValue y3 = s;
  y3.subtract(x3);
  y3.multiply(m);
  y3.subtract(y4);
  ModValue z3 = pt.Y;
  z3.multiply(pt.Z);
  z3.add(z3);
  pt.X = x3;
  pt.Y = y3;
  pt.Z = z3;
}

void Curve25519::addPoint(CurvePoint& pt, const CurvePoint& q) const {
  if (q.isInfinity()) return;
  if (pt.isInfinity()) {
    pt = q;
    return;
  }
  ModValue z1z1 = pt.Z, z2z2 = q.Z;
  z1z1.square();
  z2z2.square();
  ModValue u1 = pt.X, u2 = q.X;
  u1.multiply(z2z2);
  u2.multiply(z1z1);
  ModValue s1 = pt.Y, s2 = q.Y;
  s1.multiply(q.Z);
  s1.multiply(z2z2);
  s2.multiply(pt.Z);
  s2.multiply(z1z1);
  ModValue h = u2;
  h.subtract(u1);
  ModValue r = s2;
  r.subtract(s1);
  // Equal x means the same or opposite points. The general formula below would give Z = 0 for
  // both, so equal points must go to doublePoint, and opposite ones give infinity.
  if (h.isZero()) {
    if (r.isZero())
      doublePoint(pt);
    else
      pt = CurvePoint();
    return;
  }
  ModValue hh = h;
  hh.square();
  ModValue hhh = hh;
  hhh.multiply(h);
  ModValue v = u1;
  v.multiply(hh);
  ModValue x3 = r;
  x3.square();
  x3.subtract(hhh);
  ModValue v2 = v;
  v2.add(v);
  x3.subtract(v2);
  ModValue y3 = v;
  y3.subtract(x3);
  y3.multiply(r);
  s1.multiply(hhh);
  y3.subtract(s1);
  ModValue z3 = pt.Z;
  z3.multiply(q.Z);
  z3.multiply(h);
  pt.X = x3;
  pt.Y = y3;
  pt.Z = z3;
}

// Brings the point to Z = 1 and replaces v by 0 - v. Infinity stays as it is.
void Curve25519::negate(CurvePoint& pt) const {
  BigInt u, v;
  if (!toAffine(pt, u, v)) return;
  pt.X = mv(u);
  pt.X.add(mv(constants().aThird));
  ModValue y(arith);
  y.subtract(mv(v));
  pt.Y = y;
  pt.Z = mv(BigInt(1));
}

// Converts to Montgomery coordinates, runs the u-only ladder, then recovers v from the two
// neighbouring multiples it yields.
CurvePoint Curve25519::multiply(const BigInt& scalar, const CurvePoint& pt) const {
  if (pt.isInfinity()) return CurvePoint();
  // The point in affine Montgomery coordinates, by a constant-time inversion.
  Fe zi, zi2, x, y;
  feInvert(zi, toFe(pt.Z.toPlain()));
  feSq(zi2, zi);
  feMul(x, toFe(pt.X.toPlain()), zi2);
  feMul(y, toFe(pt.Y.toPlain()), zi2);
  feMul(y, y, zi);
  Fe u, v = y;
  feSub(u, x, toFe(constants().aThird));
  if (feIsZero(u)) {
    // (0, 0) has order 2; the ladder cannot take it as the difference point.
    if (scalar.isOdd()) return pt;
    return CurvePoint();
  }
  uint32_t bits = scalar.bitLength();
  // At least 256 ladder steps are run, so their number does not change for scalars up to 256 bits.
  // Longer ones round up to whole bytes, such as 257 to 264.
  if (bits < 256) bits = 256;
  bits = (bits + 7) & ~7u;
  blob k = scalar.toLittleEndianBytes(bits / 8);
  Fe x1, z1, x2, z2;
  montgomeryLadder(k.data(), bits, u, x1, z1, x2, z2);
  // Wipes the byte copy of the scalar.
  secureZero(k.data(), k.size());
  if (feIsZero(z1)) return CurvePoint();  // k P is the point at infinity
  CurvePoint out;
  if (feIsZero(z2)) {
    // (k + 1) P is the point at infinity, so k P = -P.
    Fe zero, nv;
    feZero(zero);
    feSub(nv, zero, v);
    out.X = mv(fromFe(u));
    out.X.add(mv(constants().aThird));
    out.Y = mv(fromFe(nv));
    out.Z = mv(BigInt(1));
    return out;
  }
  // v of k P from P, x(k P) = x1 / z1 and x((k + 1) P) = x2 / z2 (Okeya-Sakurai):
  //   v = [((x1 u + z1)(x1 + u z1 + 2A z1) - 2A z1^2) z2 - (x1 - u z1)^2 x2] / (2 v_P z1^2 z2)
  //   u = x1 (2 v_P z1 z2) / (2 v_P z1^2 z2)
  Fe t1, t2, t3, uz1, num, den, xnum, inv;
  feMul(t1, x1, u);
  feAdd(t1, t1, z1);
  feMul(uz1, u, z1);
  feAdd(t2, x1, uz1);
  feMulSmall(t3, z1, 2 * A);
  feAdd(t2, t2, t3);
  feMul(t1, t1, t2);
  feMul(t3, t3, z1);
  feSub(t1, t1, t3);
  feMul(t1, t1, z2);
  feSub(t2, x1, uz1);
  feSq(t2, t2);
  feMul(t2, t2, x2);
  feSub(num, t1, t2);
  // t3 is a factor shared by xnum and den, so a single inversion serves both coordinates. den
  // cannot be zero: z1 = 0, z2 = 0 and u = 0 have returned above, and v = 0 occurs on this curve
  // only at u = 0.
  feAdd(t3, v, v);
  feMul(t3, t3, z1);
  feMul(t3, t3, z2);  // 2 v_P z1 z2
  feMul(xnum, x1, t3);
  feMul(den, t3, z1);
  feInvert(inv, den);
  Fe ru, rv;
  feMul(ru, xnum, inv);
  feMul(rv, num, inv);
  out.X = mv(fromFe(ru));
  out.X.add(mv(constants().aThird));
  out.Y = mv(fromFe(rv));
  out.Z = mv(BigInt(1));
  return out;
}

// Computes k1 P + k2 Q in one pass of doublings, with P + Q prepared for bits set in both. For k1
// = 5 and k2 = 3, r becomes P, then 2P + Q, then 5P + 3Q.
CurvePoint Curve25519::multiplyTwo(const BigInt& k1, const CurvePoint& P, const BigInt& k2, const CurvePoint& Q) const {
  CurvePoint sum = P;
  addPoint(sum, Q);
  CurvePoint r;
  uint32_t bits = k1.bitLength() > k2.bitLength() ? k1.bitLength() : k2.bitLength();
  for (uint32_t i = bits; i-- > 0;) {
    doublePoint(r);
    bool a = k1.testBit(i), b = k2.testBit(i);
    if (a && b)
      addPoint(r, sum);
    else if (a)
      addPoint(r, P);
    else if (b)
      addPoint(r, Q);
  }
  return r;
}

blob keyPointBytes(blobview scalarBytes) {
  Curve25519 curve;
  return curve.encodePoint(curve.multiply(BigInt::fromBytes(scalarBytes), curve.basePoint()));
}

CurvePoint hashToPoint(blobview bytes) {
  Curve25519 curve;
  BigInt h = BigInt::fromBytes(sha256Of(bytes));
  // Hashes h and tries the digest as u, adding 1 to h until a point passes. About half of all u
  // values lie on the curve, so a few rounds usually do. Infinity from pointFromU fails isValid
  // and leads to the next try.
  for (;;) {
    BigInt candidate = BigInt::fromBytes(sha256Of(h.toBytes()));
    CurvePoint pt = curve.pointFromU(candidate, 0);
    if (curve.isValid(pt)) return pt;
    h.addSmall(1);
  }
}
