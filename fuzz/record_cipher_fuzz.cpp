// RecordCipher::decrypt on arbitrary bytes: the first 16 bytes are the IV, the rest the
// ciphertext. A record either opens (and then seals back to the same bytes when its
// padding is the sender's) or gives -1 and leaves only zeros behind.
#include "ucrypto/cbc.h"
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t KEY[36] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
  if (size > 70000) return 0;
  uint8_t iv[16] = {0};
  size_t ivLen = size < 16 ? size : 16;
  memcpy(iv, data, ivLen);
  const uint8_t* ct = data + ivLen;
  uint32_t n = (uint32_t)(size - ivLen);
  RecordCipher* rc = makeRecordCipher(blobview(KEY, 36));
  std::vector<uint8_t> out(n + 1, 0xa5);
  rc->setIV(iv, 16);
  int m = rc->decrypt(ct, n, out.data());
  if (m < 0) {
    if (m != -1) abort();
    // Nothing decrypted may stay behind: the buffer is wiped, or untouched when the length
    // alone was refused.
    uint8_t first = out[0];
    if (n && first != 0 && first != 0xa5) abort();
    for (uint32_t i = 0; i < n; ++i)
      if (out[i] != first) abort();
  } else {
    if ((uint32_t)m + 21 > n || n % 16) abort();
    if (rc->outputLength((uint32_t)m) == n) {
      std::vector<uint8_t> again(n);
      rc->setIV(iv, 16);
      rc->encrypt(out.data(), (uint32_t)m, again.data());
      if (memcmp(again.data(), ct, n) != 0) abort();
    }
  }
  // Any bytes seal and open again.
  std::vector<uint8_t> sealed(rc->outputLength(n)), back(sealed.size());
  rc->setIV(iv, 16);
  rc->encrypt(ct, n, sealed.data());
  rc->setIV(iv, 16);
  if (rc->decrypt(sealed.data(), (uint32_t)sealed.size(), back.data()) != (int)n) abort();
  if (n && memcmp(back.data(), ct, n) != 0) abort();
  delete rc;
  return 0;
}
