/*
 * Computes the expected answers for the differential tests on libcrypto: ciphers, hashes, big
 * integers, curve points, sealed records and two login exchanges. The later parts build on the
 * earlier ones, so records use aes and hmac, and the logins use the hashes, DES and the point
 * functions. Point functions share one lazily built Curve and its scratch context, and turn Pt
 * values into EC_POINT objects and back on each call. Failed OpenSSL calls that go through check
 * throw, while refused input comes back as infinity, false, -1 or an empty answer. The macro must
 * precede the OpenSSL headers, which read it to silence deprecation warnings.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "openssl_ref.h"
#include <openssl/bn.h>
#include <openssl/des.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/md4.h>
#include <openssl/sha.h>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ref {
namespace {
// Turns a failed libcrypto call into an exception, so a test stops instead of comparing against a
// half-computed reference.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

// Owns one BIGNUM and frees it; copying is deleted because two owners would free it twice. The
// conversion to BIGNUM* lets a Bn be passed straight to the BN_ functions, as input or as result.
struct Bn {
  BIGNUM* b;
  Bn() : b(BN_new()) {}
  explicit Bn(const Bytes& v) : b(BN_bin2bn(v.data(), (int)v.size(), nullptr)) {}
  explicit Bn(unsigned long w) : b(BN_new()) { BN_set_word(b, w); }
  ~Bn() { BN_free(b); }
  Bn(const Bn&) = delete;
  // Gives the shortest big-endian form: 256 becomes 01 00, and zero becomes an empty vector
  // because BN_num_bytes is 0 for it. Code that needs a fixed width must pad, as ecEncode does.
  Bytes bytes() const {
    Bytes out(BN_num_bytes(b));
    BN_bn2bin(b, out.data());
    return out;
  }
  operator BIGNUM*() const { return b; }
};

struct Ctx {
  BN_CTX* c = BN_CTX_new();
  ~Ctx() { BN_CTX_free(c); }
  operator BN_CTX*() const { return c; }
};
}  // namespace

Bytes aes(const std::string& mode, const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt) {
  const EVP_CIPHER* c = nullptr;
  // A key that is neither 128 nor 192 bits is treated as 256 bits, so the caller must pass a valid
  // length.
  int bits = (int)key.size() * 8;
  if (mode == "ecb") c = bits == 128 ? EVP_aes_128_ecb() : bits == 192 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
  if (mode == "cbc") c = bits == 128 ? EVP_aes_128_cbc() : bits == 192 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
  if (mode == "cfb") c = bits == 128 ? EVP_aes_128_cfb128() : bits == 192 ? EVP_aes_192_cfb128() : EVP_aes_256_cfb128();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  check(EVP_CipherInit_ex(ctx, c, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt) == 1, "init");
  // With padding off, ecb and cbc input must be a multiple of 16 bytes or the final call fails and
  // check throws; cfb takes other lengths.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes out(in.size() + 32);
  int n = 0, m = 0;
  check(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), (int)in.size()) == 1, "update");
  check(EVP_CipherFinal_ex(ctx, out.data() + n, &m) == 1, "final");
  EVP_CIPHER_CTX_free(ctx);
  out.resize(n + m);
  return out;
}

// Works on whole 8-byte blocks; a shorter tail is not processed and stays zero in the output. The
// unchecked key setup ignores parity and weak keys, which plainLogin needs because its derived
// keys leave the parity bits at 0.
Bytes desEcb(const Bytes& key, const Bytes& in, bool encrypt) {
  DES_cblock k;
  memcpy(k, key.data(), 8);
  DES_key_schedule ks;
  DES_set_key_unchecked(&k, &ks);
  Bytes out(in.size());
  for (size_t i = 0; i + 8 <= in.size(); i += 8)
    DES_ecb_encrypt((const_DES_cblock*)(in.data() + i), (DES_cblock*)(out.data() + i), &ks, encrypt ? DES_ENCRYPT : DES_DECRYPT);
  return out;
}

Bytes md4(const Bytes& in) {
  Bytes out(16);
  MD4(in.data(), in.size(), out.data());
  return out;
}

static Bytes digest(const EVP_MD* md, const Bytes& in) {
  Bytes out(EVP_MD_get_size(md));
  unsigned n = 0;
  check(EVP_Digest(in.data(), in.size(), out.data(), &n, md, nullptr) == 1, "digest");
  return out;
}
Bytes sha1(const Bytes& in) { return digest(EVP_sha1(), in); }
Bytes sha256(const Bytes& in) { return digest(EVP_sha256(), in); }

Bytes hmac(bool s256, const Bytes& key, const Bytes& msg) {
  Bytes out(32);
  unsigned n = 0;
  // data() of an empty vector may be null, so an empty key or message is passed as a pointer to
  // this byte with length 0.
  static const uint8_t none = 0;
  check(HMAC(s256 ? EVP_sha256() : EVP_sha1(), key.empty() ? &none : key.data(), (int)key.size(),
             msg.empty() ? &none : msg.data(), msg.size(), out.data(), &n) != nullptr,
        "hmac");
  // The buffer fits the longer digest; n is 20 for SHA-1 and 32 for SHA-256.
  out.resize(n);
  return out;
}

// Runs extract and expand in one derive call. An empty salt is left unset, which RFC 5869 defines
// as a digest-length run of zeros; HMAC pads short keys with zeros, so both give the same result.
Bytes hkdf(bool s256, const Bytes& salt, const Bytes& info, const Bytes& ikm, size_t length) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  check(EVP_PKEY_derive_init(ctx) == 1, "hkdf init");
  check(EVP_PKEY_CTX_set_hkdf_md(ctx, s256 ? EVP_sha256() : EVP_sha1()) == 1, "hkdf md");
  if (!salt.empty()) check(EVP_PKEY_CTX_set1_hkdf_salt(ctx, salt.data(), (int)salt.size()) == 1, "salt");
  check(EVP_PKEY_CTX_set1_hkdf_key(ctx, ikm.data(), (int)ikm.size()) == 1, "key");
  if (!info.empty()) check(EVP_PKEY_CTX_add1_hkdf_info(ctx, info.data(), (int)info.size()) == 1, "info");
  Bytes out(length);
  size_t n = length;
  check(EVP_PKEY_derive(ctx, out.data(), &n) == 1, "derive");
  EVP_PKEY_CTX_free(ctx);
  return out;
}

Bytes bnMul(const Bytes& a, const Bytes& b) {
  Ctx ctx;
  Bn x(a), y(b), r;
  check(BN_mul(r, x, y, ctx) == 1, "mul");
  return r.bytes();
}

// Division by zero makes BN_div fail and throws. 17 by 5 gives q = 03 and r = 02; an exact
// division leaves r empty.
void bnDivMod(const Bytes& a, const Bytes& b, Bytes& q, Bytes& r) {
  Ctx ctx;
  Bn x(a), y(b), bq, br;
  check(BN_div(bq, br, x, y, ctx) == 1, "div");
  q = bq.bytes();
  r = br.bytes();
}

// False means that a and m share a factor, as 2 and 4 do, and out is then left as it was. For 3
// modulo 7 it gives 5.
bool bnModInverse(const Bytes& a, const Bytes& m, Bytes& out) {
  Ctx ctx;
  Bn x(a), y(m), r;
  if (!BN_mod_inverse(r, x, y, ctx)) return false;
  out = r.bytes();
  return true;
}

Bytes bnModExp(const Bytes& base, const Bytes& exponent, const Bytes& modulus) {
  Ctx ctx;
  Bn b(base), e(exponent), m(modulus), r;
  check(BN_mod_exp(r, b, e, m, ctx) == 1, "modexp");
  return r.bytes();
}

// ---- the curve ------------------------------------------------------------------------

namespace {
// Holds v^2 = u^3 + A u^2 + u in the form OpenSSL accepts, y^2 = x^3 + a x + b, by the shift x = u
// + A/3 with y = v. Only the first coordinate changes, so parities of v and y agree.
struct Curve {
  Ctx ctx;
  Bn p, a, b, aThird, order;
  EC_GROUP* group = nullptr;
  Curve() {
    Bn two(2), A(486662), three(3);
    BN_lshift(p, BN_value_one(), 255);
    Bn nineteen(19);
    BN_sub(p, p, nineteen);
    Bn inv3, inv27, t, t2, twentyseven(27), nine(9);
    // Division modulo p is multiplication by an inverse, so 1/3 and 1/27 are prepared for a, b and
    // A/3.
    BN_mod_inverse(inv3, three, p, ctx);
    BN_mod_inverse(inv27, twentyseven, p, ctx);
    // a = (3 - A^2) / 3, b = (2 A^3 - 9 A) / 27
    BN_mod_sqr(t, A, p, ctx);
    BN_mod_sub(t, three, t, p, ctx);
    BN_mod_mul(a, t, inv3, p, ctx);
    BN_mod_sqr(t, A, p, ctx);
    BN_mod_mul(t, t, A, p, ctx);
    BN_mod_add(t, t, t, p, ctx);
    BN_mod_mul(t2, A, nine, p, ctx);
    BN_mod_sub(t, t, t2, p, ctx);
    BN_mod_mul(b, t, inv27, p, ctx);
    BN_mod_mul(aThird, A, inv3, p, ctx);
    // order already owns a BIGNUM, so BN_hex2bn fills that one instead of allocating another. This
    // is the order of the prime subgroup; the whole curve has 8 times as many points, hence the
    // cofactor below.
    BN_hex2bn(&order.b, "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed");
    group = EC_GROUP_new_curve_GFp(p, a, b, ctx);
    check(group != nullptr, "group");
    EC_POINT* g = EC_POINT_new(group);
    // The base point has u = 9, shifted by A/3 like other points; the 0 passed below selects the
    // root with even v.
    Bn x(9);
    BN_mod_add(x, x, aThird, p, ctx);
    check(EC_POINT_set_compressed_coordinates(group, g, x, 0, ctx) == 1, "generator");
    Bn cof(8);
    check(EC_GROUP_set_generator(group, g, order, cof) == 1, "set generator");
    EC_POINT_free(g);
  }
  ~Curve() { EC_GROUP_free(group); }
  // The caller must free the result. OpenSSL checks the coordinates against the curve equation, so
  // a Pt that is not on the curve throws here.
  EC_POINT* toPoint(const Pt& pt) {
    EC_POINT* e = EC_POINT_new(group);
    if (pt.inf) {
      EC_POINT_set_to_infinity(group, e);
      return e;
    }
    Bn u(pt.u), v(pt.v), x;
    BN_mod_add(x, u, aThird, p, ctx);
    check(EC_POINT_set_affine_coordinates(group, e, x, v, ctx) == 1, "affine");
    return e;
  }
  Pt fromPoint(const EC_POINT* e) {
    Pt pt;
    if (EC_POINT_is_at_infinity(group, e)) return pt;
    Bn x, y, u;
    check(EC_POINT_get_affine_coordinates(group, e, x, y, ctx) == 1, "get affine");
    BN_mod_sub(u, x, aThird, p, ctx);
    pt.inf = false;
    pt.u = u.bytes();
    pt.v = y.bytes();
    return pt;
  }
};
// Built on first use and shared by the point functions. The BN_CTX inside is scratch space without
// locking, so they must not run on several threads at once.
Curve& curve() {
  static Curve c;
  return c;
}
// Takes ownership of e and frees it after the conversion; callers must not touch it afterwards.
Pt finish(EC_POINT* e) {
  Pt pt = curve().fromPoint(e);
  EC_POINT_free(e);
  return pt;
}
}  // namespace

// The generator belongs to the group, and finish frees what it gets, so a copy is handed over.
Pt ecBase() { return finish(EC_POINT_dup(EC_GROUP_get0_generator(curve().group), curve().group)); }

Pt ecFromU(const Bytes& ub, int parity) {
  Curve& c = curve();
  Bn u(ub), t, rhs, A(486662);
  // 32 bytes can hold values of p and above; reducing first makes them name the same point as
  // their remainder.
  BN_mod(u, u, c.p, c.ctx);
  // rhs = u^3 + A u^2 + u
  BN_mod_add(t, u, A, c.p, c.ctx);
  BN_mod_mul(t, t, u, c.p, c.ctx);
  BN_add_word(t, 1);
  BN_mod_mul(rhs, t, u, c.p, c.ctx);
  // v would be 0, a point of order 2; it is reported as infinity, like a u that has no point.
  if (BN_is_zero(rhs)) return Pt();
  Bn x;
  BN_mod_add(x, u, c.aThird, c.p, c.ctx);
  if (parity == 0 || parity == 1) {
    EC_POINT* e = EC_POINT_new(c.group);
    // OpenSSL picks the root whose low bit equals parity and fails when rhs is not a square, which
    // means no curve point has this u.
    if (EC_POINT_set_compressed_coordinates(c.group, e, x, parity, c.ctx) != 1) {
      EC_POINT_free(e);
      return Pt();
    }
    return finish(e);
  }
  // Atkin's root (p = 5 mod 8): s = (2 rhs)^((p - 5) / 8), i = 2 rhs s^2, root = rhs s (i - 1);
  // then p - root.
  Bn e, two_r, s, i, root, check2;
  // The same steps with p = 13 and rhs = 3: the exponent is 1, s = 6, i = 6 * 36 = 8, and root = 3
  // * 6 * 7 = 9, whose square 81 is 3 modulo 13. The function would return v = 13 - 9 = 4.
  BN_sub(e, c.p, Bn(5));
  BN_rshift(e, e, 3);
  BN_mod_add(two_r, rhs, rhs, c.p, c.ctx);
  BN_mod_exp(s, two_r, e, c.p, c.ctx);
  BN_mod_sqr(i, s, c.p, c.ctx);
  BN_mod_mul(i, i, two_r, c.p, c.ctx);
  BN_mod_sub(i, i, BN_value_one(), c.p, c.ctx);
  BN_mod_mul(root, rhs, s, c.p, c.ctx);
  BN_mod_mul(root, root, i, c.p, c.ctx);
  BN_mod_sqr(check2, root, c.p, c.ctx);
  // The formula yields a number even when rhs is not a square, so only squaring it again tells
  // whether the point exists.
  if (BN_cmp(check2, rhs) != 0) return Pt();
  Pt pt;
  pt.inf = false;
  pt.u = u.bytes();
  Bn v;
  BN_mod_sub(v, c.p, root, c.p, c.ctx);
  pt.v = v.bytes();
  return pt;
}

Pt ecAdd(const Pt& a, const Pt& b) {
  Curve& c = curve();
  EC_POINT *x = c.toPoint(a), *y = c.toPoint(b), *r = EC_POINT_new(c.group);
  check(EC_POINT_add(c.group, r, x, y, c.ctx) == 1, "add");
  EC_POINT_free(x);
  EC_POINT_free(y);
  return finish(r);
}

Pt ecDouble(const Pt& a) {
  Curve& c = curve();
  EC_POINT *x = c.toPoint(a), *r = EC_POINT_new(c.group);
  check(EC_POINT_dbl(c.group, r, x, c.ctx) == 1, "dbl");
  EC_POINT_free(x);
  return finish(r);
}

Pt ecNeg(const Pt& a) {
  Curve& c = curve();
  EC_POINT* x = c.toPoint(a);
  check(EC_POINT_invert(c.group, x, c.ctx) == 1, "invert");
  return finish(x);
}

// The null argument is the generator's scalar, so the result is k times a alone. k is big-endian,
// and an empty one counts as zero and gives infinity.
Pt ecMul(const Bytes& k, const Pt& a) {
  Curve& c = curve();
  EC_POINT *x = c.toPoint(a), *r = EC_POINT_new(c.group);
  Bn kk(k);
  check(EC_POINT_mul(c.group, r, nullptr, x, kk, c.ctx) == 1, "mul");
  EC_POINT_free(x);
  return finish(r);
}

// Multiplying by the cofactor 8 sends the points of order 1, 2, 4 and 8 to infinity, so those are
// refused.
bool ecValid(const Pt& a) { return !a.inf && !ecMul(Bytes{8}, a).inf; }

Bytes ecEncode(const Pt& a) {
  if (a.inf) return Bytes();
  // Restores the leading zeros that Bn::bytes drops. The base point becomes 31 zero bytes, 09, and
  // parity 0.
  Bytes out(32 - a.u.size(), 0);
  out.insert(out.end(), a.u.begin(), a.u.end());
  out.push_back(!a.v.empty() && (a.v.back() & 1) ? 1 : 0);
  return out;
}

// ---- records --------------------------------------------------------------------------

Bytes recordSeal(const Bytes& key36, const Bytes& iv, const Bytes& flat) {
  // The first 16 bytes are the AES key and the other 20 the MAC key.
  Bytes key(key36.begin(), key36.begin() + 16), mk(key36.begin() + 16, key36.end());
  Bytes plain = flat, mac = hmac(false, mk, flat);
  plain.insert(plain.end(), mac.begin(), mac.end());
  // p runs from 1 to 16, never 0. A 10-byte message plus the MAC is 30 bytes and gets 2 bytes of
  // value 1; a 12-byte one is already 32 and gets 16 bytes of value 15.
  size_t p = 16 - plain.size() % 16;
  plain.insert(plain.end(), p, (uint8_t)(p - 1));
  return aes("cbc", key, iv, plain, true);
}

// Returns the message length, or -1 for a bad length, padding or MAC. flat is filled before the
// MAC is compared, so its content counts only when the result is not -1.
int recordOpen(const Bytes& key36, const Bytes& iv, const Bytes& ct, Bytes& flat) {
  if (ct.empty() || ct.size() % 16) return -1;
  Bytes key(key36.begin(), key36.begin() + 16), mk(key36.begin() + 16, key36.end());
  Bytes plain = aes("cbc", key, iv, ct, false);
  size_t pad = plain.back();
  // Keeps the subtraction for m from wrapping: a 32-byte record leaves room for a last byte of at
  // most 11.
  if (pad + 1 + 20 > plain.size()) return -1;
  for (size_t i = 0; i <= pad; ++i)
    if (plain[plain.size() - 1 - i] != pad) return -1;
  size_t m = plain.size() - pad - 1 - 20;
  flat.assign(plain.begin(), plain.begin() + m);
  Bytes mac = hmac(false, mk, flat);
  if (memcmp(mac.data(), plain.data() + m, 20) != 0) return -1;
  return (int)m;
}

// ---- the login ------------------------------------------------------------------------

namespace {
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes first(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }

// Takes 32 bytes of u and a parity byte. Another size gives infinity, which the logins then refuse
// through ecValid.
Pt decode(const Bytes& b33) {
  if (b33.size() != 33) return Pt();
  return ecFromU(first(b33, 32), b33[32]);
}

Bytes challenge(const Bytes& mk, const Bytes& data, const char* label) {
  return first(sha1(cat({mk, data, Bytes(40, 0), text(label), Bytes(40, 0xf2)})), 16);
}

// Hashes the bytes to a number, then tries the hash of that number as u, adding 1 until a valid
// point with even v comes out. About half of all u values lie on the curve, so few rounds are
// needed. The number is hashed without leading zeros.
Pt hashToPoint(const Bytes& bytes) {
  Bn h(sha256(bytes));
  for (;;) {
    Pt p = ecFromU(sha256(h.bytes()), 0);
    if (ecValid(p)) return p;
    BN_add_word(h, 1);
  }
}
}  // namespace

Bytes keyPoint(const Bytes& scalar) { return ecEncode(ecMul(scalar, ecBase())); }

// The shared point's u keys two 16-byte challenges, which with the user name give the 8-byte
// challenge for an MS-CHAPv2 style answer and proof. An invalid peer point or an infinite product
// returns early with an empty answer.
Login plainLogin(const std::string& user, const std::string& password, const Bytes& random32, const Bytes& peer33) {
  Login out;
  Pt b = decode(peer33);
  if (!ecValid(b)) return out;
  Pt s = ecMul(random32, b);
  if (s.inf) return out;
  Bytes mk = s.u;
  Bytes own = keyPoint(random32);
  Bytes pc = challenge(mk, peer33, "Keys for the peer side now");
  Bytes ac = challenge(mk, own, "Keys for the author side now");
  // Drops everything from the first plus sign; without one, find returns npos and the whole name
  // stays.
  std::string name = user.substr(0, user.find('+'));
  Bytes ch = first(sha1(cat({pc, ac, text(name)})), 8);
  Bytes unicode;
  // Widens bytes to two-byte little-endian units, so "ab" becomes 61 00 62 00, and stops after 256
  // characters.
  for (size_t i = 0; i < password.size() && i < 256; ++i) {
    unicode.push_back((uint8_t)password[i]);
    unicode.push_back(0);
  }
  Bytes ph = md4(unicode), phh = md4(ph), z = ph;
  // Five zero bytes extend the 16-byte hash to 21, enough for three 7-byte DES keys.
  z.resize(21, 0);
  for (int i = 0; i < 3; ++i) {
    uint64_t bits = 0;
    for (int j = 0; j < 7; ++j) bits = (bits << 8) | z[7 * i + j];
    Bytes key(8);
    // Spreads 56 bits over 8 bytes, 7 in the upper bits of each, leaving the parity bit 0. Seven
    // bytes of ff become eight of fe.
    for (int j = 0; j < 8; ++j) key[j] = (uint8_t)(((bits >> (49 - 7 * j)) & 0x7f) << 1);
    Bytes part = desEcb(key, ch, true);
    out.answer.insert(out.answer.end(), part.begin(), part.end());
  }
  Bytes d = sha1(cat({phh, out.answer, text("Magic server to client signing constant")}));
  d = sha1(cat({d, ch, text("Pad to make it do more than one iteration")}));
  std::string proof = "S=";
  static const char* hex = "0123456789ABCDEF";
  for (uint8_t x : d) {
    proof += hex[x >> 4];
    proof += hex[x & 15];
  }
  out.proof = text(proof);
  out.master = mk;
  out.shared = mk;
  return out;
}

// Computes (h x + a) times (peer point - hp), where a is random32, x comes from salt, name and
// password, and hp is a point derived from x. Answer, proof and master are hashes over the u of
// that product.
Login saltedLogin(const std::string& user, const std::string& password, const Bytes& random32, const Bytes& peer33,
                  const Bytes& salt16) {
  Login out;
  Bytes own = keyPoint(random32);
  // Only the u halves are hashed, own key first; the parity bytes are left out.
  Bytes h = sha256(cat({first(own, 32), first(peer33, 32)}));
  std::string name = user.substr(0, user.find('+'));
  Bytes x = sha256(cat({salt16, sha256(text(name + ":" + password))}));
  Bytes v = keyPoint(x);
  Pt hp = hashToPoint(first(v, 32));
  Pt b = decode(peer33);
  if (!ecValid(b)) return out;
  Pt p = ecAdd(b, ecNeg(hp));
  // The difference is infinity when the peer sent exactly hp; no secret can come from it, so the
  // login is refused.
  if (p.inf) return out;
  Ctx ctx;
  Bn r, hx, bh(h), bx(x), a(random32);
  BN_mul(hx, bh, bx, ctx);
  BN_add(hx, hx, a);
  BN_nnmod(r, hx, curve().order, ctx);
  Pt s = ecMul(r.bytes(), p);
  if (s.inf) return out;
  Bytes zz = s.u;
  out.shared = zz;
  // Here master is a hash of the shared value, while plainLogin uses the shared value itself.
  out.master = sha256(zz);
  out.answer = sha256(cat({h, zz}));
  out.proof = sha256(cat({h, out.answer, zz}));
  return out;
}
}  // namespace ref
