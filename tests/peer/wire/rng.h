// Random bytes: libcrypto's generator, or, with a seed, a deterministic stream per name so
// that a whole handshake can be replayed as a fixed transcript.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wire/bytes.h"

namespace peer {

class Rng {
 public:
  // No seed: libcrypto's RAND_bytes. With a seed: SHA-256(label, seed, stream, counter) blocks.
  Rng(std::optional<uint64_t> seed, const std::string& stream);
  void fill(uint8_t* p, size_t n);
  Bytes bytes(size_t n) {
    Bytes b(n);
    fill(b.data(), n);
    return b;
  }

 private:
  std::optional<uint64_t> seed_;
  std::string stream_;
  uint64_t counter_ = 0;
  Bytes pool_;
  size_t used_ = 0;
};

}  // namespace peer
