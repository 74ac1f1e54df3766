// Framing: cuts the byte stream of one Medium into numbered channels. Every unit on the wire
// is a frame: a one-byte payload length, a one-byte channel and at most 255 payload bytes.
// On receive, channel 255 stands for the channel of the frame before it; the sender never
// uses it.
//
//   Ptr<Framer> f = new Framer(medium, Framer::FrameCallback(&onFrame, context));
//   medium->dataCallback = Medium::DataCallback(&Framer::dataThunk, f.get());
//   f->send(bytes, n, 6);
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/vector.h"
#include "net/medium.h"
#include <cstdint>

class Framer : public IBase {
public:
  typedef function<void(const uint8_t*, uint32_t, uint32_t)> FrameCallback;  // payload, length, channel
  static const uint32_t MAX_PAYLOAD = 255;
  static const uint32_t CONTINUATION = 255;

  Framer(Medium* medium, const FrameCallback& callback);
  ~Framer() override;

  // Writes the block as frames of at most 255 bytes on the channel; only the last frame
  // flushes the medium, so one block goes to the socket in one piece. Nothing for 0 bytes.
  void send(const void* bytes, uint32_t length, uint32_t channel);
  // The medium's data callback: appends the bytes and delivers every complete frame. When
  // the owner lets the framer go during a delivery, nothing more is delivered.
  void onData(const uint8_t* bytes, uint32_t length);
  // onData in the form of a function with a context (the framer).
  static void dataThunk(void* framer, const uint8_t* bytes, uint32_t length);

  // Replaces the frame callback (an empty one delivers nowhere).
  void setCallback(const FrameCallback& c) { callback = c; }
  Medium* getMedium() const { return medium; }
  uint32_t bufferedBytes() const { return buffer.size(); }

private:
  Framer(const Framer&) = delete;
  Framer& operator=(const Framer&) = delete;

  Ptr<Medium> medium;
  FrameCallback callback;
  vector<uint8_t> buffer;
  uint32_t previousChannel;
  bool delivering;          // onData is running
  vector<uint8_t> pending;  // bytes that arrived during a delivery
};
