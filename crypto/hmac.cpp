/*
 * Computes keyed MACs over a Hash and derives keys from them with HKDF. HMAC keeps the key and
 * rebuilds its padded blocks for each message, while HmacSha1 hashes both pads once and copies the
 * resulting states. In both, the first update opens a message and final closes it, so one object
 * serves many messages in turn. The hash given to an HMAC is its working state, so nothing else
 * may feed it while a message is open.
 */
#include "ucrypto/hmac.h"
#include <cstring>

HMAC::HMAC(Hash* h, const uint8_t* k, uint32_t n) : hash(h), started(false), keyLength(0) {
  memset(key, 0, sizeof key);
  if (n > hash->blockSize()) {
    // A key longer than the block is replaced by its digest.
    hash->reset();
    hash->update(k, n);
    hash->final(key);
    keyLength = hash->digestSize();
  } else {
    if (n) memcpy(key, k, n);
    keyLength = n;
  }
}

HMAC::~HMAC() {
  secureZero(key, sizeof key);
  keyLength = 0;
}

void HMAC::start() {
  uint8_t pad[128];
  uint32_t bs = hash->blockSize();
  memset(pad, 0x36, bs);
  for (uint32_t i = 0; i < keyLength; ++i) pad[i] ^= key[i];
  hash->reset();
  hash->update(pad, bs);
  secureZero(pad, sizeof pad);
  started = true;
}

void HMAC::update(const void* bytes, size_t length) {
  if (!started) start();
  hash->update(bytes, length);
}

// The inner digest must be taken before the reset, since the inner and the outer pass share one
// hash object. Without any update this gives the MAC of the empty message.
void HMAC::final(uint8_t* out) {
  if (!started) start();
  uint8_t inner[64];
  uint32_t ds = hash->digestSize(), bs = hash->blockSize();
  hash->final(inner);
  uint8_t pad[128];
  memset(pad, 0x5c, bs);
  for (uint32_t i = 0; i < keyLength; ++i) pad[i] ^= key[i];
  hash->reset();
  hash->update(pad, bs);
  hash->update(inner, ds);
  hash->final(out);
  secureZero(pad, sizeof pad);
  secureZero(inner, sizeof inner);
  started = false;
}

HmacSha1::HmacSha1(blobview k) : HMAC(&sha, k), running(false) {
  uint8_t pad[64];
  const uint8_t* key = keyBytes();
  uint32_t n = keyBytesLength();
  memset(pad, 0x36, sizeof pad);
  for (uint32_t i = 0; i < n; ++i) pad[i] ^= key[i];
  innerStart.reset();
  innerStart.update(pad, sizeof pad);
  memset(pad, 0x5c, sizeof pad);
  for (uint32_t i = 0; i < n; ++i) pad[i] ^= key[i];
  outerStart.reset();
  outerStart.update(pad, sizeof pad);
  secureZero(pad, sizeof pad);
}

HmacSha1::~HmacSha1() {
  innerStart.wipe();
  outerStart.wipe();
  sha.wipe();
}

void HmacSha1::update(const void* bytes, size_t length) {
  if (!running) {
    // The copy already counts the 64 pad bytes, so sha.update finds a count other than zero and
    // does not reset, and the length in the padding covers the pad block.
    sha = innerStart;
    running = true;
  }
  sha.update(bytes, length);
}

void HmacSha1::final(uint8_t* out) {
  if (!running) sha = innerStart;
  uint8_t inner[20];
  sha.final(inner);
  sha = outerStart;
  sha.update(inner, sizeof inner);
  sha.final(out);
  secureZero(inner, sizeof inner);
  running = false;
}

void HmacSha1::reset() {
  HMAC::reset();
  running = false;
}

blob hkdfExtract(Hash& hash, blobview salt, blobview keyMaterial) {
  HMAC mac(&hash, salt);
  mac.update(keyMaterial);
  return mac.finalBlob();
}

blob hkdfExpand(Hash& hash, blobview info, blobview prk, uint32_t length) {
  blob out;
  uint32_t ds = hash.digestSize();
  // The block number is a single byte, so 255 digests are the most there can be: 8160 bytes for a
  // 32-byte digest. A longer request gives an empty result.
  if (length > 255 * ds) return out;
  HMAC mac(&hash, prk);
  uint8_t t[64];
  uint32_t tlen = 0;
  for (uint8_t i = 1; out.size() < length; ++i) {
    // On the first pass tlen is 0, so the still unset t is not read; later passes chain in the
    // digest before.
    mac.update(t, tlen);
    mac.update(info);
    mac.update(&i, 1);
    mac.final(t);
    tlen = ds;
    uint32_t take = length - out.size() < ds ? length - out.size() : ds;
    out.insert(out.end(), t, t + take);
  }
  secureZero(t, sizeof t);
  return out;
}

blob hkdf(Hash& hash, blobview salt, blobview info, blobview keyMaterial, uint32_t length) {
  blob prk = hkdfExtract(hash, salt, keyMaterial);
  blob out = hkdfExpand(hash, info, prk, length);
  secureZero(prk.data(), prk.size());
  return out;
}
