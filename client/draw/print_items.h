// Layout items of a printed document (the table print-out's page frame, TablePrintDocument,
// calls them): each draws what fits into the remaining area of the page, moves the area's
// top below what it drew, and answers true when it needs a new page (it is then called
// again on the fresh page's area) or false when it is done.
//
//   Ptr<PrintItem> note(new PrintText("Printed for the night shift."));
//   while (note->draw(cr, font, &area)) { cairo_show_page(cr); area = freshPageArea(); }
//
//   Ptr<PrintTable> rows(new PrintTable(table->getSource()));
//   rows->addColumn(nameCell, "Name", 160);      // one per visible column
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/core/table_header.h"
#include "model/enum.h"
#include <cairo.h>

class ScaledFont;

class PrintItem : public IBase {
public:
  virtual bool draw(cairo_t* cr, ScaledFont* font, Rect* area) = 0;
};

// One paragraph of text, wrapped to the area's width. A text that does not fit the rest of
// a page goes to the next page whole; one taller than a whole page is printed in parts, as
// many lines per page as fit.
class PrintText : public PrintItem {
public:
  explicit PrintText(const string& text) : text(text), movedToNewPage(false), firstLine(0) {}
  bool draw(cairo_t* cr, ScaledFont* font, Rect* area) override;

private:
  string text;
  // The last call asked for a new page: this call is on a fresh page.
  bool movedToNewPage;
  // The first line still to print of a text printed in parts.
  uint32_t firstLine;
};

// Confines the drawing of its call to the remaining area (the document restores the cairo
// state after each item). Holds an object given at construction, which it does not use.
class PrintClip : public PrintItem {
public:
  explicit PrintClip(IBase* object) : object(object) {}
  bool draw(cairo_t* cr, ScaledFont* font, Rect* area) override;

private:
  Ptr<IBase> object;
};

// The rows of an enumeration as a table: a title line with the column titles and a rule
// under it, then one line per row through the columns' cells (their cairo drawing), with
// vertical rules between the columns. Columns sit one line height apart. The title line is
// repeated on every page; the row numbers go on across pages.
class PrintTable : public PrintItem {
public:
  // The first item of the source is the first row to print.
  explicit PrintTable(IEnum* source);
  virtual void addColumn(TableCell* cell, const string& title, int32_t width);
  // A table wider than the area is printed scaled down to the area's width.
  bool draw(cairo_t* cr, ScaledFont* font, Rect* area) override;

  uint32_t columnCount() const { return columns.size(); }
  int32_t printedRows() const { return rowNumber; }

private:
  // The title line and the rows that fit the area, at the columns' own widths.
  bool drawRows(cairo_t* cr, ScaledFont* font, Rect* area);

  Ptr<IEnum> source;
  vector<Ptr<TableColumn>> columns;
  BaseObject* current;
  int32_t rowNumber;
};

// A horizontal rule one line below the area's top, taking lines font lines. A rule that
// does not fit the rest of a page is dropped, not carried to the next page.
class PrintSeparator : public PrintItem {
public:
  explicit PrintSeparator(int32_t lines) : lines(lines), done(false) {}
  bool draw(cairo_t* cr, ScaledFont* font, Rect* area) override;

private:
  int32_t lines;
  bool done;
};
