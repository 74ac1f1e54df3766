/*
 * Lets views open windows that the client frame implements, by calling through function pointers
 * the frame fills in. Each open function tests for what it needs first; when that is absent it
 * logs with the caller's prefix and returns false. File windows also go through the session's
 * window manager, which is asked for an existing window before a new pane is made.
 */
#include "client/widgets/view_openers.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/file.h"

void (*ViewOpeners::openObjectWindow)(Session*, IEnum*, uint32_t, IBase*) = nullptr;
void (*ViewOpeners::openPanelWindow)(Session*, IWindow*, uint32_t) = nullptr;
IBase* (*ViewOpeners::newFilesByKindPane)(Session*, IWindow*, uint32_t) = nullptr;

const FilesWindow FILES_WINDOW_IMAGES = {"images", 1, "image files"};
const FilesWindow FILES_WINDOW_SOUNDS = {"sounds", 2, "sound files"};
const FilesWindow FILES_WINDOW_FONTS = {"fonts", 12, "font files"};

IEnum* filesOfKind(Session* session, uint32_t kind) {
  // A null session and a session without the mirror both end in the empty enumeration.
  AMirror* files = session ? session->mirrorOf<File>() : nullptr;
  if (!files) return emptyEnum();
  return filterEnum(files, fieldEquals(ZELK_FIELD_OFFSET(File, type), kind));
}

bool openFilesWindow(Session* session, const FilesWindow& files, const char* logPrefix) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) {
    cout << logPrefix << "no window manager to open the " << files.what << " in" << endl;
    return false;
  }
  string kind(files.name);
  // Kind and key 0 must match the open() call below, or an open window would not be found again.
  if (manager->activate(kind, 0, true)) return true;
  // The new pane has count 0, so this Ptr keeps it alive until the manager has been given it.
  Ptr<IBase> pane(ViewOpeners::newFilesByKindPane ? ViewOpeners::newFilesByKindPane(session, getMainWindow(), files.kind)
                                                  : nullptr);
  if (!pane) {
    cout << logPrefix << "no window of the " << files.what << " to open" << endl;
    return false;
  }
  manager->open(pane, kind, 0, nullptr);
  return true;
}

bool openObjectWindow(Session* session, IEnum* list, uint32_t objectId, IBase* from, const char* logPrefix) {
  if (!ViewOpeners::openObjectWindow) {
    cout << logPrefix << "no property window to open for " << objectId << endl;
    return false;
  }
  // The opener returns nothing, so true means it was called.
  ViewOpeners::openObjectWindow(session, list, objectId, from);
  return true;
}

bool openPanelWindow(Session* session, uint32_t panelId, const char* logPrefix) {
  if (!ViewOpeners::openPanelWindow) {
    cout << logPrefix << "no panel window to open for " << panelId << endl;
    return false;
  }
  ViewOpeners::openPanelWindow(session, getMainWindow(), panelId);
  return true;
}
