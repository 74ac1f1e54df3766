/*
 * Runs a block cipher in CBC and CFB mode. The chaining value lives in iv and is rewritten by each
 * full block, so a message may be split over several calls made in order, and setIV starts a new
 * chain. CbcCipher passes whole blocks to the loops in BlockCipher, while CfbCipher has its own
 * loops and also takes a partial last block. Both wrappers own the inner cipher and delete it.
 */
#include "ucrypto/cbc.h"
#include <cstring>

void xorBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = a[i] ^ b[i];
}

void BlockCipher::cbcEncrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const {
  uint32_t bl = blockLength();
  // Holds one block, so blockLength() must not exceed 16.
  uint8_t x[16];
  for (size_t i = 0; i < blocks; ++i, in += bl, out += bl) {
    xorBytes(in, iv, x, bl);
    // The ciphertext lands in iv, where it is already the chaining value for the next block.
    encryptBlock(x, iv);
    memcpy(out, iv, bl);
  }
}

void BlockCipher::cbcDecrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const {
  uint32_t bl = blockLength();
  uint8_t c[16], x[16];
  for (size_t i = 0; i < blocks; ++i, in += bl, out += bl) {
    // Keeps the ciphertext for the next iv, because with in == out the xor below overwrites it.
    memcpy(c, in, bl);
    decryptBlock(c, x);
    xorBytes(x, iv, out, bl);
    memcpy(iv, c, bl);
  }
}

CbcCipher::CbcCipher(BlockCipher* inner) : cipher(inner) { memset(iv, 0, sizeof iv); }
CbcCipher::~CbcCipher() { delete cipher; }
uint32_t CbcCipher::blockLength() const { return cipher->blockLength(); }
// Rounds down to whole blocks: 20 bytes with 16-byte blocks give 16, and the last 4 are not
// processed.
uint32_t CbcCipher::outputLength(uint32_t n) const { return n - n % cipher->blockLength(); }

void CbcCipher::setIV(const uint8_t* bytes, uint32_t length) {
  if (length) memcpy(iv, bytes, length < 16 ? length : 16);
}

int CbcCipher::encrypt(const uint8_t* in, uint32_t n, uint8_t* out) {
  cipher->cbcEncrypt(in, out, n / cipher->blockLength(), iv);
  return (int)outputLength(n);
}

int CbcCipher::decrypt(const uint8_t* in, uint32_t n, uint8_t* out) {
  cipher->cbcDecrypt(in, out, n / cipher->blockLength(), iv);
  return (int)outputLength(n);
}

CfbCipher::CfbCipher(BlockCipher* inner) : cipher(inner) { memset(iv, 0, sizeof iv); }
CfbCipher::~CfbCipher() { delete cipher; }
uint32_t CfbCipher::blockLength() const { return cipher->blockLength(); }
void CfbCipher::setIV(const uint8_t* bytes, uint32_t length) {
  if (length) memcpy(iv, bytes, length < 16 ? length : 16);
}

int CfbCipher::encrypt(const uint8_t* in, uint32_t n, uint8_t* out) {
  const BlockCipher& cipher = *this->cipher;
  CRYPTO_ASSERT(cipher.blockLength() == 16, "cbc");
  uint8_t k[16];
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    cipher.encryptBlock(iv, k);
    xorBytes(k, in + i, iv, 16);
    memcpy(out + i, iv, 16);
  }
  // The tail leaves iv unchanged, so a length that is not a multiple of 16 must end the stream.
  // For n = 20 the loop does 16 bytes and this does 4.
  if (i < n) {
    cipher.encryptBlock(iv, k);
    xorBytes(k, in + i, out + i, n - i);
  }
  return (int)n;
}

int CfbCipher::decrypt(const uint8_t* in, uint32_t n, uint8_t* out) {
  const BlockCipher& cipher = *this->cipher;
  CRYPTO_ASSERT(cipher.blockLength() == 16, "cbc");
  uint8_t k[16];
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    cipher.encryptBlock(iv, k);
    // CFB runs the cipher forward in both directions. Here iv takes the ciphertext before out is
    // written, so both may be one buffer.
    memcpy(iv, in + i, 16);
    xorBytes(k, iv, out + i, 16);
  }
  if (i < n) {
    cipher.encryptBlock(iv, k);
    xorBytes(k, in + i, out + i, n - i);
  }
  return (int)n;
}
