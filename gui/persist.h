// Persisted window state: a window or pane that has settings worth keeping (column widths,
// split positions, chosen tabs...) implements IPersistent and registers it for its window
// by holding a PersistentDependence; whoever saves a window's state finds it with
// getPersistent. The settings are nested maps of the layout store "zelk.viw" (StringMap):
//
//   class Split : ..., public IPersistent {
//     Ptr<PersistentDependence> registration = new PersistentDependence(this, this);
//     void load(const StringMap& s) override { ratio = s.getInt("split", 50000) / 100000.0; }
//     void save(StringMap::Holder& s) override { StringMap::set(s, "split", ...); }
//   };
//   if (IPersistent* p = getPersistent(child)) p->save(childSettings);
//
// Each widget chooses its own keys inside the map it is given. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "message/string_map.h"

class IWindow;

class IPersistent {
public:
  virtual ~IPersistent() {}
  // Restores the state from the settings (absent keys keep the current state).
  virtual void load(const StringMap& settings) = 0;
  // Writes the state into the settings.
  virtual void save(StringMap::Holder& settings) = 0;
};

// Registers the persistent for the object's window while it lives. The object must answer
// interface id 1; registering a window twice, or unregistering a registration that is not
// there, stops the process.
class PersistentDependence : public IBase {
public:
  PersistentDependence(IBase* object, IPersistent* persistent);
  ~PersistentDependence() override;

private:
  IWindow* window;
  IPersistent* persistent;
};

// The persistent registered for the object's window, or null. The object must answer
// interface id 1.
IPersistent* getPersistent(IBase* object);
// How many windows have a registered persistent.
uint32_t persistentCount();

// A nested map of the settings, or a new empty one when the name is absent or unreadable.
StringMap::Holder nestedSettings(const StringMap& settings, strview name);
// Loads and saves an object's state through its registered persistent under a name of a
// settings map; objects without one are skipped. False when skipped.
bool loadNested(IBase* object, const StringMap& settings, strview name);
bool saveNested(IBase* object, StringMap::Holder& settings, const string& name);
