// The client's side of the server's notifications of client kinds. The server announces
// each one as a new object of its "Remote Action" list; the executor follows that list and
// carries out every action added after the first load:
//
//   0 popup    a row in the "Attention" window (a balloon at the tray icon while the main
//              window is minimised)
//   1 flash    the main window flashes
//   2 beep     the system's beep
//   3 sound    the server's sound file, fetched through the file operator, is played
//   4 execute  the command (environment variables expanded) is started
//   5 speak    the text is spoken (rate 0-20, volume 0-100)
//
//   Ptr<RemoteActionExecutor> actions = newRemoteActionExecutor(session);  // once loaded
//   ... the main window is restored: actions->showPendingEvents();
//
// Popup notifications that arrive while no "Attention" window is open and none may be
// opened (the main window is minimised) are kept, at most NOTIFICATION_EVENTS_KEPT of
// them, and shown first by the next window; the window itself keeps as many rows. One
// executor per connection; it holds the session, so its owner drops it at disconnect.
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/system/core/notification_event.h"
#include <cstdint>

class AMirror;
class NotificationPopup;
class RemoteAction;
class Session;

// The kinds of a Remote Action's "type".
enum RemoteActionKind : uint32_t {
  REMOTE_ACTION_POPUP = 0,
  REMOTE_ACTION_FLASH = 1,
  REMOTE_ACTION_BEEP = 2,
  REMOTE_ACTION_SOUND = 3,
  REMOTE_ACTION_EXECUTE = 4,
  REMOTE_ACTION_SPEAK = 5,
};

// The window manager's name of the "Attention" window.
extern const char NOTIFICATION_POPUP_WINDOW[];

class RemoteActionExecutor : public IBase {
public:
  // Follows the session's "Remote Action" list; a server without one leaves the executor
  // idle.
  explicit RemoteActionExecutor(Session* session);
  // Destroys the "Attention" window, then lets the list go.
  ~RemoteActionExecutor() override;

  // Carries out one action (kinds above 5 do nothing).
  virtual void execute(RemoteAction* action);
  // Opens the "Attention" window with the kept notifications, when there are any and the
  // main window is not minimised.
  virtual void showPendingEvents();

  AMirror* getActions() const { return actions.get(); }
  // The current "Attention" window's object (null before the first popup).
  NotificationPopup* getPopup() const { return popup.get(); }
  const NotificationBacklog& getBacklog() const { return backlog; }

private:
  void onActionsChanged(uint32_t code, void* object);
  void showPopup(RemoteAction* action);
  void playSound(uint32_t fileId);
  void onSoundFile(uint32_t read, string path);
  // Whether the "Attention" window is open in the session's window manager.
  bool popupOpen();
  // Replaces the popup with a new window in the window manager and moves the kept
  // notifications into it; false without a window manager.
  bool openPopup();

  Ptr<Session> session;
  Ptr<AMirror> actions;
  Ptr<IBase> subscription;
  Ptr<NotificationPopup> popup;
  // The sound files being fetched, by a number of their own; those answered are let go at
  // the next sound.
  map<uint32_t, Ptr<IBase>> soundReads;
  vector<uint32_t> answeredReads;
  uint32_t lastSoundRead;
  bool readingNow;
  bool answeredAtOnce;
  NotificationBacklog backlog;
};

RemoteActionExecutor* newRemoteActionExecutor(Session* session);
