// Paths between the client and the test: the client names local files as the system does
// (Windows paths under wine), the test reads and writes them with the C library (Unix
// paths), and checks them with cmp and sha256sum.
#pragma once
#ifndef ZELK_NATIVE
#include <windows.h>
#endif
#include "base/string.h"
#include "base/widestring.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace clienttest {

// The Unix path of a path the client uses.
inline std::string unixPathOf(const string& path) {
#ifdef ZELK_NATIVE
  std::string s(path.c_str(), path.length());
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
#else
  WideString wide(path);
  char* name = wine_get_unix_file_name((const WCHAR*)wide.c_str());
  if (!name) return std::string();
  std::string s(name);
  HeapFree(GetProcessHeap(), 0, name);
  return s;
#endif
}

// The path the client uses for a Unix path (under wine through the drive Z:, which is /).
inline string clientPathOf(const std::string& unixPath) {
#ifdef ZELK_NATIVE
  return string(unixPath.c_str());
#else
  std::string s = "Z:" + unixPath;
  for (char& c : s)
    if (c == '/') c = '\\';
  return string(s.c_str());
#endif
}

// A new directory under /tmp, removed with everything in it by the destructor.
class ScratchDirectory {
public:
  ScratchDirectory() {
    char name[] = "/tmp/zelk-files-XXXXXX";
    if (mkdtemp(name)) dir = name;
  }
  ~ScratchDirectory() {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
  const std::string& path() const { return dir; }
  std::string operator/(const std::string& name) const { return dir + "/" + name; }

private:
  std::string dir;
};

// The system's temp directory of this process moved into a private directory while it
// lives, so that the clean-up of leftover temporary files that the file operator runs
// cannot reach the files of other test programs running at the same time.
class PrivateTempDirectory {
public:
  PrivateTempDirectory() {
#ifdef ZELK_NATIVE
    const char* t = getenv("TMPDIR");
    saved = t ? t : "";
    hadValue = t != nullptr;
    setenv("TMPDIR", dir.path().c_str(), 1);
#else
    WideString wide(clientPathOf(dir.path()));
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      WCHAR buffer[1024];
      DWORD n = GetEnvironmentVariableW((const WCHAR*)name, buffer, 1024);
      savedWide.push_back(n && n < 1024 ? std::u16string((const char16_t*)buffer, n) : std::u16string());
      SetEnvironmentVariableW((const WCHAR*)name, (const WCHAR*)wide.c_str());
    }
#endif
  }
  ~PrivateTempDirectory() {
#ifdef ZELK_NATIVE
    if (hadValue) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
#else
    const wchar_t* names[] = {L"TMP", L"TEMP"};
    for (int i = 0; i < 2; ++i)
      SetEnvironmentVariableW((const WCHAR*)names[i], savedWide[i].empty() ? nullptr : (const WCHAR*)savedWide[i].c_str());
#endif
  }
  const std::string& path() const { return dir.path(); }

private:
  ScratchDirectory dir;
#ifdef ZELK_NATIVE
  std::string saved;
  bool hadValue = false;
#else
  std::vector<std::u16string> savedWide;
#endif
};

// The process's current directory moved into a scratch directory while it lives: the
// program's directory, below which the client writes its "data" (the program makes its own
// directory current at start-up), so that nothing another test program writes there is met.
class ScratchWorkingDirectory {
public:
  ScratchWorkingDirectory() {
#ifdef ZELK_NATIVE
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) saved = buffer;
    moved = chdir(dir.path().c_str()) == 0;
#else
    WCHAR buffer[1024];
    DWORD n = GetCurrentDirectoryW(1024, buffer);
    if (n && n < 1024) saved = std::u16string((const char16_t*)buffer, n);
    WideString wide(clientPathOf(dir.path()));
    moved = SetCurrentDirectoryW((const WCHAR*)wide.c_str()) != 0;
#endif
  }
  ~ScratchWorkingDirectory() {
#ifdef ZELK_NATIVE
    if (!saved.empty() && chdir(saved.c_str()) != 0) perror("chdir");
#else
    if (!saved.empty()) SetCurrentDirectoryW((const WCHAR*)saved.c_str());
#endif
  }
  bool isCurrent() const { return moved; }
  const std::string& path() const { return dir.path(); }

private:
  ScratchDirectory dir;
  bool moved = false;
#ifdef ZELK_NATIVE
  std::string saved;
#else
  std::u16string saved;
#endif
};

inline bool fileExists(const std::string& unixPath) {
  struct stat s;
  return ::stat(unixPath.c_str(), &s) == 0;
}
inline std::string readFile(const std::string& unixPath) {
  std::ifstream in(unixPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void writeFile(const std::string& unixPath, const std::string& bytes) {
  std::ofstream(unixPath, std::ios::binary) << bytes;
}
// n bytes of a pattern that no chunk boundary repeats.
inline std::string patternBytes(size_t n, uint32_t seed = 1) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = (char)(x >> 16);
  }
  return s;
}
// The output of a shell command.
inline std::string shellOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}
// cmp and sha256sum agree that the two files hold the same bytes.
inline ::testing::AssertionResult sameFiles(const std::string& a, const std::string& b) {
  if (std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) != 0)
    return ::testing::AssertionFailure() << "cmp: " << a << " and " << b << " differ";
  std::string ha = shellOutput("sha256sum < '" + a + "'"), hb = shellOutput("sha256sum < '" + b + "'");
  if (ha.empty() || ha != hb) return ::testing::AssertionFailure() << "sha256sum: " << ha << " vs " << hb;
  return ::testing::AssertionSuccess();
}

}  // namespace clienttest
