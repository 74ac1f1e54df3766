/*
 * Gathers the marks of a row and turns them into tooltip lines and plain text. marksOf puts the
 * object's own marks first and the shared info mark last; toolTipLines starts from that list,
 * while text asks the object directly and so never adds the info mark for notes. The note index
 * and its group are fetched once, in the constructor, and stay null without a session, so the
 * methods test them before use.
 */
#include "client/panes/marks_cell.h"
#include "base/format.h"
#include "client/session/note_index.h"
#include "client/session/session.h"
#include "gui/toplevel.h"
#include "model/marks.h"
#include "model/types/config.h"

MarksCell::MarksCell(Session* session, IEnum* collection) : FlagsCell(collection), session(session) {
  if (!session) return;
  notes = session->noteIndex();
  if (notes && collection) group = notes->groupFor(collection);
}

MarksCell::~MarksCell() {
  group = nullptr;
  notes = nullptr;
  session = nullptr;
}

void MarksCell::marksOf(BaseObject* object, vector<Ptr<IMark>>& marks) {
  if (!object) return;
  object->getFlags(marks);
  if (notes && notes->hasNotes(object->getId())) marks.push_back(Ptr<IMark>(infoStatusMark()));
}

string MarksCell::noteLine(Note* note) {
  string line;
  Config* config = session ? session->getConfig() : nullptr;
  // Without a configuration the time is formatted unshifted, with 0 in place of the server's
  // present time.
  if (config)
    line = formatClock(config->toServerLocal(note->timeAdded), config->serverLocalTime());
  else
    line = formatClock(note->timeAdded, 0);
  line.append(" - ");
  line.append(note->name);
  return line;
}

string MarksCell::toolTipLines(BaseObject* object) {
  string lines;
  if (!object) return lines;
  vector<Ptr<IMark>> marks;
  marksOf(object, marks);
  IMark* info = infoStatusMark();
  for (const Ptr<IMark>& mark : marks) {
    // The info mark is known by its address, as one shared object. An object with one own mark and
    // two notes gets three lines, since the continue leaves out the info mark's own tooltip.
    if (mark.get() == info && notes) {
      for (const Ptr<Note>& note : notes->notesOf(object->getId())) {
        if (lines.length()) lines.append("\r\n");
        lines.append(noteLine(note));
      }
      continue;
    }
    if (lines.length()) lines.append("\r\n");
    lines.append(mark->getTooltip());
  }
  return lines;
}

IWindow* MarksCell::toolTip(IWindow*, DC*, BaseObject* object, const Point&, const Rect&) {
  string tip = toolTipLines(object);
  return tip.length() ? makeToolTip(tip) : nullptr;
}

string MarksCell::text(BaseObject* object) {
  if (!object) return string();
  vector<Ptr<IMark>> own;
  object->getFlags(own);
  return joinedToolTips(own);
}

EventSource* MarksCell::changeSource() {
  return group ? static_cast<EventSource*>(group.get()) : nullDependee();
}
