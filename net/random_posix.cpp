// The system's generator natively: getrandom().
#include "base/diag.h"
#include "net/random.h"
#include <cerrno>
#include <sys/random.h>

bool systemRandom(uint8_t* out, uint32_t n, string& why) {
  uint32_t done = 0;
  while (done < n) {
    // getrandom may hand over fewer bytes than asked, so each round continues at out + done; an
    // interrupting signal only repeats the call.
    ssize_t got = getrandom(out + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      string text;
      why = "getrandom failed: " + lastErrorText(text, (uint32_t)errno);
      return false;
    }
    done += (uint32_t)got;
  }
  return true;
}
