// The client's own preferences and the welcome switch, with their layout-store keys (one
// byte 0 or 1 each, at the top level of "zelk.viw"):
//
//   autoConnect      "prefs-autoConnect"      on   connect at start-up
//   autoReconnect    "prefs-autoReconnect"    on   connect again after a lost connection
//   autoUpdate       "prefs-autoUpdate"       on   install the server's version without asking
//   hideOnMinimize   "prefs-hideOnMinimize"   on   only the tray icon while minimised
//   hideTrayIcon     "prefs-hideTrayIcon"     off  no tray icon while shown
//   statusBar        "prefs-statusBar"        on   the status bar
//   showOnStartup    "welcome-showOnStartup"  on   (WelcomeSettings; nothing reads it yet)
//
// The "Preferences" window edits a ClientPreferences; the main window reads it at each use.
#pragma once
#include "message/string_map.h"
#include "model/baseobject.h"

class ClientPreferences : public BaseObject {
public:
  ClientPreferences();
  // Each key read with the current value as its default.
  void load(const StringMap& store);
  void save(StringMap::Holder& store) const;

  bool autoConnect;
  bool autoReconnect;
  bool autoUpdate;
  bool hideOnMinimize;
  bool hideTrayIcon;
  bool statusBar;
};

class WelcomeSettings : public BaseObject {
public:
  WelcomeSettings() : showOnStartup(true) {}
  void load(const StringMap& store);
  void save(StringMap::Holder& store) const;

  bool showOnStartup;
};
