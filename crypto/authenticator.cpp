/*
 * Proves knowledge of a password to a peer over a Curve25519 exchange and checks the peer's proof
 * in return. firstChallenge sends the own point and user name, answer takes the peer's point and
 * picks the plain or salted exchange, and checkResponse compares the reply with the proof that
 * answer stored. One scalar, fixed at construction, serves both exchanges, and a successful answer
 * leaves the key derived from the shared point in master.
 */
#include "ucrypto/authenticator.h"
#include "ucrypto/chap.h"
#include "ucrypto/ec.h"
#include "ucrypto/hash.h"

Authenticator::Authenticator(const string& u, const string& pw, blobview random32)
    : user(u), password(pw), scalar(BigInt::fromBytes(random32)), salted(false) {
  ownPoint = keyPointBytes(random32);
}

Authenticator::~Authenticator() {
  secureZero(password.data(), password.length());
  secureZero(master.data(), master.length());
  scalar = BigInt();
}

blob Authenticator::firstChallenge() const {
  blob out(ownPoint);
  appendBytes(out, user);
  out.push_back(0);
  return out;
}

// The length alone selects the exchange: 33 bytes are a point, 49 a point followed by a 16-byte
// salt. An empty result means that no answer was made.
blob Authenticator::answer(blobview peer) {
  if (peer.size == 33) return answerPlain(peer);
  if (peer.size == 49) return answerSalted(peer.sub(0, 33), peer.sub(33, 16));
  return blob();
}

blob Authenticator::answerPlain(blobview b) {
  Curve25519 curve;
  CurvePoint pb = curve.decodePoint(b);
  if (!curve.isValid(pb)) return blob();
  CurvePoint s = curve.multiply(scalar, pb);
  // A shared point at infinity would make the master key empty, known to anyone.
  if (s.isInfinity()) return blob();
  blob mk = curve.uBytes(s);
  blob peerChallenge = deriveChallenge(mk, b, true);
  blob authChallenge = deriveChallenge(mk, ownPoint, false);
  string name = loginName(user);
  ChapResponse r = chapNtResponse(name, password, authChallenge, peerChallenge);
  master = toByteString(mk);
  expectedProof = chapAuthenticatorResponse(r);
  salted = false;
  secureZero(mk.data(), mk.size());
  return r.ntResponse;
}

blob Authenticator::answerSalted(blobview b, blobview salt) {
  Curve25519 curve;
  // Only the first 32 bytes of each point are hashed, own point first; the 33rd byte stays out.
  SHA256 sha;
  sha.update(ownPoint.data(), 32);
  sha.update(b.data, 32);
  blob h = sha.finalBlob();
  blob x = saltedPasswordHash(loginName(user), password, salt);
  blob v = keyPointBytes(x);
  CurvePoint hp = hashToPoint(blobview(v.data(), 32));
  CurvePoint pb = curve.decodePoint(b);
  if (!curve.isValid(pb)) return blob();
  // P = B - H
  curve.negate(hp);
  curve.addPoint(pb, hp);
  if (pb.isInfinity()) return blob();
  // r = (a + h x) mod l
  BigInt r = BigInt::fromBytes(h);
  r.multiply(BigInt::fromBytes(x));
  r.add(scalar);
  BigInt rem;
  r.divide(subgroupOrder(), nullptr, &rem);
  CurvePoint s = curve.multiply(rem, pb);
  secureZero(x.data(), x.size());
  rem = BigInt();
  r = BigInt();
  if (s.isInfinity()) return blob();
  blob z = curve.uBytes(s);
  master = toByteString(sha256Of(z));
  SHA256 m;
  m.update(h);
  m.update(z);
  blob m1 = m.finalBlob();
  // The proof expected back covers m1, so it is tied to the answer returned here.
  m.update(h);
  m.update(m1);
  m.update(z);
  expectedProof = m.finalString();
  salted = true;
  secureZero(z.data(), z.size());
  return m1;
}

bool Authenticator::checkResponse(blobview reply) const {
  // Without a stored proof an empty reply would compare equal, so this case is refused first.
  if (expectedProof.empty()) return false;
  if (!salted) {
    // One leading byte that is not examined, then the "S=..." text.
    if (reply.size != expectedProof.length() + 1) return false;
    return constantTimeEqual(reply.sub(1), expectedProof);
  }
  return constantTimeEqual(reply, expectedProof);
}
