// The server's half of the login: reads the first challenge, answers with the peer challenge
// of the user's variant, checks the client's answer and makes the proof and the master key.
#pragma once

#include <string>

#include "wire/bytes.h"
#include "wire/curve.h"
#include "wire/rng.h"
#include "wire/users.h"

namespace peer {

constexpr size_t kMaxUserName = 4096;

// The first challenge: A (33 bytes) | user name | NUL. Returns 0 while more bytes are needed,
// 1 when complete (and exactly complete), -1 on malformed input with a reason.
int parseFirstChallenge(const Bytes& buf, Bytes& a33, std::string& user, std::string& why);

class LoginServer {
 public:
  // Validates A (strict 33-byte decoding, 8 A and l A checks), looks up the user and computes
  // the peer challenge. An unknown user gets the plain variant with a random password, so the
  // login fails at the proof like a wrong password. False with a reason on a bad A.
  bool start(const Bytes& a33, const std::string& user, const UserStore& users, Rng& rng, std::string& why);

  Variant variant() const { return variant_; }
  bool knownUser() const { return known_; }
  const std::string& name() const { return name_; }
  const Bytes& peerChallenge() const { return peerChallenge_; }  // 33 or 49 bytes
  size_t answerLength() const { return variant_ == Variant::Plain ? 24 : 32; }

  // Checks the client's answer (answerLength() bytes).
  bool check(const Bytes& answer);
  // The proof for the answer given to check(): plain: one byte `x` | "S=" 40 hex digits,
  // salted: 32 bytes. For a wrong answer it is computed from what was received, so it does
  // not match what the client expects. `corrupt` breaks a right proof on purpose.
  Bytes proof(uint8_t x, bool corrupt) const;
  // The master key of the record keys (valid once start() succeeded).
  const Bytes& masterKey() const { return masterKey_; }

 private:
  Variant variant_ = Variant::Plain;
  bool known_ = false;
  std::string name_;
  Bytes peerChallenge_;
  Bytes masterKey_;
  Bytes answer_;
  // plain
  Bytes challengeHash_, passwordHash_, expectedNt_;
  // salted
  Bytes h_, z_, m1_;
};

}  // namespace peer
