/*
 * Measures the legend's lines, places their box at one side of an area and paints it there. layout
 * stores the font, frame colour, column count and box that paint works from, so it has to run
 * before paint and again after lines are added. It clears the box and columns before its early
 * returns, so a hidden or failed layout leaves zero columns and paint draws nothing. Both methods
 * split the box by the same whole-pixel margins, derived from the truncated line height.
 */
#include "client/charts/legend_box.h"
#include <cmath>

void setSourceColour(cairo_t* cr, uint32_t colour, double alpha) {
  // The low byte is red: 0xFF8000 gives red 0, green 128 / 255 and blue 1.
  cairo_set_source_rgba(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0,
                        alpha);
}

void roundedRectangle(cairo_t* cr, double x0, double y0, double w, double h, double r) {
  const double x1 = x0 + w, y1 = y0 + h;
  cairo_new_path(cr);
  // Only the corners are given: cairo joins each arc to the end of the one before with a straight
  // edge, and closing the path adds the left side.
  cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_arc(cr, x1 - r, y0 + r, r, 3 * M_PI / 2, 2 * M_PI);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cairo_close_path(cr);
}

namespace {

// Text blocks count lines of the font's exact height, the box rows of the truncated one:
// the pixels of n rows of h hold n lines of the block.
int32_t blockHeightLimit(int32_t pixels, int32_t h, ScaledFont* font) {
  if (h <= 0 || pixels < h) return pixels;
  // With h = 13 and an exact height of 13.6, 40 pixels are 3 rows and become ceil(40.8) = 41, room
  // for three whole lines.
  return (int32_t)std::ceil((pixels / h) * font->getLineHeight());
}

// The width a text needs unwrapped: its widest line rounded up, so that wrapping to it
// keeps the line whole.
int32_t textWidth(ScaledFont* font, const string& text) {
  TextBlock block;
  block.setText(font, text, -1, -1);
  int32_t widest = 0;
  for (const string& line : block.getLines()) {
    int32_t w = (int32_t)std::ceil(font->getTextSize(line).width);
    if (w > widest) widest = w;
  }
  return widest;
}

}  // namespace

LegendBox::LegendBox()
    : minimumWidth(0), frameColour(0), columns(0), rows(0), boxLeft(0), boxTop(0), boxWidth(0), boxHeight(0) {}

void LegendBox::addLine(const string& text, uint32_t colour) {
  Line line;
  line.text = text;
  line.colour = colour;
  lines.push_back(line);
}

