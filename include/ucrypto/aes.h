// AES (FIPS-197) with 128-, 192- and 256-bit keys. The key is expanded once, by the
// constructor. Each key uses the path chosen when it was made (ucrypto/cpu.h): the portable
// round function, which keeps the state and the round keys as four row words, or AES-NI.
#pragma once
#include "ucrypto/blockcipher.h"

class AES : public BlockCipher {
public:
  ~AES() override;
  uint32_t blockLength() const override { return 16; }
  void encryptBlock(const uint8_t* in, uint8_t* out) const override;
  void decryptBlock(const uint8_t* in, uint8_t* out) const override;
  void cbcEncrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const override;
  void cbcDecrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const override;

  uint32_t rounds() const { return nr; }
  bool usesHardware() const { return hw; }
  // Word i of the FIPS-197 key schedule (4 x (rounds + 1) words).
  uint32_t keyScheduleWord(uint32_t i) const;

protected:
  AES(const uint8_t* key, uint32_t keyWords);

private:
  AES(const AES&) = delete;
  AES& operator=(const AES&) = delete;
  uint32_t nr;
  bool hw;
  // Portable path: round key r is rowKeys[4r .. 4r+3], one word per state row (byte c of
  // row word i holds column c). Hardware path: round keys in byte order, encryption and
  // (inverse-mixed) decryption order.
  uint32_t rowKeys[60];
  uint8_t hwEnc[15 * 16];
  uint8_t hwDec[15 * 16];
};

class AES128 : public AES {
public:
  explicit AES128(const uint8_t* key) : AES(key, 4) {}
};
class AES192 : public AES {
public:
  explicit AES192(const uint8_t* key) : AES(key, 6) {}
};
class AES256 : public AES {
public:
  explicit AES256(const uint8_t* key) : AES(key, 8) {}
};

// FIPS-197 key expansion into nk = 4, 6 or 8 key words: 4 x (nk + 7) schedule words.
void aesExpandKey(const uint8_t* key, uint32_t nk, uint32_t* w);
