// The transport's byte stream read from the frame layout alone, for tests and fuzz targets:
// frames of [length][channel][length bytes of payload], channel 255 carrying on the
// channel of the frame before it; a block is cut into 255-byte frames, and a shorter frame
// ends it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

struct Frame {
  uint32_t channel;
  std::string payload;
  bool operator==(const Frame& o) const { return channel == o.channel && payload == o.payload; }
};

// Every whole frame of the stream, in order (an incomplete frame at the end is left out).
// With continued, a channel 255 reads as the channel of the frame before it (255 for the
// first frame); without, every frame keeps the channel byte it carries.
inline std::vector<Frame> framesOf(const std::string& wire, bool continued = false) {
  std::vector<Frame> out;
  uint32_t previous = 255;
  size_t at = 0;
  while (wire.size() - at >= 2 && wire.size() - at >= 2u + (uint8_t)wire[at]) {
    uint32_t n = (uint8_t)wire[at];
    uint32_t channel = (uint8_t)wire[at + 1];
    if (continued && channel == 255) channel = previous;
    previous = channel;
    out.push_back(Frame{channel, wire.substr(at + 2, n)});
    at += 2 + n;
  }
  return out;
}

// The blocks of the stream, whatever their channel: the payloads of the frames up to and
// including the first one shorter than 255 bytes make one block.
inline std::vector<std::string> blocksOf(const std::string& wire) {
  std::vector<std::string> blocks;
  std::string current;
  for (const Frame& f : framesOf(wire)) {
    current += f.payload;
    if (f.payload.size() < 255) {
      blocks.push_back(current);
      current.clear();
    }
  }
  return blocks;
}

}  // namespace nettest
