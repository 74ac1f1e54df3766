/*
 * Cuts blocks into length-prefixed frames and puts received bytes back into frames, keeping an
 * unfinished frame buffered until later calls complete it.
 */
#include "wire/framing.h"

#include <algorithm>

namespace peer {

void FrameReader::feed(const uint8_t* p, size_t n, const std::function<bool(uint32_t, const Bytes&)>& deliver) {
  append(buf_, p, n);
  size_t at = 0;
  bool go = true;
  while (go && buf_.size() - at >= 2 && buf_.size() - at >= 2u + buf_[at]) {
    const size_t len = buf_[at];
    uint32_t channel = buf_[at + 1];
    // previous_ starts at 255, so a first frame on 255 is delivered as 255.
    if (channel == 255) channel = previous_;
    previous_ = channel;
    Bytes payload(buf_.begin() + at + 2, buf_.begin() + at + 2 + len);
    at += 2 + len;
    go = deliver(channel, payload);
  }
  // The frame on which deliver returned false is removed too; frames after it stay buffered.
  buf_.erase(buf_.begin(), buf_.begin() + at);
}

Bytes frameBlock(const Bytes& block, uint8_t channel, uint8_t continuationChannel) {
  Bytes out;
  // Two header bytes per frame: 300 bytes become frames of 255 and 45, 304 bytes in all.
  out.reserve(block.size() + 2 * (block.size() / 255 + 1));
  for (size_t sent = 0; sent < block.size();) {
    const size_t chunk = std::min<size_t>(255, block.size() - sent);
    out.push_back(static_cast<uint8_t>(chunk));
    out.push_back(sent == 0 ? channel : continuationChannel);
    out.insert(out.end(), block.begin() + sent, block.begin() + sent + chunk);
    sent += chunk;
  }
  return out;
}

}  // namespace peer
