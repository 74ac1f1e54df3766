/*
 * Gathers a row's marks, with the info mark added last; a null object yields no marks.
 */
#include "gui/pane_flag_cell.h"
#include "model/marks.h"

void PaneFlagCell::marksOf(BaseObject* object, vector<Ptr<IMark>>& marks) {
  if (!object) return;
  object->getFlags(marks);
  if (marker && marker->isMarked(object->getId())) marks.push_back(Ptr<IMark>(infoStatusMark()));
}

PaneFlagCell* newPaneFlagColumn(IRowMarker* marker, IEnum* enumeration) { return new PaneFlagCell(marker, enumeration); }
