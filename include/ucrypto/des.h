// DES (FIPS 46-3). The client uses it only inside the RFC 2759 NT-response.
#pragma once
#include "ucrypto/blockcipher.h"

class DES : public BlockCipher {
public:
  DES();
  ~DES() override;
  // The 8 key bytes; their parity bits are ignored.
  void setKey(const uint8_t* key);
  uint32_t blockLength() const override { return 8; }
  void encryptBlock(const uint8_t* in, uint8_t* out) const override;
  void decryptBlock(const uint8_t* in, uint8_t* out) const override;

private:
  // Round key i: the 6-bit groups of S-boxes 1, 3, 5, 7 in the bytes of word 0 and those of
  // S-boxes 2, 4, 6, 8 in word 1 (most significant byte first).
  uint32_t keys[16][2];
};
