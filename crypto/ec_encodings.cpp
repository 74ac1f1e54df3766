// Point encodings besides the 33-byte form of the login: SEC1 and the 32-byte little-endian
// form. Nothing in the client calls them.
#include "ucrypto/ec.h"

namespace {
BigInt mulMod(const BigInt& a, const BigInt& b, const BigInt& p) {
  // multiply works in place, so a copy is used; only the remainder of the division is kept.
  BigInt t = a, r;
  t.multiply(b);
  t.divide(p, nullptr, &r);
  return r;
}
BigInt rhsOf(const WeierstrassCurve& c, const BigInt& x) {
  // x^3 + a x + b mod p
  BigInt x2 = mulMod(x, x, c.p);
  BigInt r = mulMod(x2, x, c.p);
  r.add(mulMod(c.a, x, c.p));
  r.add(c.b);
  BigInt out;
  // The three terms are summed unreduced, and this one division brings the sum below p.
  r.divide(c.p, nullptr, &out);
  return out;
}
}  // namespace

// The exponent (p + 1) / 4 gives a root when p mod 4 is 3. For p = 23 and rhs = 2, 2^6 mod 23 is
// 18, and 18^2 mod 23 is 2; if an odd root is asked for, 23 - 18 = 5 is used. A non-square rhs
// returns false with y untouched.
bool yFromX(const WeierstrassCurve& c, const BigInt& x, bool odd, BigInt& y) {
  BigInt rhs = rhsOf(c, x);
  BigInt e = c.p;
  e.addSmall(1);
  e.shiftRight(2);
  MontgomeryArith ctx(c.p);
  BigInt root = powMod(rhs, e, ctx);
  if (mulMod(root, root, c.p) != rhs) return false;
  // Zero is its own negative, and p - 0 would not be reduced.
  if (root.isOdd() != odd && !root.isZero()) {
    BigInt neg = c.p;
    neg.subtract(root);
    root = neg;
  }
  y = root;
  return true;
}

bool isOnCurveAffine(const WeierstrassCurve& c, const BigInt& x, const BigInt& y) {
  if (!x.lessThan(c.p) || !y.lessThan(c.p)) return false;
  return mulMod(y, y, c.p) == rhsOf(c, x);
}

void decodeUncompressedPoint(blobview bytes, BigInt& x, BigInt& y) {
  x = BigInt();
  y = BigInt();
  // Needs a lead byte of 4 and two halves of equal size, so 65 bytes give 32 each. Other input
  // leaves x and y zero.
  if (bytes.size < 1 || bytes[0] != 4 || (bytes.size - 1) % 2) return;
  BlobReader r(bytes);
  r.byte();
  uint32_t half = r.left() / 2;
  x = BigInt::fromBytes(r.take(half));
  y = BigInt::fromBytes(r.take(half));
}

bool decodeSec1Point(const WeierstrassCurve& c, blobview bytes, BigInt& x, BigInt& y) {
  // Rounds up to whole bytes: a 521-bit p gives 66.
  uint32_t len = (c.p.bitLength() + 7) / 8;
  if (bytes.empty()) return false;
  BlobReader r(bytes);
  uint8_t kind = bytes[0];
  if ((kind == 2 || kind == 3) && bytes.size == 1 + len) {
    r.byte();
    x = BigInt::fromBytes(r.take(len));
    return yFromX(c, x, kind == 3, y);
  }
  // Coordinates of this form are returned as read; isOnCurveAffine is the separate test of the
  // curve equation.
  if (kind == 4 && bytes.size == 1 + 2 * len) {
    r.byte();
    x = BigInt::fromBytes(r.take(len));
    y = BigInt::fromBytes(r.take(len));
    return true;
  }
  return false;
}

static void appendFixed(blob& out, const BigInt& v, uint32_t len) {
  blob tmp = v.toBytes(len);
  CRYPTO_ASSERT(tmp.size() == len, "ec");
  appendBytes(out, tmp);
}

blob encodeSec1Point(const BigInt& x, const BigInt& y, uint32_t len, bool compressed) {
  blob out;
  out.push_back(compressed ? (uint8_t)(2 + (y.isOdd() ? 1 : 0)) : 4);
  appendFixed(out, x, len);
  if (!compressed) appendFixed(out, y, len);
  return out;
}

blob encodeLittleEndianPoint(const Curve25519& curve, const CurvePoint& pt) {
  BigInt u, v;
  if (!curve.toAffine(pt, u, v)) return blob();
  blob out = u.toLittleEndianBytes(32);
  // u is below 2^255, so the top bit of the last byte is free to carry the parity of v.
  if (v.isOdd()) out[31] |= 0x80;
  return out;
}

CurvePoint decodeLittleEndianPoint(const Curve25519& curve, blobview bytes) {
  if (bytes.size != 32) return CurvePoint();
  blob b = toBlob(bytes);
  uint32_t parity = b[31] >> 7;
  b[31] &= 0x7f;
  BigInt u = BigInt::fromLittleEndianBytes(b);
  // A u of p or more is refused, so a field element has just one accepted encoding.
  if (!u.lessThan(curve.prime())) return CurvePoint();
  return curve.pointFromU(u, parity);
}
