// Files for the stream tests: a private temporary directory, whole-file reads and writes
// with the C++ library, shell commands, and the path form the product's file calls take
// (a Windows path under wine). Paths are local paths (tests/host.h): what the test's own C and
// C++ runtime opens.
#pragma once
#include "tests/host.h"
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testfiles {

class TempDir {
public:
  TempDir() : dir(testhost::makeTempDir("zelk-streams")) {}
  ~TempDir() { testhost::removeTree(dir); }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  const std::string& localPath() const { return dir; }

private:
  std::string dir;
};

// The path as the product's file calls see it: Z:\... under wine.
inline std::string hostPath(const std::string& localPath) { return testhost::productPath(localPath); }

// (The C++ library opens UTF-8 names as they are only through a path made from UTF-8.)
inline std::string readAll(const std::string& localPath) {
  std::ifstream f(std::filesystem::u8path(localPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& localPath, const std::string& bytes) {
  std::ofstream f(std::filesystem::u8path(localPath), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), (std::streamsize)bytes.size());
}

inline bool exists(const std::string& localPath) { return std::ifstream(std::filesystem::u8path(localPath)).good(); }

// A file of the test as a word of a host shell command: its Unix path, quoted.
inline std::string shellWord(const std::string& localPath) { return "'" + testhost::unixPath(localPath) + "'"; }

// Runs a host shell command; its exit status (-1 when it could not run).
inline int shell(const std::string& command) { return testhost::shell(command); }

// Runs a host shell command and returns its standard output.
inline std::string capture(const std::string& command) { return testhost::capture(command); }

// Deterministic bytes: runs of text with random bytes in between, so that compressed data
// holds literal, match and stored parts.
inline std::string sampleBytes(size_t n, unsigned seed) {
  std::string s;
  s.reserve(n);
  uint32_t x = seed * 2654435761u + 1;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  static const char* words[] = {"zelk ", "device ", "link ", "probe ", "outage\n", "map ", "chart "};
  while (s.size() < n) {
    if (next() % 4 == 0) {
      for (int k = next() % 64; k > 0 && s.size() < n; --k) s.push_back((char)next());
    } else {
      s += words[next() % 7];
    }
  }
  s.resize(n);
  return s;
}

}  // namespace testfiles
