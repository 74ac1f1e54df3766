// Reading the known-answer files of vectors/: NIST response files and the RFC texts of the
// same shape ("NAME = value" lines, records separated by blank lines, "[SECTION]" lines,
// "#" comments).
#pragma once
#include "ucrypto/blob.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct VectorRecord {
  std::string section;  // the last "[...]" line before the record, without brackets
  std::map<std::string, std::string> fields;
  bool has(const std::string& k) const { return fields.count(k) != 0; }
  const std::string& text(const std::string& k) const;
  Bytes bytes(const std::string& k) const;  // hex, or "quoted text"
  long number(const std::string& k) const;
};

// Path of a file under vectors/.
std::string vectorPath(const std::string& name);
// The records of a file; fails the current test when the file cannot be read.
std::vector<VectorRecord> readVectors(const std::string& name);
// The same for files whose records hold blank lines: a record starts at each `first` field.
std::vector<VectorRecord> readVectorsFrom(const std::string& name, const std::string& first);

Bytes fromHex(const std::string& hex);
std::string toHex(const uint8_t* p, size_t n);
inline std::string toHex(const Bytes& b) { return toHex(b.data(), b.size()); }
inline std::string toHex(const blob& b) { return toHex(b.data(), b.size()); }
inline std::string toHex(const string& s) { return toHex(reinterpret_cast<const uint8_t*>(s.data()), s.length()); }
inline Bytes toBytes(const blob& b) { return Bytes(b.begin(), b.end()); }
inline blob toBlobFrom(const Bytes& b) { return blob(b.data(), b.data() + b.size()); }
inline blobview view(const Bytes& b) { return blobview(b.data(), (uint32_t)b.size()); }

// A small deterministic generator for random test inputs.
struct TestRng {
  uint64_t s;
  explicit TestRng(uint64_t seed) : s(seed * 0x9e3779b97f4a7c15ull + 1) {}
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  uint32_t below(uint32_t n) { return (uint32_t)(next() % n); }
  Bytes bytes(size_t n) {
    Bytes b(n);
    for (auto& x : b) x = (uint8_t)next();
    return b;
  }
};
