/*
 * Keeps one process-wide map from windows to their persistents. A PersistentDependence adds its
 * entry when made and removes it when destroyed; loadNested and saveNested look the entry up and
 * hand it a settings map stored under a name.
 */
#include "gui/persist.h"
#include "base/diag.h"
#include "base/map.h"
#include "base/ostream.h"
#include "gui/window.h"

namespace {

// Window -> the persistent registered for it; no references either way.
map<IWindow*, IPersistent*>& registry() {
  static map<IWindow*, IPersistent*> entries;
  return entries;
}

}  // namespace

PersistentDependence::PersistentDependence(IBase* object, IPersistent* p) : window(nullptr), persistent(p) {
  IWindow* win = queryAs<IWindow>(object, IID_WINDOW);
  ZELK_ASSERT(win);
  window = win;
  if (registry().contains(window)) {
    cout << "WARNING registering registerded persitent" << endl;
    ZELK_ASSERT(0);
  }
  registry().insert(window, persistent);
}

// The window serves only as a key here and is not called, so the entry can be removed whatever
// state the window is in.
PersistentDependence::~PersistentDependence() {
  IPersistent** entry = registry().get(window);
  if (!entry || *entry != persistent) {
    cout << "WARNING unregistering unregisterded persitent" << endl;
    ZELK_ASSERT(0);
  }
  registry().erase(window);
}

IPersistent* getPersistent(IBase* object) {
  IWindow* x = queryAs<IWindow>(object, IID_WINDOW);
  ZELK_ASSERT(x);
  IPersistent** entry = registry().get(x);
  return entry ? *entry : nullptr;
}

uint32_t persistentCount() { return registry().size(); }

// The empty map is both the default for getMap and the fallback for a null result, so callers may
// dereference the answer unchecked.
StringMap::Holder nestedSettings(const StringMap& settings, strview name) {
  StringMap::Holder empty;
  StringMap::make(empty);
  StringMap::Holder nested = settings.getMap(name, empty);
  return nested ? nested : empty;
}

bool loadNested(IBase* object, const StringMap& settings, strview name) {
  IPersistent* p = getPersistent(object);
  if (!p) return false;
  StringMap::Holder nested = nestedSettings(settings, name);
  p->load(*nested);
  return true;
}

bool saveNested(IBase* object, StringMap::Holder& settings, const string& name) {
  IPersistent* p = getPersistent(object);
  if (!p) return false;
  // The persistent writes into a new map and does not see what was stored before.
  StringMap::Holder nested;
  StringMap::make(nested);
  p->save(nested);
  StringMap::setMap(settings, name, *nested);
  return true;
}
