// The interface of the two block ciphers (AES and DES). Block ciphers are plain owned
// objects; a mode (ucrypto/cbc.h) takes one over and deletes it with itself.
#pragma once
#include <cstddef>
#include <cstdint>

class BlockCipher {
public:
  virtual ~BlockCipher() {}
  virtual uint32_t blockLength() const = 0;
  virtual void encryptBlock(const uint8_t* in, uint8_t* out) const = 0;
  virtual void decryptBlock(const uint8_t* in, uint8_t* out) const = 0;
  // Whole-block CBC runs over `blocks` blocks with the chain register `iv` (one block),
  // which keeps the last ciphertext block afterwards. The defaults go block by block;
  // ciphers with a faster bulk path override them. in and out may be the same buffer.
  virtual void cbcEncrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const;
  virtual void cbcDecrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const;
};

// out[i] = a[i] XOR b[i] for n bytes.
void xorBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n);
