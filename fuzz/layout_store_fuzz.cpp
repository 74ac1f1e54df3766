// The layout store "zelk.viw" on any bytes, and the frame's settings read from it: the
// saved servers, the current login, the preferences, the welcome switch and the window
// placement. Whatever is read, writing it and reading that again gives the same store.
#include "base/globals.h"
#include "base/ostream.h"
#include "base/streambuf.h"
#include "client/frame/core/client_preferences.h"
#include "client/frame/core/connection_settings.h"
#include "client/frame/core/layout_file.h"
#include "client/frame/core/window_placement.h"
#include "fuzz/fuzz_support.h"
#include <cstdint>
#include <cstdlib>

namespace {

// Reads the frame's settings from the store and writes them into a new one.
StringMap::Holder roundTrip(const StringMap& store) {
  Ptr<ConnectionSettings> logins(new ConnectionSettings);
  Ptr<ClientPreferences> prefs(new ClientPreferences);
  Ptr<WelcomeSettings> welcome(new WelcomeSettings);
  logins->load(store);
  prefs->load(store);
  welcome->load(store);
  PlacementRecord placement = initialPlacement(store, Rect(0, 0, 1280, 1024), Size(700, 500));
  StringMap::Holder out;
  StringMap::make(out);
  logins->save(out);
  prefs->save(out);
  welcome->save(out);
  StringMap::set(out, WINDOW_PLACEMENT_KEY, placement.toBytes());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzzsupport::quietLog(), true);
  (void)quiet;
  if (size > 0x20000) return 0;
  StringMap::Holder store = parseLayoutStore(data, (uint32_t)size, string("fuzz"));
  if (!store) abort();
  StringMap::Holder first = roundTrip(*store);
  StringMap::Holder second = roundTrip(*first);
  if (first->blob() != second->blob()) abort();
  return 0;
}
