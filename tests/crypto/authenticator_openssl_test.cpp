// Both login variants byte for byte against the same computation written on OpenSSL.
#include "openssl_ref.h"
#include "ucrypto/authenticator.h"
#include "ucrypto/ec.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// Runs the Authenticator beside a reference login on the same inputs and compares answer, master
// key and proof. All random bytes come from fixed seeds, so a failing round can be repeated. The
// plain variant is given the peer's point alone, the salted one the point followed by 16 bytes of
// salt. answer() has to come first, since masterKey() and checkResponse() depend on what it worked
// out.
const char* USERS[] = {"admin", "admin+ct", "operator+", "n\xc3\xa4me"};
const char* PASSWORDS[] = {"", "secret", "p\xc3\xa4ss w0rd", "0123456789012345678901234567890123456789"};

TEST(AuthenticatorOpenssl, PlainVariant) {
  TestRng rng(500);
  for (int i = 0; i < 60; ++i) {
    // The two indexes walk through all 16 pairs in 16 rounds: i = 5 takes the second user with the
    // second password.
    std::string user = USERS[i % 4], pass = PASSWORDS[(i / 4) % 4];
    Bytes rnd = rng.bytes(32), peer = ref::keyPoint(rng.bytes(32));
    Authenticator a(user.c_str(), pass.c_str(), view(rnd));
    ASSERT_EQ(toHex(a.keyPoint()), toHex(ref::keyPoint(rnd)));
    blob answer = a.answer(view(peer));
    ref::Login want = ref::plainLogin(user, pass, rnd, peer);
    ASSERT_EQ(toHex(answer), toHex(want.answer));
    ASSERT_EQ(toHex(a.masterKey()), toHex(want.master));
    // A plain reply has one byte ahead of the proof; the salted reply is the proof alone.
    Bytes reply = {0x42};
    reply.insert(reply.end(), want.proof.begin(), want.proof.end());
    EXPECT_TRUE(a.checkResponse(view(reply)));
  }
}

TEST(AuthenticatorOpenssl, SaltedVariant) {
  TestRng rng(501);
  for (int i = 0; i < 40; ++i) {
    std::string user = USERS[i % 4], pass = PASSWORDS[(i / 4) % 4];
    Bytes rnd = rng.bytes(32), peer = ref::keyPoint(rng.bytes(32)), salt = rng.bytes(16);
    Bytes challenge = peer;
    challenge.insert(challenge.end(), salt.begin(), salt.end());
    Authenticator a(user.c_str(), pass.c_str(), view(rnd));
    blob answer = a.answer(view(challenge));
    ref::Login want = ref::saltedLogin(user, pass, rnd, peer, salt);
    ASSERT_EQ(toHex(answer), toHex(want.answer));
    ASSERT_EQ(toHex(a.masterKey()), toHex(want.master));
    EXPECT_TRUE(a.checkResponse(view(want.proof)));
  }
}

// Seeds whose shared u-coordinate has a zero top byte (found by a search over seeds): the
// plain master key is then 31 bytes or fewer, and the salted one hashes a short Z; every
// derivation takes those bytes as they are.
struct Inputs {
  Bytes rnd, peer, salt;
  explicit Inputs(uint64_t seed) {
    TestRng rng(seed);
    // The order of the draws must stay rnd, peer, salt. The listed seeds were found with it, and
    // another order would give other shared secrets.
    rnd = rng.bytes(32);
    peer = ref::keyPoint(rng.bytes(32));
    salt = rng.bytes(16);
  }
};
const uint64_t PLAIN_SHORT_SEEDS[] = {28, 157, 437};
const uint64_t SALTED_SHORT_SEEDS[] = {270, 358};

TEST(AuthenticatorOpenssl, ShortSharedSecrets) {
  for (uint64_t seed : PLAIN_SHORT_SEEDS) {
    Inputs in(seed);
    ref::Login want = ref::plainLogin("admin", "pw", in.rnd, in.peer);
    // Confirms that the seed still gives the short case. If the generator changed, the test would
    // otherwise go on with full-length secrets unnoticed.
    ASSERT_LT(want.shared.size(), 32u) << seed;
    Authenticator a("admin", "pw", view(in.rnd));
    ASSERT_EQ(toHex(a.answer(view(in.peer))), toHex(want.answer));
    ASSERT_EQ(toHex(a.masterKey()), toHex(want.master));
    // The plain master key is the shared bytes themselves, so it must be as short as they are,
    // with no padding to 32.
    EXPECT_EQ(a.masterKey().length(), want.shared.size());
  }
  for (uint64_t seed : SALTED_SHORT_SEEDS) {
    Inputs in(seed);
    Bytes challenge = in.peer;
    challenge.insert(challenge.end(), in.salt.begin(), in.salt.end());
    ref::Login want = ref::saltedLogin("admin", "pw", in.rnd, in.peer, in.salt);
    ASSERT_LT(want.shared.size(), 32u) << seed;
    Authenticator a("admin", "pw", view(in.rnd));
    ASSERT_EQ(toHex(a.answer(view(challenge))), toHex(want.answer));
    ASSERT_EQ(toHex(a.masterKey()), toHex(want.master));
  }
}

TEST(AuthenticatorOpenssl, RefusalsAgree) {
  TestRng rng(503);
  Bytes rnd = rng.bytes(32);
  Authenticator a("admin", "pw", view(rnd));
  Bytes offCurve(33, 0);
  // Byte 31 is the last of the 32 big-endian u bytes, so this is u = 2, which no point on the
  // curve has. Both sides show the refusal as an empty answer.
  offCurve[31] = 2;
  EXPECT_TRUE(a.answer(view(offCurve)).empty());
  EXPECT_TRUE(ref::plainLogin("admin", "pw", rnd, offCurve).answer.empty());
}
}  // namespace
