// A cell that shows another cell's text with a suffix (a unit such as " %"), where that
// text is not empty. Order, change source and field offset are the inner cell's.
//
//   Ptr<TableCell> load(newSuffixCell(newUIntColumn(loadOffset, 10), " %"));   // "12 %"
//
// GUI thread only.
#pragma once
#include "gui/table_cells.h"

class SuffixCell : public TextCell {
public:
  // Aligned as the inner cell when that is a text cell, else to the left.
  SuffixCell(TableCell* inner, const string& suffix);
  string text(BaseObject* object) override { return suffixed(inner->text(object)); }
  string toolTipText(BaseObject* object) override { return suffixed(inner->toolTipText(object)); }
  bool less(BaseObject* a, BaseObject* b) override { return inner->less(a, b); }
  EventSource* changeSource() override { return inner->changeSource(); }
  int32_t fieldOffset() override { return inner->fieldOffset(); }

private:
  string suffixed(string t) const {
    if (t.length()) t.append(suffix);
    return t;
  }
  Ptr<TableCell> inner;
  string suffix;
};

SuffixCell* newSuffixCell(TableCell* inner, const string& suffix);
