#include "message/utils.h"
#include <cstdarg>
#include <cstdio>

namespace nv {

string format(const char* fmt, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  if (n < 0) n = 0;
  if (n >= (int)sizeof buffer) n = sizeof buffer - 1;
  return string(buffer, (uint32_t)n);
}

}  // namespace nv
