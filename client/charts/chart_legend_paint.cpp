// The legend's painting with cairo: rounded swatches and the wrapped texts.
#include "client/charts/core/chart_legend.h"
#include "client/charts/legend_box.h"
#include <cairo.h>
#include <cmath>

// Entries fill the grid from left to right, then down, in the order of the list.
void ChartLegend::paint(cairo_t* cr, uint32_t textColour) {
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
    // A line one pixel wide centred on whole coordinates would spread over two pixel rows; the
    // half pixel puts it on one.
    cairo_translate(cr, 0.5, 0.5);
    roundedRectangle(cr, left + g, rowTop + g, 2 * F, F, F / 3.0);
    setSourceColour(cr, e.colour);
    cairo_fill_preserve(cr);
    setSourceColour(cr, textColour);
    cairo_stroke(cr);
    cairo_restore(cr);
    setSourceColour(cr, textColour);
    for (uint32_t i = 0; i < e.lines.size(); ++i) {
      cairo_move_to(cr, left + g + 5 * F / 2, rowTop + g + (int32_t)i * F + extents.ascent);
      cairo_show_text(cr, e.lines[i].c_str());
    }
    int32_t h = (int32_t)e.lines.size() * F;
    if (h > tallest) tallest = h;
    if (++column == columns) {
      column = 0;
      // The next row starts below the entry with the most lines: 1, 3 and 2 lines move it down by
      // 3 * F + g.
      rowTop += tallest + g;
      tallest = 0;
    }
  }
  // cairo_restore does not bring the path back, so the current point left by the last text is
  // dropped here.
  cairo_new_path(cr);
  cairo_restore(cr);
}
