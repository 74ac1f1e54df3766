// The test server's cryptography against published vectors and against libcrypto's own X25519.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>

#include "wire/crypto.h"
#include "wire/curve.h"
#include "wire/users.h"

using namespace peer;

namespace {

// A malformed string fails the running test and prints the text, but does not stop it: the caller
// goes on with whatever unhex left in b, so one typo can cause further mismatches.
Bytes H(const std::string& text) {
  Bytes b;
  EXPECT_TRUE(unhex(text, b)) << text;
  return b;
}

// Takes its argument by value, so the caller's bytes stay as they are. X25519 strings are
// little-endian while the Bn helpers read and write big-endian, so values cross between the two
// through here.
Bytes reversed(Bytes b) {
  std::reverse(b.begin(), b.end());
  return b;
}

// RFC 7748 clamping of a little-endian scalar, returned big-endian.
Bytes clampedBigEndian(const Bytes& le) {
  Bytes k = le;
  // Clearing the low three bits makes the scalar a multiple of 8, which cancels any small-order
  // part of a point; the next two lines clear bit 255 and set bit 254. A scalar starting with 77
  // and ending with 2a becomes 70 ... 6a.
  k[0] &= 248;
  k[31] &= 127;
  k[31] |= 64;
  return reversed(k);
}

// Both keys are raw 32-byte little-endian strings. libcrypto clamps the private key itself, so
// callers may pass it clamped or not.
Bytes x25519(const Bytes& privateLe, const Bytes& publicLe) {
  EVP_PKEY* priv = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateLe.data(), 32);
  EVP_PKEY* pub = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, publicLe.data(), 32);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(priv, nullptr);
  Bytes out(32);
  size_t len = 32;
  EXPECT_EQ(EVP_PKEY_derive_init(ctx), 1);
  EXPECT_EQ(EVP_PKEY_derive_set_peer(ctx, pub), 1);
  EXPECT_EQ(EVP_PKEY_derive(ctx, out.data(), &len), 1);
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(pub);
  EVP_PKEY_free(priv);
  return out;
}

// Straight double-and-add, for checking libcrypto's scalar multiplication on any point.
Point naiveMul(const Curve& c, const BIGNUM* k, const EC_POINT* p) {
  Point r = c.newPoint();  // infinity
  // Works from the top bit down. For k = 7 (binary 111) r goes from infinity to P, then 2P + P =
  // 3P, then 6P + P = 7P. For k = 0 there are no bits, so the loop is skipped and infinity is
  // returned.
  for (int i = BN_num_bits(k) - 1; i >= 0; --i) {
    r = c.add(r.get(), r.get());
    if (BN_is_bit_set(k, i)) r = c.add(r.get(), p);
  }
  return r;
}

}  // namespace

// RFC 2759 section 9.2.
TEST(PeerCrypto, Rfc2759Vectors) {
  const Bytes authCh = H("5B5D7C7D7B3F2F3E3C2C602132262628");
  const Bytes peerCh = H("21402324255E262A28295F2B3A337C7E");
  // The peer's challenge comes first here, while ntResponse below takes the authenticator's first.
  // Both are 16-byte strings, so a swap compiles and shows only as a wrong result.
  EXPECT_EQ(chapChallengeHash(peerCh, authCh, "User"), H("D07036553487FBBE"));
  EXPECT_EQ(ntPasswordHash("clientPass"), H("444538ACA1D5C71E2B88E081E5788586"));
  EXPECT_EQ(md4(ntPasswordHash("clientPass")), H("416B25E11ADF55B5B394DD4D1ED3309F"));
  const Bytes nt = ntResponse(authCh, peerCh, "User", "clientPass");
  EXPECT_EQ(nt, H("82309ECD8D708B5EA08FAA3981CD835442 33114A3D85D6DF"));
  // The last argument is the 8-byte challenge hash checked above, not one of the two 16-byte
  // challenges.
  EXPECT_EQ(authenticatorResponse(ntPasswordHash("clientPass"), nt, H("D07036553487FBBE")),
            "S=407A5589115FD0D6209F510FE9C04566932CDA56");
}

