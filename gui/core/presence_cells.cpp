/*
 * Every drawing, text and tooltip call first asks the virtual present() and reaches the inner cell
 * only if it answers true. TaggedCell therefore overrides just that test and inherits the rest,
 * including the order in less().
 */
#include "gui/core/presence_cells.h"
#include <cstring>

OptionalCell::OptionalCell(uint32_t presenceOffset, TableCell* inner) : offset(presenceOffset), inner(inner) {}

// A null object counts as absent, so its member is not read.
bool OptionalCell::present(BaseObject* object) { return object && *member(object) != 0; }

int32_t OptionalCell::draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) {
  return present(object) ? inner->draw(dc, object, row, cell) : 0;
}

void OptionalCell::drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) {
  if (present(object)) inner->drawCairo(cr, object, row, cell);
}

IWindow* OptionalCell::toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) {
  return present(object) ? inner->toolTip(parent, dc, object, point, cell) : nullptr;
}

string OptionalCell::text(BaseObject* object) { return present(object) ? inner->text(object) : string(); }

string OptionalCell::toolTipText(BaseObject* object) {
  return present(object) ? inner->toolTipText(object) : string();
}

bool OptionalCell::less(BaseObject* a, BaseObject* b) {
  bool pa = present(a), pb = present(b);
  // With just one value present, the row without it is less: (absent, present) gives true, the
  // reverse false.
  if (pa && pb) return inner->less(a, b);
  // Rows without the value first; among themselves they are equal (no order by memory
  // address, which would not be consistent with the inner cell's order).
  return !pa && pb;
}

bool TaggedCell::present(BaseObject* object) {
  if (!object) return false;
  int32_t value;
  // Copying the bytes makes no demand on the member's alignment or declared type; a stored
  // 0xFFFFFFFF matches a tag of -1.
  memcpy(&value, member(object), sizeof value);
  return value == tag;
}

OptionalCell* newOptionalCell(uint32_t presenceOffset, TableCell* inner) { return new OptionalCell(presenceOffset, inner); }
TaggedCell* newTaggedCell(uint32_t tagOffset, int32_t tag, TableCell* inner) { return new TaggedCell(tagOffset, tag, inner); }
