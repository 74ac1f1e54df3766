// The native side of the small utilities: %NAME% expanded from the process environment as
// on Windows: names match without regard to case, an unknown name stays as written with
// both its "%" (the text after it is read afresh), and a lone "%" stays.
#include "base/utility.h"
#include <strings.h>

extern char** environ;

namespace {

// The value of the variable named by the n bytes at name, case ignored; null when none.
const char* variable(const char* name, uint32_t n) {
  for (char** e = environ; e && *e; ++e)
    if (strncasecmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
  return nullptr;
}

}  // namespace

string expandEnvironment(const string& text) {
  string out;
  uint32_t i = 0, n = text.length();
  while (i < n) {
    if (text[i] == '%') {
      int64_t close = text.find('%', i + 1);
      if (close > (int64_t)i + 1) {
        const char* value = variable(text.c_str() + i + 1, (uint32_t)close - i - 1);
        uint32_t end = (uint32_t)close + 1;
        if (value)
          out.append(value);
        else
          out.append(text.substr(i, end - i));
        i = end;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}
