// The main window of the normal mode (log prefix "MainWindow: "): a frame with the toolbar
// ("Disconnect", "Preferences", "Help") and the banner at the top, the connect form under
// them while disconnected, the session's content in the centre and an optional status bar
// (client traffic, server traffic, the session's state). It owns the one ClientSession,
// watches its state with a 100 ms timer (the title, the state text, reconnection about
// every 3 s, the update offer when the server wants another version), shows the traffic
// rates, keeps the tray icon current and hides to it when minimised, forwards undo and
// redo to the session's confirmer, and writes the layout store "zelk.viw" when it closes.
//
//   Ptr<MainWindow> main = new MainWindow;      // MainApplication::open
//   main->load(*store);                         // settings; connects when asked to
//
// Layout-store keys (top level): "info-def", "info-servers" (the logins), the six
// "prefs-..." and "welcome-showOnStartup" (the preferences), "main-winmgr-settings" (the
// frame's window manager), "winmgr-settings" (the session's) and, written when closing,
// "window-placement". The dashboard keeps its cells' state in the server's panel records.
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "client/frame/core/client_preferences.h"
#include "client/frame/core/connection_settings.h"
#include "client/frame/core/traffic_meter.h"
#include "client/system/core/update_download.h"
#include "gui/messagebox.h"
#include "gui/persist.h"
#include <windows.h>

class BorderPane;
class ButtonBar;
class ClientSession;
class ConnectDialog;
class Icon;
class IWindow;
class LogoBanner;
class PaneHolder;
class StatusBar;
class TopWindow;
class WindowManager;

class MainWindow : public IBase, public IPersistent {
public:
  // The toolbar's items.
  enum : int32_t { ITEM_DISCONNECT = 1, ITEM_SPACER = 7, ITEM_PREFERENCES = 8, ITEM_HELP = 9 };
  // The status bar's fields.
  enum : uint32_t { PART_CLIENT = 0, PART_SERVER = 1, PART_STATE = 2 };
  // The tray icon's callback message.
  static const uint32_t TRAY_MESSAGE = 0x8001;
  static const uint32_t STATUS_TICK_MS = 100;
  static const uint32_t RECONNECT_MS = 3000;

  // Builds the frame (not shown: the start-up places and shows it) and starts the status
  // timer.
  MainWindow();
  ~MainWindow() override;
  // 1 the frame's window.
  void* queryInterface(int id) override;
  IWindow* getWindow() const;

  // The frame's messages (activation, undo and redo, closing, the tray icon); true when
  // handled.
  bool handleMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // IPersistent: the settings of the layout store; loading also makes the tray icon,
  // takes over the command-line login and connects when automatic connection is on.
  void load(const StringMap& store) override;
  void save(StringMap::Holder& store) override;

  // Connects with the current login when the connect request is set.
  void connect();
  // The disconnected state: session ended, title "not connected", connect form shown.
  void showDisconnected();
  // Ends the session (closing the program when a close was requested).
  void endSession();
  // Asks "Do you really want to disconnect now?" when work would be cut off, else ends
  // the session at once.
  void askDisconnect();
  // What closing the frame does (also its destruction): disconnect, remove the tray icon,
  // write the layout store, stop the timers, and WM_QUIT.
  void close();
  // part: PART_CLIENT, PART_SERVER or PART_STATE (which also empties PART_SERVER). Makes
  // or removes the status bar as the preference says.
  void setStatusText(const string& text, uint32_t part);
  void openPreferences();
  // The update of the client ended without a new program (cancelled or failed): the
  // client goes on disconnected with the text.
  void updateEnded(const string& text);

  // The status timer's work (public for tests).
  void onStatusTimer();

  ClientSession* getSession() const { return session; }
  ConnectionSettings* getConnectionSettings() const { return connections; }
  ClientPreferences* getPreferences() const { return preferences; }
  WelcomeSettings* getWelcomeSettings() const { return welcome; }
  ConnectDialog* getConnectDialog() const { return connectDialog; }
  StatusBar* getStatusBar() const { return statusBar; }
  ButtonBar* getToolbar() const { return toolbar; }
  LogoBanner* getBanner() const { return banner; }
  TopWindow* getFrame() const { return frame; }
  WindowManager* getWindowManager() const { return windows; }
  MessageBox* getDisconnectQuestion() const { return disconnectQuestion; }
  MessageBox* getVersionQuestion() const { return versionQuestion; }
  bool isReconnectPending() const { return reconnectTimer; }
  bool isHiddenToTray() const { return hiddenToTray; }
  // The text last shown in a part of the status bar.
  const string& statusText(uint32_t part) const { return partTexts[part < 3 ? part : 2]; }

private:
  void onDestroy(IEvent* event);
  void onFocus(IEvent* event);
  void onToolbar(IEvent* event);
  void onReconnectTimer();
  void onServerStatus(IEvent* event);
  void onTasksChanged(IEvent* event);
  void onDisconnectAnswer(ValueEvent* event);
  void onVersionAnswer(ValueEvent* event);
  void onActivate(WPARAM wParam);
  void onActivateApp(WPARAM wParam);
  void onTrayMessage(LPARAM lParam);
  void connectNow();
  void offerUpdate();
  void openUpdate();
  void onUpdateEnd(bool started);
  void setTitle(const string& title);
  void setTrayState(uint32_t summary);
  void showTrayIcon(bool show);
  void tellFileDialogs();
  void closeVersionQuestion();
  // Shows the session's state text when it changed.
  void showSessionText();
  // The window's own state text, in place of the session's present one.
  void setOwnStateText(const string& text);

  Ptr<WindowManager> windows;
  Ptr<Icon> frameIcon;
  Ptr<IBase> persistence;
  Ptr<SubscriptionList> subscriptions;
  Ptr<TopWindow> frame;
  Ptr<BorderPane> topStrip;
  Ptr<ButtonBar> toolbar;
  Ptr<LogoBanner> banner;
  Ptr<PaneHolder> formHolder;
  Ptr<ClientSession> session;
  Ptr<IBase> monitorSubscription;
  Ptr<IBase> tasksSubscription;
  Ptr<StatusBar> statusBar;
  Ptr<ConnectionSettings> connections;
  Ptr<ClientPreferences> preferences;
  Ptr<WelcomeSettings> welcome;
  Ptr<Timer> reconnectTimer;
  Ptr<ConnectDialog> connectDialog;
  string versionText;
  // Where the update window fetches the server's version ("prefs-updateServer").
  UpdateServer updateServer = defaultUpdateServer();
  Ptr<MessageBox> disconnectQuestion;
  Ptr<MessageBox> versionQuestion;
  Ptr<Icon> trayIcons[5];
  uint32_t lastSummary;
  uint32_t shownTrayState;
  bool hiddenToTray;
  bool applicationActive;
  Ptr<Timer> statusTimer;
  bool reconnectArmed;
  bool connectedOnce;
  bool closeRequested;
  bool closed;
  uint32_t ticks;
  TrafficMeter traffic;
  string title;
  string partTexts[3];
  // The session's state text last shown: a text of the window's own ("Session ended
  // normally") stays until the session says something new.
  string shownSessionText;
};

// Writes the main window's settings and its placement ("window-placement", 44 bytes) into
// a new store, writes the store to the path (a failure is logged and skipped) and posts
// WM_QUIT.
void saveLayoutAndQuit(const string& path);
