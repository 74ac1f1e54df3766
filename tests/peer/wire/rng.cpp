#include "wire/rng.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wire/crypto.h"

namespace peer {

Rng::Rng(std::optional<uint64_t> seed, const std::string& stream) : seed_(seed), stream_(stream) {}

void Rng::fill(uint8_t* p, size_t n) {
  if (!seed_) {
    // Taken from libcrypto 4 KiB at a time: every sealed record asks for its 16 bytes of
    // IV, and each call of RAND_bytes costs far more than the bytes.
    while (n > 0) {
      if (used_ == pool_.size()) {
        pool_.resize(4096);
        if (RAND_bytes(pool_.data(), static_cast<int>(pool_.size())) != 1) {
          std::fprintf(stderr, "zelk-peer: RAND_bytes failed\n");
          std::abort();
        }
        used_ = 0;
      }
      const size_t take = std::min(n, pool_.size() - used_);
      std::memcpy(p, pool_.data() + used_, take);
      used_ += take;
      p += take;
      n -= take;
    }
    return;
  }
  while (n > 0) {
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
