// DES with the combined S-box and P tables: the halves stay rotated left by one bit through
// the rounds, so the six input bits of every S-box sit together in one byte lane.
#include "ucrypto/des.h"
#include "ucrypto/blob.h"
#include <cstring>

namespace {

// Entries count bits from 1 at the most significant end. FP undoes IP: IP moves bit 58 to place 1,
// and entry 58 of FP is 1.
const uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                        62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                        57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                        61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
const uint8_t FP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                        38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                        36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                        34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
const uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                       2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Picks 56 key bits and skips bits 8, 16, ... 64, the parity bits. The first 28 entries form C,
// the last 28 form D.
const uint8_t PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                         10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                         63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                         14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries draw on C (1 to 28) and the last 24 on D (29 to 56).
const uint8_t PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                         26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                         51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so C and D are back at their starting position after 16 rounds.
const uint8_t SHIFTS[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
const uint8_t SBOXES[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5,  0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9, 7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1, 4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// n must be 1 to 31, since n = 0 would shift a 32-bit value by 32, which is undefined.
inline uint32_t rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t rotr(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

// Output bit j (numbered from 1 at the most significant end, as in FIPS 46-3) of an
// n-bit result is input bit table[j - 1] of a width-bit input.
uint64_t gatherBits(uint64_t in, unsigned width, const uint8_t* table, unsigned n) {
  uint64_t out = 0;
  // Entry 1 of a 64-bit input shifts by 63 and entry 64 by 0. Results are built from the top bit
  // down.
  for (unsigned j = 0; j < n; ++j) out = (out << 1) | ((in >> (width - table[j])) & 1);
  return out;
}

// sp[i][x]: P applied to the output of S-box i + 1 for the six input bits x (first bit
// most significant), rotated left by one bit like the halves.
struct SpTable {
  uint32_t sp[8][64];
  SpTable() {
    for (int i = 0; i < 8; ++i)
      for (int x = 0; x < 64; ++x) {
        // The outer two bits choose the row and the middle four the column. For x = 27 (011011)
        // that is row 1, column 13, so S-box 1 gives its entry 29, which is 5.
        int row = ((x >> 4) & 2) | (x & 1), col = (x >> 1) & 15;
        uint32_t s = (uint32_t)SBOXES[i][16 * row + col] << (28 - 4 * i);
        // P and the rotation are folded into the table, so a round needs only lookups and xors.
        sp[i][x] = rotl((uint32_t)gatherBits(s, 32, P, 32), 1);
      }
  }
};

const SpTable& desBuildSpTable() {
  static const SpTable table;
  return table;
}

// Byte 0 goes to the top, which makes its high bit the bit 1 that the tables count from.
inline uint64_t loadBE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}
inline void storeBE64(uint64_t v, uint8_t* p) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = (uint8_t)v;
}

// Runs the 16 Feistel rounds. Decryption is the same path with the round keys taken from last to
// first. The input is read completely before out is written, so both may be the same block.
void desCrypt(const uint32_t (*keys)[2], bool decrypt, const uint8_t* in, uint8_t* out) {
  const SpTable& t = desBuildSpTable();
  uint64_t x = gatherBits(loadBE64(in), 64, IP, 64);
  uint32_t left = rotl((uint32_t)(x >> 32), 1), right = rotl((uint32_t)x, 1);
  for (int round = 0; round < 16; ++round) {
    const uint32_t* k = keys[decrypt ? 15 - round : round];
    // Stands in for the E expansion. With the half already rotated left by one, turning it right
    // by 4 lines up the inputs of S-boxes 1, 3, 5 and 7 in the low six bits of each byte; S-box 1
    // gets bits 32, 1, 2, 3, 4, 5. The unrotated word serves S-boxes 2, 4, 6 and 8.
    uint32_t w = rotr(right, 4) ^ k[0];
    uint32_t f = t.sp[0][(w >> 24) & 63] ^ t.sp[2][(w >> 16) & 63] ^ t.sp[4][(w >> 8) & 63] ^ t.sp[6][w & 63];
    w = right ^ k[1];
    f ^= t.sp[1][(w >> 24) & 63] ^ t.sp[3][(w >> 16) & 63] ^ t.sp[5][(w >> 8) & 63] ^ t.sp[7][w & 63];
    uint32_t newRight = left ^ f;
    left = right;
    right = newRight;
  }
  // The output is FP(R16 L16).
  uint64_t pre = (uint64_t)rotr(right, 1) << 32 | rotr(left, 1);
  storeBE64(gatherBits(pre, 64, FP, 64), out);
}

}  // namespace

DES::DES() { memset(keys, 0, sizeof keys); }
DES::~DES() { secureZero(keys, sizeof keys); }

void DES::setKey(const uint8_t* key) {
  uint64_t cd = gatherBits(loadBE64(key), 64, PC1, 56);
  // Splits the 56 bits into two 28-bit registers that rotate separately; the mask drops bits
  // pushed past bit 27.
  uint32_t c = (uint32_t)(cd >> 28) & 0x0fffffff, d = (uint32_t)cd & 0x0fffffff;
  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < SHIFTS[round]; ++s) {
      c = ((c << 1) | (c >> 27)) & 0x0fffffff;
      d = ((d << 1) | (d >> 27)) & 0x0fffffff;
    }
    uint64_t k = gatherBits((uint64_t)c << 28 | d, 56, PC2, 48);
    uint32_t g[8];
    // g[0] takes the top six of the 48 key bits and g[7] the lowest six, one group per S-box.
    for (int i = 0; i < 8; ++i) g[i] = (uint32_t)(k >> (42 - 6 * i)) & 63;
    // The groups for S-boxes 1, 3, 5, 7 go in word 0 and those for 2, 4, 6, 8 in word 1, in the
    // same byte lanes desCrypt reads. Changing the lanes here means changing the lookups there.
    keys[round][0] = g[0] << 24 | g[2] << 16 | g[4] << 8 | g[6];
    keys[round][1] = g[1] << 24 | g[3] << 16 | g[5] << 8 | g[7];
  }
}

void DES::encryptBlock(const uint8_t* in, uint8_t* out) const { desCrypt(keys, false, in, out); }
void DES::decryptBlock(const uint8_t* in, uint8_t* out) const { desCrypt(keys, true, in, out); }
