// The login authenticator: message layouts and a server that holds the matching secrets
// (built from the library's own primitives; the byte-exact check against an OpenSSL
// computation is in authenticator_openssl_test.cpp).
#include "ucrypto/authenticator.h"
#include "ucrypto/chap.h"
#include "ucrypto/ec.h"
#include "ucrypto/hash.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// Plays the server in both login variants and checks that client and server reach the same answer,
// master key and proof. PlainServer and SaltedServer draw their secrets in the constructor and
// offer a point for the client's answer(). Their expect() then takes the client's keyPoint() and
// works out what the client should have sent and what the server replies. The other tests fix the
// message lengths and the inputs that must be refused.
struct PlainServer {
  Curve25519 c;
  BigInt b;
  blob B;
  explicit PlainServer(TestRng& rng) {
    Bytes rb = rng.bytes(32);
    b = BigInt::fromBytes(view(rb));
    B = keyPointBytes(view(rb));
  }
  // The NT-response the server expects and the proof it sends back.
  void expect(const blob& clientPoint, const std::string& user, const std::string& pass, blob& nt, Bytes& proof,
              blob& master) {
    // b times the client's point is the same point the client gets from its own secret and B. Only
    // the u-coordinate goes into the master key.
    master = c.uBytes(c.multiply(b, c.decodePoint(clientPoint)));
    // Both challenges come from one master key and differ in the point and the flag: the server's
    // point goes with true, the client's with false. Mixing them up would change the response.
    blob pc = deriveChallenge(master, B, true), ac = deriveChallenge(master, clientPoint, false);
    // The response is computed over loginName(), while firstChallenge() sends the user text whole.
    string name = loginName(strview(user.c_str()));
    ChapResponse r = chapNtResponse(name, strview(pass.c_str()), ac, pc);
    nt = r.ntResponse;
    string s = chapAuthenticatorResponse(r);
    // assign() drops earlier content, so a caller may pass the same proof again, as the
    // wrong-password check does.
    proof.assign(1, 0x06);
    proof.insert(proof.end(), s.begin(), s.end());
  }
};

TEST(Authenticator, FirstChallengeLayout) {
  Bytes rnd = TestRng(1).bytes(32);
  Authenticator a("admin+t", "pw", view(rnd));
  blob fc = a.firstChallenge();
  // 41 bytes: the 33-byte point, the 7 characters of "admin+t" and a closing zero.
  ASSERT_EQ(fc.size(), 33u + 7 + 1);
  EXPECT_EQ(toHex(fc.data(), 33), toHex(keyPointBytes(view(rnd))));
  EXPECT_EQ(std::string(fc.begin() + 33, fc.end() - 1), "admin+t");  // the whole name
  EXPECT_EQ(fc.back(), 0);
  EXPECT_EQ(toHex(a.keyPoint()), toHex(keyPointBytes(view(rnd))));
}

TEST(Authenticator, ChallengeLengthsChooseTheVariant) {
  TestRng rng(2);
  Bytes rnd = rng.bytes(32);
  PlainServer server(rng);
  Authenticator a("admin", "pw", view(rnd));
  EXPECT_FALSE(a.checkResponse(view(Bytes(43, 0))));  // nothing answered yet
  Bytes b48 = toBytes(server.B), b50 = toBytes(server.B);
  // The accepted lengths are 33 for the plain variant and 33 + 16 = 49 for the salted one. 48 and
  // 50 are the nearest misses, padded with zeros by resize().
  b48.resize(48);
  b50.resize(50);
  EXPECT_TRUE(a.answer(view(b48)).empty());
  EXPECT_TRUE(a.answer(view(b50)).empty());
  EXPECT_TRUE(a.answer(blobview()).empty());
  EXPECT_TRUE(a.masterKey().empty());
  EXPECT_EQ(a.answer(server.B).size(), 24u);
  EXPECT_FALSE(a.isSalted());
  // The same object answers again: the latest challenge decides the variant, and the salted answer
  // is 32 bytes where the plain one is 24.
  Bytes salted = toBytes(server.B), salt = rng.bytes(16);
  salted.insert(salted.end(), salt.begin(), salt.end());
  EXPECT_EQ(a.answer(view(salted)).size(), 32u);
  EXPECT_TRUE(a.isSalted());
  EXPECT_EQ(a.masterKey().length(), 32u);
}

TEST(Authenticator, InvalidServerPointsGiveNoAnswer) {
  TestRng rng(3);
  Authenticator a("admin", "pw", view(rng.bytes(32)));
  Curve25519 c;
  Bytes offCurve(33, 0), small(33, 0), salt = rng.bytes(16);
  offCurve[31] = 2;  // u = 2: on the twist
  small[31] = 1;     // u = 1: order 4
  for (const Bytes& p : {offCurve, small}) {
    EXPECT_TRUE(a.answer(view(p)).empty());
    Bytes s = p;
    // With the salt appended the same point reaches the salted variant, which must refuse it as
    // well.
    s.insert(s.end(), salt.begin(), salt.end());
    EXPECT_TRUE(a.answer(view(s)).empty());
  }
}

