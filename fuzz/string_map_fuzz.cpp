// StringMap blobs in both forms: no read goes past the bytes; a store read successfully
// writes a blob that reads back to the same entries; list values of any bytes are safe.
#include "message/string_map.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x20000) return 0;
  uint32_t n = (uint32_t)size;
  for (int old = 0; old < 2; ++old) {
    StringMap::Holder s;
    StringMap::make(s);
    bool ok = old ? StringMap::readOld(s, data, n) : StringMap::read(s, data, n);
    if (!ok) continue;
    vector<uint8_t> blob = old ? s->blobOld() : s->blob();
    StringMap::Holder back;
    StringMap::make(back);
    bool again = old ? StringMap::readOld(back, blob.data(), blob.size()) : StringMap::read(back, blob.data(), blob.size());
    if (s->entryCount() != 0 && !again) abort();
    if (again && back->blob() != s->blob()) abort();
    for (const auto& e : s->all()) {
      s->getMapList(e.key, StringMap::List());
      s->getMap(e.key, StringMap::Holder());
      s->getMapOld(e.key, StringMap::Holder());
    }
  }
  // the whole input as one list value
  StringMap::Holder h;
  StringMap::make(h);
  StringMap::set(h, "l", data, n);
  h->getMapList("l", StringMap::List());
  return 0;
}
