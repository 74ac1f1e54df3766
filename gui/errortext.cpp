/*
 * Formats a Win32 error into a string through a stack buffer.
 */
#include "gui/errortext.h"
#include "base/sys.h"
#include <windows.h>

string win32ErrorText(uint32_t code) {
  if (code == 0) code = GetLastError();
  char buffer[512];
  sysErrorText(code, buffer, sizeof(buffer));
  return string(buffer);
}
