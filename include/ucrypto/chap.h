// The password computations of the login: MS-CHAPv2 (RFC 2759), the MPPE key derivations
// (RFC 3079), the challenge derivation and the salted password hash.
#pragma once
#include "ucrypto/blob.h"

// SHA-1(master key, data, 40 x 00, label, 40 x F2), first 16 bytes. The label is "Keys for
// the peer side now" for the peer side, "Keys for the author side now" otherwise.
blob deriveChallenge(blobview masterKey, blobview data, bool peerSide);

// RFC 3079 GetAsymmetricStartKey with a 16-byte key: SHA-1(master key, 40 x 00, magic,
// 40 x F2), first 16 bytes; the receive-key magic when isSend == isServer.
blob mppeStartKey(blobview masterKey, bool isSend, bool isServer);

// RFC 3079 GetMasterKey: SHA-1(password-hash-hash, NT-response, "This is the MPPE Master
// Key"), first 16 bytes.
blob mppeMasterKey(blobview passwordHashHash, blobview ntResponse);

// The values of RFC 2759 GenerateNTResponse.
struct ChapResponse {
  blob challengeHash;     // 8 bytes
  blob passwordHashHash;  // 16 bytes
  blob ntResponse;        // 24 bytes
};
// The password's bytes become the 16-bit units of RFC 2759 (each byte, then a zero byte),
// cut to 512 bytes.
ChapResponse chapNtResponse(strview name, strview password, blobview authenticatorChallenge,
                            blobview peerChallenge);
// RFC 2759 GenerateAuthenticatorResponse: "S=" and 40 upper-case hexadecimal digits.
string chapAuthenticatorResponse(const ChapResponse& r);

// The user name up to, not including, its first "+".
string loginName(strview user);

// SHA-256(salt, SHA-256(name, ":", password)).
blob saltedPasswordHash(strview name, strview password, blobview salt);
