// The "Flag" column of the list panes: the row's own marks (BaseObject::getFlags) followed
// by the shared "info" mark where the pane's marker says so (a row with notes, say). The
// marks are drawn side by side, their tooltips joined with ", ", and rows ordered by their
// marks as in FlagsCell.
//
//   Ptr<TableCell> flags(newPaneFlagColumn(pane->rowMarker(), source));
//
// GUI thread only.
#pragma once
#include "gui/table_cells.h"

// What a list pane holds to mark rows, asked with the row's id.
class IRowMarker : public IBase {
public:
  virtual bool isMarked(uint32_t id) = 0;
};

class PaneFlagCell : public FlagsCell {
public:
  // The marker may be null (no row is marked); the cell holds it.
  PaneFlagCell(IRowMarker* marker, IEnum* enumeration) : FlagsCell(enumeration), marker(marker) {}

protected:
  void marksOf(BaseObject* object, vector<Ptr<IMark>>& marks) override;

private:
  Ptr<IRowMarker> marker;
};

PaneFlagCell* newPaneFlagColumn(IRowMarker* marker, IEnum* enumeration);
