// MD4, SHA-1, SHA-256 (both paths), HMAC and HKDF against OpenSSL on random inputs.
#include "openssl_ref.h"
#include "paths.h"
#include "ucrypto/hmac.h"
#include "vectors.h"

namespace {
class HashOpenssl : public PathTest<cpuHasShaNi> {};
PATH_TEST_SUITE(HashOpenssl);

// Sizes the buffer from digestSize, so one helper serves all three hashes. It never resets h: the
// next call relies on final having started a new message.
Bytes run(Hash& h, const Bytes& msg) {
  h.update(msg.data(), msg.size());
  Bytes out(h.digestSize());
  h.final(out.data());
  return out;
}

TEST_P(HashOpenssl, DigestsOfRandomMessages) {
  TestRng rng(200);
  SHA1 s1;  // reused: each final starts the next message
  SHA256 s2;
  MD4 m4;
  for (int i = 0; i < 500; ++i) {
    // Rounds 0 to 199 use the round number as the length, so each length around the 64-byte block
    // edges (55, 56, 63, 64) is hit once; later rounds draw longer random ones.
    Bytes msg = rng.bytes(i < 200 ? i : rng.below(5000));
    ASSERT_EQ(run(s1, msg), ref::sha1(msg)) << msg.size();
    ASSERT_EQ(run(s2, msg), ref::sha256(msg)) << msg.size();
    ASSERT_EQ(run(m4, msg), ref::md4(msg)) << msg.size();
  }
}

TEST_P(HashOpenssl, HmacOfRandomKeysAndMessages) {
  TestRng rng(201);
  for (int i = 0; i < 300; ++i) {
    // The range reaches past 64 bytes, where HMAC hashes the key first instead of padding it.
    Bytes key = rng.bytes(rng.below(150)), msg = rng.bytes(rng.below(300));
    HmacSha1 m1(view(key));
    m1.update(msg.data(), msg.size());
    ASSERT_EQ(toBytes(m1.finalBlob()), ref::hmac(false, key, msg)) << key.size();
    SHA256 sha;
    HMAC m2(&sha, view(key));
    m2.update(msg.data(), msg.size());
    ASSERT_EQ(toBytes(m2.finalBlob()), ref::hmac(true, key, msg)) << key.size();
  }
}

TEST_P(HashOpenssl, HkdfOfRandomInputs) {
  TestRng rng(202);
  for (int i = 0; i < 200; ++i) {
    Bytes salt = rng.bytes(rng.below(80)), info = rng.bytes(rng.below(80)), ikm = rng.bytes(1 + rng.below(80));
    // Lengths run over several digests, so the expand step has to chain blocks and cut the last
    // one.
    size_t len = 1 + rng.below(300);
    SHA1 s1;
    SHA256 s2;
    ASSERT_EQ(toBytes(hkdf(s1, view(salt), view(info), view(ikm), (uint32_t)len)), ref::hkdf(false, salt, info, ikm, len));
    ASSERT_EQ(toBytes(hkdf(s2, view(salt), view(info), view(ikm), (uint32_t)len)), ref::hkdf(true, salt, info, ikm, len));
  }
}
}  // namespace
