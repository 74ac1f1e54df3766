// Reference computations on OpenSSL's libcrypto for the differential tests. This header
// includes no OpenSSL header, so the tests can include the library's own headers beside
// it (OpenSSL declares functions named SHA1, MD4 and HMAC).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ref {
typedef std::vector<uint8_t> Bytes;

// mode: "ecb", "cbc" or "cfb" (CFB-128); key of 16, 24 or 32 bytes; no padding.
Bytes aes(const std::string& mode, const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt);
Bytes desEcb(const Bytes& key, const Bytes& in, bool encrypt);
Bytes md4(const Bytes& in);
Bytes sha1(const Bytes& in);
Bytes sha256(const Bytes& in);
Bytes hmac(bool sha256, const Bytes& key, const Bytes& msg);
Bytes hkdf(bool sha256, const Bytes& salt, const Bytes& info, const Bytes& ikm, size_t length);

// Big integers as big-endian bytes without leading zeros.
Bytes bnMul(const Bytes& a, const Bytes& b);
void bnDivMod(const Bytes& a, const Bytes& b, Bytes& q, Bytes& r);
bool bnModInverse(const Bytes& a, const Bytes& m, Bytes& out);
Bytes bnModExp(const Bytes& base, const Bytes& exponent, const Bytes& modulus);

// Curve25519 points through an OpenSSL EC group over the short Weierstrass parameters of
// the curve, given as Montgomery (u, v), big-endian without leading zeros.
struct Pt {
  bool inf = true;
  Bytes u, v;
};
Pt ecBase();
Pt ecFromU(const Bytes& u, int parity);  // parity 0/1, or any other byte: p - (Atkin root)
Pt ecAdd(const Pt& a, const Pt& b);
Pt ecDouble(const Pt& a);
Pt ecNeg(const Pt& a);
Pt ecMul(const Bytes& k, const Pt& a);
bool ecValid(const Pt& a);  // not infinity and 8 a is not infinity
Bytes ecEncode(const Pt& a);  // the 33-byte encoding (empty for infinity)

// Records: AES-128-CBC without padding over flat | HMAC-SHA1(flat) | p bytes of p - 1.
Bytes recordSeal(const Bytes& key36, const Bytes& iv, const Bytes& flat);
int recordOpen(const Bytes& key36, const Bytes& iv, const Bytes& ct, Bytes& flat);

// The login computations written on OpenSSL.
struct Login {
  Bytes answer, proof, master;  // empty answer: refused
  Bytes shared;                 // u of the shared point, big-endian without leading zeros
};
Bytes keyPoint(const Bytes& scalar);
Login plainLogin(const std::string& user, const std::string& password, const Bytes& random32, const Bytes& peer33);
Login saltedLogin(const std::string& user, const std::string& password, const Bytes& random32, const Bytes& peer33,
                  const Bytes& salt16);
}  // namespace ref
