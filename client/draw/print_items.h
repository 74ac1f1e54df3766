// Layout items of a printed document (the table print-out's page frame calls them): each
// draws what fits into the remaining area of the page, moves the area's top below what it
// drew, and answers true when it needs a new page (it is then called again on the fresh
// page's area) or false when it is done.
//
//   Ptr<PrintItem> note(new PrintText("Printed for the night shift."));
//   while (note->draw(cr, font, &area)) { cairo_show_page(cr); area = freshPageArea(); }
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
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
