// The property window of "Note" objects: when the note was added and its text (up to 5000
// characters), with "Copy" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class NoteWindow : public ObjectWindow {
public:
  NoteWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Note" row.
ObjectWindow* newNoteWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
