// The cell renderers of table columns (TableCell, gui/core/table_header.h): what a column shows
// of a row object in the table, as text for sorting, searching and CSV export, as a
// tooltip and as a cairo drawing for the print-out.
//
//   Ptr<TableCell> name(new FieldCell(nameOffset, newTextConvertor(0, -1), true));
//   Ptr<TableCell> load(newBarCell(loadOffset, 1, 0, 100));   // number and bar
//   Ptr<TableCell> both(new PairCell(name, load, " / "));
//
// The factories that build columns for the model types call these constructors. GUI
// thread only.
#pragma once
#include "base/event.h"
#include "gui/core/table_header.h"
#include "model/convertor.h"
#include "model/enum.h"
#include "model/mark.h"

// Base of the text renderers: draw, drawCairo, toolTip and toolTipText (= text) on top of
// text. Right-aligned texts that do not fit are drawn from the left, cut with "...".
class TextCell : public TableCell {
public:
  explicit TextCell(bool alignLeft) : alignLeft(alignLeft) {}
  int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) override;
  void drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) override;
  // A tooltip with toolTipText when the text is wider than the cell or the two texts
  // differ; otherwise none.
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override;
  string toolTipText(BaseObject* object) override { return text(object); }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return 0; }

  bool alignLeft;
};

// A tooltip window of a cell's own making (or null), with the caller's context.
typedef IWindow* (*CellToolTipFn)(void* context, IWindow* parent, BaseObject* object);

// The field at object + offset through a convertor.
class FieldCell : public TextCell {
public:
  FieldCell(int32_t offset, IConvertor* convertor, bool alignLeft);
  FieldCell(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor, bool alignLeft,
            CellToolTipFn toolTipFn, void* context);
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override;
  string text(BaseObject* object) override;
  string toolTipText(BaseObject* object) override;
  bool less(BaseObject* a, BaseObject* b) override;
  bool sortKey(BaseObject* object, uint64_t& key) override;
  EventSource* changeSource() override;
  int32_t fieldOffset() override { return offset; }

protected:
  const void* field(BaseObject* object) const { return reinterpret_cast<const char*>(object) + offset; }

  int32_t offset;
  Ptr<IConvertor> convertor;
  Ptr<IConvertor> toolTipConvertor;
  CellToolTipFn toolTipFn;
  void* context;
};

// A FieldCell that shows nothing for a field whose value is not set (IConvertor::isSet),
// and has no tooltip text there either.
class ConditionalFieldCell : public FieldCell {
public:
  using FieldCell::FieldCell;
  int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) override;
  void drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) override;
  string text(BaseObject* object) override;
  string toolTipText(BaseObject* object) override;
};

// Two cells in one: "first<separator>second", or whichever of the two is not empty.
class PairCell : public TextCell {
public:
  PairCell(TableCell* first, TableCell* second, const string& separator);
  string text(BaseObject* object) override;
  bool less(BaseObject* a, BaseObject* b) override;
  EventSource* changeSource() override;
  int32_t fieldOffset() override { return first->fieldOffset(); }

private:
  Ptr<TableCell> first;
  Ptr<TableCell> second;
  string separator;
  Ptr<EventSource> joined;
};

// The enumeration's icon of the object; sorted by the enumeration's text colours.
class IconCell : public TableCell {
public:
  explicit IconCell(IEnum* enumeration) : enumeration(enumeration) {}
  int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) override;
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override {}
  IWindow* toolTip(IWindow*, DC*, BaseObject*, const Point&, const Rect&) override { return nullptr; }
  string text(BaseObject*) override { return string(); }
  string toolTipText(BaseObject*) override { return string(); }
  bool less(BaseObject* a, BaseObject* b) override;
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return 0; }

private:
  Ptr<IEnum> enumeration;
};

// The state marks the enumeration reports for the object, side by side.
class FlagsCell : public TableCell {
public:
  explicit FlagsCell(IEnum* enumeration) : enumeration(enumeration) {}
  // Marks from the left while they fit; the total width.
  int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) override;
  // The same marks on paper: letters in the context's font, icons as pictures a line high.
  void drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) override;
  // The marks' tooltip texts joined by ", ".
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override;
  string text(BaseObject*) override { return string(); }
  string toolTipText(BaseObject*) override { return string(); }
  // The mark lists element by element by mark identity; a prefix sorts first.
  bool less(BaseObject* a, BaseObject* b) override;
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return 0; }

  static string joinedToolTips(const vector<Ptr<IMark>>& marks);
  static bool lessMarks(const vector<Ptr<IMark>>& a, const vector<Ptr<IMark>>& b);

protected:
  // The marks of a row: the enumeration's.
  virtual void marksOf(BaseObject* object, vector<Ptr<IMark>>& marks) { enumeration->itemFlags(object, marks); }
  Ptr<IEnum> enumeration;
};

// A u32 field as a number followed by a bar: min(bias + value, maximum) of maximum.
class BarCell : public TableCell {
public:
  BarCell(int32_t offset, uint32_t kind, uint32_t bias, uint32_t maximum);
  int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) override;
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override {}
  // Always a tooltip with the text.
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) override;
  string text(BaseObject* object) override;
  string toolTipText(BaseObject* object) override { return text(object); }
  bool less(BaseObject* a, BaseObject* b) override { return value(a) < value(b); }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return offset; }

  // The bar's width in pixels for a value in an area of the width.
  uint32_t barWidth(uint32_t fieldValue, int32_t areaWidth) const;
  // The bar's colour, RGB(63, 187, 239).
  static const uint32_t BAR_COLOR = 0xEFBB3F;

private:
  uint32_t value(BaseObject* o) const { return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(o) + offset); }
  int32_t offset;
  Ptr<IConvertor> convertor;
  uint32_t bias;
  uint32_t maximum;
};

BarCell* newBarCell(int32_t offset, uint32_t kind, uint32_t bias, uint32_t maximum);
IconCell* newIconCell(IEnum* enumeration);
