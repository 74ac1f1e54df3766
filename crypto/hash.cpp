// The hash core (buffering, padding, digest output) and MD4.
#include "ucrypto/hash.h"
#include <cstring>

// The result holds the raw digest bytes, zero bytes included, not hex text; sizing it first lets
// final write straight into it.
string Hash::finalString() {
  string s(digestSize(), '\0');
  final(reinterpret_cast<uint8_t*>(s.data()));
  return s;
}

blob Hash::finalBlob() {
  blob b(digestSize());
  final(b.data());
  return b;
}

// Tops up a partly filled block first, then compresses whole blocks, and keeps the rest for later.
// With 60 bytes held, an update of 200 takes 4 to fill the block, compresses 3 blocks (192 bytes)
// directly and keeps 4.
void BlockHash::update(const void* bytes, size_t length) {
  // A count of zero means no message is under way. pad leaves it so, which is why the next update
  // starts a new message without a call to reset.
  if (count == 0) reset();
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint32_t used = (uint32_t)(count % 64);
  count += length;
  if (length == 0) return;
  if (used) {
    size_t take = 64 - used < length ? 64 - used : length;
    memcpy(block + used, p, take);
    p += take;
    length -= take;
    if (used + take < 64) return;
    compressBlocks(block, 1);
  }
  // Whole blocks straight from the caller's buffer.
  if (length >= 64) {
    compressBlocks(p, length / 64);
    p += length - length % 64;
    length %= 64;
  }
  if (length) memcpy(block, p, length);
}

// The 0x80 byte and the 8-byte bit count must both fit after the message. With 55 bytes in the
// block they just do; with 56, used becomes 57, the block is filled up with zeros and the count
// goes into a second one.
void BlockHash::pad() {
  if (count == 0) reset();
  uint64_t bits = count * 8;
  uint32_t used = (uint32_t)(count % 64);
  block[used++] = 0x80;
  if (used > 56) {
    memset(block + used, 0, 64 - used);
    compressBlocks(block, 1);
    used = 0;
  }
  memset(block + used, 0, 56 - used);
  const bool big = bigEndian();  // asked once: a record's MAC pads twice per record
  for (int i = 0; i < 8; ++i) {
    uint8_t b = (uint8_t)(bits >> (8 * i));
    if (big)
      block[63 - i] = b;
    else
      block[56 + i] = b;
  }
  compressBlocks(block, 1);
  // Only the count is cleared: final still has to read the state words.
  count = 0;
}

void BlockHash::final(uint8_t* out) {
  pad();
  const uint32_t* s = stateData();
  const bool big = bigEndian();
  const uint32_t words = stateWords();
  for (uint32_t i = 0; i < words; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = (uint8_t)(big ? s[i] >> (24 - 8 * b) : s[i] >> (8 * b));
}

// MD4 (RFC 1320).
void MD4::reset() {
  count = 0;
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
}

static inline uint32_t rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void MD4::compressBlocks(const uint8_t* data, size_t n) {
  for (; n; --n, data += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
      x[i] = (uint32_t)data[4 * i] | (uint32_t)data[4 * i + 1] << 8 | (uint32_t)data[4 * i + 2] << 16 |
             (uint32_t)data[4 * i + 3] << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    static const int s1[4] = {3, 7, 11, 19}, s2[4] = {3, 5, 9, 13}, s3[4] = {3, 9, 11, 15};
    // Message word order of the second round, and below it that of the third; the first round
    // takes the words as they come.
    static const int o2[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    static const int o3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
      uint32_t f = (b & c) | (~b & d);
      uint32_t t = rol(a + f + x[i], s1[i % 4]);
      a = d; d = c; c = b; b = t;
    }
    for (int i = 0; i < 16; ++i) {
      uint32_t g = (b & c) | (b & d) | (c & d);
      uint32_t t = rol(a + g + x[o2[i]] + 0x5a827999, s2[i % 4]);
      a = d; d = c; c = b; b = t;
    }
    for (int i = 0; i < 16; ++i) {
      uint32_t h = b ^ c ^ d;
      uint32_t t = rol(a + h + x[o3[i]] + 0x6ed9eba1, s3[i % 4]);
      a = d; d = c; c = b; b = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  }
}

blob md4Of(blobview data) {
  MD4 h;
  h.update(data);
  return h.finalBlob();
}

const char* hashName(int type) {
  switch (type) {
    case 3: return "MD5";
    case 4: return "SHA1";
    case 5: return "SHA256";
    case 6: return "SHA384";
    case 7: return "SHA512";
    default: return "unknown";
  }
}