TEST(Authenticator, PlainVariantAgreesWithAServerThatKnowsThePassword) {
  TestRng rng(4);
  for (int i = 0; i < 10; ++i) {
    Bytes rnd = rng.bytes(32);
    PlainServer server(rng);
    std::string user = i % 2 ? "admin+ct80x25" : "operator";
    Authenticator a(user.c_str(), "s3cret", view(rnd));
    blob answer = a.answer(server.B);
    blob nt, master;
    Bytes proof;
    server.expect(a.keyPoint(), user, "s3cret", nt, proof, master);
    EXPECT_EQ(toHex(answer), toHex(nt));
    EXPECT_EQ(toHex(a.masterKey()), toHex(master));
    EXPECT_TRUE(a.checkResponse(view(proof)));
    proof[0] ^= 0xff;  // the first byte is not examined
    EXPECT_TRUE(a.checkResponse(view(proof)));
    // exact is the proof without its leading byte. It must fail like the other two, since a plain
    // reply has one valid length.
    Bytes shorter(proof.begin(), proof.end() - 1), longer = proof, exact(proof.begin() + 1, proof.end());
    longer.push_back('0');
    EXPECT_FALSE(a.checkResponse(view(shorter)));
    EXPECT_FALSE(a.checkResponse(view(longer)));
    EXPECT_FALSE(a.checkResponse(view(exact)));
    Bytes bad = proof;
    bad.back() ^= 1;
    EXPECT_FALSE(a.checkResponse(view(bad)));
    // A server with another password expects another answer and sends another proof.
    server.expect(a.keyPoint(), user, "wrong", nt, proof, master);
    EXPECT_NE(toHex(answer), toHex(nt));
    EXPECT_FALSE(a.checkResponse(view(proof)));
  }
}

// The server side of the salted variant: verifier V = x G, B = b G + H, S = b (A + h V).
struct SaltedServer {
  Curve25519 c;
  BigInt b;
  Bytes salt;
  blob challenge;
  blob v;
  SaltedServer(TestRng& rng, const std::string& user, const std::string& pass) {
    salt = rng.bytes(16);
    Bytes rb = rng.bytes(32);
    b = BigInt::fromBytes(view(rb));
    blob x = saltedPasswordHash(loginName(strview(user.c_str())), strview(pass.c_str()), view(salt));
    v = keyPointBytes(x);
    CurvePoint B = c.multiply(b, c.basePoint());
    // H is made from the first 32 bytes of V, its u-coordinate, without the 33rd byte. A client
    // that knows the password can compute H and subtract it from B to get b G.
    c.addPoint(B, hashToPoint(blobview(v.data(), 32)));
    challenge = c.encodePoint(B);
    appendBytes(challenge, view(salt));
  }
  // The client reaches the same S from its side: with A = a G and V = x G, b (A + h V) equals (a +
  // h x) (B - H).
  void expect(const blob& clientPoint, Bytes& m1, Bytes& proof, Bytes& master) {
    SHA256 sha;
    // h covers the 32 u bytes of both points, the client's first; the order is part of the result.
    sha.update(clientPoint.data(), 32);
    sha.update(challenge.data(), 32);
    blob h = sha.finalBlob();
    CurvePoint t = c.multiply(BigInt::fromBytes(h), c.decodePoint(v));
    c.addPoint(t, c.decodePoint(clientPoint));
    blob z = c.uBytes(c.multiply(b, t));
    master = toBytes(sha256Of(z));
    // m1 hashes h and z, the proof hashes h, m1 and z. One object makes all these digests, so it
    // relies on finalBlob() leaving it ready for a new message.
    sha.update(h);
    sha.update(z);
    m1 = toBytes(sha.finalBlob());
    sha.update(h);
    sha.update(view(m1));
    sha.update(z);
    proof = toBytes(sha.finalBlob());
  }
};

TEST(Authenticator, SaltedVariantAgreesWithAServerThatHoldsTheVerifier) {
  TestRng rng(5);
  for (int i = 0; i < 6; ++i) {
    std::string user = i % 2 ? "admin+c" : "admin";
    SaltedServer server(rng, user, "pa55");
    Authenticator a(user.c_str(), "pa55", view(rng.bytes(32)));
    blob answer = a.answer(server.challenge);
    Bytes m1, proof, master;
    server.expect(a.keyPoint(), m1, proof, master);
    EXPECT_EQ(toHex(answer), toHex(m1));
    EXPECT_EQ(toHex(a.masterKey()), toHex(master));
    EXPECT_TRUE(a.checkResponse(view(proof)));
    Bytes longer = proof;
    longer.push_back(0);
    EXPECT_FALSE(a.checkResponse(view(longer)));
    Bytes bad = proof;
    // The salted reply has no leading byte to pass over, so a change in byte 0 must be noticed,
    // unlike in the plain variant.
    bad[0] ^= 1;
    EXPECT_FALSE(a.checkResponse(view(bad)));
  }
  // A wrong password gives another answer.
  SaltedServer server(rng, "admin", "right");
  Authenticator a("admin", "wrong", view(rng.bytes(32)));
  blob answer = a.answer(server.challenge);
  Bytes m1, proof, master;
  server.expect(a.keyPoint(), m1, proof, master);
  EXPECT_NE(toHex(answer), toHex(m1));
  EXPECT_FALSE(a.checkResponse(view(proof)));
}

TEST(Authenticator, SaltedLoginIsRefusedWhenTheSharedPointWouldBeInfinity) {
  // A server that sends B = H makes P = B - H the point at infinity; the master key would be
  // SHA-256 of nothing. The client answers nothing.
  TestRng rng(6);
  Bytes salt = rng.bytes(16);
  // x and v are worked out for the password the client uses, because only then is the H it
  // subtracts equal to the B sent here.
  blob x = saltedPasswordHash("admin", "pw", view(salt));
  blob v = keyPointBytes(x);
  Curve25519 c;
  blob challenge = c.encodePoint(hashToPoint(blobview(v.data(), 32)));
  appendBytes(challenge, view(salt));
  Authenticator a("admin", "pw", view(rng.bytes(32)));
  EXPECT_TRUE(a.answer(challenge).empty());
  EXPECT_TRUE(a.masterKey().empty());
  EXPECT_FALSE(a.checkResponse(sha256Of(blobview())));
}
}  // namespace
