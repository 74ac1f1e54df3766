// The text of a Win32 error for log lines: "code:message". Code 0 reads GetLastError().
#pragma once
#include "base/string.h"

string win32ErrorText(uint32_t code = 0);
