// What the session's views open that belongs to the client frame: the property window of
// an object, the panel window of a list and the panes of the server's files. The frame
// installs the functions once it can open these windows; until then (and in programs
// without a frame) the views log that there is nothing to open.
//
//   ViewOpeners::openObjectWindow = &openPropertyWindow;     // by the frame, at start
//   openFilesWindow(session, FILES_WINDOW_IMAGES);           // "images", key 0
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include <cstdint>

class IEnum;
class IWindow;
class Session;

struct ViewOpeners {
  // The property window of an object of a list; from: the window or pane it was opened
  // from (placement).
  static void (*openObjectWindow)(Session* session, IEnum* list, uint32_t objectId, IBase* from);
  // The panel window of a list id (brought to the front when it is open), owned by the
  // parent window.
  static void (*openPanelWindow)(Session* session, IWindow* parent, uint32_t panelId);
  // A new pane listing the server's files of one kind (1 images, 2 sounds, 12 fonts) with
  // the parent window (count 0); the window manager shows it.
  static IBase* (*newFilesByKindPane)(Session* session, IWindow* parent, uint32_t kind);
};

// The managed windows of the server's files: window kind and file kind.
struct FilesWindow {
  const char* name;
  uint32_t kind;
  const char* what;  // in log lines
};
extern const FilesWindow FILES_WINDOW_IMAGES;  // "images", 1
extern const FilesWindow FILES_WINDOW_SOUNDS;  // "sounds", 2
extern const FilesWindow FILES_WINDOW_FONTS;   // "fonts", 12

// The session's File objects of one kind (an empty enumeration without a File mirror).
IEnum* filesOfKind(Session* session, uint32_t kind);
// Brings the session's window of those files (key 0) to the front, or makes the pane with
// the main window as parent and opens it under that kind. False (logged with the prefix)
// when there is no window manager or no pane to open.
bool openFilesWindow(Session* session, const FilesWindow& files, const char* logPrefix);
// The property window of the object through the installed opener; false (logged) when
// there is none.
bool openObjectWindow(Session* session, IEnum* list, uint32_t objectId, IBase* from, const char* logPrefix);
// The panel of the list id in front of the main window; false (logged) when there is none.
bool openPanelWindow(Session* session, uint32_t panelId, const char* logPrefix);
