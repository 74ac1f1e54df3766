// The tray icon's texts: UTF-8 to the system's UTF-16 fields, cut at a whole character.
#include "client/system/core/tray_text.h"
#include "base/utf.h"
#include "base/vector.h"

uint32_t trayTextUnits(strview text, uint16_t* out, uint32_t maxUnits) {
  out[0] = 0;
  if (text.length == 0) return 0;
  uint32_t needed = utf8ToUtf16Units(text.data, text.length, nullptr, 0);
  if (needed == 0xFFFFFFFFu) return 0;
  vector<uint16_t> units(needed);
  if (utf8ToUtf16Units(text.data, text.length, units.data(), needed) != needed) return 0;
  uint32_t n = needed < maxUnits ? needed : maxUnits;
  // A high surrogate whose partner was cut off goes too.
  if (n > 0 && n < needed && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
  for (uint32_t i = 0; i < n; ++i) out[i] = units[i];
  out[n] = 0;
  return n;
}
