// HMAC (RFC 2104) over any of the hashes, and HKDF (RFC 5869).
#pragma once
#include "ucrypto/hash.h"

// HMAC presents the Hash interface. The hash object belongs to the caller and must outlive
// the HMAC. After final the object is ready for the next message under the same key.
class HMAC : public Hash {
public:
  HMAC(Hash* hash, const uint8_t* key, uint32_t keyLength);
  HMAC(Hash* hash, blobview key) : HMAC(hash, key.data, key.size) {}
  ~HMAC() override;  // wipes the key
  void update(const void* bytes, size_t length) override;
  uint32_t blockSize() const override { return hash->blockSize(); }
  uint32_t digestSize() const override { return hash->digestSize(); }
  void final(uint8_t* out) override;
  void reset() override { started = false; }
  void compress() override { hash->compress(); }
  using Hash::update;

protected:
  // The key as used: the caller's, or its digest when it was longer than a block.
  const uint8_t* keyBytes() const { return key; }
  uint32_t keyBytesLength() const { return keyLength; }

private:
  HMAC(const HMAC&) = delete;
  HMAC& operator=(const HMAC&) = delete;
  void start();
  Hash* hash;
  bool started;
  uint8_t key[131];
  uint32_t keyLength;
};

namespace detail {
struct Sha1Holder {
  SHA1 sha;
};
}  // namespace detail

// HMAC-SHA1 that carries its own SHA1 object. It hashes the two key pads once, when keyed,
// and starts every message from those states: a record costs two compressions less.
class HmacSha1 : private detail::Sha1Holder, public HMAC {
public:
  explicit HmacSha1(blobview key);
  ~HmacSha1() override;  // wipes the pad states
  void update(const void* bytes, size_t length) override;
  void final(uint8_t* out) override;
  void reset() override;
  using Hash::update;

private:
  SHA1 innerStart;  // after the block of key XOR 0x36
  SHA1 outerStart;  // after the block of key XOR 0x5C
  bool running;
};

// PRK = HMAC(salt, key material); an empty salt is an empty key.
blob hkdfExtract(Hash& hash, blobview salt, blobview keyMaterial);
// T(1) | T(2) | ... cut to length, T(i) = HMAC(PRK, T(i - 1) | info | i). Empty when length
// exceeds 255 digests.
blob hkdfExpand(Hash& hash, blobview info, blobview prk, uint32_t length);
blob hkdf(Hash& hash, blobview salt, blobview info, blobview keyMaterial, uint32_t length);
