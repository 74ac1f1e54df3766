// Byte strings of the crypto library: `blob` owns bytes, `blobview` only looks at them.
// Every function of the library takes its byte inputs as a blobview, so callers may pass a
// blob, a string (raw bytes) or a pointer and a length alike.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstddef>
#include <cstdint>

typedef vector<uint8_t> blob;

struct blobview {
  const uint8_t* data;
  uint32_t size;
  blobview() : data(nullptr), size(0) {}
  blobview(const void* d, uint32_t n) : data(static_cast<const uint8_t*>(d)), size(n) {}
  blobview(const blob& b) : data(b.data()), size(b.size()) {}
  blobview(const string& s) : data(reinterpret_cast<const uint8_t*>(s.data())), size(s.length()) {}
  blobview(strview s) : data(reinterpret_cast<const uint8_t*>(s.data)), size(s.length) {}
  const uint8_t* begin() const { return data; }
  const uint8_t* end() const { return data + size; }
  bool empty() const { return size == 0; }
  uint8_t operator[](uint32_t i) const { return data[i]; }
  // Bytes [pos, pos + n), cut to what exists.
  blobview sub(uint32_t pos, uint32_t n = 0xFFFFFFFFu) const {
    if (pos > size) pos = size;
    if (n > size - pos) n = size - pos;
    return blobview(data + pos, n);
  }
};

inline blob toBlob(blobview v) { return blob(v.begin(), v.end()); }
inline string toByteString(blobview v) { return string(reinterpret_cast<const char*>(v.data), v.size); }
inline void appendBytes(blob& b, blobview v) { b.insert(b.end(), v.begin(), v.end()); }

// Overwrites n bytes with zeros through a call the compiler may not remove.
void secureZero(void* p, size_t n);

// Equality of two byte ranges in time that depends only on their lengths.
bool constantTimeEqual(blobview a, blobview b);

// Stops the process: a precondition of the crypto library failed (a programming error).
[[noreturn]] void cryptoAssertFailed(const char* expression, const char* function, const char* source, int line);
#define CRYPTO_ASSERT(expr, source) \
  ((expr) ? (void)0 : cryptoAssertFailed(#expr, __PRETTY_FUNCTION__, source, __LINE__))

// Bounds-checked reads from [start, finish) for the point decoders.
struct BlobReader {
  const uint8_t* start;
  const uint8_t* finish;
  explicit BlobReader(blobview v) : start(v.begin()), finish(v.end()) {}
  uint8_t byte() {
    CRYPTO_ASSERT(start < finish, "../include/ucrypto/blob");
    return *start++;
  }
  blobview take(uint32_t sz) {
    CRYPTO_ASSERT(start + sz <= finish, "../include/ucrypto/blob");
    blobview v(start, sz);
    start += sz;
    return v;
  }
  uint32_t left() const { return (uint32_t)(finish - start); }
};
