/*
 * Computes MS-CHAPv2 responses and MPPE keys, plus a salted password hash. chapNtResponse comes
 * first: its result carries the challenge hash, the password hash hash and the NT response that
 * chapAuthenticatorResponse and mppeMasterKey build on. The master key then goes into
 * mppeStartKey, which gives each direction its own key. Several functions go on using a hash
 * object after final(), so they rely on final() leaving it ready for a new message.
 */
#include "ucrypto/chap.h"
#include "ucrypto/des.h"
#include "ucrypto/hash.h"
#include <cstring>

namespace {
const uint8_t ZERO_PAD[40] = {0};
const uint8_t F2_PAD[40] = {0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2,
                            0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2,
                            0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2, 0xf2};

blob first16(SHA1& h) {
  uint8_t d[20];
  h.final(d);
  return blob(d, d + 16);
}

// Spreads 7 key bytes into an 8-byte DES key: 7 key bits in the upper bits of each byte.
void desKeyFrom7(const uint8_t* in, uint8_t* key) {
  uint64_t bits = 0;
  for (int i = 0; i < 7; ++i) bits = (bits << 8) | in[i];
  // Byte i takes the 7 bits from 49 - 7i upward. The low bit stays 0, which is harmless since PC1
  // in the DES key schedule skips it; seven 0xff bytes become eight 0xfe bytes.
  for (int i = 0; i < 8; ++i) key[i] = (uint8_t)(((bits >> (49 - 7 * i)) & 0x7f) << 1);
}
}  // namespace

blob deriveChallenge(blobview masterKey, blobview data, bool peerSide) {
  strview label = peerSide ? strview("Keys for the peer side now") : strview("Keys for the author side now");
  SHA1 h;
  h.update(masterKey);
  h.update(data);
  h.update(ZERO_PAD, 40);
  h.update(label);
  h.update(F2_PAD, 40);
  return first16(h);
}

blob mppeStartKey(blobview masterKey, bool isSend, bool isServer) {
  // Both ends must hash the same text for one direction: the client's send key (true, false) and
  // the server's receive key (false, true) both pick the second string.
  const char* magic = isSend == isServer
                          ? "On the client side, this is the receive key; on the server side, it is the send key."
                          : "On the client side, this is the send key; on the server side, it is the receive key.";
  SHA1 h;
  h.update(masterKey);
  h.update(ZERO_PAD, 40);
  h.update(strview(magic));
  h.update(F2_PAD, 40);
  return first16(h);
}

blob mppeMasterKey(blobview passwordHashHash, blobview ntResponse) {
  SHA1 h;
  h.update(passwordHashHash);
  h.update(ntResponse);
  h.update(strview("This is the MPPE Master Key"));
  return first16(h);
}

ChapResponse chapNtResponse(strview name, strview password, blobview authenticatorChallenge, blobview peerChallenge) {
  ChapResponse r;
  SHA1 sha;
  // The peer challenge is hashed first, the reverse of the parameter order, and 8 of the 20 digest
  // bytes are kept.
  sha.update(peerChallenge);
  sha.update(authenticatorChallenge);
  sha.update(name);
  uint8_t d[20];
  sha.final(d);
  r.challengeHash.assign(d, d + 8);

  // Each password byte becomes one little-endian 16-bit unit, so "a" gives 61 00. The cap of 256
  // units fills text exactly, and longer passwords are cut.
  uint32_t units = password.length < 256 ? password.length : 256;
  uint8_t text[512];
  for (uint32_t i = 0; i < units; ++i) {
    text[2 * i] = (uint8_t)password.data[i];
    text[2 * i + 1] = 0;
  }
  MD4 md4;
  md4.update(text, 2 * units);
  // The 16-byte MD4 digest is followed by 5 zero bytes, making 21 = 3 * 7 bytes for three DES
  // keys. The third key holds just 2 digest bytes.
  uint8_t hash[21] = {0};
  md4.final(hash);
  md4.update(hash, 16);
  r.passwordHashHash = md4.finalBlob();

  r.ntResponse.resize(24);
  DES des;
  for (int i = 0; i < 3; ++i) {
    uint8_t key[8];
    desKeyFrom7(hash + 7 * i, key);
    des.setKey(key);
    des.encryptBlock(r.challengeHash.data(), r.ntResponse.data() + 8 * i);
    secureZero(key, sizeof key);
  }
  secureZero(text, sizeof text);
  secureZero(hash, sizeof hash);
  return r;
}

string chapAuthenticatorResponse(const ChapResponse& r) {
  static const char MAGIC1[] = "Magic server to client signing constant";
  static const char MAGIC2[] = "Pad to make it do more than one iteration";
  SHA1 sha;
  sha.update(r.passwordHashHash);
  sha.update(r.ntResponse);
  sha.update(MAGIC1, sizeof MAGIC1 - 1);
  uint8_t d[20];
  sha.final(d);
  // The first digest is the start of the second message, so d is read before the final() below
  // overwrites it.
  sha.update(d, 20);
  sha.update(r.challengeHash);
  sha.update(MAGIC2, sizeof MAGIC2 - 1);
  sha.final(d);
  static const char HEX[] = "0123456789ABCDEF";
  string s("S=");
  for (int i = 0; i < 20; ++i) {
    s.push_back(HEX[d[i] >> 4]);
    s.push_back(HEX[d[i] & 15]);
  }
  return s;
}

string loginName(strview user) {
  // Cuts at the first '+': "ann+x" gives "ann", and a name without one is returned whole.
  for (uint32_t i = 0; i < user.length; ++i)
    if (user.data[i] == '+') return string(user.data, i);
  return string(user);
}

blob saltedPasswordHash(strview name, strview password, blobview salt) {
  SHA256 h;
  h.update(name);
  h.update(":", 1);
  h.update(password);
  uint8_t inner[32];
  h.final(inner);
  // The result is SHA256(salt | SHA256(name ":" password)), with the salt ahead of the inner
  // digest.
  h.update(salt);
  h.update(inner, 32);
  secureZero(inner, sizeof inner);
  return h.finalBlob();
}
