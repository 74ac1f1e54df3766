// AES (both paths), CBC, CFB-128, DES and the record cipher against OpenSSL on random inputs.
#include "openssl_ref.h"
#include "paths.h"
#include "ucrypto/aes.h"
#include "ucrypto/cbc.h"
#include "ucrypto/des.h"
#include "vectors.h"
#include <memory>

namespace {
// Each cipher here runs on the same random key, IV and data as OpenSSL, and the outputs must match
// byte for byte before the data is decrypted again. makeAes() picks the class by key length and
// treats every length other than 16 and 24 as AES-256, so callers must then pass 32 bytes. The
// record tests also swap roles, one side sealing and the other opening, and then damage or shorten
// records to check the failure result.
AES* makeAes(const Bytes& key) {
  if (key.size() == 16) return new AES128(key.data());
  if (key.size() == 24) return new AES192(key.data());
  return new AES256(key.data());
}

class AesOpenssl : public PathTest<cpuHasAesNi> {};
PATH_TEST_SUITE(AesOpenssl);

TEST_P(AesOpenssl, EcbCbcCfbOnRandomInputs) {
  TestRng rng(100);
  for (int i = 0; i < 300; ++i) {
    // The key length is 16, 24 or 32 bytes, so all three branches of makeAes() are reached.
    Bytes key = rng.bytes(16 + 8 * rng.below(3)), iv = rng.bytes(16);
    size_t blocks = 1 + rng.below(40);
    Bytes msg = rng.bytes(16 * blocks), out(msg.size()), back(msg.size());
    std::unique_ptr<AES> aes(makeAes(key));
    // Calling the block function on each block with no chaining is ECB, so the reference runs in
    // that mode with an empty IV.
    for (size_t b = 0; b < blocks; ++b) aes->encryptBlock(msg.data() + 16 * b, out.data() + 16 * b);
    ASSERT_EQ(out, ref::aes("ecb", key, Bytes(), msg, true));
    for (size_t b = 0; b < blocks; ++b) aes->decryptBlock(out.data() + 16 * b, back.data() + 16 * b);
    ASSERT_EQ(back, msg);

    CbcCipher cbc(makeAes(key));
    cbc.setIV(iv.data(), 16);
    cbc.encrypt(msg.data(), (uint32_t)msg.size(), out.data());
    ASSERT_EQ(out, ref::aes("cbc", key, iv, msg, true));
    // A second object with the same IV decrypts, so no chaining state is left over from the
    // encryption.
    CbcCipher cbcd(makeAes(key));
    cbcd.setIV(iv.data(), 16);
    cbcd.decrypt(out.data(), (uint32_t)out.size(), back.data());
    ASSERT_EQ(back, msg);

    // CFB takes any length, including 0 and partial blocks, and the output is as long as the
    // input.
    Bytes odd = rng.bytes(rng.below(200)), oc(odd.size()), ob(odd.size());
    CfbCipher cfb(makeAes(key)), cfbd(makeAes(key));
    cfb.setIV(iv.data(), 16);
    cfb.encrypt(odd.data(), (uint32_t)odd.size(), oc.data());
    ASSERT_EQ(oc, ref::aes("cfb", key, iv, odd, true));
    cfbd.setIV(iv.data(), 16);
    cfbd.decrypt(oc.data(), (uint32_t)oc.size(), ob.data());
    ASSERT_EQ(ob, odd);
  }
}

TEST(DesOpenssl, RandomKeysAndBlocks) {
  TestRng rng(101);
  for (int i = 0; i < 2000; ++i) {
    Bytes key = rng.bytes(8), pt = rng.bytes(8), out(8), back(8);
    DES des;
    des.setKey(key.data());
    des.encryptBlock(pt.data(), out.data());
    ASSERT_EQ(out, ref::desEcb(key, pt, true)) << toHex(key);
    des.decryptBlock(out.data(), back.data());
    ASSERT_EQ(back, pt);
  }
}

class RecordOpenssl : public PathTest<cpuHasAesNi> {};
PATH_TEST_SUITE(RecordOpenssl);

TEST_P(RecordOpenssl, RecordsTravelBothWays) {
  TestRng rng(102);
  for (int i = 0; i < 300; ++i) {
    Bytes key = rng.bytes(36), iv = rng.bytes(16);
    // The first 100 rounds walk through the lengths 0 to 99, which covers every remainder modulo
    // 16 several times. Later rounds use random lengths below 20000.
    uint32_t n = i < 100 ? (uint32_t)i : rng.below(20000);
    Bytes flat = rng.bytes(n);
    std::unique_ptr<RecordCipher> rc(makeRecordCipher(view(key)));
    // OpenSSL's record opens in the client.
    Bytes ct = ref::recordSeal(key, iv, flat), out(ct.size());
    ASSERT_EQ(rc->outputLength(n), ct.size());
    rc->setIV(iv.data(), 16);
    // decrypt() returns the plaintext length. The buffer has the size of the whole record, so only
    // its first n bytes are compared.
    ASSERT_EQ(rc->decrypt(ct.data(), (uint32_t)ct.size(), out.data()), (int)n);
    ASSERT_TRUE(std::equal(flat.begin(), flat.end(), out.begin()));
    // The client's record opens in OpenSSL, and is the same bytes.
    Bytes mine(rc->outputLength(n)), back;
    // The same object has just processed a record, so the IV must be set again before it encrypts.
    rc->setIV(iv.data(), 16);
    rc->encrypt(flat.data(), n, mine.data());
    ASSERT_EQ(mine, ct);
    ASSERT_EQ(ref::recordOpen(key, iv, mine, back), (int)n);
    ASSERT_EQ(back, flat);
  }
}

TEST_P(RecordOpenssl, DamagedOpensslRecordsFailWithNothingLeft) {
  TestRng rng(103);
  for (int i = 0; i < 200; ++i) {
    Bytes key = rng.bytes(36), iv = rng.bytes(16), flat = rng.bytes(rng.below(100));
    Bytes ct = ref::recordSeal(key, iv, flat);
    Bytes bad = ct;
    // The index counts bits over the whole record: bit 19 is bit 3 of byte 2.
    size_t bit = rng.below((uint32_t)ct.size() * 8);
    bad[bit / 8] ^= (uint8_t)(1 << (bit % 8));
    std::unique_ptr<RecordCipher> rc(makeRecordCipher(view(key)));
    // The 0xaa fill makes untouched bytes visible: after a failure the whole buffer must be zero,
    // not just free of plaintext.
    Bytes out(bad.size(), 0xaa);
    rc->setIV(iv.data(), 16);
    ASSERT_EQ(rc->decrypt(bad.data(), (uint32_t)bad.size(), out.data()), -1);
    ASSERT_EQ(out, Bytes(out.size(), 0));
    // Cut to a length that is no multiple of 16, or below 20.
    uint32_t cut = 1 + rng.below((uint32_t)ct.size() - 1);
    // A cut of 32 becomes 31, while 16 may stay because it is below 20.
    if (cut % 16 == 0 && cut >= 20) --cut;
    rc->setIV(iv.data(), 16);
    ASSERT_EQ(rc->decrypt(ct.data(), cut, out.data()), -1) << cut;
  }
}
}  // namespace
