// The list of the notes of one object: the session's "Note" objects whose objID is the
// owner's id, with "Time Added" and "Note", and the commands Add, open and Remove. A note
// added here belongs to the owner; its property window is a NoteWindow above the pane's
// window. Not a pane of the registry: the notes window holds it. GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include <cstdint>

class NotesPane : public ListPane {
public:
  NotesPane(Session* session, IBase* parent, uint32_t ownerId);

  string getTitle() override { return "Notes"; }
  uint32_t getFlags() override { return ADD | OPEN | REMOVE; }
  // The owner becomes the note's object; a NoteWindow above the pane's top-level window.
  IBase* createSettingsWindow(ObjectArray* objects) override;

  uint32_t getOwnerId() const { return ownerId; }

private:
  uint32_t ownerId;
};
