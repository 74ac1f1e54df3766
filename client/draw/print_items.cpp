// The text and clip items of printed documents.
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
