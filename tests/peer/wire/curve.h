// Curve25519 for the login, in the short Weierstrass form y^2 = x^3 + a x + b with
// x = u + A/3 and y = v (A = 486662), on OpenSSL's EC_GROUP and BIGNUM arithmetic.
//
// Points travel in 33 bytes: u as 32 big-endian bytes, then v mod 2. The base point is
// (u = 9, even v). The group of the whole curve has 8 l points; the base point has order l.
#pragma once

#include <openssl/bn.h>
#include <openssl/ec.h>

#include <memory>
#include <string>

#include "wire/bytes.h"

namespace peer {

struct BnFree {
  void operator()(BIGNUM* b) const { BN_free(b); }
};
struct PointFree {
  void operator()(EC_POINT* p) const { EC_POINT_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;

Bn bnFromBytes(const Bytes& bigEndian);
Bn bnFromU64(uint64_t v);
Bn bnCopy(const BIGNUM* b);
// Big-endian bytes without leading zeros (zero gives no bytes).
Bytes bnMinimal(const BIGNUM* b);
// Big-endian bytes left-padded to `len`.
Bytes bnPadded(const BIGNUM* b, size_t len);

class Curve {
 public:
  static const Curve& get();

  const EC_GROUP* group() const { return group_; }
  const BIGNUM* prime() const { return p_; }
  const BIGNUM* order() const { return l_; }
  const BIGNUM* coefficientA() const { return a_; }
  const BIGNUM* coefficientB() const { return b_; }
  const BIGNUM* aThird() const { return a3_; }

  Point newPoint() const;
  Point copy(const EC_POINT* p) const;
  Point base() const;
  bool isInfinity(const EC_POINT* p) const;
  bool equal(const EC_POINT* p, const EC_POINT* q) const;

  // k P (P null: k G). Scalars of any size; the whole curve group is cyclic-free of surprises
  // because libcrypto reduces large scalars modulo the full group order 8 l.
  Point mul(const BIGNUM* k, const EC_POINT* p) const;
  Point mulBase(const BIGNUM* k) const { return mul(k, nullptr); }
  Point add(const EC_POINT* p, const EC_POINT* q) const;
  Point negate(const EC_POINT* p) const;

  // The point with the given u (< p) and v parity (0 or 1); null when u has no point.
  Point fromU(const BIGNUM* u, int parity) const;
  // u and v of a finite point.
  bool affine(const EC_POINT* p, BIGNUM* u, BIGNUM* v) const;

  // 33-byte encoding of a finite point; empty for the point at infinity.
  Bytes encode(const EC_POINT* p) const;
  // Decodes 33 bytes strictly: u < p, parity byte 0 or 1, u on the curve. Null with a reason.
  Point decode(const Bytes& in, std::string* why) const;
  // u of a finite point as minimal big-endian bytes; empty for infinity.
  Bytes uMinimal(const EC_POINT* p) const;

  // 8 P is not the point at infinity.
  bool notSmallOrder(const EC_POINT* p) const;
  // l P is the point at infinity (P lies in the base point's subgroup).
  bool inSubgroup(const EC_POINT* p) const;

  // The salted variant's hash to a point: h0 = SHA-256(bytes); candidates SHA-256(mb(h)),
  // u = candidate mod p, even root, first one whose 8 P is not infinity; h += 1 otherwise.
  Point hashToPoint(const Bytes& bytes) const;

 private:
  Curve();
  EC_GROUP* group_ = nullptr;
  BIGNUM* p_ = nullptr;
  BIGNUM* l_ = nullptr;
  BIGNUM* a_ = nullptr;
  BIGNUM* b_ = nullptr;
  BIGNUM* a3_ = nullptr;
};

}  // namespace peer
