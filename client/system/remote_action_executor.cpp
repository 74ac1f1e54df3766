// The remote action executor.
#include "client/system/remote_action_executor.h"
#include "base/files.h"
#include "base/ostream.h"
#include "base/utility.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "client/system/notification_popup.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "gui/sound_player.h"
#include "gui/speech_voice.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "model/types/notification.h"
#include <windows.h>

// Turns objects newly added to the session's action list into effects on this machine: a window
// row, a flash, a sound, a command or speech. The list's callback looks the object up and passes
// it to execute, which branches on its type. Popups go to an open window, or to a new one, or else
// into a backlog that the next window takes over. Sounds are read asynchronously, so their handles
// are kept under running numbers until a later sound clears the answered ones.
const char NOTIFICATION_POPUP_WINDOW[] = "popup";

namespace {

const char LOG_PREFIX[] = "RemoteActionExecutor: ";

// The names stand in the order of RemoteActionKind, so a new kind needs its name at the same
// position. Kind 5 gives "speak"; kind 6 fails the test 6 < 6 and gives "unknown".
const char* kindName(uint32_t kind) {
  static const char* const names[] = {"popup", "flash", "beep", "sound", "execute", "speak"};
  return kind < sizeof names / sizeof names[0] ? names[kind] : "unknown";
}

}  // namespace

RemoteActionExecutor::RemoteActionExecutor(Session* s)
    : session(s), lastSoundRead(0), readingNow(false), answeredAtOnce(false) {
  actions = session ? session->mirrorOf<RemoteAction>() : nullptr;
  // The list is stored before subscribing, because onActionsChanged ignores a call that comes
  // while actions is null.
  if (actions) subscription = actions->subscribe(EnumCallback(this, &RemoteActionExecutor::onActionsChanged));
}

// The window goes first, while the session it was built over is still held. The session reference
// is the last to be dropped.
RemoteActionExecutor::~RemoteActionExecutor() {
  if (popup && popup->hasWindow()) popup->getWindow()->destroy();
  soundReads.clear();
  popup = nullptr;
  subscription = nullptr;
  actions = nullptr;
  session = nullptr;
}

void RemoteActionExecutor::onActionsChanged(uint32_t code, void* object) {
  if (code != ENUM_ADDED || !object || !actions) return;
  BaseObject* added = static_cast<BaseObject*>(object);
  // The action is taken from the list by its id, so one that is no longer there is skipped. The
  // executor then holds itself, since carrying out an action may release its last outside
  // reference.
  BaseObject* found = actions->find((uint32_t)added->getId());
  if (!found) return;
  Ptr<RemoteActionExecutor> self(this);
  execute(static_cast<RemoteAction*>(found));
}

void RemoteActionExecutor::execute(RemoteAction* action) {
  if (!action) return;
  // Keeps the action alive until its branch is finished, even if the list lets it go meanwhile.
  Ptr<RemoteAction> hold(action);
  cout << LOG_PREFIX << "action " << action->getId() << " " << kindName(action->type) << endl;
  switch (action->type) {
    case REMOTE_ACTION_POPUP:
      showPopup(action);
      break;
    case REMOTE_ACTION_FLASH:
      if (IWindow* main = getMainWindow())
        if (main->getHandle()) FlashWindow(main->getHandle(), TRUE);
      break;
    case REMOTE_ACTION_BEEP:
      MessageBeep(0xFFFFFFFFu);
      break;
    case REMOTE_ACTION_SOUND:
      playSound(action->soundFileID);
      break;
    case REMOTE_ACTION_EXECUTE:
      executeCommand(expandEnvironment(action->executeCommand));
      break;
    case REMOTE_ACTION_SPEAK:
      getSpeechVoice()->speak(action->speakText, action->speakRate, action->speakVolume);
      break;
    default:
      break;
  }
}

bool RemoteActionExecutor::popupOpen() {
  WindowManager* windows = session ? session->windowManager() : nullptr;
  // The popup's own window is tested before the manager is asked, so a closed window counts as not
  // open even though the popup object remains.
  return windows && popup && popup->hasWindow() && windows->activate(NOTIFICATION_POPUP_WINDOW, 0, false);
}

