// Framer::onData over any byte stream cut into reads of any sizes: the frames delivered are
// those of the whole stream read at once (channel 255 continuing the channel before), and
// an owner that lets the framer go inside a delivery stops it cleanly.
#include "net/framer.h"
#include "tests/net/wire_frames.h"
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using nettest::Frame;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Byte 0 seeds the read sizes; a frame on the channel named by byte 1 makes the owner
  // let go (byte 1 = 0 never does).
  uint32_t seed = data[0] + 1;
  uint8_t releaseOn = data[1];
  const uint8_t* stream = data + 2;
  size_t n = size - 2;

  std::vector<Frame> got;
  bool released = false;
  Ptr<Framer> framer;
  framer = new Framer(nullptr, Framer::FrameCallback([&](const uint8_t* p, uint32_t len, uint32_t channel) {
                        got.push_back(Frame{channel, std::string((const char*)p, len)});
                        if (releaseOn && channel == releaseOn) {
                          framer = nullptr;
                          released = true;
                        }
                      }));
  for (size_t at = 0; at < n && !released;) {
    seed = seed * 1103515245u + 12345u;
    size_t piece = 1 + (seed >> 16) % 300;
    if (piece > n - at) piece = n - at;
    Framer* f = framer.get();
    f->onData(stream + at, (uint32_t)piece);
    at += piece;
  }
  std::vector<Frame> expected = nettest::framesOf(std::string((const char*)stream, n), true);
  if (released) {
    // Delivery stopped right after the frame that released it.
    if (got.empty() || got.size() > expected.size() || got.back().channel != releaseOn) abort();
    expected.resize(got.size());
  }
  if (got.size() != expected.size()) abort();
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i].channel != expected[i].channel || got[i].payload != expected[i].payload) abort();
  return 0;
}
