/*
 * Computes the login and record key values on libcrypto, and aborts the process when a checked
 * libcrypto call fails, so callers see no error code for it. The derivations feed Digest their
 * inputs and labels in a fixed order, then cut the result to the size they need. The login chain
 * runs from ntPasswordHash and chapChallengeHash into challengeResponse, whose answer
 * authenticatorResponse hashes again for the proof sent back. hmacSha1 and aes128Cbc keep their
 * libcrypto objects per thread, so threads share no cipher or MAC state.
 */
#include "wire/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/des.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/md4.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace peer {

namespace {
[[noreturn]] void fatal(const char* what) {
  std::fprintf(stderr, "zelk-peer: libcrypto failed in %s\n", what);
  std::abort();
}
}  // namespace

Digest::Digest(const EVP_MD* md) : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex(ctx_, md, nullptr) != 1) fatal("EVP_DigestInit_ex");
}
Digest::~Digest() { EVP_MD_CTX_free(ctx_); }
Digest& Digest::update(const uint8_t* p, size_t n) {
  // An empty input is skipped, so the null pointer an empty vector may give does not reach
  // libcrypto.
  if (n && EVP_DigestUpdate(ctx_, p, n) != 1) fatal("EVP_DigestUpdate");
  return *this;
}
Digest& Digest::updateRepeat(uint8_t byte, size_t count) {
  Bytes b(count, byte);
  return update(b);
}
// The buffer starts at the largest digest size and is cut to the real one. The context is not set
// up again afterwards, so one Digest object yields one digest.
Bytes Digest::final() {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int n = 0;
  if (EVP_DigestFinal_ex(ctx_, out.data(), &n) != 1) fatal("EVP_DigestFinal_ex");
  out.resize(n);
  return out;
}

Bytes sha1(const Bytes& b) { return Digest(EVP_sha1()).update(b).final(); }
Bytes sha256(const Bytes& b) { return Digest(EVP_sha256()).update(b).final(); }

Bytes md4(const Bytes& b) {
  Bytes out(MD4_DIGEST_LENGTH);
  MD4(b.data(), b.size(), out.data());
  return out;
}

Bytes desEncryptBlock(const uint8_t key[8], const uint8_t block[8]) {
  DES_cblock k, in, out;
  std::copy(key, key + 8, k);
  std::copy(block, block + 8, in);
  DES_key_schedule schedule;
  // Sets the key without parity or weak-key checks, which suits the keys from challengeResponse:
  // their parity bits are all cleared.
  DES_set_key_unchecked(&k, &schedule);
  DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
  return Bytes(out, out + 8);
}

// Every record is sealed and opened with a MAC and a cipher: the algorithms are fetched
// once, and the MAC keyed once per key (its keyed state is copied for each message), since
// looking them up by name at every record cost more than the hashing and the encryption
// of a pushed message.
namespace {
// Remembers only the last key, so a caller that alternates between two keys pays for keying on
// each call.
struct KeyedMac {
  EVP_MAC* mac = nullptr;
  EVP_MAC_CTX* keyed = nullptr;
  Bytes key;
  ~KeyedMac() {
    EVP_MAC_CTX_free(keyed);
    EVP_MAC_free(mac);
  }
  // A copy of the state keyed with key, ready for the message.
  EVP_MAC_CTX* start(const Bytes& k) {
    if (!mac && !(mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr))) fatal("EVP_MAC_fetch");
    // The test of keyed matters for an empty first key: it equals the initial empty key, and
    // comparing keys alone would go on with no context.
    if (!keyed || k != key) {
      EVP_MAC_CTX_free(keyed);
      keyed = EVP_MAC_CTX_new(mac);
      char digest[] = "SHA1";
      OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
      // A null key tells EVP_MAC_init that no key is given, so an empty key is passed as a real
      // address with length 0.
      static const uint8_t none = 0;
      if (!keyed || EVP_MAC_init(keyed, k.empty() ? &none : k.data(), k.size(), params) != 1) fatal("EVP_MAC_init");
      key = k;
    }
    // The message goes into a duplicate, which leaves the keyed state fit for the next one. The
    // caller frees the duplicate.
    EVP_MAC_CTX* c = EVP_MAC_CTX_dup(keyed);
    if (!c) fatal("EVP_MAC_CTX_dup");
    return c;
  }
};
}  // namespace

