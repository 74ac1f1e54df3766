// Files for the stream tests: a private temporary directory, whole-file reads and writes
// with the C++ library, shell commands, and the path form the product's file calls take
// (a Windows path under wine).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace testfiles {

class TempDir {
public:
  TempDir() {
    char name[] = "/tmp/zelk-streams-XXXXXX";
    if (mkdtemp(name)) dir = name;
  }
  ~TempDir() {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  const std::string& unixPath() const { return dir; }

private:
  std::string dir;
};

// The path as the product's file calls see it: Z:\... under wine.
inline std::string hostPath(const std::string& unixPath) {
#ifdef ZELK_NATIVE
  return unixPath;
#else
  std::string p = "Z:" + unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
#endif
}

inline std::string readAll(const std::string& unixPath) {
  std::ifstream f(unixPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& unixPath, const std::string& bytes) {
  std::ofstream f(unixPath, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), (std::streamsize)bytes.size());
}

inline bool exists(const std::string& unixPath) { return std::ifstream(unixPath).good(); }

// Runs a shell command; its exit status (-1 when it could not run).
inline int shell(const std::string& command) {
  int r = std::system(command.c_str());
  return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// Runs a command and returns its standard output.
inline std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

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
