// The page frame of a print-out: A4 pages (595 x 841 points, or 841 x 595 in landscape)
// with a margin of 36 points, a header line with the title on the left and "page N" on the
// right, the server's local time on the last line, and between them the print items
// (client/draw/print_items.h) one after another, each continued on new pages as long as it asks
// for them. The text is the server configuration's "reportFont" through the session's font
// manager. The table view's "Print" saves it as a PDF document:
//
//   Ptr<TablePrintDocument> doc(new TablePrintDocument(session, "Devices", false));
//   doc->addItem(rows);                                       // a PrintTable
//   doc->saveAs(EXPORT_PDF, "Devices", doc->pageSize());      // the Save dialog, then PDF
//
// GUI thread only.
#pragma once
#include "base/list.h"
#include "base/string.h"
#include "client/draw/image.h"
#include "client/draw/print_items.h"

class Session;
class ScaledFont;

class TablePrintDocument : public CairoDrawer {
public:
  TablePrintDocument(Session* session, const string& title, bool landscape);
  ~TablePrintDocument() override;

  virtual void addItem(PrintItem* item);
  // (595, 841) in portrait, (841, 595) in landscape.
  Size pageSize() const;
  // Prints every page; nothing without the font (logged).
  void draw(cairo_t* cr, const Size& size) override;

  int32_t getPageCount() const { return pageCount; }

  // The page's margin and the A4 size in points.
  static const int32_t MARGIN = 36;
  static const int32_t A4_WIDTH = 595;
  static const int32_t A4_HEIGHT = 841;

private:
  // Starts a page on the fresh area: counts it, shrinks the area by the margin and draws
  // the header and the footer (when three lines fit), then leaves the area between them.
  void pageHeader(cairo_t* cr, ScaledFont* font, Rect* area);
  ScaledFont* reportFont();

  Ptr<Session> session;
  string title;
  bool landscape;
  vector<Ptr<PrintItem>> items;
  int32_t pageCount;
};
