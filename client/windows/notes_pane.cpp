// The notes list of one object.
#include "client/windows/notes_pane.h"
#include "client/panes/connection_columns.h"
#include "client/session/session.h"
#include "client/windows/note_window.h"
#include "gui/core/interface_ids.h"
#include "gui/table_columns.h"
#include "gui/window.h"
#include "model/condition.h"
#include "model/types/records.h"

// Lists the notes of one owner and opens their property windows. The session's whole note list is
// narrowed by a filter on the owner's id, and that same id is written into a note before its
// window opens, which is what keeps an added note in this list. Without a session the pane has no
// mirror and opens no windows.
NotesPane::NotesPane(Session* session, IBase* parent, uint32_t owner)
    : ListPane(parent, session, session ? session->mirrorOf<Note>() : nullptr, nullptr), ownerId(owner) {
  buildCommands();
  addColumn(newDateColumn(ZELK_FIELD_OFFSET(Note, timeAdded), session), "Time Added", 110, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Note", 400, true, false);
  // The notes window opens at the pane's size: the notes whole, not a sliver of them.
  preferWholeColumns();
  setFilter(fieldEquals(ZELK_FIELD_OFFSET(Note, objID), ownerId));
}

IBase* NotesPane::createSettingsWindow(ObjectArray* objects) {
  // Null means no window: nothing was handed in, or there is no list for the note to belong to.
  if (!objects || objects->objects.empty() || !getMirror()) return nullptr;
  Note* note = dynamic_cast<Note*>(objects->objects.front().get());
  if (!note) return nullptr;
  // Set before the window is built, so that its working copy can carry the owner. With another
  // objID the note would not pass the pane's filter.
  note->objID = ownerId;
  // Climbs from the dialog parent to the outermost window, so that the note window stands above
  // the whole notes window and not above an inner one.
  IWindow* top = dialogParent();
  while (top && top->getParent()) top = top->getParent();
  return new NoteWindow(top, getSession(), getMirror(), objects);
}
