// The login's password computations against RFC 2759 and RFC 3079.
#include "ucrypto/chap.h"
#include "ucrypto/hash.h"
#include "vectors.h"
#include <gtest/gtest.h>

namespace {
// The password functions get their inputs as byte or text views, and their outputs are compared as
// hex. Two tests replay published records, including the chain from password hash to master key to
// start key. The others rebuild a value with plain hash calls or vary one input at a time, to pin
// rules a single record can't show.
strview sv(const Bytes& b) { return strview(reinterpret_cast<const char*>(b.data()), (uint32_t)b.size()); }

TEST(Chap, Rfc2759WorkedExample) {
  auto r = readVectors("published/rfc-2759.txt")[0];
  Bytes user = r.bytes("USERNAME"), pass = r.bytes("PASSWORD");
  ChapResponse c = chapNtResponse(sv(user), sv(pass), view(r.bytes("AUTHENTICATORCHALLENGE")), view(r.bytes("PEERCHALLENGE")));
  EXPECT_EQ(toHex(c.challengeHash), r.text("CHALLENGE"));
  EXPECT_EQ(toHex(c.passwordHashHash), r.text("PASSWORDHASHHASH"));
  EXPECT_EQ(toHex(c.ntResponse), r.text("NTRESPONSE"));
  Bytes want = r.bytes("AUTHENTICATORRESPONSE");
  // The response is text, so the bytes from the file are compared as characters and not as hex.
  EXPECT_EQ(std::string(chapAuthenticatorResponse(c).c_str()), std::string(want.begin(), want.end()));
  // The password hash itself: MD4 of the 16-bit password text.
  Bytes text;
  // Each byte becomes a little-endian 16-bit character with a zero high byte, which fits a
  // password of ASCII characters.
  for (uint8_t b : pass) {
    text.push_back(b);
    text.push_back(0);
  }
  EXPECT_EQ(toHex(md4Of(view(text))), r.text("PASSWORDHASH"));
}

TEST(Chap, Rfc3079Keys) {
  auto r = readVectors("published/rfc-3079.txt")[0];
  blob master = mppeMasterKey(view(r.bytes("PASSWORDHASHHASH")), view(r.bytes("NTRESPONSE")));
  EXPECT_EQ(toHex(master), r.text("MASTERKEY"));
  EXPECT_EQ(toHex(mppeStartKey(master, r.number("ISSEND"), r.number("ISSERVER"))), r.text("SENDSTARTKEY128"));
}

TEST(Chap, StartKeyMagicDependsOnlyOnWhetherSendEqualsServer) {
  Bytes mk(32, 0x17);
  // The flags are send and server. A client sending (true, false) must get the same key as a
  // server receiving (false, true), or the two ends couldn't read each other.
  EXPECT_EQ(toHex(mppeStartKey(view(mk), false, false)), toHex(mppeStartKey(view(mk), true, true)));
  EXPECT_EQ(toHex(mppeStartKey(view(mk), true, false)), toHex(mppeStartKey(view(mk), false, true)));
  EXPECT_NE(toHex(mppeStartKey(view(mk), true, false)), toHex(mppeStartKey(view(mk), false, false)));
  EXPECT_EQ(mppeStartKey(view(mk), true, false).size(), 16u);
  // Every master key byte counts, whatever their number.
  Bytes mk31(mk.begin(), mk.begin() + 31);
  // The two keys share their first 31 bytes, so a hash over a fixed 16-byte prefix would make them
  // equal and fail here.
  EXPECT_NE(toHex(mppeStartKey(view(mk31), true, false)), toHex(mppeStartKey(view(mk), true, false)));
}

TEST(Chap, DeriveChallengeHashesTheLabelWithoutTerminator) {
  Bytes mk = fromHex("00112233"), data = fromHex("4455");
  for (bool peer : {true, false}) {
    // The order is part of the result: key, data, 40 zero bytes, label, 40 bytes of 0xf2.
    SHA1 h;
    h.update(mk.data(), mk.size());
    h.update(data.data(), data.size());
    Bytes pad0(40, 0), padf2(40, 0xf2);
    h.update(pad0.data(), 40);
    const char* label = peer ? "Keys for the peer side now" : "Keys for the author side now";
    EXPECT_EQ(strlen(label), peer ? 26u : 28u);
    h.update(label, strlen(label));
    h.update(padf2.data(), 40);
    // 32 hex digits are the first 16 of the 20 SHA-1 bytes.
    EXPECT_EQ(toHex(deriveChallenge(view(mk), view(data), peer)), toHex(h.finalBlob()).substr(0, 32));
  }
}

TEST(Chap, PasswordsLongerThan256CharactersAreCut) {
  std::string p256(256, 'x'), p300(300, 'x'), p255(255, 'x');
  Bytes ac(16, 1), pc(16, 2);
  auto nt = [&](const std::string& p) {
    return toHex(chapNtResponse(strview("u"), strview(p.c_str()), view(ac), view(pc)).ntResponse);
  };
  // Lengths 256 and 300 must agree because of the cut. Lengths 255 and 256 must differ, which
  // shows that the cut comes no earlier.
  EXPECT_EQ(nt(p256), nt(p300));
  EXPECT_NE(nt(p255), nt(p256));
}

TEST(Chap, LoginNameStopsAtTheFirstPlus) {
  EXPECT_EQ(loginName("admin"), "admin");
  EXPECT_EQ(loginName("admin+ct"), "admin");
  EXPECT_EQ(loginName("a+b+c"), "a");
  // A leading plus leaves an empty name, not the text after it.
  EXPECT_EQ(loginName("+x"), "");
  EXPECT_EQ(loginName(""), "");
}

TEST(Chap, SaltedPasswordHash) {
  Bytes salt = fromHex("000102030405060708090a0b0c0d0e0f");
  // The hash is nested: name, colon and password are hashed first, then the salt and that digest
  // are hashed together.
  blob inner = sha256Of(strview("admin:secret"));
  SHA256 h;
  h.update(salt.data(), salt.size());
  h.update(inner);
  EXPECT_EQ(toHex(saltedPasswordHash("admin", "secret", view(salt))), toHex(h.finalBlob()));
}
}  // namespace
