// The notes window of an object.
#include "client/windows/notes_window.h"
#include "client/windows/notes_pane.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "model/baseobject.h"
#include "model/objectinterface.h"

// Puts the notes list of one object into a top-level window of its own. The constructor makes the
// frame first and then the pane inside it as its centre; if the frame fails, the pane stays null.
// Queries and the window handle are answered by the frame, and this string is the kind under which
// such windows are registered.
const char NOTES_WINDOW_KIND[] = "notes";

string notesWindowTitle(BaseObject* object) {
  ObjectInterface* type = object ? object->getInterface() : nullptr;
  // A device named "core" gives "core Device Notes" if its type is named "Device". A null object
  // leaves both parts empty, but the spaces remain.
  return (object ? object->name : string()) + " " + (type ? type->name : string()) + " Notes";
}

NotesWindow::NotesWindow(Session* session, IWindow* parent, BaseObject* object) {
  frame = newTopWindow(parent, notesWindowTitle(object), nullptr, 0, 0, true, nullptr);
  if (!frame || !frame->getWindow()) return;
  // Without an object the id is all ones. newNotesWindow refuses a null object, so this matters
  // only to direct callers of the constructor.
  pane = new NotesPane(session, frame.get(), object ? object->getId() : 0xFFFFFFFFu);
  frame->setCenter(pane.get());
}

// The pane goes before the frame, which is its parent.
NotesWindow::~NotesWindow() {
  pane = nullptr;
  frame = nullptr;
}

// Null when there is no frame, so callers must be ready for a window object without a window.
void* NotesWindow::queryInterface(int id) { return frame ? frame->queryInterface(id) : nullptr; }

IWindow* NotesWindow::getWindow() const { return frame ? frame->getWindow() : nullptr; }

NotesWindow* newNotesWindow(Session* session, IWindow* parent, BaseObject* object) {
  if (!object) return nullptr;
  return new NotesWindow(session, parent, object);
}
