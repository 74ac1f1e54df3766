#include "message/warning.h"
#include <cstdio>

namespace nv {

void warningLine(const char* text) {
  fputs(text, stderr);
  fputc('\n', stderr);
  fflush(stderr);
}

}  // namespace nv
