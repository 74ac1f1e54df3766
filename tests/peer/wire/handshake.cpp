/*
 * Runs the server side of the login for two variants. parseFirstChallenge splits the client's key
 * point and user name from the buffer; start then checks the point, draws the server's scalar and
 * stores the challenge, the expected answer and the master key. check compares the client's answer
 * and keeps it, and proof hashes that kept answer, so the calls must come in this order.
 */
#include "wire/handshake.h"

#include "wire/crypto.h"

namespace peer {

// Returns 1 when the message is complete, 0 when more bytes are needed, and -1 with a reason in
// why. The outputs are set only on 1.
int parseFirstChallenge(const Bytes& buf, Bytes& a33, std::string& user, std::string& why) {
  size_t nul = 33;
  while (nul < buf.size() && buf[nul] != 0) ++nul;
  if (nul >= buf.size()) {
    if (buf.size() > 33 + kMaxUserName) {
      why = "first challenge: user name longer than " + std::to_string(kMaxUserName) + " bytes";
      return -1;
    }
    return 0;
  }
  if (nul + 1 != buf.size()) {
    why = "first challenge: bytes after the user name's NUL";
    return -1;
  }
  a33.assign(buf.begin(), buf.begin() + 33);
  user.assign(buf.begin() + 33, buf.begin() + nul);
  return 1;
}

bool LoginServer::start(const Bytes& a33, const std::string& user, const UserStore& users, Rng& rng,
                        std::string& why) {
  const Curve& c = Curve::get();
  std::string reason;
  Point a = c.decode(a33, &reason);
  if (!a) {
    why = "client key point: " + reason;
    return false;
  }
  // A decoded point of small order would fail the subgroup test as well; testing it first gives
  // the more exact reason.
  if (!c.notSmallOrder(a.get())) {
    why = "client key point has small order";
    return false;
  }
  if (!c.inSubgroup(a.get())) {
    why = "client key point lies outside the base point's subgroup";
    return false;
  }
  name_ = loginName(user);
  const User* u = users.find(name_);
  known_ = u != nullptr;
  User stranger;
  if (!u) {
    stranger.name = name_;
    stranger.password = hex(rng.bytes(16));
    u = &stranger;
  }
  variant_ = u->variant;

  // b from 32 random bytes; a zero multiple of the base point is drawn again.
  Bn scalar;
  Point bG;
  do {
    scalar = bnFromBytes(rng.bytes(32));
    bG = c.mulBase(scalar.get());
  } while (c.isInfinity(bG.get()));

  if (variant_ == Variant::Plain) {
    peerChallenge_ = c.encode(bG.get());
    masterKey_ = c.uMinimal(c.mul(scalar.get(), a.get()).get());
    if (masterKey_.empty()) {
      why = "shared point is the point at infinity";
      return false;
    }
    // Each label goes with one side's point: the server's with the peer label, the client's with
    // the author label. Swapping them changes the expected answer.
    const Bytes pc = deriveChallenge(masterKey_, peerChallenge_, true);
    const Bytes ac = deriveChallenge(masterKey_, a33, false);
    challengeHash_ = chapChallengeHash(pc, ac, name_);
    passwordHash_ = ntPasswordHash(u->password);
    expectedNt_ = challengeResponse(challengeHash_, passwordHash_);
    return true;
  }

  // Salted: B = b G + H, H = hashToPoint(u of V).
  Point v = c.decode(u->verifier, &reason);
  if (!v) {
    why = "stored verifier: " + reason;
    return false;
  }
  // H depends only on the 32 bytes of the verifier's u, not on its parity byte.
  Point hp = c.hashToPoint(Bytes(u->verifier.begin(), u->verifier.begin() + 32));
  Point bigB = c.add(bG.get(), hp.get());
  const Bytes b33 = c.encode(bigB.get());
  if (b33.empty()) {
    why = "B is the point at infinity";
    return false;
  }
  peerChallenge_ = b33;
  append(peerChallenge_, u->salt);
  // The hash covers the u of A and of B; both parity bytes and the salt stay out.
  Bytes hin(a33.begin(), a33.begin() + 32);
  hin.insert(hin.end(), b33.begin(), b33.begin() + 32);
  h_ = sha256(hin);
  // Z = u(b (A + h V))
  Bn hn = bnFromBytes(h_);
  // With A = a G and V = v G, b (A + h V) equals (a + h v)(B - H), so a client that knows a and v
  // reaches the same Z without b.
  Point sum = c.add(a.get(), c.mul(hn.get(), v.get()).get());
  z_ = c.uMinimal(c.mul(scalar.get(), sum.get()).get());
  if (z_.empty()) {
    why = "shared point is the point at infinity";
    return false;
  }
  Bytes m1in = h_;
  append(m1in, z_);
  m1_ = sha256(m1in);
  masterKey_ = sha256(z_);
  return true;
}

bool LoginServer::check(const Bytes& answer) {
  // Stored even when it does not match, since proof hashes it.
  answer_ = answer;
  return sameBytes(answer, variant_ == Variant::Plain ? expectedNt_ : m1_);
}

Bytes LoginServer::proof(uint8_t x, bool corrupt) const {
  if (variant_ == Variant::Plain) {
    std::string text = authenticatorResponse(passwordHash_, answer_, challengeHash_);
    // Replacing '0' by '1' and any other digit by '0' makes sure that the text changes.
    if (corrupt) text.back() = text.back() == '0' ? '1' : '0';
    Bytes out{x};
    append(out, text);
    return out;
  }
  // The salted proof is the bare 32-byte hash of h, the answer and Z; x is used only in the plain
  // form.
  Bytes in = h_;
  append(in, answer_);
  append(in, z_);
  Bytes out = sha256(in);
  if (corrupt) out[31] ^= 0x01;
  return out;
}

}  // namespace peer
