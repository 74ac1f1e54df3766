// The random source in use.
#include "net/random.h"

static RandomSource& installedSource() {
  static RandomSource source;
  return source;
}

void setRandomSource(const RandomSource& source) { installedSource() = source; }

bool secureRandom(uint8_t* out, uint32_t n, string& why) {
  // An installed source decides alone: when it returns false the call fails, and the system's
  // generator is not tried in its place.
  if (installedSource()) {
    if (installedSource()(out, n)) return true;
    why = "random source failed";
    return false;
  }
  return systemRandom(out, n, why);
}
