// The notification-area icon of the main window: shows the network-map state, brings its
// callback message (restore and hide), hides or shows itself by preference and raises
// balloons. One tray icon exists per process; the main window makes it with id 0 and
// releases it when it closes.
//
//   Ptr<TrayIcon> tray = new TrayIcon(mainWindow, icon, 0);   // NIM_ADD
//   tray->setCallbackMessage(WM_APP + 1);
//   tray->setTooltip("The Zelk");
//   setTrayIcon(tray);
//   ...
//   tray->showBalloon("title", "text");
//
// Texts longer than the system's fields are cut (at a whole character). GUI thread only (but
// for the one removal releaseTrayIconInBackground hands to a thread of its own).
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "client/system/core/tray_text.h"
#include <cstdint>

class IWindow;
class Icon;

class TrayIcon : public IBase {
public:
  // Adds the icon (NIM_ADD with the icon's handle) for the window under the id.
  TrayIcon(IWindow* window, Icon* icon, uint32_t id);
  // Removes the icon (NIM_DELETE), then releases the window.
  ~TrayIcon() override;

  // Each operation answers whether the system took it.
  virtual bool setCallbackMessage(uint32_t message);
  // Hidden (NIS_HIDDEN) or shown again under the same id.
  virtual bool setHidden(bool hidden);
  virtual bool setIcon(Icon* icon);
  // At most 127 characters.
  virtual bool setTooltip(const string& text);
  // An information balloon: title at most 63, text at most 255 characters, 10 s.
  virtual bool showBalloon(const string& title, const string& text);
  virtual bool setFocus();

  // Whether the system accepted the icon when it was made.
  bool isAdded() const { return added; }
  uint32_t getId() const { return id; }

private:
  friend void releaseTrayIconInBackground();
  Ptr<IWindow> window;
  uint32_t id;
  bool added;
  bool removeWhenReleased = true;
};

// The process's tray icon (no reference added), null when there is none.
TrayIcon* getTrayIcon();
// Sets (null clears) the process's tray icon; the global keeps a counted reference.
void setTrayIcon(TrayIcon* icon);

// The program's end: clears the process's tray icon at once and takes it off the notification
// area from a thread of its own, so that quitting does not wait for the system's answer (up
// to two seconds under Wine on a display without a window manager). waitForTrayRemoval waits
// for that thread at most ms: true when it is done, or when none runs.
void releaseTrayIconInBackground();
bool waitForTrayRemoval(uint32_t ms);

// A tray icon added to the notification area at once (count 0).
TrayIcon* newTrayIcon(IWindow* window, Icon* icon, uint32_t id);