// RFC 3079 section 3.5.3 (128-bit keys): the master key and the server's send start key,
// which is the client's receive start key.
TEST(PeerCrypto, Rfc3079Vectors) {
  const Bytes nt = H("82309ECD8D708B5EA08FAA3981CD83544233114A3D85D6DF");
  // The first argument is the MD4 of the password hash, not the password hash itself; it is the
  // value that the previous test computes from "clientPass".
  const Bytes mk = mppeMasterKey(H("416B25E11ADF55B5B394DD4D1ED3309F"), nt);
  EXPECT_EQ(mk, H("FDECE3717A8C838CB388E527AE3CDD31"));
  EXPECT_EQ(mppeStartKey(mk, true, true), H("8B7CDC149B993A1BA118CB153F56DCCB"));
  // Only whether the two flags agree matters: equal flags give one key and unequal flags the
  // other, so what one side sends with is what the other receives with.
  EXPECT_EQ(mppeStartKey(mk, false, false), mppeStartKey(mk, true, true));
  EXPECT_EQ(mppeStartKey(mk, true, false), mppeStartKey(mk, false, true));
  EXPECT_NE(mppeStartKey(mk, true, false), mppeStartKey(mk, true, true));
}

// RFC 5869 test case 6: HKDF-SHA1 with empty salt and info.
TEST(PeerCrypto, HkdfSha1EmptySaltAndInfo) {
  // 42 bytes need three SHA-1 blocks (20 + 20 + 2), so this covers both the chaining between
  // blocks and the cut of the last one.
  EXPECT_EQ(hkdfSha1(Bytes(), Bytes(22, 0x0b), Bytes(), 42),
            H("0ac1af7002b3d761d1e55298da9d0506b9ae52057220a306e07b6b87e8df21d0ea00033de03984d34918"));
  // The record key block takes two HMAC blocks.
  EXPECT_EQ(recordKeyBlock(H("00112233"), true, true).size(), 36u);
}

TEST(PeerCrypto, DesKnownAnswer) {
  const Bytes key = H("0123456789ABCDEF"), plain = H("4E6F772069732074");  // "Now is t"
  // The pointers carry no length, so each must refer to 8 bytes. The key is the full 8-byte form
  // with parity bits, not a 7-byte piece of a password hash.
  EXPECT_EQ(desEncryptBlock(key.data(), plain.data()), H("3FA40E8A984D4815"));
}

TEST(PeerCrypto, PasswordOver256CharactersUsesTheFirst256) {
  const std::string longer(300, 'p');
  EXPECT_EQ(ntPasswordHash(longer), ntPasswordHash(std::string(256, 'p')));
  // Shows that the 256th character still counts; a limit of 255 would pass the check above but
  // fail here.
  EXPECT_NE(ntPasswordHash(std::string(255, 'p')), ntPasswordHash(std::string(256, 'p')));
}

TEST(PeerCrypto, DeriveChallengeLabels) {
  const Bytes mk = H("01020304"), data = H("0a0b");
  Digest d(EVP_sha1());
  // Rebuilds the hash input by hand: key, data, 40 zero bytes, the label, 40 bytes of F2. The
  // third argument of deriveChallenge selects the label, so false must give a different result.
  d.update(mk).update(data).updateRepeat(0, 40).update(std::string("Keys for the peer side now")).updateRepeat(0xF2, 40);
  Bytes expect = d.final();
  // SHA-1 gives 20 bytes, of which the challenge keeps the first 16.
  expect.resize(16);
  EXPECT_EQ(deriveChallenge(mk, data, true), expect);
  EXPECT_NE(deriveChallenge(mk, data, false), expect);
}

TEST(PeerCrypto, LoginNameStopsAtPlus) {
  EXPECT_EQ(loginName("admin+ct80w"), "admin");
  EXPECT_EQ(loginName("admin"), "admin");
  EXPECT_EQ(loginName("+x"), "");
}

// The short Weierstrass constants of the curve (published as Wei25519) and the base point.
TEST(PeerCurve, ConstantsAndBasePoint) {
  const Curve& c = Curve::get();
  EXPECT_EQ(bnPadded(c.coefficientA(), 32), H("2AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA984914A144"));
  EXPECT_EQ(bnPadded(c.coefficientB(), 32), H("7B425ED097B425ED097B425ED097B425ED097B425ED097B4260B5E9C7710C864"));
  Point g = c.base();
  // An encoded point is 33 bytes: the Montgomery u, big-endian and padded to 32, then a parity
  // byte. Here u is 9 and the root is the even one.
  EXPECT_EQ(c.encode(g.get()), H("000000000000000000000000000000000000000000000000000000000000000900"));
  EXPECT_TRUE(c.isInfinity(c.mul(c.order(), g.get()).get()));
  Bn zero = bnFromU64(0);
  EXPECT_TRUE(c.isInfinity(c.mulBase(zero.get()).get()));
  // Infinity has no u, so it encodes to an empty string rather than to 33 bytes.
  EXPECT_TRUE(c.encode(c.mulBase(zero.get()).get()).empty());
}

