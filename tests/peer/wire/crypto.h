// Hashes, MACs, ciphers and the login computations of the test server, all on OpenSSL's
// libcrypto. MD4 and single DES use libcrypto's low-level calls, which OpenSSL 3 keeps as
// deprecated functions outside any provider.
#pragma once

#include <openssl/evp.h>

#include <string>

#include "wire/bytes.h"

namespace peer {

// Incremental digest over libcrypto's EVP interface.
class Digest {
 public:
  explicit Digest(const EVP_MD* md);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  Digest& update(const uint8_t* p, size_t n);
  Digest& update(const Bytes& b) { return update(b.data(), b.size()); }
  Digest& update(const std::string& s) { return update(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  Digest& updateRepeat(uint8_t byte, size_t count);
  Bytes final();

 private:
  EVP_MD_CTX* ctx_;
};

Bytes sha1(const Bytes& b);
Bytes sha256(const Bytes& b);
Bytes md4(const Bytes& b);
// DES-ECB of one 8-byte block under an 8-byte key (parity bits ignored).
Bytes desEncryptBlock(const uint8_t key[8], const uint8_t block[8]);
Bytes hmacSha1(const Bytes& key, const uint8_t* p, size_t n);
// HKDF (RFC 5869) over SHA-1.
Bytes hkdfSha1(const Bytes& salt, const Bytes& ikm, const Bytes& info, size_t length);
// AES-128-CBC over whole blocks, no padding; false when the length is not a multiple of 16.
bool aes128Cbc(bool encrypt, const uint8_t key[16], const uint8_t iv[16], const uint8_t* in, size_t n,
               uint8_t* out);

// The login computations.
std::string loginName(const std::string& user);  // up to the first '+'
// SHA-1(master key, data, 40 x 00, label, 40 x F2), first 16 bytes. peerLabel chooses
// "Keys for the peer side now", else "Keys for the author side now".
Bytes deriveChallenge(const Bytes& masterKey, const Bytes& data, bool peerLabel);
// RFC 3079 GetAsymmetricStartKey with a 16-byte key, over all master key bytes.
Bytes mppeStartKey(const Bytes& masterKey, bool isSend, bool isServer);
// RFC 3079 GetMasterKey.
Bytes mppeMasterKey(const Bytes& passwordHashHash, const Bytes& ntResponse);
// RFC 2759 pieces; the password's bytes are doubled (each byte, then 00), cut to 512 bytes.
Bytes ntPasswordHash(const std::string& password);
Bytes chapChallengeHash(const Bytes& peerChallenge, const Bytes& authChallenge, const std::string& name);
Bytes challengeResponse(const Bytes& challengeHash, const Bytes& passwordHash);
Bytes ntResponse(const Bytes& authChallenge, const Bytes& peerChallenge, const std::string& name,
                 const std::string& password);
std::string authenticatorResponse(const Bytes& passwordHash, const Bytes& ntResponse, const Bytes& challengeHash);
// SHA-256(salt, SHA-256(name ":" password)).
Bytes saltedPasswordHash(const std::string& name, const std::string& password, const Bytes& salt);
// Record key block for one direction: HKDF-SHA1(salt "", mppeStartKey(...), info "", 36).
Bytes recordKeyBlock(const Bytes& masterKey, bool isSend, bool isServer);

// Constant-time comparison of equal-length byte strings; false on different lengths.
bool sameBytes(const Bytes& a, const Bytes& b);

}  // namespace peer
