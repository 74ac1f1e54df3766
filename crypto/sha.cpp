// SHA-1 and SHA-256 (FIPS 180-4): the portable compression functions and the choice of
// path.
#include "crypto/sha_ni.h"
#include "ucrypto/cpu.h"
#include "ucrypto/hash.h"

namespace {
inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
// Reads byte by byte, so the data needs no alignment and the byte order of the host does not
// matter.
inline uint32_t be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// The three round functions of SHA-1.
inline uint32_t choose(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t parity(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t majority(uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (d & (b | c)); }

// Twenty rounds of one function, five at a time: each round leaves its result in the place
// of e, and the working variables are renamed instead of moved. Without a branch in the
// loop this runs about 1.3 times as fast as one loop of eighty rounds that picks the
// function in each, where it is inlined (called, it keeps the variables in memory).
template <uint32_t (*F)(uint32_t, uint32_t, uint32_t)>
__attribute__((always_inline)) inline void sha1Rounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d,
                                                      uint32_t& e, const uint32_t* w, uint32_t k) {
  // A round changes only two variables: e takes the new value and b is rotated in place. The next
  // call shifts the names by one, passing this e as its a and this b as its c.
  auto step = [k](uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t w) {
    e += rol(a, 5) + F(b, c, d) + k + w;
    b = rol(b, 30);
  };
  // After five steps every variable has held each role once and the names line up again. Twenty is
  // a multiple of five, so the next sha1Rounds call can take a to e in their usual order.
  for (int i = 0; i < 20; i += 5) {
    step(a, b, c, d, e, w[i]);
    step(e, a, b, c, d, w[i + 1]);
    step(d, e, a, b, c, w[i + 2]);
    step(c, d, e, a, b, w[i + 3]);
    step(b, c, d, e, a, w[i + 4]);
  }
}

void sha1Portable(uint32_t* state, const uint8_t* data, size_t blocks) {
  for (; blocks; --blocks, data += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = be32(data + 4 * i);
    // The schedule is expanded to all 80 words up front, so that each group of twenty rounds finds
    // its words at a fixed offset in w.
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    sha1Rounds<choose>(a, b, c, d, e, w, 0x5a827999);
    sha1Rounds<parity>(a, b, c, d, e, w + 20, 0x6ed9eba1);
    sha1Rounds<majority>(a, b, c, d, e, w + 40, 0x8f1bbcdc);
    sha1Rounds<parity>(a, b, c, d, e, w + 60, 0xca62c1d6);
    // Adding the state from before the block makes the compression one-way; the rounds alone could
    // be run backwards.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

}  // namespace

// Defined between the two unnamed namespaces because crypto/sha_ni.cpp reads it too. A const at
// namespace scope is local to its file by default; the extern declaration in crypto/sha_ni.h,
// included above, gives it external linkage.
const uint32_t SHA256_K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

namespace {

void sha256Portable(uint32_t* state, const uint8_t* data, size_t blocks) {
  for (; blocks; --blocks, data += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = be32(data + 4 * i);
    // Each word needs only the sixteen before it: w[16] is made from w[0], w[1], w[9] and w[14].
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = ror(w[i - 15], 7) ^ ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = ror(w[i - 2], 17) ^ ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = h + (ror(e, 6) ^ ror(e, 11) ^ ror(e, 25)) + ((e & f) ^ (~e & g)) + SHA256_K[i] + w[i];
      uint32_t t2 = (ror(a, 2) ^ ror(a, 13) ^ ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The order of these moves matters: each variable takes its neighbour's old value before
      // that one is overwritten, and e must take d + t1 while d is still the old one.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}
}  // namespace

// The path is chosen once per object and kept in fn. Both candidates take whole blocks and keep
// the state words in the same order, so the rest of the class does not depend on the choice.
SHA1::SHA1() : fn(shaUsesHardware() ? shaniSha1Compress : sha1Portable) { reset(); }

void SHA1::reset() {
  count = 0;
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
  state[4] = 0xc3d2e1f0;
}

// Clears the chaining state and the buffered message bytes. With count at zero the next update
// calls reset, so a wiped object can be used again.
void SHA1::wipe() {
  secureZero(state, sizeof state);
  secureZero(block, sizeof block);
  count = 0;
}

SHA256::SHA256() : fn(shaUsesHardware() ? shaniSha256Compress : sha256Portable) { reset(); }

void SHA256::reset() {
  static const uint32_t H0[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  count = 0;
  for (int i = 0; i < 8; ++i) state[i] = H0[i];
}

blob sha1Of(blobview data) {
  SHA1 h;
  h.update(data);
  return h.finalBlob();
}

blob sha256Of(blobview data) {
  SHA256 h;
  h.update(data);
  return h.finalBlob();
}
