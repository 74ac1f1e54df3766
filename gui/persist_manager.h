// The window manager: opens top-level windows under a kind name and a key, places them
// (where a window of that name was last, else centred and cascaded), restores their
// settings, keeps them in order of recent focus, saves placement and settings when they
// close, and brings an open window of the same kind and key to the front instead of
// opening a second one:
//
//   if (!manager->activate("ping", deviceId, true)) {
//     Ptr<PingWindow> w = new PingWindow(...);         // its TopWindow not yet shown
//     manager->open(w, "ping", deviceId, nullptr);
//   }
//
// Its own state is two nested maps of the layout store: "window-placement" (name -> the
// 44-byte WINDOWPLACEMENT) and "window-settings" (name -> the map the window's IPersistent
// saved). The client keeps one manager for the main window's windows and one per server
// connection. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/persist.h"

class IWindow;
class IMsgEvent;

class WindowManager : public IBase, public IPersistent {
public:
  WindowManager();
  // Closes every managed window.
  ~WindowManager() override;

  // Places, restores and shows the widget's window (interface id 1; nothing without one),
  // stored under the kind (the window's title when the kind is empty).
  virtual void open(IBase* widget, const string& kind, int32_t key, void* extra);
  // True when a window of the kind and key is open; with bringToFront it is also shown,
  // raised and activated.
  virtual bool activate(const string& kind, int32_t key, bool bringToFront);
  // Destroys every managed window and the tooltip. While the program quits (isQuitting,
  // gui/mainwindow.h) the windows stay for the process's end, their placements and settings
  // kept as their destruction would keep them.
  virtual void closeAll();
  // The opener's extra value of the open window of the kind and key, or null.
  virtual void* find(const string& kind, int32_t key);
  // Replaces both maps from "window-placement" and "window-settings" (empty when absent).
  void load(const StringMap& settings) override;
  // Writes both maps back under the same keys.
  void save(StringMap::Holder& settings) override;

  uint32_t size() const { return entries.size(); }
  // The managed windows, least recently focused first.
  IWindow* windowAt(uint32_t i) const { return entries[i].window.get(); }
  const StringMap& getPlacements() const { return *placements; }
  const StringMap& getSettings() const { return *settings; }

private:
  struct Entry {
    Ptr<IBase> widget;
    Ptr<IWindow> window;
    string name;
    int32_t key;
    void* extra;
    Ptr<IBase> focusSubscription;
    Ptr<IBase> destroySubscription;
  };
  int32_t indexOf(IWindow* window) const;
  // Keeps the placement and settings of the entry's window under its name.
  void remember(const Entry& entry);
  void onDestroy(IMsgEvent* event);
  void onFocus(IMsgEvent* event);

  vector<Entry> entries;  // least recently focused first
  Ptr<EventListener> onDestroyListener;
  Ptr<EventListener> onFocusListener;
  StringMap::Holder placements;
  StringMap::Holder settings;
};

WindowManager* newWindowManager();

// The size of the stored placement: a WINDOWPLACEMENT as in memory, eleven little-endian
// 32-bit words.
const uint32_t WINDOW_PLACEMENT_SIZE = 44;
