// Framing of the byte stream: [length u8][channel u8][length bytes]. On receive channel 255
// stands for the channel of the frame before it.
#pragma once

#include <cstdint>
#include <functional>

#include "wire/bytes.h"

namespace peer {

class FrameReader {
 public:
  // Appends bytes and delivers every complete frame as (channel, payload). Delivery stops
  // when the callback returns false (the connection is being closed).
  void feed(const uint8_t* p, size_t n, const std::function<bool(uint32_t, const Bytes&)>& deliver);
  size_t buffered() const { return buf_.size(); }

 private:
  Bytes buf_;
  uint32_t previous_ = 255;
};

// Cuts a block into frames of at most 255 bytes on the channel. Continuation frames carry
// `continuationChannel` (the channel itself, or 255). An empty block gives no frames.
Bytes frameBlock(const Bytes& block, uint8_t channel, uint8_t continuationChannel);

}  // namespace peer
