// The system side of the small utilities: environment expansion.
#include "base/utility.h"
#include "base/widestring.h"
#include <windows.h>

string expandEnvironment(const string& text) {
  WideString wide(text);
  vector<wchar16> buffer(4096);
  memset(buffer.data(), 0, 2 * (size_t)buffer.size());
  DWORD n = ExpandEnvironmentStringsW((const WCHAR*)wide.c_str(), (WCHAR*)buffer.data(), buffer.size());
  if (n > buffer.size()) {
    // A longer expansion gets a buffer of the size asked for rather than a cut text.
    buffer.resize(n);
    memset(buffer.data(), 0, 2 * (size_t)buffer.size());
    ExpandEnvironmentStringsW((const WCHAR*)wide.c_str(), (WCHAR*)buffer.data(), buffer.size());
    buffer.back() = 0;
  }
  return utf16ToUtf8(buffer.data());
}
