// Cells that show another cell only for some rows of a table: OptionalCell where a
// presence byte of the row object is set, TaggedCell where a u32 member of the row object
// holds one value (rows of several kinds in one list). For the other rows they draw
// nothing, give an empty text and no tooltip.
//
//   Ptr<TableCell> rate(newOptionalCell(hasRateOffset, newBitrateColumn(rateOffset)));
//   Ptr<TableCell> port(newTaggedCell(kindOffset, 3, newUIntColumn(portOffset, 10)));
//
// Order: rows that show the inner cell sort after the rows that do not; two showing rows
// compare by the inner cell; two rows that both show nothing are equal, so that the
// table's next sort key and then the id decide. Plain code that also builds natively.
// GUI thread only.
#pragma once
#include "gui/core/table_header.h"

// The inner cell where the byte at presenceOffset of the row object is not 0.
class OptionalCell : public TableCell {
public:
  OptionalCell(uint32_t presenceOffset, TableCell* inner);

  int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) override;
  void drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) override;
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override;
  string text(BaseObject* object) override;
  string toolTipText(BaseObject* object) override;
  bool less(BaseObject* a, BaseObject* b) override;
  EventSource* changeSource() override { return inner->changeSource(); }
  // The offset of the member that decides (the presence byte, or the tag).
  int32_t fieldOffset() override { return (int32_t)offset; }

  // Whether the row shows the inner cell.
  virtual bool present(BaseObject* object);
  TableCell* getInner() const { return inner; }

protected:
  const uint8_t* member(BaseObject* object) const {
    return reinterpret_cast<const uint8_t*>(object) + offset;
  }
  uint32_t offset;
  Ptr<TableCell> inner;
};

// The inner cell where the u32 at tagOffset of the row object equals the tag.
class TaggedCell : public OptionalCell {
public:
  TaggedCell(uint32_t tagOffset, int32_t tag, TableCell* inner) : OptionalCell(tagOffset, inner), tag(tag) {}
  bool present(BaseObject* object) override;

private:
  int32_t tag;
};

OptionalCell* newOptionalCell(uint32_t presenceOffset, TableCell* inner);
TaggedCell* newTaggedCell(uint32_t tagOffset, int32_t tag, TableCell* inner);