Bytes hmacSha1(const Bytes& key, const uint8_t* p, size_t n) {
  thread_local KeyedMac cache;
  EVP_MAC_CTX* c = cache.start(key);
  Bytes out(EVP_MAX_MD_SIZE);
  size_t len = 0;
  bool ok = (n == 0 || EVP_MAC_update(c, p, n) == 1) && EVP_MAC_final(c, out.data(), &len, out.size()) == 1;
  EVP_MAC_CTX_free(c);
  if (!ok) fatal("HMAC");
  out.resize(len);
  return out;
}

// Asks for exactly length bytes and aborts on failure. HKDF allows at most 255 hash blocks, which
// for SHA-1 is 255 * 20 = 5100 bytes.
Bytes hkdfSha1(const Bytes& salt, const Bytes& ikm, const Bytes& info, size_t length) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  Bytes out(length);
  size_t outLen = length;
  static const uint8_t none = 0;
  if (!ctx || EVP_PKEY_derive_init(ctx) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha1()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx, salt.empty() ? &none : salt.data(), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx, ikm.data(), static_cast<int>(ikm.size())) <= 0 ||
      (!info.empty() && EVP_PKEY_CTX_add1_hkdf_info(ctx, info.data(), static_cast<int>(info.size())) <= 0) ||
      EVP_PKEY_derive(ctx, out.data(), &outLen) <= 0 || outLen != length)
    fatal("HKDF");
  EVP_PKEY_CTX_free(ctx);
  return out;
}

