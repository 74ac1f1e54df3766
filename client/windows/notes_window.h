// The notes of one server object: a top-level window "<name> <type> Notes" with the list
// of the object's "Note" objects (NotesPane), kept by the session's window manager as
// ("notes", object id) so that each object has at most one such window.
//
//   if (!windows->activate(NOTES_WINDOW_KIND, id, true))
//     windows->open(newNotesWindow(session, parent, object), NOTES_WINDOW_KIND, id, nullptr);
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/string.h"

class BaseObject;
class IWindow;
class NotesPane;
class Session;
class TopWindow;

// The window manager's kind of the notes windows.
extern const char NOTES_WINDOW_KIND[];

class NotesWindow : public IBase {
public:
  NotesWindow(Session* session, IWindow* parent, BaseObject* object);
  ~NotesWindow() override;
  // Forwarded to the frame (1: its window).
  void* queryInterface(int id) override;

  IWindow* getWindow() const;
  NotesPane* getPane() const { return pane; }

private:
  Ptr<TopWindow> frame;
  Ptr<NotesPane> pane;
};

// A new notes window (count 0) of the object; null without one.
NotesWindow* newNotesWindow(Session* session, IWindow* parent, BaseObject* object);
// "<name> <type name> Notes".
string notesWindowTitle(BaseObject* object);
