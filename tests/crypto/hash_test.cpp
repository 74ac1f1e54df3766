// SHA-1 and SHA-256 against FIPS 180-4 and the NIST CAVP files on both paths; MD4 against
// RFC 1320.
#include "paths.h"
#include "ucrypto/hash.h"
#include "vectors.h"
#include <memory>

namespace {
// The caller owns the result. A name that is neither SHA1 nor SHA256 gives MD4, so a misspelled
// one shows up as a wrong digest, not as an error here.
Hash* makeHash(const std::string& name) {
  if (name == "SHA1") return new SHA1;
  if (name == "SHA256") return new SHA256;
  return new MD4;
}

// One update and one final, returned as hex to compare with the vector text. final leaves h ready
// for another message.
std::string digest(Hash& h, const Bytes& msg) {
  h.update(msg.data(), msg.size());
  Bytes out(h.digestSize());
  h.final(out.data());
  return toHex(out);
}

class ShaTest : public PathTest<cpuHasShaNi> {};
PATH_TEST_SUITE(ShaTest);

TEST_P(ShaTest, Fips180Examples) {
  for (const VectorRecord& r : readVectors("published/fips-180-4.txt")) {
    std::unique_ptr<Hash> h(makeHash(r.section));
    Bytes unit = r.bytes("MSG"), msg;
    // A record without REPEAT stands for a single copy of its MSG; otherwise the unit is appended
    // that many times and hashed in one update.
    long repeat = r.has("REPEAT") ? r.number("REPEAT") : 1;
    for (long i = 0; i < repeat; ++i) msg.insert(msg.end(), unit.begin(), unit.end());
    EXPECT_EQ(digest(*h, msg), r.text("MD")) << r.section << " " << r.text("MSG");
  }
}

void runShortLong(const std::string& file, const std::string& alg) {
  int count = 0;
  for (const VectorRecord& r : readVectors("sha/" + file)) {
    if (!r.has("Len")) continue;
    Bytes msg = r.bytes("Msg");
    // Len counts bits, so 24 means 3 bytes. The cut matters for Len 0, where the CAVP files still
    // write one placeholder byte in Msg that must not be hashed.
    msg.resize(r.number("Len") / 8);
    std::unique_ptr<Hash> h(makeHash(alg));
    EXPECT_EQ(digest(*h, msg), r.text("MD")) << file << " Len " << r.text("Len");
    ++count;
  }
  // Without this floor, a file that yields no usable records would pass with nothing compared.
  EXPECT_GT(count, 60) << file;
}

TEST_P(ShaTest, CavpShortAndLongMessages) {
  runShortLong("SHA1ShortMsg.rsp", "SHA1");
  runShortLong("SHA1LongMsg.rsp", "SHA1");
  runShortLong("SHA256ShortMsg.rsp", "SHA256");
  runShortLong("SHA256LongMsg.rsp", "SHA256");
}

// The CAVP Monte Carlo test: 100 checkpoints of 1000 chained hashes each.
void runMonte(const std::string& file, const std::string& alg) {
  // Record 0 holds the seed; the records after it hold the expected checkpoints, which is why j
  // starts at 1.
  auto recs = readVectors("sha/" + file);
  Bytes seed = recs.at(0).bytes("Seed");
  std::unique_ptr<Hash> h(makeHash(alg));  // one object for every hash: no explicit reset
  int checked = 0;
  for (size_t j = 1; j < recs.size(); ++j) {
    Bytes md[3] = {seed, seed, seed};
    // Runs 1000 times, hashing the last three digests joined: 60 bytes for SHA-1 and 96 for
    // SHA-256. The window then slides by one, so a single wrong digest spoils all that follow.
    for (int i = 3; i < 1003; ++i) {
      Bytes m;
      for (auto& x : md) m.insert(m.end(), x.begin(), x.end());
      Bytes out(h->digestSize());
      h->update(m.data(), m.size());
      h->final(out.data());
      md[0] = md[1];
      md[1] = md[2];
      md[2] = out;
    }
    seed = md[2];
    // The computed digest seeds the next checkpoint, so going on after a mismatch would only
    // repeat the failure. The assert leaves this helper alone; the caller still runs the next
    // file.
    ASSERT_EQ(toHex(seed), recs[j].text("MD")) << file << " COUNT " << recs[j].text("COUNT");
    ++checked;
  }
  EXPECT_EQ(checked, 100);
}

TEST_P(ShaTest, CavpMonteCarlo) {
  runMonte("SHA1Monte.rsp", "SHA1");
  runMonte("SHA256Monte.rsp", "SHA256");
}

TEST_P(ShaTest, ChunkedUpdatesMatchOneCall) {
  TestRng rng(3);
  Bytes msg = rng.bytes(1000);
  for (const char* alg : {"SHA1", "SHA256", "MD4"}) {
    // parts lives through all 20 rounds, so state left over from one round would break the digest
    // of the next.
    std::unique_ptr<Hash> whole(makeHash(alg)), parts(makeHash(alg));
    std::string want = digest(*whole, msg);
    for (int round = 0; round < 20; ++round) {
      size_t pos = 0;
      while (pos < msg.size()) {
        // Zero is a possible draw, so empty updates are covered too, and pieces over 64 bytes mix
        // buffered data with whole blocks. The clamp below makes the last piece end exactly at the
        // message end.
        size_t n = rng.below(150);
        if (n > msg.size() - pos) n = msg.size() - pos;
        parts->update(msg.data() + pos, n);
        pos += n;
      }
      Bytes out(parts->digestSize());
      parts->final(out.data());
      EXPECT_EQ(toHex(out), want) << alg;
    }
  }
}

TEST(Hash, Md4Rfc1320) {
  for (const VectorRecord& r : readVectors("published/rfc-1320-md4.txt")) {
    MD4 h;
    EXPECT_EQ(digest(h, r.bytes("MSG")), r.text("MD")) << r.text("MSG");
  }
}

TEST(Hash, InterfaceValuesAndHelpers) {
  MD4 m;
  SHA1 s1;
  SHA256 s2;
  EXPECT_EQ(m.digestSize(), 16u);
  EXPECT_EQ(s1.digestSize(), 20u);
  EXPECT_EQ(s2.digestSize(), 32u);
  for (Hash* h : {(Hash*)&m, (Hash*)&s1, (Hash*)&s2}) {
    EXPECT_EQ(h->blockSize(), 64u);
    EXPECT_EQ(h->lengthFieldSize(), 8u);
  }
  s1.updateString(string("abc"));
  EXPECT_EQ(toHex(s1.finalString()), "a9993e364706816aba3e25717850c26c9cd0d89d");
  blob abc;
  for (char c : std::string("abc")) abc.push_back((uint8_t)c);
  s2.updateBytes(abc);
  EXPECT_EQ(toHex(s2.finalBlob()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A final with nothing given is the empty message's digest.
  EXPECT_EQ(toHex(s1.finalBlob()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(toHex(sha1Of(strview("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(toHex(md4Of(strview("abc"))), "a448017aaf21d8525fc10ae87aa6729d");
  EXPECT_STREQ(hashName(3), "MD5");
  EXPECT_STREQ(hashName(4), "SHA1");
  EXPECT_STREQ(hashName(5), "SHA256");
  EXPECT_STREQ(hashName(6), "SHA384");
  EXPECT_STREQ(hashName(7), "SHA512");
  EXPECT_STREQ(hashName(0), "unknown");
  EXPECT_STREQ(hashName(8), "unknown");
}

TEST(Hash, PortableAndHardwarePathsAgreeOnRandomInputs) {
  if (!cpuHasShaNi()) GTEST_SKIP() << "no SHA extensions";
  TestRng rng(9);
  for (int i = 0; i < 200; ++i) {
    Bytes msg = rng.bytes(rng.below(600));
    // p1 and p2 are constructed under the portable setting and h1 and h2 after the switch, but all
    // four digests run under AUTO. The test therefore compares two paths only as long as a hash
    // object picks its path at construction.
    setCryptoPath(CRYPTO_PATH_PORTABLE);
    SHA1 p1;
    SHA256 p2;
    setCryptoPath(CRYPTO_PATH_AUTO);
    SHA1 h1;
    SHA256 h2;
    EXPECT_EQ(digest(p1, msg), digest(h1, msg));
    EXPECT_EQ(digest(p2, msg), digest(h2, msg));
  }
}
}  // namespace
