// The Windows program's side of base/host_links.h: Windows shows every link of its file
// systems as a reparse point and removes links themselves, so none is left to find.
#include "base/host_links.h"
#include <windows.h>

string hostLinkName(const wchar16* path) { return string(); }

bool removeHostLink(const string& hostName) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return false;
}
