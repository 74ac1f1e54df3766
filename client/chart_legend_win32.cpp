// The legend's painting with cairo: rounded swatches and the wrapped texts.
#include "client/chart_legend.h"
#include "client/legend_box.h"
#include <cairo.h>
#include <cmath>

namespace {

// A rectangle with rounded corners of the radius.
void roundedRectangle(cairo_t* cr, double x0, double y0, double w, double h, double r) {
  const double x1 = x0 + w, y1 = y0 + h;
  cairo_new_path(cr);
  // cairo_arc() joins each arc to the previous point with a straight line, so four quarter
  // circles, clockwise from the top left, also give three of the edges; closing the path adds the
  // left one.
  cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_arc(cr, x1 - r, y0 + r, r, 3 * M_PI / 2, 2 * M_PI);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cairo_close_path(cr);
}

}  // namespace

void ChartLegend::paint(cairo_t* cr, uint32_t textColour) {
  // Also guards the division by columns below.
  if (columns <= 0 || !font) return;
  const int32_t F = font->lineHeight();
  const int32_t g = F / 3;
  const int32_t columnWidth = width / columns;
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  cairo_save(cr);
  cairo_set_line_width(cr, 1);
  int32_t rowTop = y, tallest = 0, column = 0;
  for (Entry& e : entries) {
    const int32_t left = x + column * columnWidth;
    // The swatch on whole pixels.
    cairo_save(cr);
    // Moves the one-pixel outline onto pixel centres; on whole coordinates it would smear over two
    // pixels.
    cairo_translate(cr, 0.5, 0.5);
    roundedRectangle(cr, left + g, rowTop + g, 2 * F, F, F / 3.0);
    setSourceColour(cr, e.colour);
    cairo_fill_preserve(cr);
    setSourceColour(cr, textColour);
    cairo_stroke(cr);
    cairo_restore(cr);
    setSourceColour(cr, textColour);
    for (uint32_t i = 0; i < e.lines.size(); ++i) {
      // With F = 12, g is 4: the swatch spans 4 to 28 and the text starts at 34.
      cairo_move_to(cr, left + g + 5 * F / 2, rowTop + g + (int32_t)i * F + extents.ascent);
      cairo_show_text(cr, e.lines[i].c_str());
    }
    int32_t h = (int32_t)e.lines.size() * F;
    if (h > tallest) tallest = h;
    // A row is as high as its tallest entry: with F = 12, entries of one and three lines move the
    // next row down by 36 + 4 = 40.
    if (++column == columns) {
      column = 0;
      rowTop += tallest + g;
      tallest = 0;
    }
  }
  // The path is not part of what cairo_restore() brings back, so the point left by the last text
  // is dropped here.
  cairo_new_path(cr);
  cairo_restore(cr);
}
