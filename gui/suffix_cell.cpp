/*
 * Constructs the suffix cell, settling its alignment before the base class is built.
 */
#include "gui/suffix_cell.h"

namespace {
// A null or non-text cell fails the cast and gives left alignment.
bool alignmentOf(TableCell* inner) {
  TextCell* t = dynamic_cast<TextCell*>(inner);
  return t ? t->alignLeft : true;
}
}  // namespace

SuffixCell::SuffixCell(TableCell* inner, const string& suffix)
    : TextCell(alignmentOf(inner)), inner(inner), suffix(suffix) {}

SuffixCell* newSuffixCell(TableCell* inner, const string& suffix) { return new SuffixCell(inner, suffix); }