Rect LegendBox::layout(ScaledFont* f, int32_t position, const Rect& area, int32_t minWidth, uint32_t frame) {
  font = f;
  minimumWidth = minWidth;
  frameColour = frame;
  columns = rows = 0;
  boxLeft = boxTop = boxWidth = boxHeight = 0;
  if (position == HIDDEN) return area;
  // No lines means the chart keeps the whole area, unlike lines that do not fit, which answer an
  // empty rectangle.
  if (!font || lines.size() == 0) return area;
  const int32_t h = (int32_t)font->getLineHeight();
  // Integer division throughout: h = 15 gives g = 7, c = 14 and s = 14 + 37 = 51.
  const int32_t g = h / 2, c = 2 * g, s = c + h * 5 / 2;
  const int32_t W = area.width(), H = area.height();
  if (W < s || H < c) return Rect();

  int32_t widest = 0;
  for (const Line& line : lines) {
    int32_t w = textWidth(font, line.text);
    if (w > widest) widest = w;
  }
  int32_t e = s + widest;
  if (e == 0) e = 1;
  const int32_t count = (int32_t)lines.size();
  int32_t cols = 1;
  if (position == TOP || position == BOTTOM) {
    // With W = 400 and e = 120 there are 3 columns, so 5 lines need (5 + 3 - 1) / 3 = 2 rows.
    cols = W / e;
    if (cols > count) cols = count;
    if (cols < 1) cols = 1;
  }
  int32_t rws = (count + cols - 1) / cols;

  // F is the height still free. Margins and row gaps come off here and the texts below, so the box
  // is H - F high: H = 200, h = 15 and two rows of columns leave 149, a box of 51.
  int32_t F = H - c - (rws - 1) * g;
  if (F < 0) return Rect();
  if (cols == 1) {
    // A single column may wrap its texts, so each is measured against the height the earlier ones
    // left.
    for (const Line& line : lines) {
      TextBlock block;
      block.setText(font, line.text, W - s, blockHeightLimit(F, h, font));
      if (block.getLines().size() == 0) return Rect();
      F -= block.measure().height;
      if (F < 0) return Rect();
    }
  } else {
    if (F < rws * h) return Rect();
    F -= rws * h;
  }
  int32_t height = H - F;
  int32_t width = cols == 1 ? (W < e ? W : e) : e * cols;
  Rect rest = area;
  switch (position) {
    case TOP:
      boxLeft = area.left;
      boxTop = area.top;
      // At the top and bottom the box spans the full width, and paint spreads the columns over it.
      width = W;
      rest.top = area.top + height;
      break;
    case BOTTOM:
      boxLeft = area.left;
      boxTop = area.top + F;
      width = W;
      rest.bottom = boxTop;
      break;
    case LEFT:
      if (width < minimumWidth) width = minimumWidth;
      boxLeft = area.left;
      boxTop = area.top + F / 2;
      rest.left = area.left + width;
      break;
    case RIGHT:
      if (width < minimumWidth) width = minimumWidth;
      boxLeft = area.right - width;
      boxTop = area.top + F / 2;
      rest.right = boxLeft;
      break;
    default:
      // Unknown positions show no legend.
      return area;
  }
  // Stored only after the switch, so an unknown position keeps the columns at 0.
  boxWidth = width;
  boxHeight = height;
  columns = cols;
  rows = rws;
  return rest;
}

void LegendBox::paint(cairo_t* cr) {
  if (columns == 0 || !font) return;
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  const int32_t h = (int32_t)font->getLineHeight();
  const int32_t g = h / 2;
  const int32_t columnWidth = boxWidth / columns;
  // The same side margins and swatch column that layout added to the widest text.
  const int32_t widthLimit = columnWidth - 2 * g - h * 5 / 2;
  int32_t heightLimit = boxHeight - 2 * g;
  const int32_t left = boxLeft + g;
  int32_t y = boxTop + g;
  int32_t column = 0, tallest = 0;
  for (const Line& line : lines) {
    if (heightLimit <= 0) break;
    TextBlock block;
    block.setText(font, line.text, widthLimit > 0 ? widthLimit : 1, blockHeightLimit(heightLimit, h, font));
    int32_t x = left + column * columnWidth;
    drawSwatch(cr, Point(x, y), Size(2 * h, h), line.colour);
    setSourceColour(cr, frameColour);
    block.draw(cr, x + h * 5 / 2, y, TextBlock::LEFT);
    int32_t blockHeight = block.measure().height;
    if (blockHeight > tallest) tallest = blockHeight;
    // The next row starts below the tallest text of this one, and the height left shrinks by the
    // same step.
    if (++column == columns) {
      column = 0;
      y += g + tallest;
      heightLimit -= g + tallest;
      tallest = 0;
    }
  }
  cairo_restore(cr);
}

void LegendBox::drawSwatch(cairo_t* cr, Point p, Size size, uint32_t colour) {
  cairo_save(cr);
  // The half pixel puts a one-pixel outline on pixel centres, which keeps it sharp. The line width
  // is the caller's; paint sets 1.
  cairo_translate(cr, 0.5, 0.5);
  roundedRectangle(cr, p.x, p.y, size.width, size.height, size.height / 3);
  setSourceColour(cr, colour);
  cairo_fill_preserve(cr);
  setSourceColour(cr, frameColour);
  cairo_stroke(cr);
  cairo_restore(cr);
}