bool RemoteActionExecutor::openPopup() {
  WindowManager* windows = session ? session->windowManager() : nullptr;
  if (!windows) return false;
  // A window that exists but that the manager did not activate is destroyed before its replacement
  // takes the same name.
  if (popup && popup->hasWindow()) popup->getWindow()->destroy();
  popup = new NotificationPopup(session);
  if (!popup->getTopWindow() || !popup->getWindow()) {
    cout << LOG_PREFIX << "cannot make the Attention window" << endl;
    return false;
  }
  windows->open(popup->getTopWindow(), NOTIFICATION_POPUP_WINDOW, 0, popup.get());
  // What came while no window was open is shown first, in its order.
  for (uint32_t i = 0; i < backlog.size(); ++i) {
    NotificationEvent* e = backlog.at(i);
    popup->addEvent(e->time, e->text, e->colour, e->deviceId);
  }
  backlog.clear();
  return true;
}

// With the main window minimised and no popup open, openPopup is not tried: the event joins the
// backlog and a balloon appears. With the main window visible, openPopup shows the backlog first
// and this event follows as the newest row. If opening fails then, the event is kept without a
// balloon.
void RemoteActionExecutor::showPopup(RemoteAction* action) {
  int32_t time = (int32_t)action->popupTime;
  bool open = popupOpen();
  if (!open && !isMainWindowMinimised()) open = openPopup();
  if (open) {
    // An open window takes the row (and raises the balloon while minimised).
    popup->addEvent(time, action->popupText, action->popupColor, action->deviceID);
    return;
  }
  // No window may be opened now: the notification waits for the next one.
  backlog.add(new NotificationEvent(time, action->popupText, action->popupColor, action->deviceID));
  if (isMainWindowMinimised()) showNotificationBalloon(session, time, action->popupText);
}

void RemoteActionExecutor::showPendingEvents() {
  if (!backlog.size() || isMainWindowMinimised()) return;
  // Opening or raising windows can run other handlers, so the executor holds itself until the
  // backlog has been moved.
  Ptr<RemoteActionExecutor> self(this);
  if (popupOpen()) {
    for (uint32_t i = 0; i < backlog.size(); ++i) {
      NotificationEvent* e = backlog.at(i);
      popup->addEvent(e->time, e->text, e->colour, e->deviceId);
    }
    backlog.clear();
    return;
  }
  // The result can be ignored: openPopup empties the backlog after the rows are added, so a
  // failure leaves the events for the next try.
  openPopup();
}

// The first sound gets number 1. If its file must be downloaded, the handle is stored as
// soundReads[1]; the answer later puts 1 into answeredReads, and the next sound erases the entry.
// If the file answers at once, no handle is stored and the later erase of 1 finds nothing.
void RemoteActionExecutor::playSound(uint32_t fileId) {
  FileOperator* files = session ? session->fileOperator() : nullptr;
  if (!files) return;
  // The reads that answered are let go here, not inside their own answer.
  for (uint32_t i = 0; i < answeredReads.size(); ++i) soundReads.erase(answeredReads[i]);
  answeredReads.clear();
  // A file already in the cache answers at once (and gives no handle); otherwise the
  // handle waits for the download. Sounds that wait together each play when they come.
  uint32_t read = ++lastSoundRead;
  // Both flags are set before the read because the callback can run inside it. They tell a null
  // handle after an immediate answer from a null handle with no answer, which is logged.
  answeredAtOnce = false;
  readingNow = true;
  Ptr<IBase> handle(files->read(fileId, FileOperator::ReadCallback([this, read](string path) {
    if (readingNow) answeredAtOnce = true;
    onSoundFile(read, path);
  })));
  readingNow = false;
  if (handle)
    soundReads[read] = handle;
  else if (!answeredAtOnce)
    cout << LOG_PREFIX << "no sound file " << fileId << endl;
}

void RemoteActionExecutor::onSoundFile(uint32_t read, string path) {
  // Noted before the path is tested, so a read that failed is let go at the next sound as well.
  answeredReads.push_back(read);
  if (!path.length()) {
    cout << LOG_PREFIX << "the sound file is not available" << endl;
    return;
  }
  getSoundPlayer()->play(path, nullptr);
}

RemoteActionExecutor* newRemoteActionExecutor(Session* session) { return new RemoteActionExecutor(session); }
