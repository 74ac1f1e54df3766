// The crypto library against OpenSSL: record seal and open of 16 KiB flats (RecordCipher
// against EVP AES-128-CBC + HMAC-SHA1 doing the same work), SHA-1 and SHA-256 throughput
// (the chosen path, the portable path and OpenSSL), and the CPU time of one login of each
// variant. OpenSSL is used through EVP only, whose headers declare no name of ours.
#include "ucrypto/aes.h"
#include "ucrypto/authenticator.h"
#include "ucrypto/cbc.h"
#include "ucrypto/chap.h"
#include "ucrypto/cpu.h"
#include "ucrypto/ec.h"
#include "ucrypto/hmac.h"
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <cstring>
#include <vector>

namespace {
// Seals and opens records, hashes buffers and computes logins over inputs generated from fixed
// seeds, so runs repeat exactly and both libraries work on the same key, IV and data. Buffers,
// ciphers and contexts are prepared before the timed loops; a login, by contrast, builds its
// authenticator and ciphers inside the loop because that cost is part of the figure. The portable
// variants switch a setting shared by all the benchmarks here and must put it back to automatic.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // The product wraps modulo 2^32, which is intended; each seed starts its own sequence.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
    // steps.
    b = (uint8_t)(x >> 16);
  }
  return v;
}

// OpensslRecord splits these 36 bytes into a 16-byte AES key followed by a 20-byte HMAC key.
const std::vector<uint8_t> KEY36 = pattern(36, 1);
const std::vector<uint8_t> IV = pattern(16, 2);

// ---- records ----------------------------------------------------------------------------

