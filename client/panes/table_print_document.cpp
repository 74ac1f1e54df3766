// The page frame of the print-out.
#include "client/panes/table_print_document.h"
#include "base/format.h"
#include "base/ostream.h"
#include "client/charts/graph_drawer.h"
#include "client/draw/font_manager.h"
#include "client/session/session.h"

TablePrintDocument::TablePrintDocument(Session* session, const string& title, bool landscape)
    : session(session), title(title), landscape(landscape), pageCount(0) {}

TablePrintDocument::~TablePrintDocument() {}

void TablePrintDocument::addItem(PrintItem* item) { items.push_back(Ptr<PrintItem>(item)); }

Size TablePrintDocument::pageSize() const {
  return landscape ? Size(A4_HEIGHT, A4_WIDTH) : Size(A4_WIDTH, A4_HEIGHT);
}

ScaledFont* TablePrintDocument::reportFont() {
  Config* config = chartConfig(session);
  FontManager* fonts =
      session ? session->fontManager() : nullptr;
  if (!config || !fonts) return nullptr;
  const vector<uint8_t>& record = config->reportFont;
  return fonts->getScaledFontForLogFont(string((const char*)record.begin(), record.size()));
}

void TablePrintDocument::pageHeader(cairo_t* cr, ScaledFont* font, Rect* area) {
  ++pageCount;
  area->left += MARGIN;
  area->top += MARGIN;
  area->right -= MARGIN;
  area->bottom -= MARGIN;
  int32_t h = (int32_t)font->getLineHeight();
  if (area->bottom - area->top < 3 * h) return;
  int32_t width = area->right - area->left;

  // One line each: the blocks are laid out without a height limit and cut to their first
  // line (a limit of the truncated line height would keep none).
  TextBlock page;
  page.setText(font, formatString("%s %d", "page", pageCount), width, -1);
  page.keepLines(0, 1);
  page.draw(cr, area->left, area->top, TextBlock::RIGHT);
  int32_t pageWidth = page.measure().width;
  page.release();

  TextBlock heading;
  int32_t titleWidth = width - pageWidth - h;
  if (titleWidth > 0) {
    heading.setText(font, title, titleWidth, -1);
    heading.keepLines(0, 1);
    heading.draw(cr, area->left, area->top, TextBlock::LEFT);
    heading.release();
  }

  Config* config = chartConfig(session);
  if (config) {
    TextBlock clock;
    clock.setText(font, formatClock(config->serverLocalTime(), 0), width, -1);
    clock.keepLines(0, 1);
    clock.draw(cr, area->left, area->bottom - h, TextBlock::RIGHT);
    clock.release();
  }

  int32_t band = h + h / 2;
  area->top += band;
  area->bottom -= band;
}

void TablePrintDocument::draw(cairo_t* cr, const Size& size) {
  Ptr<ScaledFont> font(reportFont());
  if (!font) {
    cout << "print: no report font, nothing printed of \"" << title << "\"" << endl;
    return;
  }
  pageCount = 0;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.05 * font->getLineHeight());
  cairo_set_scaled_font(cr, font->getHandle());
  Rect area(0, 0, size.width, size.height);
  pageHeader(cr, font, &area);
  // Whether nothing has been printed on the page yet.
  bool fresh = true;
  for (const Ptr<PrintItem>& item : items) {
    cairo_save(cr);
    for (;;) {
      cout << "r " << area.left << "," << area.top << "*" << area.width() << "," << area.height() << endl;
      int32_t topBefore = area.top;
      bool more = item->draw(cr, font, &area);
      bool printed = area.top != topBefore;
      if (!more) {
        fresh = fresh && !printed;
        break;
      }
      // An item that asks for a new page although it had a whole one and printed nothing
      // on it would ask for pages without end (a font taller than a third of the page).
      if (fresh && !printed) {
        cout << "print: an item of \"" << title << "\" does not fit a page, left out" << endl;
        break;
      }
      cairo_show_page(cr);
      area = Rect(0, 0, size.width, size.height);
      pageHeader(cr, font, &area);
      fresh = true;
    }
    cairo_restore(cr);
  }
}
