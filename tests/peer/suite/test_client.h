// Test-only client side of the login and the records, built from the test server's own codec
// and OpenSSL, for the test server's tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/bytes.h"
#include "wire/curve.h"
#include "wire/framing.h"
#include "wire/m2.h"
#include "wire/record.h"

namespace peer {

class LoginClient {
 public:
  LoginClient(const std::string& user, const std::string& password, const Bytes& random32);

  // A (33) | user | NUL
  Bytes firstChallenge() const;
  // Answers a 33-byte (plain) or 49-byte (salted) peer challenge; false when unusable.
  bool answer(const Bytes& peerChallenge, Bytes& out);
  // Checks the server's proof against the one expected for the last answer.
  bool checkProof(const Bytes& proof) const;

  bool salted() const { return salted_; }
  const Bytes& ownPoint() const { return a33_; }
  const Bytes& masterKey() const { return masterKey_; }
  RecordKeys sendKeys() const;
  RecordKeys receiveKeys() const;

 private:
  std::string user_, password_;
  Bn scalar_;
  Bytes a33_;
  bool salted_ = false;
  Bytes expected_;
  Bytes masterKey_;
};

// A blocking TCP client on 127.0.0.1 for tests.
class TestClient {
 public:
  enum class Read { Frame, Closed, Timeout };
  enum class Login { Ok, Rejected, Closed, Bogus, Timeout };

  TestClient() = default;
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool connect(uint16_t port);
  void disconnect();
  bool sendRaw(const Bytes& bytes);
  bool sendBlock(const Bytes& block) { return sendRaw(frameBlock(block, 6, 6)); }
  // The next frame, reassembled across reads; channel 255 continues the previous channel.
  Read readFrame(uint32_t& channel, Bytes& payload, int timeoutMs);
  // Waits for the server to close; true on EOF (or reset) within the time.
  bool waitClosed(int timeoutMs);

  // Runs the whole login. The step reached is left in `stage` (0 nothing, 1 peer challenge
  // received, 2 answer sent, 3 proof received).
  Login login(const std::string& user, const std::string& password, const Bytes& random32, int timeoutMs);
  int stage = 0;
  Bytes peerChallenge, proof;

  bool sendMessage(const Msg& m);
  // The next record as a message; false with a reason on close, time-out or a bad record.
  bool receiveMessage(Msg& m, int timeoutMs, std::string* why);
  // Reads exactly n bytes of raw stream (after any buffered frame bytes).
  bool readRaw(size_t n, Bytes& out, int timeoutMs);

  // Sizes of the recv() results so far.
  std::vector<size_t> reads;
  LoginClient* session() { return login_.get(); }

 private:
  bool fill(int timeoutMs, bool& closed);

  int fd_ = -1;
  Bytes in_;
  uint32_t previous_ = 255;
  std::unique_ptr<LoginClient> login_;
  RecordReader records_;
  RecordKeys send_, recv_;
};

}  // namespace peer
