// DES against the single-key TDES known-answer files of NIST CAVP and FIPS 81.
#include "ucrypto/des.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// Published records drive single DES in both directions, with the section name deciding whether
// plaintext or ciphertext is the input. A fresh key is set for each record before its one block is
// processed. The last test needs no stored answer and compares two keys with each other.
TEST(Des, CavpKnownAnswerFiles) {
  for (const char* name : {"TECBinvperm.rsp", "TECBpermop.rsp", "TECBsubtab.rsp", "TECBvarkey.rsp", "TECBvartext.rsp"}) {
    int count = 0;
    for (const VectorRecord& r : readVectors(std::string("tdes/") + name)) {
      DES des;
      // The key bytes are a temporary that dies with this statement, so setKey() must finish
      // reading them before it returns.
      des.setKey(r.bytes("KEYs").data());
      Bytes pt = r.bytes("PLAINTEXT"), ct = r.bytes("CIPHERTEXT"), out(8);
      if (r.section == "ENCRYPT") {
        des.encryptBlock(pt.data(), out.data());
        EXPECT_EQ(toHex(out), toHex(ct)) << name << " " << r.text("COUNT");
      } else {
        des.decryptBlock(ct.data(), out.data());
        EXPECT_EQ(toHex(out), toHex(pt)) << name << " " << r.text("COUNT");
      }
      ++count;
    }
    // An empty or cut file would otherwise pass with nothing checked.
    EXPECT_GT(count, 30) << name;
  }
}

TEST(Des, Fips81EcbExample) {
  auto r = readVectors("published/fips-81.txt")[0];
  DES des;
  des.setKey(r.bytes("KEY").data());
  EXPECT_EQ(des.blockLength(), 8u);
  Bytes pt = r.bytes("PLAINTEXT"), ct = r.bytes("CIPHERTEXT"), out(24), back(24);
  for (int i = 0; i < 3; ++i) des.encryptBlock(pt.data() + 8 * i, out.data() + 8 * i);
  EXPECT_EQ(toHex(out), toHex(ct));
  for (int i = 0; i < 3; ++i) des.decryptBlock(ct.data() + 8 * i, back.data() + 8 * i);
  EXPECT_EQ(toHex(back), toHex(pt));
}

TEST(Des, ParityBitsAreIgnored) {
  Bytes key = fromHex("0123456789abcdef"), flipped = key, pt = fromHex("4e6f772069732074"), a(8), b(8);
  // Flipping the lowest bit of each key byte (0x01 becomes 0x00, 0xef becomes 0xee) changes only
  // parity, so both keys must encrypt alike.
  for (auto& k : flipped) k ^= 1;
  DES d1, d2;
  d1.setKey(key.data());
  d2.setKey(flipped.data());
  d1.encryptBlock(pt.data(), a.data());
  d2.encryptBlock(pt.data(), b.data());
  EXPECT_EQ(toHex(a), toHex(b));
}
}  // namespace
