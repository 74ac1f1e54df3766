// AES, CBC and CFB-128 against FIPS-197, SP 800-38A and the NIST CAVP response files, on
// both paths.
#include "paths.h"
#include "ucrypto/aes.h"
#include "ucrypto/cbc.h"
#include "vectors.h"
#include <memory>

namespace {
// Checks the AES block cipher and its CBC and CFB modes against published vectors, on the path
// that the test parameter names. makeAes() picks the class from the key length and returns a new
// object, which callers wrap or hand to a mode cipher. In the vector files a record's section says
// which operation it tests, and its fields give key, input and expected output. The later tests
// fix what vectors leave open: the register after a call, partial blocks, and bulk calls against
// single blocks.
AES* makeAes(const Bytes& key) {
  switch (key.size()) {
    case 16: return new AES128(key.data());
    case 24: return new AES192(key.data());
    case 32: return new AES256(key.data());
  }
  ADD_FAILURE() << "key of " << key.size() << " bytes";
  return new AES128(key.data());
}

class AesTest : public PathTest<cpuHasAesNi> {
protected:
  void SetUp() override {
    PathTest::SetUp();
    // A skip in the base SetUp() returns only from that function, so it has to be checked here
    // before going on.
    if (IsSkipped()) return;
    // The probe shows that the wanted path is really in use. Without it, a hardware run that fell
    // back to software would still pass the vectors.
    std::unique_ptr<AES> probe(new AES128(Bytes(16).data()));
    ASSERT_EQ(probe->usesHardware(), GetParam() == Path::Hardware);
  }
};
PATH_TEST_SUITE(AesTest);

TEST_P(AesTest, Fips197Examples) {
  for (const VectorRecord& r : readVectors("published/fips-197.txt")) {
    std::unique_ptr<AES> aes(makeAes(r.bytes("KEY")));
    if (r.section == "CIPHER") {
      Bytes pt = r.bytes("PLAINTEXT"), ct = r.bytes("CIPHERTEXT"), out(16);
      aes->encryptBlock(pt.data(), out.data());
      EXPECT_EQ(toHex(out), toHex(ct));
      aes->decryptBlock(ct.data(), out.data());
      EXPECT_EQ(toHex(out), toHex(pt));
      // Key bytes / 4 + 6 gives 10 rounds for 16 bytes, 12 for 24 and 14 for 32.
      EXPECT_EQ(aes->rounds(), r.bytes("KEY").size() / 4 + 6);
    } else {
      for (auto& f : r.fields) {
        // Schedule words are fields named W and a decimal index, so "W10" is compared with word 10
        // as a hex value. Other fields, such as KEY, are passed over.
        if (f.first[0] != 'W') continue;
        EXPECT_EQ(aes->keyScheduleWord((uint32_t)atoi(f.first.c_str() + 1)), strtoul(f.second.c_str(), nullptr, 16))
            << f.first;
      }
    }
  }
}

// ECB, CBC and CFB128 response files: [ENCRYPT] and [DECRYPT] records.
void runCavpFile(const std::string& name) {
  // The first three letters choose the mode, so "CFB128MMT256.rsp" runs as CFB. A name with
  // neither prefix is run as ECB.
  bool cbc = name.compare(0, 3, "CBC") == 0, cfb = name.compare(0, 3, "CFB") == 0;
  int count = 0;
  for (const VectorRecord& r : readVectors("aes/" + name)) {
    Bytes key = r.bytes("KEY"), pt = r.bytes("PLAINTEXT"), ct = r.bytes("CIPHERTEXT");
    bool enc = r.section == "ENCRYPT";
    const Bytes& in = enc ? pt : ct;
    const Bytes& want = enc ? ct : pt;
    Bytes out(in.size());
    if (!cbc && !cfb) {
      std::unique_ptr<AES> aes(makeAes(key));
      // ECB has no chaining, so the test feeds the blocks one by one: 48 bytes take three calls,
      // at offsets 0, 16 and 32.
      for (size_t i = 0; i < in.size(); i += 16) {
        if (enc)
          aes->encryptBlock(in.data() + i, out.data() + i);
        else
          aes->decryptBlock(in.data() + i, out.data() + i);
      }
    } else {
      // Each record gets a new cipher, so no register state passes from one record to the next.
      std::unique_ptr<ModeCipher> mode;
      if (cbc)
        mode.reset(new CbcCipher(makeAes(key)));
      else
        mode.reset(new CfbCipher(makeAes(key)));
      Bytes iv = r.bytes("IV");
      mode->setIV(iv.data(), (uint32_t)iv.size());
      int n = enc ? mode->encrypt(in.data(), (uint32_t)in.size(), out.data())
                  : mode->decrypt(in.data(), (uint32_t)in.size(), out.data());
      EXPECT_EQ(n, (int)in.size());
    }
    EXPECT_EQ(toHex(out), toHex(want)) << name << " " << r.section << " COUNT " << r.text("COUNT");
    ++count;
  }
  // A file that yielded no records would otherwise pass without having tested anything.
  EXPECT_GT(count, 0) << name;
}

TEST_P(AesTest, CavpResponseFiles) {
  for (const char* mode : {"ECB", "CBC", "CFB128"})
    for (const char* kind : {"GFSbox", "KeySbox", "VarKey", "VarTxt", "MMT"})
      for (const char* bits : {"128", "192", "256"}) runCavpFile(std::string(mode) + kind + bits + ".rsp");
}

TEST_P(AesTest, Sp800_38aCbcAndCfb) {
  auto recs = readVectors("published/sp800-38a.txt");
  // Record 0 holds the plaintext that the others share; the loop therefore starts at 1.
  Bytes pt = recs[0].bytes("PLAINTEXT");
  for (size_t i = 1; i < recs.size(); ++i) {
    const VectorRecord& r = recs[i];
    Bytes key = r.bytes("KEY"), iv = r.bytes("IV"), ct = r.bytes("CIPHERTEXT"), out(pt.size());
    auto make = [&]() -> ModeCipher* {
      if (r.section == "CBC") return new CbcCipher(makeAes(key));
      return new CfbCipher(makeAes(key));
    };
    // Each direction needs its own object, because the register moves on with every call.
    std::unique_ptr<ModeCipher> enc(make()), dec(make());
    enc->setIV(iv.data(), 16);
    // In two calls: the register carries the chain over.
    enc->encrypt(pt.data(), 32, out.data());
    enc->encrypt(pt.data() + 32, 32, out.data() + 32);
    EXPECT_EQ(toHex(out), toHex(ct)) << r.section;
    dec->setIV(iv.data(), 16);
    // Decryption takes in one call what was encrypted in two, so the split must not show in the
    // result.
    dec->decrypt(ct.data(), (uint32_t)ct.size(), out.data());
    EXPECT_EQ(toHex(out), toHex(pt)) << r.section;
  }
}

TEST_P(AesTest, CbcIgnoresATrailingPartialBlockAndKeepsTheLastCiphertextBlock) {
  // 20 bytes are one whole block and 4 left over. The 0xee fill makes any write past byte 15 of
  // the output visible.
  Bytes key(16, 7), iv(16, 1), in(20, 0x55), out(20, 0xee);
  CbcCipher cbc(new AES128(key.data()));
  EXPECT_EQ(cbc.blockLength(), 16u);
  EXPECT_EQ(cbc.outputLength(20), 16u);
  cbc.setIV(iv.data(), 16);
  EXPECT_EQ(cbc.encrypt(in.data(), 20, out.data()), 16);
  EXPECT_EQ(toHex(cbc.ivRegister(), 16), toHex(out.data(), 16));
  EXPECT_EQ(out[16], 0xee);  // nothing written past the whole blocks
  // A short IV replaces only its own bytes of the register.
  Bytes shortIv(4, 9);
  cbc.setIV(shortIv.data(), 4);
  EXPECT_EQ(toHex(cbc.ivRegister(), 16), "09090909" + toHex(out.data() + 4, 12));
}

TEST_P(AesTest, CfbPartialBlockDoesNotAdvanceTheRegister) {
  Bytes key(16, 3), iv(16, 4);
  TestRng rng(5);
  // 37 bytes are two whole blocks and a partial one of 5.
  Bytes msg = rng.bytes(37), ct(37), back(37);
  CfbCipher enc(new AES128(key.data())), dec(new AES128(key.data()));
  enc.setIV(iv.data(), 16);
  EXPECT_EQ(enc.encrypt(msg.data(), 37, ct.data()), 37);
  dec.setIV(iv.data(), 16);
  dec.decrypt(ct.data(), 37, back.data());
  EXPECT_EQ(toHex(back), toHex(msg));
  // The partial block's keystream comes from the register after the two whole blocks, so
  // encrypting 5 more bytes from there repeats it.
  Bytes five(5), ct2(5);
  enc.encrypt(msg.data() + 32, 5, ct2.data());
  EXPECT_EQ(toHex(ct2), toHex(ct.data() + 32, 5));
}

TEST_P(AesTest, BulkCbcMatchesBlockByBlock) {
  TestRng rng(11);
  // The counts lie below, at and just above multiples of 8, so code that takes several blocks at a
  // time also meets leftovers.
  for (size_t blocks : {1u, 7u, 8u, 9u, 17u, 64u}) {
    Bytes key = rng.bytes(16), iv = rng.bytes(16), msg = rng.bytes(16 * blocks), bulk(msg.size()), single(msg.size());
    AES128 aes(key.data());
    Bytes r1 = iv, r2 = iv;
    aes.cbcEncrypt(msg.data(), bulk.data(), blocks, r1.data());
    // The qualified name calls BlockCipher's own version without virtual dispatch, which serves as
    // the reference for whatever AES128 does in bulk.
    aes.BlockCipher::cbcEncrypt(msg.data(), single.data(), blocks, r2.data());
    EXPECT_EQ(toHex(bulk), toHex(single));
    // The registers must agree too, or a chain continued in a later call would go wrong although
    // this output was right.
    EXPECT_EQ(toHex(r1), toHex(r2));
    Bytes d1(msg.size()), d2(msg.size());
    r1 = iv;
    r2 = iv;
    aes.cbcDecrypt(bulk.data(), d1.data(), blocks, r1.data());
    aes.BlockCipher::cbcDecrypt(bulk.data(), d2.data(), blocks, r2.data());
    EXPECT_EQ(toHex(d1), toHex(msg));
    EXPECT_EQ(toHex(d2), toHex(msg));
    EXPECT_EQ(toHex(r1), toHex(r2));
    // In place.
    r1 = iv;
    // Each plaintext block needs the ciphertext block before it, which in-place output overwrites,
    // so the cipher must save it first.
    aes.cbcDecrypt(bulk.data(), bulk.data(), blocks, r1.data());
    EXPECT_EQ(toHex(bulk), toHex(msg));
  }
}

#if ZELK_NATIVE
TEST(CfbDeathTest, InnerBlockOtherThan16BytesStopsTheProcess) {
  struct Block8 : BlockCipher {
    uint32_t blockLength() const override { return 8; }
    void encryptBlock(const uint8_t*, uint8_t*) const override {}
    void decryptBlock(const uint8_t*, uint8_t*) const override {}
  };
  // The statement runs in a child process, and the pattern is matched against what that process
  // writes to stderr. The parentheses are escaped because the pattern is a regular expression.
  EXPECT_DEATH(
      {
        CfbCipher cfb(new Block8);
        uint8_t b[16] = {0};
        cfb.encrypt(b, 16, b);
      },
      "cipher.blockLength\\(\\) == 16");
}
#endif
}  // namespace
