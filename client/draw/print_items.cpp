// The items of printed documents: text, clip, table and separator.
#include "client/draw/print_items.h"
#include "base/ostream.h"
#include "client/draw/font_manager.h"

bool PrintText::draw(cairo_t* cr, ScaledFont* font, Rect* area) {
  if (!font) return false;
  TextBlock block;
  block.setText(font, text, area->right - area->left, -1);
  int32_t available = area->bottom - area->top;
  bool fresh = movedToNewPage;
  movedToNewPage = false;
  if (firstLine == 0 && block.measure().height <= available) {
    block.draw(cr, area->left, area->top, TextBlock::LEFT);
    area->top += block.measure().height;
    block.release();
    return false;
  }
  if (firstLine == 0 && !fresh) {
    // The whole paragraph moves to the next page.
    movedToNewPage = true;
    block.release();
    return true;
  }
  // Taller than a page: as many lines as fit here, the rest on the next pages.
  uint32_t total = block.getLines().size();
  int32_t lineHeight = (int32_t)font->getLineHeight();
  uint32_t fitting = lineHeight > 0 && available > 0 ? (uint32_t)(available / lineHeight) : 0;
  if (fitting == 0) {
    cout << "ERROR: PrintText: no line of the text fits a page" << endl;
    firstLine = 0;
    block.release();
    return false;
  }
  block.keepLines(firstLine, fitting);
  block.draw(cr, area->left, area->top, TextBlock::LEFT);
  area->top += block.measure().height;
  block.release();
  firstLine += fitting;
  if (firstLine < total) {
    movedToNewPage = true;
    return true;
  }
  firstLine = 0;
  return false;
}

bool PrintClip::draw(cairo_t* cr, ScaledFont* font, Rect* area) {
  cairo_translate(cr, area->left, area->top);
  cairo_rectangle(cr, 0, 0, area->right - area->left, area->bottom - area->top);
  cairo_clip(cr);
  return false;
}

// ---- PrintTable ------------------------------------------------------------------------------

PrintTable::PrintTable(IEnum* source) : source(source), current(nullptr), rowNumber(0) {
  if (source) current = source->next(nullptr);
}

void PrintTable::addColumn(TableCell* cell, const string& title, int32_t width) {
  columns.push_back(Ptr<TableColumn>(new TableColumn(cell, title, width)));
}

namespace {

void horizontalRule(cairo_t* cr, double left, double right, double y) {
  cairo_move_to(cr, left, y);
  cairo_line_to(cr, right, y);
  cairo_stroke(cr);
}

}  // namespace

bool PrintTable::draw(cairo_t* cr, ScaledFont* font, Rect* area) {
  if (!font) return false;
  int32_t h = (int32_t)font->getLineHeight();
  // Columns wider than the area are printed smaller, all of them, rather than cut off at the
  // page's edge: the table is scaled down to the area's width, text and rules alike.
  int32_t wide = 0;
  for (const Ptr<TableColumn>& c : columns) wide += (wide ? h : 0) + c->width;
  int32_t width = area->right - area->left;
  if (wide <= width || width <= 0) return drawRows(cr, font, area);
  double scale = (double)width / wide;
  Rect scaled(0, 0, wide, (int32_t)((area->bottom - area->top) / scale));
  cairo_save(cr);
  cairo_translate(cr, area->left, area->top);
  cairo_scale(cr, scale, scale);
  bool more = drawRows(cr, font, &scaled);
  cairo_restore(cr);
  area->top += (int32_t)(scaled.top * scale + 0.999);
  if (area->top > area->bottom) area->top = area->bottom;
  return more;
}

bool PrintTable::drawRows(cairo_t* cr, ScaledFont* font, Rect* area) {
  int32_t h = (int32_t)font->getLineHeight();
  if (area->bottom - area->top < 3 * h) return true;
  cairo_set_scaled_font(cr, font->getHandle());
  int32_t startTop = area->top;

  // The title line, cut to each column's width.
  int32_t x = area->left;
  for (const Ptr<TableColumn>& c : columns) {
    TextBlock title;
    title.setText(font, c->title, c->width, -1);
    title.keepLines(0, 1);
    title.draw(cr, x, area->top, TextBlock::LEFT);
    title.release();
    x += c->width + h;
  }
  horizontalRule(cr, area->left, area->right, area->top + h + h / 2.0);
  area->top += 2 * h;

  bool more = false;
  while (current) {
    if (area->bottom - area->top < h) {
      more = true;
      break;
    }
    x = area->left;
    for (const Ptr<TableColumn>& c : columns) {
      int32_t right = x + c->width < area->right ? x + c->width : area->right;
      Rect cell(x, area->top, right, area->top + h);
      if (cell.right > cell.left) {
        // A cell draws its text at full length: what passes the column is cut off.
        cairo_save(cr);
        cairo_rectangle(cr, cell.left, cell.top, cell.right - cell.left, h);
        cairo_clip(cr);
        c->cell->drawCairo(cr, current, rowNumber, cell);
        cairo_restore(cr);
      }
      x += c->width + h;
    }
    area->top += h;
    current = source->next(current);
    ++rowNumber;
  }

  // Rules in the middle of the gaps between the columns.
  x = area->left;
  for (uint32_t i = 0; i + 1 < columns.size(); ++i) {
    x += columns[i]->width;
    double middle = x + h / 2.0;
    cairo_move_to(cr, middle, startTop);
    cairo_line_to(cr, middle, area->top);
    cairo_stroke(cr);
    x += h;
  }
  return more;
}

// ---- PrintSeparator --------------------------------------------------------------------------

bool PrintSeparator::draw(cairo_t* cr, ScaledFont* font, Rect* area) {
  if (done) return false;
  int32_t h = font ? (int32_t)font->getLineHeight() : 0;
  if (h != 0 && area->bottom - area->top >= lines * h) {
    horizontalRule(cr, area->left, area->right, area->top + h);
    area->top += lines * h;
    return false;
  }
  done = true;
  return true;
}
