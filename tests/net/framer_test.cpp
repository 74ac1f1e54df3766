// Framer: frames written for a block, frames read back from any split of the stream, the
// continuation channel 255, and an owner that lets go during a delivery.
#include "net/framer.h"
#include "tests/net/net_test_env.h"
#include "tests/net/wire_frames.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using nettest::Frame;
using nettest::NetEnv;

namespace {

// The reference reading of a whole stream, written from the frame layout alone.
std::vector<Frame> referenceFrames(const std::string& wire) { return nettest::framesOf(wire, true); }

// Fixture with a Framer over a Medium that is already connected through the fake sockets. Tests
// drive it from both ends: framer->send() leaves its bytes in the socket's sent record, while
// onData() is called directly with hand-made wire bytes and fills frames.
class FramerTest : public ::testing::Test {
protected:
  void SetUp() override {
    medium = new Medium;
    // With 0 the fake connect() succeeds at once, so no connect event has to be posted before a
    // test can send.
    env.sockets.connectResult = 0;
    medium->connect(0x0100007F, 8291);
    framer = new Framer(medium, Framer::FrameCallback([this](const uint8_t* p, uint32_t n, uint32_t channel) {
                          frames.push_back(Frame{channel, std::string((const char*)p, n)});
                          // The hook runs after the frame is recorded, so a hook that drops the
                          // framer still leaves that frame to be checked.
                          if (onFrame) onFrame();
                        }));
    // Bound only after connect(), so the empty call that announces the connection does not reach
    // the framer.
    medium->dataCallback = Medium::DataCallback(&Framer::dataThunk, framer.get());
  }
  void TearDown() override {
    framer = nullptr;
    medium = nullptr;
  }
  std::string sent() { return env.sockets.last().sent; }

  NetEnv env;
  Ptr<Medium> medium;
  Ptr<Framer> framer;
  std::vector<Frame> frames;
  std::function<void()> onFrame;
};

// Each frame is a length byte, a channel byte and at most 255 payload bytes. A block of 600
// becomes 255 + 255 + 90 with three headers, 606 bytes on the wire; an empty block writes nothing.
TEST_F(FramerTest, SendCutsBlocksInto255ByteFrames) {
  struct Case {
    uint32_t length;
    std::vector<uint32_t> frameSizes;
  } cases[] = {
      {0, {}}, {1, {1}}, {255, {255}}, {256, {255, 1}}, {510, {255, 255}}, {600, {255, 255, 90}},
  };
  for (const Case& c : cases) {
    // The record holds everything the socket ever took, so it is emptied to keep the previous
    // case's frames out.
    env.sockets.last().sent.clear();
    std::string block(c.length, '\0');
    for (uint32_t i = 0; i < c.length; ++i) block[i] = (char)(i * 7 + 1);
    framer->send(block.data(), c.length, 6);
    std::string wire = sent();
    std::vector<Frame> got = referenceFrames(wire);
    ASSERT_EQ(got.size(), c.frameSizes.size()) << c.length;
    std::string joined;
    size_t used = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].channel, 6u);
      EXPECT_EQ(got[i].payload.size(), c.frameSizes[i]);
      // The raw channel byte is checked as well, because the reference reading resolves 255 to the
      // channel before and would hide it.
      EXPECT_EQ((uint8_t)wire[used + 1], 6) << "every frame names its channel; 255 is never sent";
      used += 2 + got[i].payload.size();
      joined += got[i].payload;
    }
    EXPECT_EQ(used, wire.size());
    EXPECT_EQ(joined, block);
  }
}

// 700 bytes make three frames (255, 255, 190), yet the socket sees a single call. The fake counts
// a call before it refuses it, so the blocked attempt is the one counted.
TEST_F(FramerTest, OnlyTheLastFrameFlushes) {
  // While FD_WRITE is pending the medium keeps everything; a block still arrives whole.
  env.sockets.last().sendLimit = 0;
  std::string block(700, 'b');
  framer->send(block.data(), 700, 6);
  int calls = env.sockets.last().sendCalls;
  EXPECT_EQ(calls, 1) << "one send() for the whole block";
}

TEST_F(FramerTest, FramesAcrossReads) {
  // The lengths are explicit because the second piece starts with a zero byte, which would end a C
  // string. The literals are split since a hex escape would otherwise swallow the letters a to f
  // after it.
  const std::string wire = std::string("\x03\x06" "abc", 5) + std::string("\x00\x07", 2) + std::string("\x02\xff" "xy", 4);
  // A lone length byte, a header without payload, the rest.
  framer->onData((const uint8_t*)wire.data(), 1);
  EXPECT_TRUE(frames.empty());
  framer->onData((const uint8_t*)wire.data() + 1, 1);
  EXPECT_TRUE(frames.empty());
  // These four bytes are "abc" and the length byte of the next frame, so just one frame is
  // complete.
  framer->onData((const uint8_t*)wire.data() + 2, 4);
  ASSERT_EQ(frames.size(), 1u);
  // Starts at channel byte 7, which completes the empty frame; the 255 frame behind it then takes
  // channel 7.
  framer->onData((const uint8_t*)wire.data() + 6, wire.size() - 6);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], (Frame{6, "abc"}));
  EXPECT_EQ(frames[1], (Frame{7, ""})) << "a frame of length 0 is an empty payload";
  EXPECT_EQ(frames[2], (Frame{7, "xy"})) << "255 continues the channel before";
  EXPECT_EQ(framer->bufferedBytes(), 0u);
}

