// Cipher modes over a block cipher: CBC over whole blocks, CFB-128, and the record
// protection of the secured connection (HMAC-SHA1, then TLS-style padding, then
// AES-128-CBC). Modes are plain owned objects that own their inner cipher.
#pragma once
#include "ucrypto/blob.h"
#include "ucrypto/blockcipher.h"
#include "ucrypto/hmac.h"

class ModeCipher {
public:
  virtual ~ModeCipher() {}
  virtual uint32_t outputLength(uint32_t n) const = 0;
  virtual uint32_t blockLength() const = 0;
  virtual void setIV(const uint8_t* bytes, uint32_t length) = 0;
  // Both return the number of bytes written; RecordCipher::decrypt returns -1 on failure.
  virtual int encrypt(const uint8_t* in, uint32_t n, uint8_t* out) = 0;
  virtual int decrypt(const uint8_t* in, uint32_t n, uint8_t* out) = 0;
};

// CBC over the whole blocks of the input; a trailing partial block is ignored. The IV
// register keeps the last ciphertext block, so a following call continues the chain.
class CbcCipher : public ModeCipher {
public:
  explicit CbcCipher(BlockCipher* inner);  // takes ownership
  ~CbcCipher() override;
  uint32_t outputLength(uint32_t n) const override;
  uint32_t blockLength() const override;
  void setIV(const uint8_t* bytes, uint32_t length) override;  // min(length, 16) bytes
  int encrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;
  int decrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;
  const uint8_t* ivRegister() const { return iv; }

private:
  CbcCipher(const CbcCipher&) = delete;
  CbcCipher& operator=(const CbcCipher&) = delete;
  BlockCipher* cipher;
  uint8_t iv[16];
};

// CFB-128 (the inner block must be 16 bytes) over any length; a final partial block does
// not advance the register.
class CfbCipher : public ModeCipher {
public:
  explicit CfbCipher(BlockCipher* inner);  // takes ownership
  ~CfbCipher() override;
  uint32_t outputLength(uint32_t n) const override { return n; }
  uint32_t blockLength() const override;
  void setIV(const uint8_t* bytes, uint32_t length) override;  // 16 bytes
  int encrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;
  int decrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;

private:
  CfbCipher(const CfbCipher&) = delete;
  CfbCipher& operator=(const CfbCipher&) = delete;
  BlockCipher* cipher;
  uint8_t iv[16];
};

// One record: CBC(message | HMAC-SHA1(message) | p bytes of value p - 1), where
// p = 16 - ((n + 20) mod 16). setIV once per record, then one encrypt or decrypt.
class RecordCipher : public ModeCipher {
public:
  RecordCipher(BlockCipher* aes, blobview macKey);  // takes ownership of aes
  ~RecordCipher() override;
  uint32_t outputLength(uint32_t n) const override;  // n + 20 + p
  uint32_t blockLength() const override { return cbc.blockLength(); }
  void setIV(const uint8_t* bytes, uint32_t length) override;  // zero-fills a short IV
  // Writes outputLength(n) bytes.
  int encrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;
  // Decrypts L bytes into out (room for L bytes) and returns the message length, or -1
  // when L is 0, not a multiple of 16 or below 20, or the MAC or the padding is wrong; on
  // failure out holds zeros only.
  int decrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;

private:
  RecordCipher(const RecordCipher&) = delete;
  RecordCipher& operator=(const RecordCipher&) = delete;
  CbcCipher cbc;
  HmacSha1 mac;
  uint8_t iv[16];
};

// The record cipher of one direction from its 36-byte key block: AES-128 key = bytes
// 0-15, HMAC-SHA1 key = bytes 16-35. Null when the block is not 36 bytes long.
RecordCipher* makeRecordCipher(blobview keyBlock);
