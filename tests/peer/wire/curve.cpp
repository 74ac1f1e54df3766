/*
 * Does the login's point arithmetic on libcrypto, using the Weierstrass form inside and u with a
 * parity bit outside. The constructor derives the coefficients and sets up the group once, and
 * get() hands out that one constant object. fromU and affine are the two crossings between the
 * forms, adding or subtracting A/3; encode, decode, uMinimal and hashToPoint build on them.
 * Results are owned by the returned smart pointers. Failed libcrypto calls abort, while a u
 * without a point or a point at infinity is reported to the caller.
 */
#include "wire/curve.h"

#include <openssl/err.h>

#include <cstdio>
#include <cstdlib>

#include "wire/crypto.h"

namespace peer {

namespace {

[[noreturn]] void fatal(const char* what) {
  std::fprintf(stderr, "zelk-peer: libcrypto failed in %s\n", what);
  std::abort();
}

// Scratch space for one scope; the conversion lets it be passed straight to libcrypto calls.
struct Ctx {
  BN_CTX* ctx = BN_CTX_new();
  Ctx() {
    if (!ctx) fatal("BN_CTX_new");
  }
  ~Ctx() { BN_CTX_free(ctx); }
  operator BN_CTX*() const { return ctx; }
};

// Only 1 passes, so both 0 and -1 abort. Calls that return a count or a pointer are turned into 0
// or 1 by the caller.
void check(int ok, const char* what) {
  if (ok != 1) fatal(what);
}

Bn newBn() {
  BIGNUM* b = BN_new();
  if (!b) fatal("BN_new");
  return Bn(b);
}

}  // namespace

Bn bnFromBytes(const Bytes& be) {
  // No bytes give the number zero, the inverse of bnMinimal.
  BIGNUM* b = BN_bin2bn(be.empty() ? nullptr : be.data(), static_cast<int>(be.size()), nullptr);
  if (!b) fatal("BN_bin2bn");
  return Bn(b);
}

Bn bnFromU64(uint64_t v) {
  Bytes be;
  for (int i = 7; i >= 0; --i) be.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return bnFromBytes(be);
}

Bn bnCopy(const BIGNUM* b) {
  BIGNUM* c = BN_dup(b);
  if (!c) fatal("BN_dup");
  return Bn(c);
}

Bytes bnMinimal(const BIGNUM* b) {
  Bytes out(static_cast<size_t>(BN_num_bytes(b)));
  if (!out.empty()) BN_bn2bin(b, out.data());
  return out;
}

Bytes bnPadded(const BIGNUM* b, size_t len) {
  Bytes out(len);
  // A number that needs more than len bytes aborts; it is not cut.
  if (BN_bn2binpad(b, out.data(), static_cast<int>(len)) < 0) fatal("BN_bn2binpad");
  return out;
}

// The static is built on the first call, and C++ makes concurrent first calls wait for it.
const Curve& Curve::get() {
  static const Curve curve;
  return curve;
}

Curve::Curve() {
  Ctx ctx;
  p_ = BN_new();
  l_ = BN_new();
  a_ = BN_new();
  b_ = BN_new();
  a3_ = BN_new();
  check(BN_hex2bn(&p_, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed") > 0, "prime");
  check(BN_hex2bn(&l_, "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed") > 0, "order");

  Bn bigA = bnFromU64(486662), three = bnFromU64(3), nine = bnFromU64(9), twentySeven = bnFromU64(27);
  // Division modulo p is multiplication by an inverse, so 1/3 and 1/27 must be ready before the
  // coefficients are computed.
  Bn inv3 = newBn(), inv27 = newBn(), t = newBn(), u = newBn();
  check(BN_mod_inverse(inv3.get(), three.get(), p_, ctx) ? 1 : 0, "inverse of 3");
  check(BN_mod_inverse(inv27.get(), twentySeven.get(), p_, ctx) ? 1 : 0, "inverse of 27");
  // A / 3
  check(BN_mod_mul(a3_, bigA.get(), inv3.get(), p_, ctx), "A/3");
  // a = (3 - A^2) / 3
  check(BN_mod_sqr(t.get(), bigA.get(), p_, ctx), "A^2");
  check(BN_mod_sub(t.get(), three.get(), t.get(), p_, ctx), "3 - A^2");
  check(BN_mod_mul(a_, t.get(), inv3.get(), p_, ctx), "a");
  // b = (2 A^3 - 9 A) / 27
  check(BN_mod_sqr(t.get(), bigA.get(), p_, ctx), "A^2");
  check(BN_mod_mul(t.get(), t.get(), bigA.get(), p_, ctx), "A^3");
  check(BN_mod_add(t.get(), t.get(), t.get(), p_, ctx), "2 A^3");
  check(BN_mod_mul(u.get(), nine.get(), bigA.get(), p_, ctx), "9 A");
  check(BN_mod_sub(t.get(), t.get(), u.get(), p_, ctx), "2 A^3 - 9 A");
  check(BN_mod_mul(b_, t.get(), inv27.get(), p_, ctx), "b");

  group_ = EC_GROUP_new_curve_GFp(p_, a_, b_, ctx);
  if (!group_) fatal("EC_GROUP_new_curve_GFp");
  // fromU needs the group and A/3 but no generator, so it can compute the base point here. base()
  // and mulBase work only once the generator is set below.
  Point g = fromU(nine.get(), 0);
  if (!g) fatal("base point");
  Bn cofactor = bnFromU64(8);
  check(EC_GROUP_set_generator(group_, g.get(), l_, cofactor.get()), "EC_GROUP_set_generator");
}

Point Curve::newPoint() const {
  EC_POINT* p = EC_POINT_new(group_);
  if (!p) fatal("EC_POINT_new");
  return Point(p);
}

Point Curve::copy(const EC_POINT* p) const {
  EC_POINT* c = EC_POINT_dup(p, group_);
  if (!c) fatal("EC_POINT_dup");
  return Point(c);
}

Point Curve::base() const { return copy(EC_GROUP_get0_generator(group_)); }

bool Curve::isInfinity(const EC_POINT* p) const { return EC_POINT_is_at_infinity(group_, p) == 1; }

bool Curve::equal(const EC_POINT* p, const EC_POINT* q) const {
  Ctx ctx;
  return EC_POINT_cmp(group_, p, q, ctx) == 0;
}

Point Curve::mul(const BIGNUM* k, const EC_POINT* p) const {
  Ctx ctx;
  Point r = newPoint();
  if (p)
    check(EC_POINT_mul(group_, r.get(), nullptr, p, k, ctx), "EC_POINT_mul");
  else
    check(EC_POINT_mul(group_, r.get(), k, nullptr, nullptr, ctx), "EC_POINT_mul");
  return r;
}

Point Curve::add(const EC_POINT* p, const EC_POINT* q) const {
  Ctx ctx;
  Point r = newPoint();
  check(EC_POINT_add(group_, r.get(), p, q, ctx), "EC_POINT_add");
  return r;
}

Point Curve::negate(const EC_POINT* p) const {
  Ctx ctx;
  // EC_POINT_invert changes its argument, so it works on a copy and p stays as it was.
  Point r = copy(p);
  check(EC_POINT_invert(group_, r.get(), ctx), "EC_POINT_invert");
  return r;
}

Point Curve::fromU(const BIGNUM* u, int parity) const {
  Ctx ctx;
  Bn x = newBn();
  // Only the x axis is shifted; y equals v, so the parity of v selects the root directly.
  check(BN_mod_add(x.get(), u, a3_, p_, ctx), "u + A/3");
  Point r = newPoint();
  if (EC_POINT_set_compressed_coordinates(group_, r.get(), x.get(), parity, ctx) != 1) {
    // A u without a point is an ordinary outcome, so the error it left in the thread's libcrypto
    // queue is dropped. Otherwise later error reports could show it.
    ERR_clear_error();
    return nullptr;
  }
  return r;
}

bool Curve::affine(const EC_POINT* p, BIGNUM* u, BIGNUM* v) const {
  // Infinity has no coordinates; u and v are then left unchanged.
  if (isInfinity(p)) return false;
  Ctx ctx;
  Bn x = newBn();
  check(EC_POINT_get_affine_coordinates(group_, p, x.get(), v, ctx), "EC_POINT_get_affine_coordinates");
  check(BN_mod_sub(u, x.get(), a3_, p_, ctx), "x - A/3");
  return true;
}

Bytes Curve::encode(const EC_POINT* p) const {
  Bn u = newBn(), v = newBn();
  if (!affine(p, u.get(), v.get())) return Bytes();
  Bytes out = bnPadded(u.get(), 32);
  out.push_back(BN_is_odd(v.get()) ? 1 : 0);
  return out;
}

Point Curve::decode(const Bytes& in, std::string* why) const {
  auto reject = [&](const char* text) {
    if (why) *why = text;
    return Point();
  };
  if (in.size() != 33) return reject("key point is not 33 bytes");
  Bn u = bnFromBytes(Bytes(in.begin(), in.begin() + 32));
  // fromU reduces modulo p, so without this test u and u + p would decode to the same point.
  if (BN_cmp(u.get(), p_) >= 0) return reject("u is not below p");
  if (in[32] > 1) return reject("parity byte is not 0 or 1");
  Point r = fromU(u.get(), in[32]);
  if (!r) return reject("u is not on the curve");
  return r;
}

Bytes Curve::uMinimal(const EC_POINT* p) const {
  Bn u = newBn(), v = newBn();
  if (!affine(p, u.get(), v.get())) return Bytes();
  return bnMinimal(u.get());
}

// Multiplying by the cofactor 8 sends the points whose order divides 8 to infinity. Infinity
// itself also answers false.
bool Curve::notSmallOrder(const EC_POINT* p) const {
  Bn eight = bnFromU64(8);
  return !isInfinity(mul(eight.get(), p).get());
}

// Infinity passes this test, so it does not replace notSmallOrder.
bool Curve::inSubgroup(const EC_POINT* p) const { return isInfinity(mul(l_, p).get()); }

// Tries candidates until one fits, with the same result for the same bytes. A candidate fails when
// its u has no point or the point has small order. The hash input is h without leading zeros, so
// it can be shorter than 32 bytes, and both sides must strip them alike.
Point Curve::hashToPoint(const Bytes& bytes) const {
  Ctx ctx;
  Bn h = bnFromBytes(sha256(bytes));
  Bn u = newBn();
  for (;;) {
    Bn c = bnFromBytes(sha256(bnMinimal(h.get())));
    check(BN_nnmod(u.get(), c.get(), p_, ctx), "c mod p");
    Point pt = fromU(u.get(), 0);
    if (pt && notSmallOrder(pt.get())) return pt;
    check(BN_add_word(h.get(), 1), "h + 1");
  }
}

}  // namespace peer
