/*
 * Fills buffers with random bytes, from OpenSSL when no seed is given and otherwise from SHA-256
 * blocks over seed, counter and stream name.
 */
#include "rng.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

#include "crypto.h"

namespace peer {

Rng::Rng(std::optional<uint64_t> seed, const std::string& stream) : seed_(seed), stream_(stream) {}

void Rng::fill(uint8_t* p, size_t n) {
  if (!seed_) {
    if (n && RAND_bytes(p, static_cast<int>(n)) != 1) {
      std::fprintf(stderr, "zelk-peer: RAND_bytes failed\n");
      std::abort();
    }
    return;
  }
  while (n > 0) {
    // Leftover bytes carry over between calls, so filling 3 and then 5 bytes gives the same as
    // filling 8.
    if (used_ == pool_.size()) {
      Digest d(EVP_sha256());
      d.update(std::string("zelk-peer deterministic random"));
      Bytes num;
      for (int i = 0; i < 8; ++i) num.push_back(static_cast<uint8_t>(*seed_ >> (8 * i)));
      for (int i = 0; i < 8; ++i) num.push_back(static_cast<uint8_t>(counter_ >> (8 * i)));
      d.update(num).update(stream_);
      pool_ = d.final();
      ++counter_;
      used_ = 0;
    }
    *p++ = pool_[used_++];
    --n;
  }
}

}  // namespace peer
