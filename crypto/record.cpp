// The record protection of the secured connection.
#include "ucrypto/aes.h"
#include "ucrypto/cbc.h"
#include <cstring>

static const uint32_t MAC_LEN = 20;

RecordCipher::RecordCipher(BlockCipher* aes, blobview macKey) : cbc(aes), mac(macKey) { memset(iv, 0, sizeof iv); }
RecordCipher::~RecordCipher() {}

uint32_t RecordCipher::outputLength(uint32_t n) const { return n + MAC_LEN + (16 - (n + MAC_LEN) % 16); }

void RecordCipher::setIV(const uint8_t* bytes, uint32_t length) {
  uint32_t k = length < 16 ? length : 16;
  memset(iv, 0, sizeof iv);
  if (k) memcpy(iv, bytes, k);
}

int RecordCipher::encrypt(const uint8_t* in, uint32_t n, uint8_t* out) {
  // The tail: the last n mod 16 message bytes, the MAC and the padding, in a scratch block.
  uint32_t e = n % 16, p = 16 - (MAC_LEN + e) % 16;
  uint8_t tail[16 + 20 + 16];
  if (e) memcpy(tail, in + n - e, e);
  mac.update(in, n);
  mac.final(tail + e);
  memset(tail + e + MAC_LEN, (int)(p - 1), p);
  cbc.setIV(iv, 16);
  cbc.encrypt(in, n - e, out);
  cbc.encrypt(tail, e + MAC_LEN + p, out + (n - e));
  secureZero(tail, sizeof tail);
  return (int)(n + MAC_LEN + p);
}

int RecordCipher::decrypt(const uint8_t* in, uint32_t n, uint8_t* out) {
  if (n == 0 || n % cbc.blockLength() != 0 || n < MAC_LEN) return -1;
  cbc.setIV(iv, 16);
  cbc.decrypt(in, n, out);
  uint32_t v = out[n - 1];
  uint32_t count = (n - MAC_LEN >= v + 1) ? v + 1 : 0;
  uint32_t m = n - MAC_LEN - count;
  // The MAC is judged before the padding, also when the padding cannot fit.
  uint8_t digest[20];
  mac.update(out, m);
  mac.final(digest);
  uint8_t diff = 0;
  for (uint32_t i = 0; i < MAC_LEN; ++i) diff |= (uint8_t)(digest[i] ^ out[m + i]);
  uint8_t bad = diff;
  bad |= (uint8_t)(count == 0);
  for (uint32_t i = 0; i < count; ++i) bad |= (uint8_t)(out[n - 1 - i] ^ v);
  if (bad) {
    secureZero(out, n);
    return -1;
  }
  return (int)m;
}

RecordCipher* makeRecordCipher(blobview keyBlock) {
  if (keyBlock.size != 36) return nullptr;
  return new RecordCipher(new AES128(keyBlock.data), keyBlock.sub(16, 20));
}
