// The table print-out as PDF documents, read back with poppler's pdfinfo and pdftotext:
// A4 pages in both orientations, the title and "page N" on every page, the column titles
// repeated on every page, every row once and in order over the pages, a separator before
// the table; and the print-outs that cannot be made: no font, a font too tall for a page.
#include "client/draw/font_manager.h"
#include "client/panes/table_print_document.h"
#include "client/session/session.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "model/text_convertors.h"
#include "model/types/config.h"
#include "model/types/fonts.h"
#include "tests/client/charts/chart_session_fixture.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace clienttest;
using namespace drawtest;

namespace {

class PrintRow : public BaseObject {
public:
  PrintRow(int32_t id, const std::string& name, uint32_t number) : BaseObject(id, nullptr), number(number) {
    this->name = string(name.c_str());
  }
  static ObjectInterface* typeInterface() { return nullptr; }
  uint32_t number;
};

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// The connected session of the chart tests, with a 10-pixel report font.
class TablePrint : public charttest::ChartSession {
protected:
  Ptr<TypedCollection<PrintRow>> rows{new TypedCollection<PrintRow>};

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("pdftotext");
    ChartSession::SetUp();
    if (config) config->reportFont = makeFontRecord(10, 400, 1, "DejaVu Sans");
  }
  void TearDown() override {
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
  }
  void fill(int n) {
    for (int i = 1; i <= n; ++i) {
      char name[32];
      snprintf(name, sizeof name, "row-%03d", i);
      rows->add(new PrintRow(i, name, (uint32_t)(i * 7)));
    }
  }
  PrintTable* table() {
    PrintTable* t = new PrintTable(rows);
    t->addColumn(new FieldCell(ZELK_FIELD_OFFSET(PrintRow, name), newTextConvertor(0, 0xFFFFFFFFu), true), "Name", 120);
    t->addColumn(new IconCell(emptyEnum()), "Icon", 20);
    t->addColumn(new FieldCell(ZELK_FIELD_OFFSET(PrintRow, number), newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0), false),
                 "Number", 60);
    return t;
  }
  // Prints into the file; pdfinfo's and pdftotext's answers.
  std::string print(TablePrintDocument* doc, const std::string& file, std::string* text) {
    ::remove(unixPath(file).c_str());
    EXPECT_TRUE(doc->exportToFile(winPath(file), EXPORT_PDF, doc->pageSize()));
    if (text) *text = run("pdftotext -layout '" + unixPath(file) + "' -");
    return run("pdfinfo '" + unixPath(file) + "'");
  }
};

}  // namespace

TEST_F(TablePrint, RowsOverSeveralA4PagesWithTheirTitlesAndPageNumbers) {
  fill(150);
  Ptr<TablePrintDocument> doc(new TablePrintDocument(session, "Routers of the north", false));
  EXPECT_EQ(doc->pageSize(), Size(595, 841));
  doc->addItem(new PrintSeparator(1));
  doc->addItem(table());
  std::string text;
  std::string info = print(doc, "rows.pdf", &text);
  EXPECT_NE(info.find("Page size:       595 x 841 pts"), std::string::npos) << info;
  int pages = doc->getPageCount();
  ASSERT_GE(pages, 2);
  EXPECT_NE(info.find("Pages:           " + std::to_string(pages)), std::string::npos) << info;
  // Every page: the title, its number, the column titles.
  EXPECT_EQ(count(text, "Routers of the north"), pages);
  for (int p = 1; p <= pages; ++p) EXPECT_EQ(count(text, "page " + std::to_string(p) + "\n"), 1) << p;
  EXPECT_EQ(count(text, "Number"), pages);
  // Every row once, in order, with its number.
  size_t at = 0;
  for (int i = 1; i <= 150; ++i) {
    char name[32];
    snprintf(name, sizeof name, "row-%03d", i);
    size_t found = text.find(name, at);
    ASSERT_NE(found, std::string::npos) << name;
    EXPECT_EQ(text.find(name, found + 1), std::string::npos) << name << " twice";
    size_t end = text.find('\n', found);
    EXPECT_NE(text.substr(found, end - found).find(std::to_string(i * 7)), std::string::npos) << name;
    at = found;
  }
}

TEST_F(TablePrint, LandscapeAndAnEmptyTable) {
  Ptr<TablePrintDocument> doc(new TablePrintDocument(session, "Nothing", true));
  EXPECT_EQ(doc->pageSize(), Size(841, 595));
  doc->addItem(table());
  std::string text;
  std::string info = print(doc, "empty.pdf", &text);
  EXPECT_NE(info.find("Page size:       841 x 595 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos);
  EXPECT_EQ(count(text, "Name"), 1);
  EXPECT_EQ(count(text, "page 1"), 1);
}

TEST_F(TablePrint, NothingWithoutAFontAndNoEndlessPagesForAGiantOne) {
  fill(5);
  {
    session->getUi()->setFontManager(nullptr);
    Ptr<TablePrintDocument> doc(new TablePrintDocument(session, "No font", false));
    doc->addItem(table());
    LogCapture log;
    std::string text;
    print(doc, "nofont.pdf", &text);
    EXPECT_NE(log.stop().find("print: no report font, nothing printed of \"No font\""), std::string::npos);
    EXPECT_EQ(doc->getPageCount(), 0);
    EXPECT_EQ(text.find("row-001"), std::string::npos);
    session->getUi()->setFontManager(fonts);
  }
  // A font taller than a third of the page: the table cannot start on any page; it is left
  // out with a log line instead of asking for pages without end.
  // (One column: with the line-high gaps between columns the table would be wider than the
  // page and printed smaller.)
  config->reportFont = makeFontRecord(300, 400, 1, "DejaVu Sans");
  Ptr<TablePrintDocument> doc(new TablePrintDocument(session, "Giant", false));
  Ptr<PrintTable> names(new PrintTable(rows));
  names->addColumn(new FieldCell(ZELK_FIELD_OFFSET(PrintRow, name), newTextConvertor(0, 0xFFFFFFFFu), true), "Name", 120);
  doc->addItem(names);
  LogCapture log;
  print(doc, "giant.pdf", nullptr);
  EXPECT_NE(log.stop().find("print: an item of \"Giant\" does not fit a page, left out"), std::string::npos);
  EXPECT_EQ(doc->getPageCount(), 1);
}
