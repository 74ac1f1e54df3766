// History actions, versions, log entries and notes.
#include "model/types/records.h"
#include "model/marks.h"

// Builds the four record types from their field lists, and gives history rows an undo or redo flag
// chosen by status.
ZELK_DEFINE_OBJECT_TYPE(HistoryAction, OrderedObject, 2, "History Action", HISTORY_ACTION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Version, BaseObject, 6, "Version", VERSION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(LogEntry, BaseObject, 73, "Log Entry", LOG_ENTRY_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Note, BaseObject, 9, "Note", NOTE_FIELDS)

void HistoryActionRow::getFlags(vector<Ptr<IMark>>& list) {
  // Flags are appended, so entries the caller already put in the list stay in front.
  if (status == 0) list.push_back(Ptr<IMark>(undoableFlag()));
  else if (status == 1) list.push_back(Ptr<IMark>(redoableFlag()));
}
