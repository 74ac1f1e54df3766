// Router file names as local names.
#include "client/panes/routers/core/router_file_names.h"
#include <cstring>

string routerFolder(const string& remotePath) {
  uint32_t n = remotePath.length();
  while (n > 0 && remotePath[n - 1] == '/') --n;
  return remotePath.substr(0, n);
}

bool isPlainNameLevel(const char* begin, const char* end) {
  if (begin == end) return false;
  // "." and "..", and any level the system would shorten to another name.
  char last = end[-1];
  if (last == '.' || last == ' ') return false;
  for (const char* p = begin; p != end; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c < 0x20 || c == 0x7F) return false;
    if (strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

bool isSafeRelativeName(const string& relative) {
  const char* p = relative.begin();
  const char* end = relative.end();
  if (p == end) return true;
  for (;;) {
    const char* level = p;
    while (p != end && *p != '\\') ++p;
    if (!isPlainNameLevel(level, p)) return false;
    if (p == end) return true;
    ++p;
  }
}

RouterNameMatch routerLocalName(const string& remotePath, const string& fileName, string& relative) {
  relative = string();
  string folder = routerFolder(remotePath);
  const char* rest = fileName.begin();
  const char* end = fileName.end();
  if (!folder.empty()) {
    if (!fileName.startsWith(strview(folder))) return ROUTER_NAME_OUTSIDE;
    rest += folder.length();
    if (rest == end) return ROUTER_NAME_TAKEN;  // the folder names one file
    if (*rest != '/') return ROUTER_NAME_OUTSIDE;
    ++rest;
  }
  // The levels below the folder, each plain; an empty level ("a//b", a leading or
  // trailing slash) is no plain name either.
  string out;
  const char* p = rest;
  for (;;) {
    const char* level = p;
    while (p != end && *p != '/') ++p;
    if (!isPlainNameLevel(level, p)) return ROUTER_NAME_UNSAFE;
    out.append("\\");
    out.append(level, p);
    if (p == end) break;
    ++p;
  }
  relative = out;
  return ROUTER_NAME_TAKEN;
}
