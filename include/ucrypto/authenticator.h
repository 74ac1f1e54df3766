// The client side of the login proof of the secured connection. Made from the user name,
// the password and 32 random bytes; produces the first challenge, answers the server's
// challenge (33 bytes: the plain variant, Curve25519 key agreement with MS-CHAPv2; 49 bytes:
// the salted variant, a SHA-256 password-verifier exchange), checks the server's proof and
// leaves the master key from which the connection derives its record keys.
#pragma once
#include "ucrypto/bigint.h"

class Authenticator {
public:
  Authenticator(const string& user, const string& password, blobview random32);
  ~Authenticator();

  // Own key point (33 bytes), the whole user name, one NUL byte.
  blob firstChallenge() const;
  // The answer to the server's challenge; empty when the challenge is unusable (another
  // length than 33 or 49 bytes, an invalid server point, or a shared point at infinity).
  blob answer(blobview peer);
  // Whether the server's proof matches (constant-time comparison). False before an answer.
  bool checkResponse(blobview reply) const;

  // Raw bytes; empty until an answer has been made.
  const string& masterKey() const { return master; }
  const blob& keyPoint() const { return ownPoint; }
  bool isSalted() const { return salted; }

private:
  Authenticator(const Authenticator&) = delete;
  Authenticator& operator=(const Authenticator&) = delete;
  blob answerPlain(blobview b);
  blob answerSalted(blobview b, blobview salt);

  string user;
  string password;
  BigInt scalar;
  blob ownPoint;
  bool salted;
  string expectedProof;
  string master;
};
