#include "base/log.h"
#include "base/sys.h"

void logLine(strview line) {
  string s(line);
  s.push_back('\n');
  sysWriteStdout(s.data(), s.length());
}
