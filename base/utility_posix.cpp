// The native side of the small utilities: %NAME% expanded from the process environment;
// unknown names and a lone "%" stay as written, as on Windows.
#include "base/utility.h"
#include <cstdlib>

string expandEnvironment(const string& text) {
  string out;
  uint32_t i = 0, n = text.length();
  while (i < n) {
    if (text[i] == '%') {
      int64_t close = text.find('%', i + 1);
      if (close > (int64_t)i + 1) {
        string name = text.substr(i + 1, (uint32_t)close - i - 1);
        const char* value = getenv(name.c_str());
        if (value) {
          out.append(value);
          i = (uint32_t)close + 1;
          continue;
        }
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}
