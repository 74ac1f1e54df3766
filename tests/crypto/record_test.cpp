// The record cipher: layout, round trips and every malformed record, on both AES paths.
#include "paths.h"
#include "ucrypto/aes.h"
#include "ucrypto/cbc.h"
#include "vectors.h"
#include <memory>

namespace {
class RecordTest : public PathTest<cpuHasAesNi> {
protected:
  Bytes keyBlock = TestRng(1).bytes(36);
  Bytes iv = TestRng(2).bytes(16);
  std::unique_ptr<RecordCipher> cipher() { return std::unique_ptr<RecordCipher>(makeRecordCipher(view(keyBlock))); }
  Bytes seal(const Bytes& msg) {
    auto c = cipher();
    Bytes out(c->outputLength((uint32_t)msg.size()));
    c->setIV(iv.data(), 16);
    EXPECT_EQ(c->encrypt(msg.data(), (uint32_t)msg.size(), out.data()), (int)out.size());
    return out;
  }
  int open(const Bytes& ct, Bytes& out) {
    auto c = cipher();
    out.assign(ct.size(), 0xcc);
    c->setIV(iv.data(), 16);
    return c->decrypt(ct.data(), (uint32_t)ct.size(), out.data());
  }
  // Plain CBC of chosen plaintext under the record key: records with any padding.
  Bytes cbcEncrypt(const Bytes& plain) {
    CbcCipher cbc(new AES128(keyBlock.data()));
    cbc.setIV(iv.data(), 16);
    Bytes out(plain.size());
    cbc.encrypt(plain.data(), (uint32_t)plain.size(), out.data());
    return out;
  }
  Bytes macOf(const Bytes& msg) {
    HmacSha1 mac(blobview(keyBlock.data() + 16, 20));
    mac.update(msg.data(), msg.size());
    return toBytes(mac.finalBlob());
  }
};
PATH_TEST_SUITE(RecordTest);

TEST_P(RecordTest, LengthsAndPadding) {
  auto c = cipher();
  EXPECT_EQ(c->blockLength(), 16u);
  EXPECT_EQ(c->outputLength(0), 32u);
  EXPECT_EQ(c->outputLength(12), 48u);
  EXPECT_EQ(c->outputLength(11), 32u);
  EXPECT_EQ(c->outputLength(100), 128u);
  // 0 bytes: the MAC and 12 padding bytes of value 11.
  Bytes ct = seal(Bytes()), plain(32);
  ASSERT_EQ(ct.size(), 32u);
  CbcCipher cbc(new AES128(keyBlock.data()));
  cbc.setIV(iv.data(), 16);
  cbc.decrypt(ct.data(), 32, plain.data());
  EXPECT_EQ(toHex(plain.data(), 20), toHex(macOf(Bytes())));
  EXPECT_EQ(toHex(plain.data() + 20, 12), std::string(24, '0').replace(0, 24, "0b0b0b0b0b0b0b0b0b0b0b0b"));
  // 12 bytes: 48 bytes with 16 padding bytes of value 15.
  Bytes msg12(12, 0x61), ct12 = seal(msg12), p12(48);
  ASSERT_EQ(ct12.size(), 48u);
  cbc.setIV(iv.data(), 16);
  cbc.decrypt(ct12.data(), 48, p12.data());
  EXPECT_EQ(toHex(p12.data() + 32, 16), "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f");
}

TEST_P(RecordTest, RoundTripsEveryLength) {
  TestRng rng(7);
  for (uint32_t n = 0; n < 200; ++n) {
    Bytes msg = rng.bytes(n), out;
    Bytes ct = seal(msg);
    EXPECT_EQ(ct.size() % 16, 0u);
    ASSERT_EQ(open(ct, out), (int)n);
    EXPECT_EQ(toHex(out.data(), n), toHex(msg));
  }
  Bytes big = rng.bytes(16384), out;
  ASSERT_EQ(open(seal(big), out), 16384);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), out.begin()));
}

TEST_P(RecordTest, EveryFlippedBitFails) {
  Bytes msg = TestRng(8).bytes(45), ct = seal(msg), out;
  for (size_t bit = 0; bit < ct.size() * 8; ++bit) {
    Bytes bad = ct;
    bad[bit / 8] ^= (uint8_t)(1 << (bit % 8));
    ASSERT_EQ(open(bad, out), -1) << "bit " << bit;
    EXPECT_EQ(out, Bytes(out.size(), 0)) << "decrypted bytes left behind";
  }
  // A different IV is a flipped first block.
  iv[0] ^= 1;
  EXPECT_EQ(open(ct, out), -1);
}

TEST_P(RecordTest, MalformedLengthsFail) {
  Bytes ct = seal(Bytes(40, 1)), out;
  for (size_t n : {0u, 16u, 31u, 15u, 17u, 47u}) {
    Bytes cut(ct.begin(), ct.begin() + (n < ct.size() ? n : ct.size()));
    auto c = cipher();
    out.assign(n + 1, 0xcc);
    c->setIV(iv.data(), 16);
    EXPECT_EQ(c->decrypt(cut.data(), (uint32_t)n, out.data()), -1) << n;
  }
}

TEST_P(RecordTest, PaddingIsJudgedAfterTheMac) {
  Bytes msg(10, 0x33), out;
  Bytes mac = macOf(msg);
  auto record = [&](const Bytes& tail) {
    Bytes plain = msg;
    plain.insert(plain.end(), mac.begin(), mac.end());
    plain.insert(plain.end(), tail.begin(), tail.end());
    return cbcEncrypt(plain);
  };
  // Correct: 2 bytes of value 1.
  EXPECT_EQ(open(record(Bytes(2, 1)), out), 10);
  // A padding byte other than the value.
  EXPECT_EQ(open(record(Bytes{0x05, 0x01}), out), -1);
  // Padding longer than the sender writes (up to 255) is accepted when it is consistent.
  Bytes longPad(18, 17);
  EXPECT_EQ(open(record(longPad), out), 10);
  // A last byte that claims more padding than fits: the MAC is compared first, then -1.
  Bytes tooMuch(2, 200);
  EXPECT_EQ(open(record(tooMuch), out), -1);
  // A good MAC with the wrong message length.
  Bytes plain = msg;
  plain.insert(plain.end(), mac.begin(), mac.end());
  plain.insert(plain.end(), 2, 0);
  EXPECT_EQ(open(cbcEncrypt(plain), out), -1);
}

TEST_P(RecordTest, ShortIvIsZeroFilled) {
  auto a = cipher(), b = cipher();
  Bytes iv4 = fromHex("01020304"), iv16 = fromHex("01020304000000000000000000000000"), msg(5, 9);
  Bytes o1(32), o2(32);
  a->setIV(iv16.data(), 16);
  a->encrypt(msg.data(), 5, o1.data());
  b->setIV(iv16.data(), 16);
  b->setIV(iv4.data(), 4);
  b->encrypt(msg.data(), 5, o2.data());
  EXPECT_EQ(toHex(o1), toHex(o2));
}

TEST(Record, KeyBlockMustBe36Bytes) {
  EXPECT_EQ(makeRecordCipher(view(Bytes(35))), nullptr);
  EXPECT_EQ(makeRecordCipher(view(Bytes(37))), nullptr);
  RecordCipher* c = makeRecordCipher(view(Bytes(36)));
  EXPECT_NE(c, nullptr);
  delete c;
}
}  // namespace
