/*
 * Turns the text of a known-answer file into records whose fields are kept as strings. readVectors
 * cuts the file into records at blank lines and section lines, and readVectorsFrom joins its
 * pieces again where one record spans blank lines. VectorRecord converts a field when a test asks
 * for it, with bytes going through text and fromHex.
 */
#include "vectors.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>

std::string vectorPath(const std::string& name) {
  return std::string(ZELK_SOURCE_DIR) + "/tests/crypto/vectors/" + name;
}

static std::string trim(const std::string& s) {
  // For a blank string both searches give npos, so b is checked before any arithmetic on e.
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<VectorRecord> readVectors(const std::string& name) {
  std::vector<VectorRecord> out;
  std::ifstream in(vectorPath(name));
  EXPECT_TRUE(in.good()) << "cannot read " << vectorPath(name);
  std::string line, section;
  VectorRecord cur;
  auto flush = [&]() {
    // Several blank lines in a row add nothing, because a record without fields is dropped.
    if (!cur.fields.empty()) out.push_back(cur);
    cur = VectorRecord();
    cur.section = section;
  };
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty()) {
      flush();
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == '[') {
      // Flushing before section changes lets the finished record keep its old section.
      flush();
      section = line.substr(1, line.find(']') - 1);
      cur.section = section;
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    cur.fields[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  // The last record may end at the end of the file without a blank line.
  flush();
  EXPECT_FALSE(out.empty()) << name << " holds no vectors";
  return out;
}

std::vector<VectorRecord> readVectorsFrom(const std::string& name, const std::string& first) {
  std::vector<VectorRecord> out;
  for (VectorRecord& r : readVectors(name)) {
    if (r.has(first) || out.empty())
      out.push_back(r);
    else
      out.back().fields.insert(r.fields.begin(), r.fields.end());
  }
  return out;
}

const std::string& VectorRecord::text(const std::string& k) const {
  // Static, so the returned reference outlives the call.
  static const std::string none;
  auto it = fields.find(k);
  EXPECT_TRUE(it != fields.end()) << "no field " << k;
  return it == fields.end() ? none : it->second;
}

Bytes VectorRecord::bytes(const std::string& k) const {
  const std::string& t = text(k);
  if (t.size() >= 2 && t[0] == '"') return Bytes(t.begin() + 1, t.end() - 1);
  return fromHex(t);
}

long VectorRecord::number(const std::string& k) const { return strtol(text(k).c_str(), nullptr, 10); }

Bytes fromHex(const std::string& hex) {
  Bytes b;
  // Setting bit 0x20 folds upper case to lower: 'F' becomes 'f' and gives 15.
  auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back((uint8_t)(nib(hex[i]) << 4 | nib(hex[i + 1])));
  return b;
}

std::string toHex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
