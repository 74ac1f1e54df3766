// Local files of transfers on POSIX (native test builds): a backslash of a path stands for
// "/", as in the file tool's POSIX side.
#include "client/session/local_file.h"

namespace {
string unixPath(const string& path) {
  string s(path);
  for (uint32_t i = 0; i < s.length(); ++i)
    if (s[i] == '\\') s[i] = '/';
  return s;
}
}  // namespace

SysHandle openLocalFileForReading(const string& path) { return sysOpenFile(unixPath(path).c_str(), SYS_OPEN_READ); }

SysHandle createLocalFile(const string& path) { return sysOpenFile(unixPath(path).c_str(), SYS_OPEN_TRUNCATE); }
