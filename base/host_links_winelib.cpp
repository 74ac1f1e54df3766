// The winelib program's side of base/host_links.h: Unix symbolic links under Wine, found
// through Wine's own name mapping and removed with the C library's unlink.
#include "base/host_links.h"
#include <windows.h>
#include <sys/stat.h>
#include <unistd.h>

string hostLinkName(const wchar16* path) {
  char* name = wine_get_unix_file_name(path);
  if (!name) return string();
  string r;
  struct stat s;
  if (lstat(name, &s) == 0 && S_ISLNK(s.st_mode)) r = string(name);
  HeapFree(GetProcessHeap(), 0, name);
  return r;
}

bool removeHostLink(const string& hostName) {
  if (unlink(hostName.c_str()) == 0) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}