// RFC 7748 section 6.1 through the Weierstrass arithmetic, cross-checked with libcrypto's X25519.
TEST(PeerCurve, Rfc7748Section61) {
  const Curve& c = Curve::get();
  const Bytes alicePriv = H("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const Bytes alicePub = H("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  const Bytes bobPriv = H("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  const Bytes bobPub = H("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const Bytes shared = H("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");

  Bn a = bnFromBytes(clampedBigEndian(alicePriv)), b = bnFromBytes(clampedBigEndian(bobPriv));
  Point pa = c.mulBase(a.get()), pb = c.mulBase(b.get());
  // uMinimal drops leading zero bytes, so its result is padded back to 32 before it is reversed;
  // without that, a u with a zero top byte would come out short.
  EXPECT_EQ(reversed(bnPadded(bnFromBytes(c.uMinimal(pa.get())).get(), 32)), alicePub);
  EXPECT_EQ(reversed(bnPadded(bnFromBytes(c.uMinimal(pb.get())).get(), 32)), bobPub);

  // Either root of Bob's u gives the same shared u.
  for (int parity = 0; parity < 2; ++parity) {
    Bn u = bnFromBytes(reversed(bobPub));
    Point q = c.fromU(u.get(), parity);
    ASSERT_TRUE(q);
    // The two roots are Q and -Q, so the products are aQ and -aQ, which differ only in v and share
    // their u.
    Bytes k = c.uMinimal(c.mul(a.get(), q.get()).get());
    EXPECT_EQ(reversed(bnPadded(bnFromBytes(k).get(), 32)), shared);
  }
  EXPECT_EQ(x25519(alicePriv, bobPub), shared);
  EXPECT_EQ(x25519(bobPriv, alicePub), shared);
}

// The plain variant's master key equals X25519 when the scalar is already clamped.
TEST(PeerCurve, SharedSecretMatchesX25519ForClampedScalars) {
  const Curve& c = Curve::get();
  for (int i = 0; i < 8; ++i) {
    Bytes le(32), other(32);
    for (int j = 0; j < 32; ++j) {
      // Fixed patterns keep the runs repeatable. The cast wraps modulo 256: for i = 7 and j = 31
      // the sum 605 is stored as 93.
      le[j] = static_cast<uint8_t>(37 * i + 11 * j + 5);
      other[j] = static_cast<uint8_t>(91 * i + 7 * j + 1);
    }
    le = reversed(clampedBigEndian(le));  // clamped, little-endian
    // le is little-endian and must be reversed for the Bn, whereas other is arbitrary and is
    // simply read as big-endian.
    Bn k = bnFromBytes(reversed(le)), o = bnFromBytes(other);
    Point a = c.mulBase(o.get());  // an unclamped client point
    const Bytes mk = c.uMinimal(c.mul(k.get(), a.get()).get());
    const Bytes aLe = reversed(bnPadded(bnFromBytes(c.uMinimal(a.get())).get(), 32));
    EXPECT_EQ(bnPadded(bnFromBytes(mk).get(), 32), reversed(x25519(le, aLe))) << i;
  }
}

TEST(PeerCurve, KeyAgreementCommutes) {
  const Curve& c = Curve::get();
  Bn a = bnFromBytes(H("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100"));
  Bn b = bnFromBytes(H("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  // The scalars go in neither clamped nor reduced, and a is larger than the group order. Whole
  // points are compared below, so a wrong sign would fail too, which a comparison of u alone would
  // miss.
  Point ab = c.mul(a.get(), c.mulBase(b.get()).get());
  Point ba = c.mul(b.get(), c.mulBase(a.get()).get());
  EXPECT_TRUE(c.equal(ab.get(), ba.get()));
}

TEST(PeerCurve, SmallAndMixedOrderPoints) {
  const Curve& c = Curve::get();
  Bn zero = bnFromU64(0), one = bnFromU64(1);
  Point t2 = c.fromU(zero.get(), 0);  // (0, 0), order 2
  ASSERT_TRUE(t2);
  EXPECT_FALSE(c.notSmallOrder(t2.get()));
  Point t4 = c.fromU(one.get(), 0);  // order 4
  ASSERT_TRUE(t4);
  EXPECT_FALSE(c.notSmallOrder(t4.get()));
  Bn u8(nullptr);
  BIGNUM* raw = nullptr;
  BN_dec2bn(&raw, "325606250916557431795983626356110631294008115727848805560023387167927233504");
  // BN_dec2bn allocates the number because raw is null, and u8 takes ownership of it here.
  u8.reset(raw);
  Point t8 = c.fromU(u8.get(), 0);  // order 8
  ASSERT_TRUE(t8);
  EXPECT_FALSE(c.notSmallOrder(t8.get()));
  // Four times the point is not yet infinity, so its order is really 8 and not 2 or 4.
  EXPECT_FALSE(c.isInfinity(c.mul(bnFromU64(4).get(), t8.get()).get()));

  Point g = c.base();
  // The sum has a part of large order and a part of order 8. It therefore passes notSmallOrder but
  // fails inSubgroup: the first check alone does not prove that a point is in the subgroup.
  Point mixed = c.add(g.get(), t8.get());
  EXPECT_TRUE(c.notSmallOrder(mixed.get()));
  EXPECT_FALSE(c.inSubgroup(mixed.get()));
  EXPECT_TRUE(c.inSubgroup(g.get()));
}

// libcrypto's multiplication is exact for scalars above the order and points outside the subgroup.
TEST(PeerCurve, MultiplicationMatchesDoubleAndAdd) {
  const Curve& c = Curve::get();
  BIGNUM* raw = nullptr;
  BN_dec2bn(&raw, "39382357235489614581723060781553021112529911719440698176882885853963445705823");
  Bn u8(raw);
  Point t8 = c.fromU(u8.get(), 1);
  ASSERT_TRUE(t8);
  Point g = c.base();
  Point mixed = c.add(g.get(), t8.get());
  // With l the base point part of mixed vanishes and l times t8 remains. As l ends in ed, it is 5
  // modulo 8, so the result is 5 times t8; code that first reduced the scalar modulo l would
  // wrongly return infinity.
  const char* scalars[] = {
      "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed",  // l
      "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
      "8000000000000000000000000000000000000000000000000000000000000001",
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "07",
  };
  for (const char* s : scalars) {
    Bn k = bnFromBytes(H(s));
    EXPECT_TRUE(c.equal(c.mul(k.get(), mixed.get()).get(), naiveMul(c, k.get(), mixed.get()).get())) << s;
    // For l both sides are infinity, so equal has to handle that case as well.
    EXPECT_TRUE(c.equal(c.mulBase(k.get()).get(), naiveMul(c, k.get(), g.get()).get())) << s;
  }
}

TEST(PeerCurve, StrictDecoding) {
  const Curve& c = Curve::get();
  Point g = c.base();
  const Bytes enc = c.encode(g.get());
  std::string why;
  EXPECT_TRUE(c.decode(enc, &why));
  EXPECT_FALSE(c.decode(Bytes(enc.begin(), enc.begin() + 32), &why));
  Bytes longer = enc;
  longer.push_back(0);
  EXPECT_FALSE(c.decode(longer, &why));
  Bytes parity2 = enc;
  parity2[32] = 2;
  EXPECT_FALSE(c.decode(parity2, &why));
  EXPECT_EQ(why, "parity byte is not 0 or 1");
  // u = p + 9 names the base point's u, but is not canonical.
  Bn u = bnCopy(c.prime());
  // p + 9 is 2^255 - 10, which still fits in 32 bytes, so the length is right and only the range
  // check can refuse it. The addition works on a copy because the curve's prime is shared.
  BN_add_word(u.get(), 9);
  Bytes big = bnPadded(u.get(), 32);
  big.push_back(0);
  EXPECT_FALSE(c.decode(big, &why));
  EXPECT_EQ(why, "u is not below p");
  // A u without a point on the curve.
  for (uint64_t x = 2;; ++x) {
    Bn ux = bnFromU64(x);
    // About half of all u values have no root, so the search soon meets one; values that do give a
    // point are skipped.
    if (c.fromU(ux.get(), 0)) continue;
    Bytes off = bnPadded(ux.get(), 32);
    off.push_back(0);
    EXPECT_FALSE(c.decode(off, &why));
    EXPECT_EQ(why, "u is not on the curve");
    break;
  }
  // Parity selects the root: the two decodings are negatives of each other.
  Bytes odd = enc;
  odd[32] = 1;
  Point n = c.decode(odd, &why);
  ASSERT_TRUE(n);
  EXPECT_TRUE(c.equal(n.get(), c.negate(g.get()).get()));
}

TEST(PeerCurve, HashToPointIsDeterministicAndValid) {
  const Curve& c = Curve::get();
  for (int i = 0; i < 6; ++i) {
    const Bytes in(32, static_cast<uint8_t>(i * 40));
    Point p = c.hashToPoint(in), q = c.hashToPoint(in);
    EXPECT_TRUE(c.equal(p.get(), q.get()));
    EXPECT_TRUE(c.notSmallOrder(p.get()));
    // v is the even root of u^3 + A u^2 + u.
    Bn u(BN_new()), v(BN_new()), rhs(BN_new()), t(BN_new());
    ASSERT_TRUE(c.affine(p.get(), u.get(), v.get()));
    EXPECT_FALSE(BN_is_odd(v.get()));
    BN_CTX* ctx = BN_CTX_new();
    Bn bigA = bnFromU64(486662);
    BN_mod_sqr(t.get(), u.get(), c.prime(), ctx);          // u^2
    BN_mod_mul(rhs.get(), t.get(), u.get(), c.prime(), ctx);  // u^3
    // t still holds u^2 here and is overwritten with A u^2, so u^3 must have been computed before
    // this line.
    BN_mod_mul(t.get(), t.get(), bigA.get(), c.prime(), ctx);
    BN_mod_add(rhs.get(), rhs.get(), t.get(), c.prime(), ctx);
    BN_mod_add(rhs.get(), rhs.get(), u.get(), c.prime(), ctx);
    BN_mod_sqr(t.get(), v.get(), c.prime(), ctx);
    // Both sides are already reduced to the range below p, so a plain comparison is enough.
    EXPECT_EQ(BN_cmp(t.get(), rhs.get()), 0);
    BN_CTX_free(ctx);
  }
}

// The first candidate: SHA-256 of the minimal bytes of h0 = SHA-256(input), reduced mod p.
TEST(PeerCurve, HashToPointFirstCandidate) {
  const Curve& c = Curve::get();
  for (int i = 0; i < 20; ++i) {
    const Bytes in(32, static_cast<uint8_t>(i));
    Bn h0 = bnFromBytes(sha256(in));
    // Minimal bytes matter when h0 starts with a zero byte: the second hash then covers 31 bytes,
    // not 32.
    Bn cand = bnFromBytes(sha256(bnMinimal(h0.get())));
    BN_CTX* ctx = BN_CTX_new();
    BN_nnmod(cand.get(), cand.get(), c.prime(), ctx);
    BN_CTX_free(ctx);
    Point first = c.fromU(cand.get(), 0);
    // When the first candidate is no usable point, hashToPoint has to go on to another one, which
    // this test does not model, so such inputs are passed over.
    if (!first || !c.notSmallOrder(first.get())) continue;
    EXPECT_TRUE(c.equal(first.get(), c.hashToPoint(in).get())) << i;
  }
}

TEST(PeerCurve, SaltedVerifierUsesEvenBasePoint) {
  const Curve& c = Curve::get();
  const Bytes salt(16, 0x5a);
  const Bytes v = saltedVerifier("admin", "secret", salt);
  Bn x = bnFromBytes(saltedPasswordHash("admin", "secret", salt));
  // naiveMul makes the expected value independent of the curve's own multiplication.
  EXPECT_EQ(v, c.encode(naiveMul(c, x.get(), c.base().get()).get()));
  // With the other root as base point, V would come out with the other sign.
  Point other = c.negate(c.base().get());
  Bytes w = c.encode(c.mul(x.get(), other.get()).get());
  EXPECT_EQ(Bytes(w.begin(), w.begin() + 32), Bytes(v.begin(), v.begin() + 32));
  // The roots are v and p - v, and p is odd, so exactly one of them is even: the parity bytes must
  // differ while the 32 bytes of u agree.
  EXPECT_NE(w[32], v[32]);
}