TEST_F(FramerTest, EmptyReadsChangeNothing) {
  // Before anything was read, between frames, and with part of a frame waiting.
  framer->onData(nullptr, 0);
  EXPECT_TRUE(frames.empty());
  const std::string wire("\x02\x06" "ab" "\x01\x06" "c", 7);
  framer->onData((const uint8_t*)wire.data(), 4);
  framer->onData(nullptr, 0);
  framer->onData((const uint8_t*)wire.data() + 4, 2);
  // A valid pointer with length 0, while the header of the second frame waits for its one payload
  // byte.
  framer->onData((const uint8_t*)wire.data() + 6, 0);
  framer->onData((const uint8_t*)wire.data() + 6, 1);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (Frame{6, "ab"}));
  EXPECT_EQ(frames[1], (Frame{6, "c"}));
  EXPECT_EQ(framer->bufferedBytes(), 0u);
}

// With no earlier frame to continue, 255 is passed on as it is. Once channel 6 has been seen, the
// next 255 means 6.
TEST_F(FramerTest, FirstContinuationFrameIsChannel255) {
  std::string wire("\x01\xff" "a" "\x01\x06" "b" "\x01\xff" "c", 9);
  framer->onData((const uint8_t*)wire.data(), wire.size());
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], (Frame{255, "a"}));
  EXPECT_EQ(frames[1], (Frame{6, "b"}));
  EXPECT_EQ(frames[2], (Frame{6, "c"}));
}

// Compares the framer with the reference reading on random streams cut at random places. The seed
// is fixed, so a failing round comes back on the next run.
TEST_F(FramerTest, AnySplitGivesTheSameFrames) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::string wire;
    int count = 1 + rng() % 20;
    for (int i = 0; i < count; ++i) {
      // Full-length frames and channel 255 are drawn more often than chance would give, to
      // exercise the size limit and continuation.
      uint32_t n = rng() % 4 == 0 ? 255 : rng() % 256;
      uint32_t channel = rng() % 3 == 0 ? 255 : rng() % 256;
      wire += (char)n;
      wire += (char)channel;
      for (uint32_t k = 0; k < n; ++k) wire += (char)rng();
    }
    // One byte is a lone length, two are a header that announces 9 bytes; neither yields a frame.
    wire += std::string(rng() % 3, '\x09');  // a partial frame at the end stays buffered
    std::vector<Frame> expected = referenceFrames(wire);

    frames.clear();
    // A new framer for each round, so neither the leftover bytes nor the remembered channel of the
    // last round leak into this one.
    Ptr<Framer> f = new Framer(medium, Framer::FrameCallback([this](const uint8_t* p, uint32_t n, uint32_t c) {
                                 frames.push_back(Frame{c, std::string((const char*)p, n)});
                               }));
    size_t at = 0;
    while (at < wire.size()) {
      // A quarter of the pieces are single bytes, which cut inside headers; the others reach 700
      // bytes and can hold several frames.
      size_t piece = rng() % 4 == 0 ? 1 : 1 + rng() % 700;
      if (piece > wire.size() - at) piece = wire.size() - at;
      f->onData((const uint8_t*)wire.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(frames.size(), expected.size()) << "round " << round;
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_TRUE(frames[i] == expected[i]) << "round " << round << " frame " << i;
  }
}

// All three frames arrive in one read, but the callback lets go of the framer on the first.
// onData() must notice this before it goes on to "b" and "c".
TEST_F(FramerTest, OwnerReleasingTheFramerStopsDelivery) {
  std::string wire("\x01\x06" "a" "\x01\x06" "b" "\x01\x06" "c", 9);
  onFrame = [this] { framer = nullptr; };
  // A plain pointer holds no reference, so nothing here keeps the framer alive once the callback
  // clears the fixture's Ptr.
  Framer* raw = framer.get();
  raw->onData((const uint8_t*)wire.data(), wire.size());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].payload, "a");
  EXPECT_FALSE(framer);
}

TEST_F(FramerTest, BytesReadDuringADeliveryWaitTheirTurn) {
  // A callback that runs a nested wait loop may receive more bytes; they are framed after
  // the running delivery, and the payload it holds stays valid.
  std::string wire("\x02\x06" "ab", 4);
  std::string more("\x02\x06" "cd" "\x01\x06" "e", 7);
  bool nested = false;
  std::string seenAfterNested;
  framer->setCallback(Framer::FrameCallback([&](const uint8_t* p, uint32_t n, uint32_t c) {
    frames.push_back(Frame{c, std::string((const char*)p, n)});
    // Only the first delivery feeds more bytes; without the flag each delivered frame would feed
    // them again.
    if (!nested) {
      nested = true;
      std::string big(5000, 'z');
      framer->onData((const uint8_t*)more.data(), more.size());
      framer->onData((const uint8_t*)big.data(), 0);
      // Reads the payload again after the nested call, so a buffer moved or overwritten by the
      // added bytes would show up here.
      seenAfterNested.assign((const char*)p, n);
    }
  }));
  framer->onData((const uint8_t*)wire.data(), wire.size());
  EXPECT_EQ(seenAfterNested, "ab");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].payload, "cd");
  EXPECT_EQ(frames[2].payload, "e");
}

}  // namespace