void RecordSeal_Zelk(benchmark::State& state) {
  std::vector<uint8_t> flat = pattern(state.range(0), 3);
  RecordCipher* rc = makeRecordCipher(blobview(KEY36.data(), 36));
  std::vector<uint8_t> out(rc->outputLength((uint32_t)flat.size()));
  for (auto _ : state) {
    // Set again on each pass, so that every seal starts from the same state and does the same
    // work.
    rc->setIV(IV.data(), 16);
    rc->encrypt(flat.data(), (uint32_t)flat.size(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  delete rc;
  // Only plaintext bytes count, not the MAC or padding, so the rate compares directly with the
  // OpenSSL one.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Does the record work through EVP, with keys set once in the constructor and only the IV or MAC
// state restarted per record. It owns its four handles and frees them in the destructor, so pass
// it by reference. mac must stay declared before mctx, which is created from it.
struct OpensslRecord {
  EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* mctx = EVP_MAC_CTX_new(mac);
  OpensslRecord() {
    EVP_EncryptInit_ex(enc, EVP_aes_128_cbc(), nullptr, KEY36.data(), IV.data());
    // seal adds the padding itself: its bytes hold the pad count minus one, whereas EVP's own
    // padding would write and expect the count itself.
    EVP_CIPHER_CTX_set_padding(enc, 0);
    EVP_DecryptInit_ex(dec, EVP_aes_128_cbc(), nullptr, KEY36.data(), IV.data());
    EVP_CIPHER_CTX_set_padding(dec, 0);
    char digest[] = "SHA1";
    // Length 0 makes OpenSSL measure the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    EVP_MAC_init(mctx, KEY36.data() + 16, 20, params);
  }
  ~OpensslRecord() {
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
    EVP_MAC_CTX_free(mctx);
    EVP_MAC_free(mac);
  }
  void hmac(const uint8_t* p, size_t n, uint8_t* out) {
    size_t len = 0;
    // A null key restarts the MAC with the key given in the constructor.
    EVP_MAC_init(mctx, nullptr, 0, nullptr);
    EVP_MAC_update(mctx, p, n);
    EVP_MAC_final(mctx, out, &len, 20);
  }
  size_t seal(const uint8_t* flat, size_t n, uint8_t* out) {
    // Room for the 20-byte MAC and the longest padding, a full block of 16.
    uint8_t tail[20 + 16];
    hmac(flat, n, tail);
    // Padding always adds 1 to 16 bytes. For n = 16384, (n + 20) % 16 is 4, so p is 12, each pad
    // byte is 11, and the record is 16384 + 20 + 12 = 16416 bytes.
    size_t p = 16 - (n + 20) % 16;
    memset(tail + 20, (int)(p - 1), p);
    int a = 0, b = 0, c = 0;
    // Null cipher and key keep those already set; only the IV goes back to its start.
    EVP_EncryptInit_ex(enc, nullptr, nullptr, nullptr, IV.data());
    EVP_EncryptUpdate(enc, out, &a, flat, (int)n);
    // If n is not a multiple of 16, the first update holds back a partial block that this one
    // completes, hence the offset by a rather than n.
    EVP_EncryptUpdate(enc, out + a, &b, tail, (int)(20 + p));
    EVP_EncryptFinal_ex(enc, out + a + b, &c);
    return a + b + c;
  }
  // Takes a non-empty ciphertext of whole blocks and returns the plaintext length, or -1 if the
  // padding length or MAC does not fit. out needs room for L bytes, since MAC and padding are
  // decrypted there too.
  int open(const uint8_t* ct, size_t L, uint8_t* out) {
    int a = 0, b = 0;
    EVP_DecryptInit_ex(dec, nullptr, nullptr, nullptr, IV.data());
    EVP_DecryptUpdate(dec, out, &a, ct, (int)L);
    EVP_DecryptFinal_ex(dec, out + a, &b);
    size_t pad = out[L - 1];
    // 21 is the MAC plus the final pad-length byte; the test keeps the subtraction below from
    // wrapping. With L = 16416 and pad = 11, m is 16384.
    if (pad + 21 > L) return -1;
    size_t m = L - 21 - pad;
    uint8_t mac[20];
    hmac(out, m, mac);
    if (memcmp(mac, out + m, 20) != 0) return -1;
    return (int)m;
  }
};

void RecordSeal_OpenSSL(benchmark::State& state) {
  // seal adds at most 36 bytes, so 48 is enough.
  std::vector<uint8_t> flat = pattern(state.range(0), 3), out(flat.size() + 48);
  OpensslRecord r;
  for (auto _ : state) {
    r.seal(flat.data(), flat.size(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void RecordOpen_Zelk(benchmark::State& state) {
  std::vector<uint8_t> flat = pattern(state.range(0), 3);
  RecordCipher* rc = makeRecordCipher(blobview(KEY36.data(), 36));
  std::vector<uint8_t> ct(rc->outputLength((uint32_t)flat.size())), out(ct.size());
  rc->setIV(IV.data(), 16);
  rc->encrypt(flat.data(), (uint32_t)flat.size(), ct.data());
  for (auto _ : state) {
    // Decryption must start from the IV used for sealing, so it is restored before each open.
    rc->setIV(IV.data(), 16);
    // Comparing the length keeps a failed open from passing as a fast one.
    if (rc->decrypt(ct.data(), (uint32_t)ct.size(), out.data()) != (int)flat.size()) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(out.data());
  }
  delete rc;
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void RecordOpen_OpenSSL(benchmark::State& state) {
  std::vector<uint8_t> flat = pattern(state.range(0), 3), ct(flat.size() + 48), out(flat.size() + 48);
  OpensslRecord r;
  size_t L = r.seal(flat.data(), flat.size(), ct.data());
  for (auto _ : state) {
    if (r.open(ct.data(), L, out.data()) != (int)flat.size()) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(RecordSeal_Zelk)->Arg(16384);
BENCHMARK(RecordSeal_OpenSSL)->Arg(16384);
BENCHMARK(RecordOpen_Zelk)->Arg(16384);
BENCHMARK(RecordOpen_OpenSSL)->Arg(16384);

// ---- hashes ----------------------------------------------------------------------------

template <class H>
void hashLoop(benchmark::State& state, bool portable) {
  // The path is forced only while h is constructed, so the figure depends on H choosing its path
  // there.
  setCryptoPath(portable ? CRYPTO_PATH_PORTABLE : CRYPTO_PATH_AUTO);
  H h;
  setCryptoPath(CRYPTO_PATH_AUTO);
  std::vector<uint8_t> data = pattern(state.range(0), 4);
  // Sized for SHA-256; SHA-1 fills the first 20 bytes.
  uint8_t out[32];
  for (auto _ : state) {
    h.update(data.data(), data.size());
    // h is used again without a reset, so final must leave it ready for the next message.
    h.final(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void opensslHash(benchmark::State& state, const EVP_MD* md) {
  std::vector<uint8_t> data = pattern(state.range(0), 4);
  uint8_t out[32];
  unsigned n = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, out, &n);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sha1_Zelk(benchmark::State& s) { hashLoop<SHA1>(s, false); }
void Sha1_ZelkPortable(benchmark::State& s) { hashLoop<SHA1>(s, true); }
void Sha1_OpenSSL(benchmark::State& s) { opensslHash(s, EVP_sha1()); }
void Sha256_Zelk(benchmark::State& s) { hashLoop<SHA256>(s, false); }
void Sha256_ZelkPortable(benchmark::State& s) { hashLoop<SHA256>(s, true); }
void Sha256_OpenSSL(benchmark::State& s) { opensslHash(s, EVP_sha256()); }
BENCHMARK(Sha1_Zelk)->Arg(65536);
BENCHMARK(Sha1_ZelkPortable)->Arg(65536);
BENCHMARK(Sha1_OpenSSL)->Arg(65536);
BENCHMARK(Sha256_Zelk)->Arg(65536);
BENCHMARK(Sha256_ZelkPortable)->Arg(65536);
BENCHMARK(Sha256_OpenSSL)->Arg(65536);

// The portable AES path on its own, for machines without AES-NI.
void RecordSeal_ZelkPortable(benchmark::State& state) {
  // Held for the whole call because the cipher is created inside it.
  setCryptoPath(CRYPTO_PATH_PORTABLE);
  RecordSeal_Zelk(state);
  setCryptoPath(CRYPTO_PATH_AUTO);
}
BENCHMARK(RecordSeal_ZelkPortable)->Arg(16384);

// ---- logins ----------------------------------------------------------------------------

// One login as the client computes it: the authenticator with its key point, the answer,
// the proof check and both record ciphers.
void login(benchmark::State& state, bool salted) {
  std::vector<uint8_t> rnd = pattern(32, 5), peer;
  // The temporary vector lasts until the end of this statement, long enough for the view passed to
  // the call.
  blob b = keyPointBytes(blobview(pattern(32, 6).data(), 32));
  peer.assign(b.begin(), b.end());
  if (salted) {
    std::vector<uint8_t> salt = pattern(16, 7);
    // The 16 salt bytes after the key point are the only difference between the two login
    // variants.
    peer.insert(peer.end(), salt.begin(), salt.end());
  }
  for (auto _ : state) {
    Authenticator a("admin", "password", blobview(rnd.data(), 32));
    blob challenge = a.firstChallenge();
    blob answer = a.answer(blobview(peer.data(), (uint32_t)peer.size()));
    if (answer.empty()) state.SkipWithError("no answer");
    // The client's own answer is fed back as the response, so the result is not tested, only kept
    // from being optimised away.
    benchmark::DoNotOptimize(a.checkResponse(answer));
    SHA1 sha;
    // The two derivations differ only in the second argument of mppeStartKey; each gives 36 bytes,
    // the same length as KEY36.
    blob rk = hkdf(sha, blobview(), blobview(), mppeStartKey(a.masterKey(), false, false), 36);
    blob sk = hkdf(sha, blobview(), blobview(), mppeStartKey(a.masterKey(), true, false), 36);
    delete makeRecordCipher(rk);
    delete makeRecordCipher(sk);
    benchmark::DoNotOptimize(challenge.data());
  }
}
void Login_Plain(benchmark::State& s) { login(s, false); }
void Login_Salted(benchmark::State& s) { login(s, true); }
BENCHMARK(Login_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(Login_Salted)->Unit(benchmark::kMillisecond);

// The scalar multiplication on its own (constant-time ladder).
void CurveMultiply(benchmark::State& state) {
  Curve25519 c;
  BigInt k = BigInt::fromBytes(blobview(pattern(32, 8).data(), 32));
  CurvePoint g = c.basePoint();
  // The scalar and base point are made beforehand, so only the multiplication is timed.
  for (auto _ : state) benchmark::DoNotOptimize(c.multiply(k, g));
  state.SetLabel(cpuHasAesNi() ? "AES-NI present" : "no AES-NI");
}
BENCHMARK(CurveMultiply)->Unit(benchmark::kMicrosecond);
}  // namespace