bool aes128Cbc(bool encrypt, const uint8_t key[16], const uint8_t iv[16], const uint8_t* in, size_t n,
               uint8_t* out) {
  if (n % 16 != 0) return false;
  if (n == 0) return true;
  struct Cipher {
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Cipher() {
      EVP_CIPHER_CTX_free(ctx);
      EVP_CIPHER_free(aes);
    }
  };
  // One cipher and context serve all calls on a thread. Each call sets key and IV anew, so no
  // chaining carries over; a caller that splits a message must pass the last ciphertext block as
  // the next IV.
  thread_local Cipher cipher;
  EVP_CIPHER_CTX* ctx = cipher.ctx;
  int len1 = 0, len2 = 0;
  bool ok = cipher.aes && ctx && EVP_CipherInit_ex2(ctx, cipher.aes, key, iv, encrypt ? 1 : 0, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
            EVP_CipherUpdate(ctx, out, &len1, in, static_cast<int>(n)) == 1 &&
            EVP_CipherFinal_ex(ctx, out + len1, &len2) == 1 && size_t(len1 + len2) == n;
  if (!ok) fatal("AES-128-CBC");
  return true;
}

// Without a '+', find gives npos and substr returns the whole string. "bob+x+y" gives "bob", and
// "+x" gives an empty name.
std::string loginName(const std::string& user) { return user.substr(0, user.find('+')); }

Bytes deriveChallenge(const Bytes& masterKey, const Bytes& data, bool peerLabel) {
  Digest d(EVP_sha1());
  d.update(masterKey).update(data).updateRepeat(0x00, 40);
  d.update(std::string(peerLabel ? "Keys for the peer side now" : "Keys for the author side now"));
  d.updateRepeat(0xF2, 40);
  Bytes out = d.final();
  out.resize(16);
  return out;
}

// The two sentences swap the words send and receive. The server's send key and the client's
// receive key both take the first one (the flags are equal), so the two ends get the same key for
// one direction.
Bytes mppeStartKey(const Bytes& masterKey, bool isSend, bool isServer) {
  static const char kClientReceive[] =
      "On the client side, this is the receive key; on the server side, it is the send key.";
  static const char kClientSend[] =
      "On the client side, this is the send key; on the server side, it is the receive key.";
  Digest d(EVP_sha1());
  d.update(masterKey).updateRepeat(0x00, 40);
  d.update(std::string(isSend == isServer ? kClientReceive : kClientSend));
  d.updateRepeat(0xF2, 40);
  Bytes out = d.final();
  out.resize(16);
  return out;
}

// passwordHashHash is the MD4 of the ntPasswordHash result, as authenticatorResponse also computes
// it, not the password hash itself.
Bytes mppeMasterKey(const Bytes& passwordHashHash, const Bytes& ntResp) {
  Digest d(EVP_sha1());
  d.update(passwordHashHash).update(ntResp).update(std::string("This is the MPPE Master Key"));
  Bytes out = d.final();
  out.resize(16);
  return out;
}

Bytes ntPasswordHash(const std::string& password) {
  Bytes unicode;
  // Bytes are widened, not decoded: a UTF-8 pair C3 A9 becomes C3 00 A9 00, two characters instead
  // of one. The cut to 512 keeps the first 256 password bytes.
  for (unsigned char c : password) {
    unicode.push_back(c);
    unicode.push_back(0);
  }
  if (unicode.size() > 512) unicode.resize(512);
  return md4(unicode);
}

Bytes chapChallengeHash(const Bytes& peerChallenge, const Bytes& authChallenge, const std::string& name) {
  Bytes out = Digest(EVP_sha1()).update(peerChallenge).update(authChallenge).update(name).final();
  // Eight bytes are one DES block, the size challengeResponse encrypts.
  out.resize(8);
  return out;
}

Bytes challengeResponse(const Bytes& challengeHash, const Bytes& passwordHash) {
  Bytes z = passwordHash;
  // Three DES keys need 3 * 7 = 21 bytes. A 16-byte hash fills two keys and two bytes of the
  // third, whose other five bytes are zero. The three blocks make a 24-byte answer.
  z.resize(21, 0);
  Bytes out;
  for (int g = 0; g < 3; ++g) {
    const uint8_t* s = z.data() + 7 * g;
    // Spread 56 key bits over eight bytes, seven bits each in the upper bits.
    uint8_t key[8];
    key[0] = s[0] & 0xFE;
    // The bit left over from s[0] becomes the top bit here: s[0] = 0x01 and s[1] = 0x80 give 0x80
    // | 0x40 = 0xC0.
    key[1] = static_cast<uint8_t>((s[0] << 7) | (s[1] >> 1));
    key[2] = static_cast<uint8_t>((s[1] << 6) | (s[2] >> 2));
    key[3] = static_cast<uint8_t>((s[2] << 5) | (s[3] >> 3));
    key[4] = static_cast<uint8_t>((s[3] << 4) | (s[4] >> 4));
    key[5] = static_cast<uint8_t>((s[4] << 3) | (s[5] >> 5));
    key[6] = static_cast<uint8_t>((s[5] << 2) | (s[6] >> 6));
    key[7] = static_cast<uint8_t>(s[6] << 1);
    // The right shifts leave a bit in the lowest place that the next key byte carries as well; it
    // is the DES parity bit, so it is cleared.
    for (auto& k : key) k &= 0xFE;
    append(out, desEncryptBlock(key, challengeHash.data()));
  }
  return out;
}

Bytes ntResponse(const Bytes& authChallenge, const Bytes& peerChallenge, const std::string& name,
                 const std::string& password) {
  return challengeResponse(chapChallengeHash(peerChallenge, authChallenge, name), ntPasswordHash(password));
}

// Two SHA-1 rounds, the second over the first digest and the challenge hash. The result is "S="
// and 40 upper-case digits.
std::string authenticatorResponse(const Bytes& passwordHash, const Bytes& ntResp, const Bytes& challengeHash) {
  const Bytes hashHash = md4(passwordHash);
  Bytes d = Digest(EVP_sha1())
                .update(hashHash)
                .update(ntResp)
                .update(std::string("Magic server to client signing constant"))
                .final();
  d = Digest(EVP_sha1())
          .update(d)
          .update(challengeHash)
          .update(std::string("Pad to make it do more than one iteration"))
          .final();
  return "S=" + hexUpper(d.data(), d.size());
}

Bytes saltedPasswordHash(const std::string& name, const std::string& password, const Bytes& salt) {
  const Bytes inner = Digest(EVP_sha256()).update(name).update(std::string(":")).update(password).final();
  return Digest(EVP_sha256()).update(salt).update(inner).final();
}

// The flags pass through to mppeStartKey, so a sender's block equals the block its receiver
// derives with both flags inverted.
Bytes recordKeyBlock(const Bytes& masterKey, bool isSend, bool isServer) {
  return hkdfSha1(Bytes(), mppeStartKey(masterKey, isSend, isServer), Bytes(), 36);
}

bool sameBytes(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return false;
  // Only the contents are compared in constant time; a length difference returns early.
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace peer
