// The "Flag" column of the list panes: the row's own marks (BaseObject::getFlags) and, for a
// row that has notes, the shared "info" mark, side by side.
//
//   table->addColumn(new MarksCell(session, mirror), "Flag", 32, true);
//
// The tooltip has one line per mark, the "info" mark replaced by one line per note: the
// note's time in the server's local time (the time of day alone for a note of the server's
// today), " - " and the note's name. The text (CSV export, print-out) is the own marks'
// tooltip texts joined with ", ", without the "info" mark. The column's change source is
// the note group of the collection, so that a note that comes or goes repaints the rows.
// A null session gives the own marks alone. GUI thread only.
#pragma once
#include "gui/table_cells.h"

class Note;
class NoteGroup;
class NoteIndex;
class Session;

class MarksCell : public FlagsCell {
public:
  MarksCell(Session* session, IEnum* collection);
  ~MarksCell() override;

  // A tooltip window with toolTipLines; none when there are no lines.
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override;
  string text(BaseObject* object) override;
  EventSource* changeSource() override;

  // The tooltip's lines joined with "\r\n" (empty without marks).
  string toolTipLines(BaseObject* object);
  // One note's line: its time, " - " and its name.
  string noteLine(Note* note);

protected:
  // The own marks, then "info" when the object has notes.
  void marksOf(BaseObject* object, vector<Ptr<IMark>>& marks) override;

private:
  Ptr<Session> session;
  Ptr<NoteIndex> notes;
  Ptr<NoteGroup> group;
};
