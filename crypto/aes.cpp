// AES: key expansion, the portable round functions and the choice of path.
#include "ucrypto/aes.h"
#include "crypto/aes_ni.h"
#include "ucrypto/blob.h"
#include "ucrypto/cpu.h"
#include <cstring>

namespace {

// Indexed by byte value. It must stay a permutation of 0..255: inverseSbox fills its table through
// t[SBOX[i]] = i, so a repeated entry would leave another slot unfilled.
const uint8_t SBOX[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Indexed by i / nk - 1 during key expansion. Ten entries cover the longest run, nk = 4, where i
// stops at 43 and i / nk reaches 10; nk = 8 gets only to 7.
const uint8_t RCON[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// The inverse S-box, made once by inverting the forward table.
const uint8_t* inverseSbox() {
  // A function-local static is built on the first call, and C++11 makes that initialisation
  // thread-safe, so concurrent first decryptions don't see a half-filled table.
  static const struct Table {
    uint8_t t[256];
    Table() {
      for (int i = 0; i < 256; ++i) t[SBOX[i]] = (uint8_t)i;
    }
  } table;
  return table.t;
}

inline uint32_t subWord(uint32_t w) {
  return (uint32_t)SBOX[w >> 24] << 24 | (uint32_t)SBOX[(w >> 16) & 0xff] << 16 |
         (uint32_t)SBOX[(w >> 8) & 0xff] << 8 | SBOX[w & 0xff];
}

// Row 0 is rotated by zero, and shifting a 32-bit value by 32 is undefined, hence the test of n.
inline uint32_t rotr32(uint32_t x, unsigned n) { return n ? (x >> n) | (x << (32 - n)) : x; }
inline uint32_t rotl32(uint32_t x, unsigned n) { return n ? (x << n) | (x >> (32 - n)) : x; }

// Doubling of four packed field elements (reduction byte 1B).
inline uint32_t xtime4(uint32_t x) { return ((x & 0x7f7f7f7fu) << 1) ^ (((x >> 7) & 0x01010101u) * 0x1b); }

// Row r of the state: byte c is s[r][c] = in[r + 4c].
inline void loadRows(const uint8_t* in, uint32_t* s) {
  // Column 0 goes into the low byte, so turning a row left by r columns is a right rotation of the
  // word by 8r bits.
  for (int r = 0; r < 4; ++r)
    s[r] = (uint32_t)in[r] | (uint32_t)in[r + 4] << 8 | (uint32_t)in[r + 8] << 16 | (uint32_t)in[r + 12] << 24;
}
inline void storeRows(const uint32_t* s, uint8_t* out) {
  for (int r = 0; r < 4; ++r) {
    out[r] = (uint8_t)s[r];
    out[r + 4] = (uint8_t)(s[r] >> 8);
    out[r + 8] = (uint8_t)(s[r] >> 16);
    out[r + 12] = (uint8_t)(s[r] >> 24);
  }
}

inline uint32_t subBytes(const uint8_t* box, uint32_t x) {
  return (uint32_t)box[x & 0xff] | (uint32_t)box[(x >> 8) & 0xff] << 8 | (uint32_t)box[(x >> 16) & 0xff] << 16 |
         (uint32_t)box[x >> 24] << 24;
}

// MixColumns on all four columns at once: s0' = 2s0 ^ 3s1 ^ s2 ^ s3 and its rotations.
inline void mixColumns(uint32_t* s) {
  // s[0] ^ t leaves s1 ^ s2 ^ s3, and adding 2(s0 ^ s1) turns that into 2s0 ^ 3s1 ^ s2 ^ s3. The
  // old s[0] is kept for the last row, which needs it after it has been overwritten.
  uint32_t t = s[0] ^ s[1] ^ s[2] ^ s[3];
  uint32_t s0 = s[0];
  s[0] ^= t ^ xtime4(s[0] ^ s[1]);
  s[1] ^= t ^ xtime4(s[1] ^ s[2]);
  s[2] ^= t ^ xtime4(s[2] ^ s[3]);
  s[3] ^= t ^ xtime4(s[3] ^ s0);
}

// InvMixColumns = MixColumns after adding 4(s0 ^ s2) to s0, s2 and 4(s1 ^ s3) to s1, s3.
inline void invMixColumns(uint32_t* s) {
  // Two doublings give the factor 4. In the new row 0, s0 then counts 2 * 5 through its own term
  // and 4 through s2, which XOR to the 0x0e of InvMixColumns.
  uint32_t u = xtime4(xtime4(s[0] ^ s[2]));
  uint32_t v = xtime4(xtime4(s[1] ^ s[3]));
  s[0] ^= u;
  s[2] ^= u;
  s[1] ^= v;
  s[3] ^= v;
  mixColumns(s);
}

void portableEncrypt(const uint32_t* rk, uint32_t nr, const uint8_t* in, uint8_t* out) {
  uint32_t s[4];
  loadRows(in, s);
  for (int r = 0; r < 4; ++r) s[r] ^= rk[r];
  for (uint32_t round = 1;; ++round) {
    // SubBytes and ShiftRows: row r turns left by r columns.
    for (int r = 0; r < 4; ++r) s[r] = rotr32(subBytes(SBOX, s[r]), 8 * r);
    // The last round has no MixColumns, so the loop ends here and the final key is added below.
    if (round == nr) break;
    mixColumns(s);
    for (int r = 0; r < 4; ++r) s[r] ^= rk[4 * round + r];
  }
  for (int r = 0; r < 4; ++r) s[r] ^= rk[4 * nr + r];
  storeRows(s, out);
}

void portableDecrypt(const uint32_t* rk, uint32_t nr, const uint8_t* in, uint8_t* out) {
  const uint8_t* ibox = inverseSbox();
  uint32_t s[4];
  loadRows(in, s);
  for (int r = 0; r < 4; ++r) s[r] ^= rk[4 * nr + r];
  // The counter is unsigned: the exit at round 0 has to come before the decrement, which would
  // wrap.
  for (uint32_t round = nr - 1;; --round) {
    for (int r = 0; r < 4; ++r) s[r] = subBytes(ibox, rotl32(s[r], 8 * r));
    for (int r = 0; r < 4; ++r) s[r] ^= rk[4 * round + r];
    if (round == 0) break;
    invMixColumns(s);
  }
  storeRows(s, out);
}

}  // namespace

// nk is the key length in 32-bit words: 4, 6 or 8. w must have room for 4 * (nk + 7) words, that
// is 44, 52 or 60; bytes are packed big-endian.
void aesExpandKey(const uint8_t* key, uint32_t nk, uint32_t* w) {
  uint32_t total = 4 * (nk + 7);
  for (uint32_t i = 0; i < nk; ++i)
    w[i] = (uint32_t)key[4 * i] << 24 | (uint32_t)key[4 * i + 1] << 16 | (uint32_t)key[4 * i + 2] << 8 | key[4 * i + 3];
  for (uint32_t i = nk; i < total; ++i) {
    uint32_t temp = w[i - 1];
    // With nk = 4, w[4] is w[0] ^ subWord(w[3] rotated left by one byte) ^ 0x01000000. Eight-word
    // keys get one more substitution halfway, at i = 12, 20 and so on.
    if (i % nk == 0)
      temp = subWord(rotl32(temp, 8)) ^ ((uint32_t)RCON[i / nk - 1] << 24);
    else if (nk == 8 && i % nk == 4)
      temp = subWord(temp);
    w[i] = w[i - nk] ^ temp;
  }
}

// The path is chosen once per object, and later calls only test hw. The 60 words of w fit the
// largest schedule, 15 round keys for nk = 8.
AES::AES(const uint8_t* key, uint32_t nk) : nr(nk + 6), hw(aesUsesHardware()) {
  uint32_t w[60];
  aesExpandKey(key, nk, w);
  memset(rowKeys, 0, sizeof rowKeys);
  memset(hwEnc, 0, sizeof hwEnc);
  memset(hwDec, 0, sizeof hwDec);
  // Transposes each round key from big-endian column words into the row layout of loadRows. The
  // hardware path needs this too, since keyScheduleWord reads rowKeys.
  for (uint32_t round = 0; round <= nr; ++round)
    for (uint32_t r = 0; r < 4; ++r) {
      uint32_t row = 0;
      for (uint32_t c = 0; c < 4; ++c) row |= ((w[4 * round + c] >> (24 - 8 * r)) & 0xff) << (8 * c);
      rowKeys[4 * round + r] = row;
    }
  if (hw) {
    for (uint32_t i = 0; i < 4 * (nr + 1); ++i)
      for (int b = 0; b < 4; ++b) hwEnc[4 * i + b] = (uint8_t)(w[i] >> (24 - 8 * b));
    aesniDecryptionKeys(hwEnc, nr, hwDec);
  }
  secureZero(w, sizeof w);
}

AES::~AES() {
  secureZero(rowKeys, sizeof rowKeys);
  secureZero(hwEnc, sizeof hwEnc);
  secureZero(hwDec, sizeof hwDec);
}

// Reverses the transposition done in the constructor: i = 5 picks column 1 of round 1 and gathers
// its byte from each of the four rows.
uint32_t AES::keyScheduleWord(uint32_t i) const {
  uint32_t round = i / 4, c = i % 4, w = 0;
  for (uint32_t r = 0; r < 4; ++r) w |= ((rowKeys[4 * round + r] >> (8 * c)) & 0xff) << (24 - 8 * r);
  return w;
}

void AES::encryptBlock(const uint8_t* in, uint8_t* out) const {
  if (hw)
    aesniEncryptBlock(hwEnc, nr, in, out);
  else
    portableEncrypt(rowKeys, nr, in, out);
}

void AES::decryptBlock(const uint8_t* in, uint8_t* out) const {
  if (hw)
    aesniDecryptBlock(hwDec, nr, in, out);
  else
    portableDecrypt(rowKeys, nr, in, out);
}

// iv is both input and output: it ends as the last ciphertext block, so a following call continues
// the chain. With zero blocks it is unchanged.
void AES::cbcEncrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const {
  if (hw) {
    aesniCbcEncrypt(hwEnc, nr, in, out, blocks, iv);
    return;
  }
  uint8_t x[16];
  for (size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
    xorBytes(in, iv, x, 16);
    portableEncrypt(rowKeys, nr, x, iv);
    memcpy(out, iv, 16);
  }
}

void AES::cbcDecrypt(const uint8_t* in, uint8_t* out, size_t blocks, uint8_t* iv) const {
  if (hw) {
    aesniCbcDecrypt(hwDec, nr, in, out, blocks, iv);
    return;
  }
  uint8_t c[16], x[16];
  for (size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
    // The ciphertext is copied first because it becomes the next iv, and writing out would destroy
    // it when both buffers are the same.
    memcpy(c, in, 16);
    portableDecrypt(rowKeys, nr, c, x);
    xorBytes(x, iv, out, 16);
    memcpy(iv, c, 16);
  }
}
