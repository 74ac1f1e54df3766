// The columns of a tree table and the header row above them. A TableCell renders one column
// for every row object (gui/table_cells.h has the kinds); a TableColumn binds a cell to a
// title, a width and a visibility; the TableHeader keeps the columns in display order,
// answers hit tests on the header row and paints it with the sort arrows.
//
//   Ptr<TableHeader> header(new TableHeader(1));
//   header->add(new TableColumn(newRowNumberCell(&strict), "#", 28));  // the fixed column
//   header->add(new TableColumn(nameCell, "Name", 120));
//   int32_t c = header->userColumnAt(Point(x, y));                   // 0: "Name"
//
// All x coordinates of the header are content coordinates: client x plus the horizontal
// scroll position. Everything but painting and the row-number cell is plain code that
// also builds natively; those two are the toolkit's (gui/table_header_paint.cpp). GUI
// thread only.
#pragma once
#include "base/event.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class BaseObject;
class DC;
class IWindow;
struct _cairo;

// The renderer of one table column; one renderer serves every row, the row object is
// passed to each operation. The row number is the row's 0-based place in display order.
class TableCell : public IBase {
public:
  // Draws the object's value into the cell; the width used.
  virtual int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) = 0;
  // The same for the print-out, with cairo.
  virtual void drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) = 0;
  // A tooltip window for the point inside the cell, or null.
  virtual IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) = 0;
  // The text for sorting, searching and CSV export.
  virtual string text(BaseObject* object) = 0;
  virtual string toolTipText(BaseObject* object) = 0;
  // Sort order of two row objects.
  virtual bool less(BaseObject* a, BaseObject* b) = 0;
  // A key of the row object that sorts like less (IConvertor::sortKey has the rules);
  // false where the cell has none, as by default.
  virtual bool sortKey(BaseObject* object, uint64_t& key) { return false; }
  // A source whose events mean that the cell's texts may have changed (no reference added).
  virtual EventSource* changeSource() = 0;
  // The member offset of the field shown (0 when none).
  virtual int32_t fieldOffset() = 0;
};

class TableColumn;

// The event of a column whose cell's texts may have changed.
class TableColumnEvent : public IEvent {
public:
  explicit TableColumnEvent(TableColumn* column) : column(column) {}
  TableColumn* column;
};

// One column: a cell with a title, a width in pixels and a visibility.
class TableColumn : public IBase {
public:
  // Counts the cell, visible, and follows the cell's change source.
  TableColumn(TableCell* cell, const string& title, int32_t width);
  ~TableColumn() override;

  virtual int32_t draw(DC* dc, BaseObject* object, int32_t row, const Rect& rect) {
    return cell->draw(dc, object, row, rect);
  }
  virtual IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& rect) {
    return cell->toolTip(parent, dc, object, point, rect);
  }
  virtual bool less(BaseObject* a, BaseObject* b) { return cell->less(a, b); }
  virtual bool sortKey(BaseObject* object, uint64_t& key) { return cell->sortKey(object, key); }
  // Fired with a TableColumnEvent whenever the cell's change source fires.
  virtual Dependee* changeEvent() { return changed; }

  Ptr<Dependee> changed;
  Ptr<IBase> cellSubscription;
  Ptr<TableCell> cell;
  string title;
  int32_t width;
  bool visible;

private:
  void onCellChanged(IEvent* event);
};

// One sort key of a table: a column and its direction.
struct SortKey {
  Ptr<TableColumn> column;
  bool ascending = true;
};

class TableHeader : public IBase {
public:
  // Height 17, no columns; fixedColumns leading columns are not the caller's.
  explicit TableHeader(uint32_t fixedColumns);

  virtual void add(TableColumn* column) { columns.push_back(Ptr<TableColumn>(column)); }
  virtual TableColumn* column(uint32_t i) { return i < columns.size() ? columns[i].get() : nullptr; }
  virtual uint32_t count() { return columns.size(); }
  virtual void clear() { columns.clear(); }
  // 0 without columns, else the height.
  virtual int32_t getHeight() { return columns.size() ? height : 0; }
  // The summed width of the visible columns among the first n.
  virtual int32_t widthBefore(uint32_t n);
  // The summed width of every visible column.
  int32_t totalWidth() { return widthBefore(columns.size()); }
  // The visible column whose span [start, start + width) holds x; -1 when none.
  virtual int32_t columnAtX(int32_t x);
  // -1 when y is outside the header, else columnAtX.
  virtual int32_t columnAt(Point p);
  // columnAtX less the fixed columns; -1 for no column or a fixed one.
  virtual int32_t userColumnAt(Point p);
  // The first visible column whose right edge e has e - 3 <= x <= e + 2; -1 outside the
  // header or when none.
  virtual int32_t borderAt(Point p);
  // The widths of the columns after the fixed ones, hidden ones included.
  virtual void getWidths(vector<uint32_t>& out);
  // Column fixedColumns + i takes element i, as far as both reach.
  virtual void setWidths(const vector<uint32_t>& widths);
  // Paints the header row into rect (its left is the content's x 0): faces, titles cut
  // with "...", the sort arrows of the first two keys unless strict ordering is on, the
  // pressed column (or -1) darker. Drawn through the toolkit's DC, so it is defined with the
  // toolkit (gui/table_header_paint.cpp) and not virtual: nothing of this room refers to it.
  void paint(DC* dc, const Rect& rect, const SortKey* keys, uint32_t keyCount, bool strictOrdering,
             int32_t pressed);

  vector<Ptr<TableColumn>> columns;
  int32_t height;
  uint32_t fixedColumns;
};

// The cell of a table's "#" column: the row number (1-based) in strict ordering mode,
// "..." in sorting mode; reads the flag at every use.
TableCell* newRowNumberCell(const bool* strictOrdering);
