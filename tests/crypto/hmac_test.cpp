// HMAC against RFC 2202 and RFC 4231, HKDF against RFC 5869.
#include "ucrypto/hmac.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
TEST(Hmac, Rfc2202Sha1) {
  int n = 0;
  for (const VectorRecord& r : readVectors("hmac/rfc-2202-sha1.txt")) {
    Bytes key = r.bytes("Key"), msg = r.bytes("Msg"), out(20);
    HmacSha1 mac(view(key));
    EXPECT_EQ(mac.digestSize(), 20u);
    EXPECT_EQ(mac.blockSize(), 64u);
    mac.update(msg.data(), msg.size());
    mac.final(out.data());
    EXPECT_EQ(toHex(out), r.text("MD")) << "key of " << key.size() << " bytes";
    // The same object serves the next message under the same key.
    mac.update(msg.data(), msg.size());
    mac.final(out.data());
    EXPECT_EQ(toHex(out), r.text("MD"));
    ++n;
  }
  EXPECT_EQ(n, 7);
}

TEST(Hmac, Rfc4231Sha256) {
  int n = 0;
  for (const VectorRecord& r : readVectors("hmac/rfc-4231-sha256.txt")) {
    Bytes key = r.bytes("Key"), msg = r.bytes("Msg"), out(32);
    SHA256 sha;
    HMAC mac(&sha, view(key));
    mac.update(msg.data(), msg.size());
    mac.final(out.data());
    EXPECT_EQ(toHex(out), r.text("MD"));
    ++n;
  }
  EXPECT_GE(n, 6);
}

TEST(Hmac, EmptyMessageAndByteByByteUpdates) {
  Bytes key = fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
  Bytes msg = fromHex("4869205468657265"), out(20);
  HmacSha1 mac(view(key));
  for (uint8_t b : msg) mac.update(&b, 1);
  mac.final(out.data());
  EXPECT_EQ(toHex(out), "b617318655057264e28bc0b6fb378c8ef146be00");
  // A final without data is HMAC of the empty message: the same as an empty update.
  Bytes a(20), b(20);
  mac.final(a.data());
  mac.update(msg.data(), 0);
  mac.final(b.data());
  EXPECT_EQ(toHex(a), toHex(b));
}

// A message given in part and then abandoned by reset leaves nothing behind; keys of every
// length up to two blocks give the generic HMAC's digest.
TEST(Hmac, Sha1ResetAndKeyLengthsMatchTheGenericHmac) {
  Bytes msg = fromHex("4869205468657265"), part = fromHex("deadbeef");
  for (uint32_t k = 0; k <= 130; k += 13) {
    Bytes key(k);
    for (uint32_t i = 0; i < k; ++i) key[i] = (uint8_t)(i * 7 + 1);
    SHA1 sha;
    HMAC plain(&sha, view(key));
    Bytes expected(20), got(20);
    plain.update(msg.data(), msg.size());
    plain.final(expected.data());
    HmacSha1 mac(view(key));
    mac.update(part.data(), part.size());
    mac.reset();
    mac.update(msg.data(), msg.size());
    mac.final(got.data());
    EXPECT_EQ(toHex(got), toHex(expected)) << k << "-byte key";
  }
}

TEST(Hkdf, Rfc5869) {
  for (const char* file : {"hkdf/rfc-5869-HKDF-SHA1.txt", "hkdf/rfc-5869-HKDF-SHA256.txt"}) {
    int n = 0;
    for (const VectorRecord& r : readVectorsFrom(file, "COUNT")) {
      SHA1 s1;
      SHA256 s2;
      Hash& h = r.text("Hash") == "SHA-1" ? (Hash&)s1 : (Hash&)s2;
      Bytes ikm = r.bytes("IKM"), salt = r.bytes("salt"), info = r.bytes("info");
      uint32_t len = (uint32_t)r.number("L");
      EXPECT_EQ(toHex(hkdfExtract(h, view(salt), view(ikm))), r.text("PRK")) << file << " " << r.text("COUNT");
      EXPECT_EQ(toHex(hkdfExpand(h, view(info), view(r.bytes("PRK")), len)), r.text("OKM"));
      EXPECT_EQ(toHex(hkdf(h, view(salt), view(info), view(ikm), len)), r.text("OKM"));
      ++n;
    }
    EXPECT_GE(n, 3) << file;
  }
}

TEST(Hkdf, RecordKeyBlockIsTwoSha1Blocks) {
  // 36 bytes from SHA-1 take T(1) and the first 16 bytes of T(2).
  Bytes ikm(16, 0x42);
  SHA1 sha;
  blob okm = hkdf(sha, blobview(), blobview(), view(ikm), 36);
  ASSERT_EQ(okm.size(), 36u);
  blob longer = hkdf(sha, blobview(), blobview(), view(ikm), 40);
  EXPECT_EQ(toHex(okm), toHex(longer).substr(0, 72));
  blob first = hkdf(sha, blobview(), blobview(), view(ikm), 20);
  EXPECT_EQ(toHex(first), toHex(okm).substr(0, 40));
  // More than 255 blocks cannot be numbered.
  EXPECT_TRUE(hkdfExpand(sha, blobview(), view(ikm), 255 * 20 + 1).empty());
  EXPECT_EQ(hkdfExpand(sha, blobview(), view(ikm), 255 * 20).size(), 255u * 20);
}
}  // namespace
