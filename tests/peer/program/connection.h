// One client connection of the test server without its socket: bytes in, byte chunks out.
// The server's loop (server.cpp) moves the bytes; tests and the fuzz target drive it directly.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "lists/engine.h"
#include "wire/bytes.h"
#include "wire/framing.h"
#include "wire/handshake.h"
#include "wire/knobs.h"
#include "wire/log.h"
#include "wire/record.h"
#include "wire/rng.h"
#include "wire/users.h"

namespace peer {

// Bytes to write; not before the given time (microseconds on the loop's clock), one byte per
// send() when split, gapUs apart.
struct OutChunk {
  Bytes bytes;
  uint64_t notBeforeUs = 0;
  bool split = false;
  uint32_t gapUs = 0;
};

struct ConnContext {
  const UserStore* users = nullptr;
  Engine* engine = nullptr;
  Outbox* outbox = nullptr;
  Log* log = nullptr;
  std::optional<uint64_t> seed;  // deterministic randomness per connection
};

class Conn {
 public:
  enum class State { WaitChallenge, WaitAnswer, Silent, Established, Closing };

  Conn(uint64_t id, const Knobs& knobs, const ConnContext& ctx);

  // The connection was accepted.
  void start(uint64_t nowUs);
  // Bytes from the client. Bad input closes the connection with a log line.
  void receive(const uint8_t* p, size_t n, uint64_t nowUs);
  // A message for the client: one record, once logged in; dropped before.
  void sendMessage(const Msg& m);
  // Ends the connection once the queued bytes are out.
  void close(const std::string& reason);

  uint64_t id() const { return id_; }
  State state() const { return state_; }
  bool closing() const { return state_ == State::Closing; }
  const std::string& closeReason() const { return closeReason_; }
  std::deque<OutChunk>& output() { return out_; }
  const LoginServer& login() const { return login_; }
  uint32_t recordsSent() const { return recordsSent_; }

 private:
  bool onFrame(uint32_t channel, const Bytes& payload);
  void onFirstChallenge();
  void onAnswer();
  void onRecords();
  void queue(const Bytes& wire, uint64_t notBeforeUs = 0);
  Bytes frame(const Bytes& block) const;
  Bytes sealMessage(const Msg& m, uint32_t index);

  uint64_t id_;
  Knobs knobs_;
  ConnContext ctx_;
  Log& log_;
  Rng rng_;
  State state_ = State::WaitChallenge;
  std::string closeReason_;
  uint64_t nowUs_ = 0;
  FrameReader frames_;
  Bytes handshakeBuf_;
  LoginServer login_;
  RecordKeys sendKeys_, recvKeys_;
  RecordReader records_;
  std::deque<OutChunk> out_;
  uint32_t recordsSent_ = 0;
  Bytes heldRecord_;  // two-in-frame: record N waits for record N+1
};

}  // namespace peer
