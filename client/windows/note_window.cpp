// The note's property window.
#include "client/windows/note_window.h"
#include "client/session/session.h"
#include "gui/core/interface_ids.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "gui/view_factories.h"
#include "gui/window.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/types/records.h"

// Shows when a note was added and lets its text be edited. Both views are bound to the working
// copy that the base window provides, and load runs after they are added. The objects must be
// notes, since the cast is not checked.
NoteWindow::NoteWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, false, true) {
  Note* note = static_cast<Note*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  // Null unless the session is at status 2; the date convertor is then made without a server
  // configuration.
  IServerConfig* config = session && session->getStatus() == 2 ? session->getConfig() : nullptr;
  form->addView(newInfoView("Time Added", &note->timeAdded, newDateConvertor(config, true), 0, 1));
  // Accepts 0 to 5000 characters, so an empty note is allowed. The text is kept in the object's
  // name field.
  form->addView(newEditView("Note", &note->name, newTextConvertor(0, 5000), 20, 5, true, nullptr));
  form->load();
}

ObjectWindow* newNoteWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new NoteWindow(parent, session, mirror, objects);
}
