// The registry of window events.
#include "gui/window_event_registry.h"
#include "gui/window.h"
#include <climits>

// Keeps one lazily made source for each window, message and code, and passes window events to the
// listeners subscribed there. The parameter form of fire builds one event, sends it through the
// sources from broadest to narrowest key, and returns its result. Entries stay until removeWindow
// drops them, so a reused window address would otherwise reach old listeners.
WindowEventRegistry::WindowEventRegistry() {}

WindowEventRegistry::~WindowEventRegistry() {}

Dependee* WindowEventRegistry::getEvent(IWindow* window, uint32_t message, int32_t code) {
  Key key{window, message, code};
  if (Ptr<Dependee>* present = sources.get(key)) return *present;
  return sources.insert(key, Ptr<Dependee>(new Dependee)).first->value;
}

void WindowEventRegistry::fireKey(const Key& key, IMsgEvent* event) {
  Ptr<Dependee>* source = sources.get(key);
  if (!source) return;
  Ptr<Dependee> hold = *source;  // a listener may remove the window's keys
  hold->fire(event);
}

void WindowEventRegistry::fire(IWindow* window, uint32_t message, int32_t code, IMsgEvent* event) {
  // A listener may drop the last outside reference while later keys still need the map.
  Ptr<WindowEventRegistry> self(this);
  fireKey(Key{window, 0, 0}, event);
  fireKey(Key{window, message, 0}, event);
  // Code 0 would repeat the previous key; code 5 fires (window, message, 5) third.
  if (code != 0) fireKey(Key{window, message, code}, event);
}

int32_t WindowEventRegistry::fire(IWindow* window, uint32_t message, int32_t code, uint64_t wordParam,
                                  uint64_t pointerParam) {
  IMsgEvent event(window, message, code, wordParam, pointerParam);
  fire(window, message, code, &event);
  // Listeners share this event, so the last result written wins.
  return event.result;
}

void WindowEventRegistry::removeWindow(IWindow* window) {
  // The sources are released after the map is consistent again.
  vector<Ptr<Dependee>> dropped;
  // Codes are signed: starting at 0 would miss message 0 keys with negative codes.
  map<Key, Ptr<Dependee>, KeyLess>::iterator it = sources.lowerBound(Key{window, 0, INT32_MIN});
  while (it != sources.end() && it->key.window == window) {
    dropped.push_back(it->value);
    it = sources.erase(it);
  }
}

namespace {
struct RegistryHolder {
  Ptr<WindowEventRegistry> registry;
  ~RegistryHolder() {
    // Another sink installed meanwhile is left in place.
    if (registry && getWindowEventSink() == registry.get()) setWindowEventSink(nullptr);
  }
};
}  // namespace

WindowEventRegistry* getWindowEventRegistry() {
  static RegistryHolder holder;
  if (!holder.registry) holder.registry = new WindowEventRegistry;
  // Whenever no other sink is installed the windows fire into the registry.
  if (!getWindowEventSink()) setWindowEventSink(holder.registry);
  return holder.registry;
}
